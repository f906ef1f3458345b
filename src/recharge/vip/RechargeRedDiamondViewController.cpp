/*
 * Shows a user's red-diamond membership and sells packages for it. Loading the view asks for the
 * membership status and the price list: the status answer fills and folds a panel, the price
 * answer builds the package list, and the package picked there is kept in currentItem_. The next
 * button then opens a payment chooser or places an in-app order, whose order number starts the
 * purchase. Two notifications registered in make() report finished payments and lead back to a new
 * status request. Outlets are tested for null because answers can arrive after the view was
 * unloaded.
 */
#include "recharge/vip/RechargeRedDiamondViewController.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "dataservice/DataCenter.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/RechargeEntry.h"
#include "dataservice/RechargeRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/LayoutBindings.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/QVIAPManager.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/mode/PaymentHandOff.h"
#include "recharge/mode/RechargeModeViewController.h"
#include "recharge/vip/RedDiamondButton.h"
#include "recharge/vip/RedDiamondWebViewController.h"

namespace ui = platform::ui;

namespace {
// Names the delayed status request that onReceivedIAPSuccess schedules on the main run loop.
constexpr char kStatusRefreshName[] = "redDiamondStatusRefresh";
constexpr char kFoldName[] = "redDiamondFold";
// The in-app order of a red-diamond membership: type "2", pay type "41".
constexpr char kRedDiamondOrderType[] = "2";
// In this code the pay type goes into the order's signature; the request call itself is not given
// it.
constexpr char kIAPPayType[] = "41";
// How far above the top of loadLabel the package list is placed: a label at y 60 puts the list at
// y 55.
constexpr double kListLift = 5;

// Turns a JSON field into display text whatever scalar type the server used: "30" and 30 both give
// 30, and true gives true. A missing key, null, an array or an object gives an empty string, so
// callers need no checks of their own.
std::string textOf(const nlohmann::ordered_json& content, const char* key) {
  const auto it = content.find(key);
  if (it == content.end() || it->is_null()) return "";
  // Strings are read with get, since dump would put quotation marks around them.
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number() || it->is_boolean()) return it->dump();
  return "";
}

// Changes the height alone; origin and width stay, so views below must be moved by the caller.
void setHeight(ui::View& view, double height) {
  ui::Rect frame = view.frame();
  frame.size.height = height;
  view.setFrame(frame);
}
}  // namespace

// Pages have to be created here: the observers need a weak pointer to the finished page, which
// does not exist inside a constructor, and later methods call shared_from_this, which requires
// shared ownership.
std::shared_ptr<RechargeRedDiamondViewController> RechargeRedDiamondViewController::make(const std::string& roomId,
                                                                                         const std::string& anchorId,
                                                                                         Services services) {
  RedDiamondButton::registerKind();  // the layout's refresh button and information entries
  auto page = std::make_shared<RechargeRedDiamondViewController>();
  page->services_ = std::move(services);
  // Services the caller leaves unset fall back to the shared instances, so the later methods use
  // both without a null check.
  if (!page->services_.iapManager) page->services_.iapManager = QVIAPManager::sharedInstance();
  if (!page->services_.priceList) page->services_.priceList = PaymentAmountManager::sharedInstance();
  page->reachargeRoomID_ = roomId;
  page->reachargeAnchorID_ = anchorId;
  // The page owns its observer tokens, so a callback holding it strongly could keep the page alive
  // through itself. With the weak pointer, a notification that comes after the page is gone does
  // nothing.
  const std::weak_ptr<RechargeRedDiamondViewController> weak = page;
  auto& center = platform::NotificationCenter::defaultCenter();
  page->iapObserver_ = center.observe(IAPSuccessNotification, nullptr, [weak](const std::optional<bool>& accepted) {
    if (const auto s = weak.lock()) s->onReceivedIAPSuccess(accepted);
  });
  page->walletObserver_ =
      center.observe(kAliPayRechargeSuccessNotification, nullptr, [weak](const platform::Notification&) {
        if (const auto s = weak.lock()) s->refreshVipStatus();
      });
  return page;
}

RechargeRedDiamondViewController::~RechargeRedDiamondViewController() {
  platform::RunLoop::main().cancelPerforms(this);
  // Finished requests are cancelled along with running ones, because ids are added to requestIds_
  // and not removed when an answer comes. The price list request has no id here and relies on its
  // weak pointer instead.
  for (const int32_t id : requestIds_) DataCenter::sharedDataCenter().cancelDataRequestWithRequestID(id);
}

const ui::LayoutBindings& RechargeRedDiamondViewController::layoutBindings() const {
  using S = RechargeRedDiamondViewController;
  // Built on the first call and shared by all instances, since it holds member pointers rather
  // than objects. The strings have to match the names used in the layout.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("headView", &S::headView)
                                              .outlet("bottomView", &S::bottomView)
                                              .outlet("contentView", &S::contentView)
                                              .outlet("loadLabel", &S::loadLabel)
                                              .outlet("scrollView", &S::scrollView)
                                              .outlet("textField", &S::textField)
                                              .outlet("labelVipName", &S::labelVipName)
                                              .outlet("labelVipNameTitle", &S::labelVipNameTitle)
                                              .outlet("labelExpireDate", &S::labelExpireDate)
                                              .outlet("labelCurrentLevel", &S::labelCurrentLevel)
                                              .outlet("labelCurrentValue", &S::labelCurrentValue)
                                              .outlet("labelNext", &S::labelNext)
                                              .outlet("buttonNext", &S::buttonNext)
                                              .outlet("redStateView", &S::redStateView)
                                              .outlet("gapLine", &S::gapLine)
                                              .outlet("arrowImageView", &S::arrowImageView)
                                              .outlet("coverView", &S::coverView)
                                              .outlet("stateHeadView", &S::stateHeadView)
                                              .action("onClickedNextButton:", &S::onClickedNextButton)
                                              .action("onTapDiamondLevelView:", &S::onTapDiamondLevelView)
                                              .action("onTapDiamondSystemView:", &S::onTapDiamondSystemView)
                                              .action("onClickedRegetVipStatus:", &S::onClickedRegetVipStatus)
                                              .action("onClickedBackButton:", &S::onClickedBackButton);
  return table;
}

void RechargeRedDiamondViewController::viewDidLoad() {
  BaseRechargeUIViewController::viewDidLoad();
  initWithBaseData();
}

// Stops the delayed status request and lets go of the views. Running data requests go on, so their
// answers may find the outlets null.
void RechargeRedDiamondViewController::viewDidUnload() {
  platform::RunLoop::main().cancelPerforms(this);
  headView = bottomView = contentView = redStateView = gapLine = arrowImageView = coverView = stateHeadView = nullptr;
  loadLabel = labelVipName = labelVipNameTitle = labelExpireDate = labelCurrentLevel = labelCurrentValue = labelNext =
      nullptr;
  scrollView = nullptr;
  textField = nullptr;
  buttonNext = nullptr;
  // refreshRedDiamondsListData builds nothing while listView_ is set, so it must be cleared for a
  // reloaded view to get its list.
  listView_ = nullptr;
  BaseRechargeUIViewController::viewDidUnload();
}

// Sets up gestures, scrolling and the account field first, then starts the requests, so the page
// can be used while the answers are on their way.
void RechargeRedDiamondViewController::initWithBaseData() {
  const auto self = std::static_pointer_cast<RechargeRedDiamondViewController>(shared_from_this());
  if (contentView) contentView->setBackgroundColor(ui::Color::clear());
  // Created here but attached only while the account field is being edited; see
  // textFieldDidBeginEditing and hideKeyboard.
  hiddenKeyboardTap_ = std::make_shared<ui::TapGestureRecognizer>();
  hiddenKeyboardTap_->addTarget(self,
                                [](RechargeRedDiamondViewController& s, ui::GestureRecognizer&) { s.hideKeyboard(); });
  if (scrollView && contentView) {
    scrollView->setUserInteractionEnabled(true);
    scrollView->setContentSize({1, contentView->frame().height()});
  }
  if (stateHeadView) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self,
                   [](RechargeRedDiamondViewController& s, ui::GestureRecognizer&) { s.onTapDiamondStateView(); });
    stateHeadView->addGestureRecognizer(tap);
  }
  if (textField) {
    // The logged-in user is the default receiver of the membership; another account can be typed
    // over it.
    textField->setText(UserManager::shareUserManager().userItem()->userID);
    textField->setDelegate(self);
  }
  // Without a network neither request is sent. priceListRequestSuccess_ then stays unset, so a
  // later press of the next button asks for the price list.
  if (!NetConfiguration::sharedNetConfig().checkNetIsEnable()) {
    showAutoDismissTextAlert(std::string(payment::kNoNetworkText), view());
    return;
  }
  sendVipStatusRequest();
  services_.iapManager->checkUncompletedIAP();
  isShowingVIPStatus_ = true;
  requestPriceListData();
}

void RechargeRedDiamondViewController::sendVipStatusRequest() {
  const auto self = std::static_pointer_cast<RechargeRedDiamondViewController>(shared_from_this());
  // The id is kept for the destructor to cancel. On failure the flag is set to true, so if an
  // earlier status had been received, the next tap on the panel's head folds it.
  requestIds_.push_back(RechargeRequests::sendUserVIPStatusRequestWithTarget(
      self, platform::bindWeak(self, &RechargeRedDiamondViewController::vipStatusAnswered),
      platform::bindWeak(
          self, [](RechargeRedDiamondViewController& s, const ResponsePtr&) { s.isShowingVIPStatus_ = true; })));
}

// Fills the panel from the first element of the answer, then calls onTapDiamondStateView to put
// the panel into its new position. An empty answer or one of another type returns early and leaves
// the page as it was.
void RechargeRedDiamondViewController::vipStatusAnswered(const ResponsePtr& response) {
  if (!response->returnDataArray || response->returnDataArray->empty()) return;
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, which the next
  // check relies on.
  const auto* content =
      std::any_cast<std::shared_ptr<const nlohmann::ordered_json>>(&response->returnDataArray->front());
  if (!content || !*content || !(*content)->is_object()) return;
  const auto& c = **content;
  // Must be set before the call at the end, since onTapDiamondStateView returns at once without
  // it.
  isRequestMemberStateSuccess_ = true;
  const std::string name = textOf(c, "name");
  if (labelVipName) labelVipName->setText(name);
  // The flag holds the state to toggle away from: false makes the call below unfold the panel,
  // true makes it fold. A non-member therefore gets the open panel with the cover shown, and a
  // member gets the filled panel folded.
  isShowingVIPStatus_ = false;
  if (name == kNonMemberName) {
    if (coverView) coverView->setHidden(false);
  } else {
    if (coverView) coverView->setHidden(true);
    isShowingVIPStatus_ = true;
    if (labelExpireDate) labelExpireDate->setText(textOf(c, "expiredate"));
    if (labelCurrentLevel) labelCurrentLevel->setText(textOf(c, "level"));
    if (labelCurrentValue) labelCurrentValue->setText(textOf(c, "vipvalue"));
    if (labelNext) {
      // With nextvip 3 and needvalue 120 this reads 距达到红钻3级还需要成长值：120.
      labelNext->setText("距达到红钻" + textOf(c, "nextvip") + "级还需要成长值：" + textOf(c, "needvalue"));
    }
  }
  onTapDiamondStateView();
}

// Toggles the status panel, both for taps on its head and for code that sets isShowingVIPStatus_
// first to choose the direction. True folds and false unfolds, and the flag is inverted
// afterwards, so two taps bring the panel back. Until a status has been received it does nothing.
void RechargeRedDiamondViewController::onTapDiamondStateView() {
  if (!isRequestMemberStateSuccess_ || !redStateView) return;
  double target = kFoldedHeight;
  double angle = 0;
  if (gapLine) gapLine->setHidden(false);
  if (!isShowingVIPStatus_) {
    if (gapLine) gapLine->setHidden(true);
    target = kUnfoldedHeight;
    angle = M_PI / 2;
  }
  // The scroll range grows by the difference between the two heights. If the folded height were 40
  // and the unfolded one 160, a contentView 600 high would give 600 folded and 720 unfolded.
  if (scrollView && contentView)
    scrollView->setContentSize({1, contentView->frame().height() - kFoldedHeight + target});
  isShowingVIPStatus_ = !isShowingVIPStatus_;
  const auto line = gapLine;
  const auto arrow = arrowImageView;
  const auto panel = redStateView;
  ui::AnimationParams fold;
  fold.name = kFoldName;
  fold.duration = kFoldSeconds;
  // The block captures locals by reference, so it depends on ui::animate running it before this
  // method returns.
  ui::animate(fold, [&] {
    if (line) {
      ui::Rect frame = line->frame();
      // Keeps the line on the panel's last point: a target of 160 puts it at y 159.
      frame.origin.y = target - 1;
      line->setFrame(frame);
    }
    if (arrow) arrow->setTransform(ui::AffineTransform::rotation(angle));
    setHeight(*panel, target);
  });
}

// Blocks the next button and shows the waiting sign until the price list answers. Only a list with
// at least one red-diamond package enables the button again here and counts as success; the error
// text is shown when there is no list at all.
void RechargeRedDiamondViewController::requestPriceListData() {
  showWaitingHUD();
  if (buttonNext) buttonNext->setEnabled(false);
  const std::weak_ptr<RechargeRedDiamondViewController> weak =
      std::static_pointer_cast<RechargeRedDiamondViewController>(shared_from_this());
  services_.priceList->paymentAmoutData(
      [weak](const PaymentAmountManager::PriceList& list, const std::optional<std::string>& error) {
        const auto s = weak.lock();
        if (!s) return;
        // Stored before refreshRedDiamondsListData runs, because that method reads the packages
        // from rechargeItem_.
        s->rechargeItem_ = list;
        if (list && !list->rechargeRedDiamondsItems.empty()) {
          s->priceListRequestSuccess_ = true;
          if (s->buttonNext) s->buttonNext->setEnabled(true);
          s->refreshRedDiamondsListData();
        }
        s->hideWaitingHUD();
        if (!list) s->showAutoDismissTextAlert(error);
      });
}

// Puts the package list in place of loadLabel and lays out the page below it. The order matters:
// the list takes its position from the label, headView its height from the list, bottomView its
// top from headView, and contentView its height from both. A list 200 high at y 55 makes headView
// 255 high.
void RechargeRedDiamondViewController::refreshRedDiamondsListData() {
  if (listView_ || !headView || !loadLabel || !bottomView || !contentView || !redStateView) return;  // built once
  const auto self = std::static_pointer_cast<RechargeRedDiamondViewController>(shared_from_this());
  listView_ =
      KuvRedDemondsListView::initWithCoordinate(loadLabel->frame().origin.x, loadLabel->frame().origin.y - kListLift,
                                                rechargeItem_->rechargeRedDiamondsItems, self);
  headView->addSubview(listView_);
  setHeight(*headView, listView_->frame().maxY());
  loadLabel->removeFromSuperview();
  ui::Rect bottom = bottomView->frame();
  bottom.origin.y = headView->frame().maxY();
  bottom.size.height = redStateView->frame().maxY();
  bottomView->setFrame(bottom);
  setHeight(*contentView, headView->frame().height() + bottomView->frame().height());
  if (scrollView) scrollView->setContentSize({1, contentView->frame().height()});
}

// Called with the package picked in the list; startRecharge and the purchase work from this item.
void RechargeRedDiamondViewController::selectKuvRedDemondsListWithItem(const RechargeRedDiamondsItem& item) {
  currentItem_ = item;
}

std::string RechargeRedDiamondViewController::accountText() const { return textField ? textField->text() : ""; }

void RechargeRedDiamondViewController::onClickedNextButton(ui::Control& /*sender*/) {
  if (accountText().empty()) {
    showAutoDismissTextAlert(std::string("请输入开通帐号"));
    return;
  }
  hideKeyboard();
  // The request answers through a callback, so startRecharge may run before any package is known;
  // it then shows the please-wait text and orders nothing.
  if (!priceListRequestSuccess_) requestPriceListData();
  startRecharge();
}

// Orders the chosen package in one of two ways. Either the mode chooser takes over with the
// package's goodId and price, or an in-app order is requested here for the typed account, and its
// answer goes on to the purchase.
void RechargeRedDiamondViewController::startRecharge() {
  const std::string account = accountText();
  if (account.empty()) {
    showAutoDismissTextAlert(std::string("亲，请输入帐号"));
    return;
  }
  // Without a chosen package nothing can be ordered (the list has not come yet).
  if (!currentItem_) {
    showAutoDismissTextAlert(std::string("正在获取红钻套餐,请稍候"));
    return;
  }
  const auto self = std::static_pointer_cast<RechargeRedDiamondViewController>(shared_from_this());
  if (rechargeOpensModeChooser(UserManager::shareUserManager().userItem()->isIAPPage)) {
    // The chooser orders for the logged-in user; the typed account plays no part.
    customPushViewController(
        RechargeModeViewController::make({reachargeRoomID_, reachargeAnchorID_, RechargeGoods::kRedDiamond,
                                          RechargeStyle::kRedDiamond, currentItem_->goodId, currentItem_->rmb}));
    return;
  }
  // The waiting sign stays up across the order request. A failed request or a missing order number
  // removes it; otherwise lockView takes over for the purchase.
  showWaitingHUDInView(view());
  // The account signed is the same local copy that is sent, so an edit to the field cannot make
  // the two differ.
  const std::string sign = payment::signWith({kRedDiamondOrderType, kIAPPayType, currentItem_->iapId, account});
  requestIds_.push_back(RechargeRequests::sendIAPOrderRechargeRequestWithType(
      kRedDiamondOrderType, currentItem_->iapId, account, sign, reachargeRoomID_, reachargeAnchorID_, self,
      platform::bindWeak(self, &RechargeRedDiamondViewController::onReceivedIAPRechargeRequestSuccess),
      platform::bindWeak(self, &RechargeRedDiamondViewController::onReceivedIAPRechargeRequestFailed)));
}

// Second step of the in-app path: takes the order number from the answer and hands it to the
// purchase with the package's iapId. Missing, malformed and empty order numbers all end in the
// same early return.
void RechargeRedDiamondViewController::onReceivedIAPRechargeRequestSuccess(const ResponsePtr& response) {
  std::string orderNo;
  if (response->returnDataArray && !response->returnDataArray->empty()) {
    const auto* content =
        std::any_cast<std::shared_ptr<const nlohmann::ordered_json>>(&response->returnDataArray->front());
    if (content && *content && (*content)->is_object()) orderNo = textOf(**content, "orderno");
  }
  if (orderNo.empty() || !currentItem_) {
    // No order number: nothing to pay; the page leaves its waiting state.
    hideWaitingHUD();
    if (buttonNext) buttonNext->setEnabled(true);
    return;
  }
  // Locked before the purchase starts, so that its callback always finds a lock to release.
  lockView();
  const std::weak_ptr<RechargeRedDiamondViewController> weak =
      std::static_pointer_cast<RechargeRedDiamondViewController>(shared_from_this());
  services_.iapManager->purchase(currentItem_->iapId, orderNo, kRedDiamondOrderType,
                                 [weak](int32_t code, const std::string&) {
                                   if (const auto s = weak.lock()) s->purchaseEnded(code);
                                 });
}

// Ends the purchase step. Code 0 unfolds the panel and asks for the new status but leaves the page
// locked; onReceivedIAPSuccess unlocks it. Other codes unlock at once, because no success
// notification is to be waited for.
void RechargeRedDiamondViewController::purchaseEnded(int32_t code) {
  if (code == 0) {
    showAutoDismissTextAlert(std::string(payment::kPaidText));
    // False makes the toggle on the next line unfold the panel, whatever its state was.
    isShowingVIPStatus_ = false;
    onTapDiamondStateView();
    sendVipStatusRequest();
  } else {
    unlockView();
    // Codes 1 to 8 have a text to show; others, such as 9 or -1, end without a message.
    if (code >= 1 && code <= 8) showAutoDismissTextAlert(QVIAPManager::textForCode(code));
  }
  if (buttonNext) buttonNext->setEnabled(true);
}

void RechargeRedDiamondViewController::onReceivedIAPRechargeRequestFailed(const ResponsePtr& response) {
  if (buttonNext) buttonNext->setEnabled(true);
  hideWaitingHUD();
  showAutoDismissTextAlert(response->errorInfo);
}

// Runs for accepted true, false or absent, and in all three cases unlocks the page and schedules a
// status request. Only false withholds the red-diamond success notification.
void RechargeRedDiamondViewController::onReceivedIAPSuccess(const std::optional<bool>& accepted) {
  unlockView();
  // Announced only for a confirmed receipt: the purchase just made (YES) or a stored one (none).
  if (accepted != std::optional<bool>(false)) {
    platform::NotificationCenter::defaultCenter().post(kRechargeRedDiamondSuccessNotification, nullptr);
  }
  // The delay can be cut short by viewDidUnload or the destructor, which cancel what is scheduled
  // for this page.
  platform::RunLoop::main().performAfterDelay(
      std::static_pointer_cast<RechargeRedDiamondViewController>(shared_from_this()), kStatusRefreshName,
      platform::seconds(kStatusRefreshSeconds), [](RechargeRedDiamondViewController& s) { s.sendVipStatusRequest(); });
}

// The wallet counterpart of onReceivedIAPSuccess: it has no lock to release, and it asks for the
// status at once instead of after a delay.
void RechargeRedDiamondViewController::refreshVipStatus() {
  platform::NotificationCenter::defaultCenter().post(kRechargeRedDiamondSuccessNotification, nullptr);
  sendVipStatusRequest();
}

void RechargeRedDiamondViewController::onTapDiamondLevelView(ui::Control& /*sender*/) {
  openInformationPage("1", "红钻特权");
}

void RechargeRedDiamondViewController::onTapDiamondSystemView(ui::Control& /*sender*/) {
  openInformationPage("2", "红钻成长体系");
}

void RechargeRedDiamondViewController::openInformationPage(const char* type, const char* title) {
  // Without a configured base_url the address is just the path, starting with a slash.
  const std::string base = NetConfiguration::sharedNetConfig().configItem().base_url.value_or("");
  customPushViewController(RedDiamondWebViewController::make(title, base + "/" + "pay/pay_viewvip.do?type=" + type));
}

void RechargeRedDiamondViewController::onClickedRegetVipStatus(ui::Control& sender) {
  if (auto* button = dynamic_cast<ui::Button*>(&sender)) button->setTitle("加载中...", ui::ControlStateNormal);
  sender.setEnabled(false);
  sendVipStatusRequest();
}

void RechargeRedDiamondViewController::onClickedBackButton(ui::Control& /*sender*/) {
  customPopViewControllerWithLevel(1, true);
}

void RechargeRedDiamondViewController::textFieldDidBeginEditing(ui::TextField& /*field*/) {
  // Attached only during editing, so that at other times the recognizer does not take part in
  // touches on the page.
  if (hiddenKeyboardTap_) view()->addGestureRecognizer(hiddenKeyboardTap_);
}

// Ends editing and detaches the recognizer again. Both a tap beside the keyboard and the next
// button come here.
void RechargeRedDiamondViewController::hideKeyboard() {
  ui::endEditing(*view(), true);
  if (hiddenKeyboardTap_) view()->removeGestureRecognizer(hiddenKeyboardTap_.get());
}

// Watches edits that start at position 0 to switch the next button; every edit is allowed. Typing
// into an empty field is location 0, length 0 and enables it, while deleting the last remaining
// character is location 0, length 1 and disables it.
bool RechargeRedDiamondViewController::textFieldShouldChangeCharactersInRange(ui::TextField& /*field*/,
                                                                              ui::Utf16Range range,
                                                                              std::string_view /*replacement*/) {
  if (!buttonNext || range.location != 0) return true;
  const bool inserting = range.length == 0;
  buttonNext->setEnabled(inserting);
  buttonNext->setSelected(!inserting);
  return true;
}

// Turns off the navigation drag during a purchase, so the user cannot swipe the page away before
// the result arrives. Each lock needs an unlockView, or the drag stays off.
void RechargeRedDiamondViewController::lockView() {
  locked_ = true;
  setNavigationControllerDragEnabled(false);
  showWaitingHUD();
}

void RechargeRedDiamondViewController::unlockView() {
  locked_ = false;
  setNavigationControllerDragEnabled(true);
  hideWaitingHUD();
}
