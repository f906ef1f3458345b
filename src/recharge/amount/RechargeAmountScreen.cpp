/*
 * Drives the user header, the balance line, the badge tip and the choice of an amount button for
 * the screens derived from it. Requests go out with weakly bound answers, so an answer that
 * arrives after the screen is gone touches nothing, and their ids are collected for cancelling in
 * the destructor. The chosen amount lives in rechargeAmount_ and the chosen button in lastButton_;
 * selectAmountButton changes both together with the highlight and the coin label. Outlets may be
 * null, before loading or after unloading, so most uses test them first.
 */
#include "recharge/amount/RechargeAmountScreen.h"

#include "dataservice/DataCenter.h"
#include "dataservice/UserCenterRequests.h"
#include "platform/WeakCallback.h"
#include "platform/ui/LayoutBindings.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/amount/AmountRules.h"
#include "screens/AsyncImageView.h"
#include "screens/badges/KUVPopTipsView.h"

namespace ui = platform::ui;

namespace {
constexpr float kBadgeTipSeconds = 4;
}  // namespace

RechargeAmountScreen::RechargeAmountScreen(std::string layoutName, Services services)
    : BaseRechargeUIViewController(std::move(layoutName)), services_(std::move(services)) {
  // Filled here so that derived screens can use priceList without a null test; a caller passes its
  // own list to replace the shared one.
  if (!services_.priceList) services_.priceList = PaymentAmountManager::sharedInstance();
}

RechargeAmountScreen::~RechargeAmountScreen() {
  // Ids stay in the list after their answers, so finished requests are passed here as well as
  // pending ones.
  for (const int32_t id : requestIds_) DataCenter::sharedDataCenter().cancelDataRequestWithRequestID(id);
}

const ui::LayoutBindings& RechargeAmountScreen::layoutBindings() const {
  using S = RechargeAmountScreen;
  // Built once, on the first call, and shared by all instances. A derived screen has to include
  // this table in its own, or the outlets named here stay unbound.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("userNameLabel", &S::userNameLabel)
                                              .outlet("userIdLabel", &S::userIdLabel)
                                              .outlet("userWealthLabel", &S::userWealthLabel)
                                              .outlet("userIconImageView", &S::userIconImageView)
                                              .outlet("identficationBKView", &S::identficationBKView)
                                              .outlet("contentHoldView", &S::contentHoldView)
                                              .outlet("contentScrollView", &S::contentScrollView)
                                              .outlet("selectAmountHoldView", &S::selectAmountHoldView)
                                              .outlet("pageFootView", &S::pageFootView)
                                              .outlet("canReceivedCoinsLabel", &S::canReceivedCoinsLabel)
                                              .action("backButtonEvent:", &S::backButtonEvent);
  return table;
}

void RechargeAmountScreen::viewDidUnload() {
  for (auto* outlet : {&userNameLabel, &userIdLabel, &userWealthLabel, &canReceivedCoinsLabel}) *outlet = nullptr;
  for (auto* outlet : {&identficationBKView, &contentHoldView, &selectAmountHoldView, &pageFootView}) *outlet = nullptr;
  userIconImageView = nullptr;
  contentScrollView = nullptr;
  // The button belongs to the grid released above; keeping it would hold a button that is no
  // longer on screen. The amount in rechargeAmount_ survives the unload.
  lastButton_ = nullptr;
  BaseRechargeUIViewController::viewDidUnload();
}

void RechargeAmountScreen::requestUserInfo(bool fromCache) {
  // shared_from_this needs a shared_ptr that already owns the screen, so this can't be called from
  // a constructor. The same holds for requestWealth and fillHeader.
  const auto self = std::static_pointer_cast<RechargeAmountScreen>(shared_from_this());
  requestIds_.push_back(UserCenterRequests::sendUserInfoRequestWithTarget(
      self, platform::bindWeak(self, [](RechargeAmountScreen& s, const ResponsePtr&) { s.userInfoAnswered(false); }),
      platform::bindWeak(self, [](RechargeAmountScreen& s, const ResponsePtr&) { s.userInfoAnswered(true); }),
      fromCache));
}

void RechargeAmountScreen::userInfoAnswered(bool failed) {
  // Runs on failure too, so the header is refreshed from whatever user data is at hand before the
  // bubble appears.
  fillHeader();
  if (failed) showAutoDismissTextAlert(std::string("获取用户信息失败"), view());
}

void RechargeAmountScreen::fillHeader() {
  RechargeUserHeader{userNameLabel, userIdLabel, userIconImageView, identficationBKView}.fill(
      std::static_pointer_cast<RechargeAmountScreen>(shared_from_this()));
}

void RechargeAmountScreen::requestWealth() {
  const auto self = std::static_pointer_cast<RechargeAmountScreen>(shared_from_this());
  requestIds_.push_back(UserCenterRequests::getUserWealthRequestWithTarget(
      self,
      platform::bindWeak(self,
                         [](RechargeAmountScreen& s, const ResponsePtr& r) {
                           // An answer that yields no balance line leaves the label's present text
                           // alone; only a failed request blanks it.
                           const auto line = coinBalanceLine(r);
                           if (line && s.userWealthLabel) s.userWealthLabel->setText(*line);
                         }),
      platform::bindWeak(self, [](RechargeAmountScreen& s, const ResponsePtr& r) {
        if (s.userWealthLabel) s.userWealthLabel->setText("");
        s.showAutoDismissTextAlert(r->errorInfo, s.view());
      })));
}

void RechargeAmountScreen::selectAmountButton(const std::shared_ptr<ui::Button>& button) {
  // Deselecting comes before selecting so that choosing the same button again leaves it selected.
  if (lastButton_) lastButton_->setSelected(false);
  button->setSelected(true);
  lastButton_ = button;
  // The tag is the amount in yuan: a button tagged 50 makes the amount "50" and the label show 50
  // × 600 = 30000 coins.
  rechargeAmount_ = std::to_string(button->tag());
  if (selectAmountHoldView) amountgrid::placeHighlightOver(*selectAmountHoldView, *button);
  setCoinsLabel(amountrules::coinsLabel(static_cast<double>(button->tag())));
}

void RechargeAmountScreen::setCoinsLabel(const std::string& text) {
  if (canReceivedCoinsLabel) canReceivedCoinsLabel->setText(text);
}

std::vector<std::shared_ptr<ui::Button>> RechargeAmountScreen::amountButtons() const {
  return selectAmountHoldView ? amountgrid::buttonsOf(*selectAmountHoldView)
                              : std::vector<std::shared_ptr<ui::Button>>{};
}

std::shared_ptr<ui::View> RechargeAmountScreen::highlight() const {
  return selectAmountHoldView ? amountgrid::highlightOf(*selectAmountHoldView) : nullptr;
}

void RechargeAmountScreen::backButtonEvent(ui::Control& /*sender*/) { customPopViewControllerWithLevel(1, true); }

void RechargeAmountScreen::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  removeBadgeTip();
  BaseRechargeUIViewController::touchesBegan(touches, event);
}

void RechargeAmountScreen::removeBadgeTip() {
  if (!contentScrollView) return;
  if (const auto tip = contentScrollView->viewWithTag(kBadgeTipTag)) tip->removeFromSuperview();
}

void RechargeAmountScreen::identificationView(KUVIdentificationView& /*grid*/, KUVIdentificationItemView& badge) {
  // Tips are found again by their shared tag, so the old one goes first and a second tap never
  // leaves two on screen.
  removeBadgeTip();
  if (!contentScrollView || !identficationBKView || !contentHoldView) return;
  ui::Rect rect = badge.frame();
  // The badge's frame is relative to its own container, while the tip is placed in the scroll
  // view, so the origins of the containers between are added: x 10 in a view at 20, inside a
  // holder at 5, becomes 35.
  rect.origin.x += identficationBKView->frame().origin.x + contentHoldView->frame().origin.x;
  rect.origin.y += identficationBKView->frame().origin.y + contentHoldView->frame().origin.y;
  auto tip = KUVPopTipsView::initWithContent(badge.item().ident_name, rect);
  tip->setTag(kBadgeTipTag);
  tip->showInView(contentScrollView, kBadgeTipSeconds);
}
