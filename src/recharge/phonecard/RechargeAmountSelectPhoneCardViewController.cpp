#include "recharge/phonecard/RechargeAmountSelectPhoneCardViewController.h"

#include "dataservice/DataCenter.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/UserCenterRequests.h"
#include "platform/WeakCallback.h"
#include "platform/ui/LayoutBindings.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/amount/AmountRules.h"
#include "recharge/mode/PaymentHandOff.h"
#include "recharge/phonecard/PhoneCardRules.h"
#include "recharge/phonecard/RechargePhoneVerifyViewController.h"
#include "screens/AsyncImageView.h"
#include "screens/badges/KUVPopTipsView.h"

namespace ui = platform::ui;

namespace {
constexpr float kBadgeTipSeconds = 4;
}  // namespace

std::shared_ptr<RechargeAmountSelectPhoneCardViewController> RechargeAmountSelectPhoneCardViewController::make(
    int32_t style, const std::string& roomId, const std::string& anchorId, Services services) {
  auto screen = std::make_shared<RechargeAmountSelectPhoneCardViewController>();
  screen->services_ = std::move(services);
  if (!screen->services_.priceList) screen->services_.priceList = PaymentAmountManager::sharedInstance();
  screen->phoneCardStyle_ = style;
  screen->rechargeRoomID_ = roomId;
  screen->rechargeAnchorID_ = anchorId;
  return screen;
}

RechargeAmountSelectPhoneCardViewController::~RechargeAmountSelectPhoneCardViewController() {
  for (const int32_t id : requestIds_) DataCenter::sharedDataCenter().cancelDataRequestWithRequestID(id);
}

const ui::LayoutBindings& RechargeAmountSelectPhoneCardViewController::layoutBindings() const {
  using S = RechargeAmountSelectPhoneCardViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("userNameLabel", &S::userNameLabel)
                                              .outlet("userIdLabel", &S::userIdLabel)
                                              .outlet("userWealthLabel", &S::userWealthLabel)
                                              .outlet("userIconImageView", &S::userIconImageView)
                                              .outlet("identficationBKView", &S::identficationBKView)
                                              .outlet("contentHoldView", &S::contentHoldView)
                                              .outlet("contentScrollView", &S::contentScrollView)
                                              .outlet("priceListHoldView", &S::priceListHoldView)
                                              .outlet("selectAmountHoldView", &S::selectAmountHoldView)
                                              .outlet("pageFootView", &S::pageFootView)
                                              .outlet("nextButton", &S::nextButton)
                                              .outlet("canReceivedCoinsLabel", &S::canReceivedCoinsLabel)
                                              .action("clickNextStep:", &S::clickNextStep)
                                              .action("backButtonEvent:", &S::backButtonEvent);
  return table;
}

void RechargeAmountSelectPhoneCardViewController::viewDidLoad() {
  BaseRechargeUIViewController::viewDidLoad();
  initWithBaseData();
}

void RechargeAmountSelectPhoneCardViewController::viewDidUnload() {
  for (auto* outlet : {&userNameLabel, &userIdLabel, &userWealthLabel, &canReceivedCoinsLabel}) *outlet = nullptr;
  for (auto* outlet :
       {&identficationBKView, &contentHoldView, &priceListHoldView, &selectAmountHoldView, &pageFootView})
    *outlet = nullptr;
  userIconImageView = nullptr;
  contentScrollView = nullptr;
  nextButton = nullptr;
  lastButton_ = nullptr;
  BaseRechargeUIViewController::viewDidUnload();
}

void RechargeAmountSelectPhoneCardViewController::initWithBaseData() {
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 240));
  if (contentScrollView) {
    const ui::Rect bounds = view()->bounds();
    contentScrollView->setContentSize({bounds.width(), bounds.height() + kScrollSlack});
  }
  if (!NetConfiguration::sharedNetConfig().checkNetIsEnable()) {
    showAutoDismissTextAlert(std::string(payment::kNoNetworkText), view());
    return;
  }
  requestUserInfo(true);
  requestUserInfo(false);
  requestWealth();
  requestPriceList();
}

void RechargeAmountSelectPhoneCardViewController::viewDidAppear(bool animated) {
  BaseRechargeUIViewController::viewDidAppear(animated);
  // Asked on every showing (so twice on the first): coming back from the card entry the
  // balance may have changed.
  requestWealth();
}

void RechargeAmountSelectPhoneCardViewController::requestUserInfo(bool fromCache) {
  const auto self = std::static_pointer_cast<RechargeAmountSelectPhoneCardViewController>(shared_from_this());
  requestIds_.push_back(UserCenterRequests::sendUserInfoRequestWithTarget(
      self,
      platform::bindWeak(
          self, [](RechargeAmountSelectPhoneCardViewController& s, const ResponsePtr&) { s.userInfoAnswered(false); }),
      platform::bindWeak(
          self, [](RechargeAmountSelectPhoneCardViewController& s, const ResponsePtr&) { s.userInfoAnswered(true); }),
      fromCache));
}

void RechargeAmountSelectPhoneCardViewController::userInfoAnswered(bool failed) {
  RechargeUserHeader{userNameLabel, userIdLabel, userIconImageView, identficationBKView}.fill(
      std::static_pointer_cast<RechargeAmountSelectPhoneCardViewController>(shared_from_this()));
  hideWaitingHUD();
  if (failed) showAutoDismissTextAlert(std::string("获取用户信息失败"), view());
}

void RechargeAmountSelectPhoneCardViewController::requestWealth() {
  const auto self = std::static_pointer_cast<RechargeAmountSelectPhoneCardViewController>(shared_from_this());
  requestIds_.push_back(UserCenterRequests::getUserWealthRequestWithTarget(
      self,
      platform::bindWeak(self,
                         [](RechargeAmountSelectPhoneCardViewController& s, const ResponsePtr& r) {
                           const auto line = coinBalanceLine(r);
                           if (line && s.userWealthLabel) s.userWealthLabel->setText(*line);
                         }),
      platform::bindWeak(self, [](RechargeAmountSelectPhoneCardViewController& s, const ResponsePtr& r) {
        if (s.userWealthLabel) s.userWealthLabel->setText("");
        s.showAutoDismissTextAlert(r->errorInfo, s.view());
      })));
}

void RechargeAmountSelectPhoneCardViewController::requestPriceList() {
  showWaitingHUDInView(selectAmountHoldView ? selectAmountHoldView : view());
  const std::weak_ptr<RechargeAmountSelectPhoneCardViewController> weak =
      std::static_pointer_cast<RechargeAmountSelectPhoneCardViewController>(shared_from_this());
  services_.priceList->paymentAmoutData(
      [weak](const PaymentAmountManager::PriceList& list, const std::optional<std::string>& error) {
        const auto s = weak.lock();
        if (!s) return;
        s->rechargeItem_ = list;
        s->priceListAnswered_ = true;
        if (list && !phonecard::cardValuesOf(s->phoneCardStyle_, *list).empty()) s->refreshPriceView();
        s->hideWaitingHUD();
        if (!list) s->showAutoDismissTextAlert(error);
      });
}

void RechargeAmountSelectPhoneCardViewController::refreshPriceView() {
  if (!selectAmountHoldView || !rechargeItem_) return;
  const auto values = phonecard::cardValuesOf(phoneCardStyle_, *rechargeItem_);
  double lastY = 0;
  const auto buttons = amountgrid::layOut(*selectAmountHoldView, values, lastY);
  const auto self = std::static_pointer_cast<RechargeAmountSelectPhoneCardViewController>(shared_from_this());
  for (const auto& button : buttons) {
    button->addTarget(self,
                      "clickToSelectPriceAmout:", &RechargeAmountSelectPhoneCardViewController::clickToSelectPriceAmout,
                      ui::ControlEventTouchUpInside);
  }
  lastButton_ = nullptr;
  if (!buttons.empty()) {
    select(buttons.front());
    rechargeAmount_ = values.front();
  }
  if (pageFootView) amountgrid::placeFoot(*selectAmountHoldView, pageFootView, lastY + amountgrid::kButtonHeight);
  // Each holder ends where the one inside it ends.
  if (priceListHoldView) {
    ui::Rect frame = priceListHoldView->frame();
    frame.size.height = selectAmountHoldView->frame().maxY();
    priceListHoldView->setFrame(frame);
    if (contentHoldView) {
      ui::Rect content = contentHoldView->frame();
      content.size.height = priceListHoldView->frame().maxY();
      contentHoldView->setFrame(content);
      if (contentScrollView) contentScrollView->setContentSize(content.size);
    }
  }
}

void RechargeAmountSelectPhoneCardViewController::select(const std::shared_ptr<ui::Button>& button) {
  if (lastButton_) lastButton_->setSelected(false);
  button->setSelected(true);
  lastButton_ = button;
  rechargeAmount_ = std::to_string(button->tag());
  if (selectAmountHoldView) amountgrid::placeHighlightOver(*selectAmountHoldView, *button);
  if (canReceivedCoinsLabel)
    canReceivedCoinsLabel->setText(amountrules::coinsLabel(static_cast<double>(button->tag())));
}

std::vector<std::shared_ptr<ui::Button>> RechargeAmountSelectPhoneCardViewController::amountButtons() const {
  return selectAmountHoldView ? amountgrid::buttonsOf(*selectAmountHoldView)
                              : std::vector<std::shared_ptr<ui::Button>>{};
}

std::shared_ptr<ui::View> RechargeAmountSelectPhoneCardViewController::highlight() const {
  return selectAmountHoldView ? amountgrid::highlightOf(*selectAmountHoldView) : nullptr;
}

void RechargeAmountSelectPhoneCardViewController::clickToSelectPriceAmout(ui::Control& sender) {
  const auto button = std::dynamic_pointer_cast<ui::Button>(sender.shared_from_this());
  if (!button || button == lastButton_) return;
  select(button);
}

void RechargeAmountSelectPhoneCardViewController::clickNextStep(ui::Control& /*sender*/) {
  RechargePhoneVerifyViewController::Order order;
  order.amountKuvkuvBi = canReceivedCoinsLabel ? canReceivedCoinsLabel->text() : "";
  order.rechargeAmount = rechargeAmount_;
  order.rechargeRoomID = rechargeRoomID_;
  order.rechargeAnchorID = rechargeAnchorID_;
  order.paytype = phonecard::payTypeOf(phoneCardStyle_);
  order.phoneCardStyle = phoneCardStyle_;
  customPushViewController(RechargePhoneVerifyViewController::make(order), true);
}

void RechargeAmountSelectPhoneCardViewController::backButtonEvent(ui::Control& /*sender*/) {
  customPopViewControllerWithLevel(1, true);
}

void RechargeAmountSelectPhoneCardViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  removeBadgeTip();
  BaseRechargeUIViewController::touchesBegan(touches, event);
}

void RechargeAmountSelectPhoneCardViewController::removeBadgeTip() {
  if (!contentScrollView) return;
  if (const auto tip = contentScrollView->viewWithTag(kBadgeTipTag)) tip->removeFromSuperview();
}

void RechargeAmountSelectPhoneCardViewController::identificationView(KUVIdentificationView& /*grid*/,
                                                                     KUVIdentificationItemView& badge) {
  removeBadgeTip();
  if (!contentScrollView || !identficationBKView || !contentHoldView) return;
  ui::Rect rect = badge.frame();
  rect.origin.x += identficationBKView->frame().origin.x + contentHoldView->frame().origin.x;
  rect.origin.y += identficationBKView->frame().origin.y + contentHoldView->frame().origin.y;
  auto tip = KUVPopTipsView::initWithContent(badge.item().ident_name, rect);
  tip->setTag(kBadgeTipTag);
  tip->showInView(contentScrollView, kBadgeTipSeconds);
}
