/*
 * Shows the coin products of the in-app store and takes a tapped one through order, payment and
 * result. Opening the screen starts separate requests for the profile, the price list and the
 * balance, whose answers go into model_ and from there to the views through render(). A tap runs
 * clickRechargeBtnWithItem, IAPOrderRequestSuccess, clickToIap and purchaseEnded in that order,
 * with productId_ carrying the product from the first to the third. A shared_ptr must own the
 * screen before its view loads, because callbacks and delegates are taken from shared_from_this().
 */
#include "recharge/RechargeIAPViewController.h"

#include <nlohmann/json.hpp>

#include "dataservice/DataCenter.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/RechargeOrderSign.h"
#include "dataservice/RechargeRequests.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/WealthItem.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/LayoutBindings.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/QVIAPManager.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/RechargeUser.h"

namespace ui = platform::ui;

namespace {

// The order of an in-app purchase of coins: type "1", pay type "41".
constexpr char kCoinsOrderType[] = "1";
constexpr char kIAPPayType[] = "41";
constexpr int64_t kDoneButtonIndex = 1;

}  // namespace

RechargeIAPViewController::RechargeIAPViewController(Services services)
    : BaseRechargeUIViewController(kLayoutName), services_(std::move(services)) {
  // Only a service left null is filled in, so a caller can supply one of its own and still get the
  // shared instance of the other.
  if (!services_.iapManager) services_.iapManager = QVIAPManager::sharedInstance();
  if (!services_.priceList) services_.priceList = PaymentAmountManager::sharedInstance();
}

std::shared_ptr<RechargeIAPViewController> RechargeIAPViewController::make(Services services) {
  auto screen = std::make_shared<RechargeIAPViewController>(std::move(services));
  // The subscription is made here and not in the constructor, where no weak_ptr to the screen
  // exists yet. The capture is weak so that the callback, whose token the screen itself holds,
  // does not keep the screen alive.
  const std::weak_ptr<RechargeIAPViewController> weak = screen;
  // Any announced receipt check ends the lock of a paid purchase.
  screen->iapSuccess_ = platform::NotificationCenter::defaultCenter().observe(IAPSuccessNotification, nullptr,
                                                                              [weak](const std::optional<bool>&) {
                                                                                if (const auto self = weak.lock())
                                                                                  self->unlockView();
                                                                              });
  return screen;
}

std::shared_ptr<RechargeIAPViewController> RechargeIAPViewController::make(const std::string& roomId,
                                                                           const std::string& anchorId,
                                                                           Services services) {
  // Goes through the other make() so that a screen opened from a room is subscribed to the receipt
  // check as well.
  auto screen = make(std::move(services));
  screen->rechargeRoomID_ = roomId;
  screen->rechargeAnchorID_ = anchorId;
  return screen;
}

const ui::LayoutBindings& RechargeIAPViewController::layoutBindings() const {
  // Built on the first call and shared by all instances; this works because the entries are member
  // pointers, not addresses inside one screen.
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<RechargeIAPViewController>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("userIdLabel", &RechargeIAPViewController::userIdLabel)
          .outlet("userWealthLabel", &RechargeIAPViewController::userWealthLabel)
          .outlet("tableHeadView", &RechargeIAPViewController::tableHeadView)
          .outlet("kuvCoinsListTable", &RechargeIAPViewController::kuvCoinsListTable)
          .action("backButtonEvent:", &RechargeIAPViewController::backButtonEvent);
  return table;
}

void RechargeIAPViewController::viewDidLoad() {
  BaseRechargeUIViewController::viewDidLoad();
  if (kuvCoinsListTable) {
    // The table gets its data source and cell factory before initWithBaseData() starts the
    // requests, since their answers reload it.
    const auto self = std::static_pointer_cast<RechargeIAPViewController>(shared_from_this());
    kuvCoinsListTable->setDataSource(self);
    kuvCoinsListTable->setDelegate(self);
    kuvCoinsListTable->setRowHeight(kRowHeight);
    kuvCoinsListTable->registerCellFactory(KuvCoinsListCellTableViewCell::kIdentifier,
                                           [] { return KuvCoinsListCellTableViewCell::make(); });
  }
  initWithBaseData();
}

void RechargeIAPViewController::viewDidUnload() {
  // render() tests each of these for null, so an answer that comes after the unload still updates
  // model_ without touching a view.
  userIdLabel = nullptr;
  userWealthLabel = nullptr;
  tableHeadView = nullptr;
  kuvCoinsListTable = nullptr;
  BaseRechargeUIViewController::viewDidUnload();
}

void RechargeIAPViewController::initWithBaseData() {
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 240));
  // Without a network nothing below runs: no request is sent, unfinished purchases are not
  // checked, and the table header is not attached.
  if (!NetConfiguration::sharedNetConfig().checkNetIsEnable()) {
    showAutoDismissTextAlert(std::string(kNoNetworkText), view());
    return;
  }
  const auto self = std::static_pointer_cast<RechargeIAPViewController>(shared_from_this());
  showWaitingHUDInView(view());
  // The user's profile, first as stored, then from the service.
  const auto askUserInfo = [&self](bool fromStoredReply) {
    UserCenterRequests::sendUserInfoRequestWithTarget(
        self,
        platform::bindWeak(self,
                           [](RechargeIAPViewController& s, const ResponsePtr& r) { s.userInfoAnswered(r, false); }),
        platform::bindWeak(self,
                           [](RechargeIAPViewController& s, const ResponsePtr& r) { s.userInfoAnswered(r, true); }),
        fromStoredReply);
  };
  // Each of the two calls ends in userInfoAnswered(), so the label can be filled from the stored
  // reply before the service has answered.
  askUserInfo(true);
  services_.iapManager->checkUncompletedIAP();
  askUserInfo(false);
  const std::weak_ptr<RechargeIAPViewController> weak = self;
  services_.priceList->paymentAmoutData(
      [weak](const PaymentAmountManager::PriceList& list, const std::optional<std::string>& error) {
        const auto s = weak.lock();
        if (!s) return;
        // A null list is stored too: rowCount() then gives 0, the table empties, and the alert
        // below shows the error text.
        s->model_.rechargeItem = list;
        s->render();
        s->hideWaitingHUD();
        if (!list) s->showAutoDismissTextAlert(error);
      });
  UserCenterRequests::getUserWealthRequestWithTarget(
      self, platform::bindWeak(self, &RechargeIAPViewController::wealthSucceeded),
      platform::bindWeak(self, &RechargeIAPViewController::wealthFailed));
  if (kuvCoinsListTable && tableHeadView) kuvCoinsListTable->setTableHeaderView(tableHeadView);
}

void RechargeIAPViewController::userInfoAnswered(const ResponsePtr& /*response*/, bool failed) {
  // The id comes from the user manager and not from the response, so it is shown after a failure
  // too. Whichever comes first, a profile answer or the price list, takes down the waiting
  // indicator.
  model_.userIdText = rechargeUserId();
  render();
  hideWaitingHUD();
  if (failed) showAutoDismissTextAlert(std::string("获取用户信息失败"), view());
}

void RechargeIAPViewController::wealthSucceeded(const ResponsePtr& response) {
  if (!response->returnDataArray || response->returnDataArray->empty()) return;
  // The pointer form of any_cast gives null for another type instead of throwing, and the balance
  // shown before then stays.
  if (const auto* wealth = std::any_cast<WealthItem>(&response->returnDataArray->front())) {
    model_.wealthText = wealth->kuvCoin;
    render();
  }
}

void RechargeIAPViewController::wealthFailed(const ResponsePtr& response) {
  // A failed request blanks the balance, so an old figure is not taken for the current one.
  model_.wealthText.clear();
  render();
  showAutoDismissTextAlert(response->errorInfo, view());
}

// Every change to the model is followed by this full refresh, so callers need not know which view
// shows which field.
void RechargeIAPViewController::render() {
  if (userIdLabel) userIdLabel->setText(model_.userIdText);
  if (userWealthLabel) userWealthLabel->setText(model_.wealthText);
  if (kuvCoinsListTable) kuvCoinsListTable->reloadData();
}

int RechargeIAPViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(model_.rowCount());
}

std::shared_ptr<ui::TableViewCell> RechargeIAPViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<KuvCoinsListCellTableViewCell>(
      table.dequeueReusableCellWithIdentifier(KuvCoinsListCellTableViewCell::kIdentifier));
  // rowCount() is 0 while there is no price list, so passing this test also proves that
  // rechargeItem can be dereferenced below. The negative test comes before the cast, which would
  // turn -1 into a huge size_t.
  if (!cell || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= model_.rowCount()) return cell;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // A dequeued cell may have served another row, so everything that depends on the row is set
  // again each time.
  cell->setDelegate(std::static_pointer_cast<RechargeIAPViewController>(shared_from_this()));
  cell->loadKuvIAPDataListWithItem(model_.rechargeItem->rechargeIAPItems[static_cast<size_t>(indexPath.row)]);
  // No separator under the last row.
  cell->setCellBottomLineState(static_cast<size_t>(indexPath.row) + 1 == model_.rowCount());
  return cell;
}

std::optional<double> RechargeIAPViewController::heightForRowAtIndexPath(ui::TableView& /*table*/,
                                                                         ui::IndexPath /*indexPath*/) {
  return kRowHeight;
}

void RechargeIAPViewController::clickRechargeBtnWithItem(const RechargeIAPItem& item) {
  showWaitingHUDInView(view());
  // Kept as a member because the order answer does not bring the product back; clickToIap() reads
  // it when the purchase starts.
  productId_ = item.iapId;
  const std::string userId = rechargeUserId();
  // The signature covers the same order type, product and user id that are sent below, so a change
  // to one of them has to be made in both calls. The room and performer ids are not among the
  // signed fields.
  const std::string sign = RechargeOrderSign::signWithFields(
      {NetConfiguration::sharedNetConfig().getOemid(), kCoinsOrderType, kIAPPayType, productId_, userId});
  const auto self = std::static_pointer_cast<RechargeIAPViewController>(shared_from_this());
  // Outside a room both ids are unset and go to the request as empty strings.
  RechargeRequests::sendIAPOrderRechargeRequestWithType(
      kCoinsOrderType, productId_, userId, sign, rechargeRoomID_.value_or(""), rechargeAnchorID_.value_or(""), self,
      platform::bindWeak(self, &RechargeIAPViewController::IAPOrderRequestSuccess),
      platform::bindWeak(self, &RechargeIAPViewController::IAPOrderRequestFail));
}

void RechargeIAPViewController::IAPOrderRequestSuccess(const ResponsePtr& response) {
  if (!response->returnDataArray || response->returnDataArray->empty()) return;
  // The answer holds a shared_ptr to the JSON, so there are three things to test: the stored type,
  // the pointer, and that the value is an object.
  const auto* content =
      std::any_cast<std::shared_ptr<const nlohmann::ordered_json>>(&response->returnDataArray->front());
  std::string orderNo;
  if (content && *content && (*content)->is_object()) {
    const auto it = (*content)->find("orderno");
    // is_string() is tested first because get<std::string>() throws on a number; an "orderno" of
    // 123 without quotes is therefore passed over.
    if (it != (*content)->end() && it->is_string()) orderNo = it->get<std::string>();
  }
  clickToIap(orderNo);
}

void RechargeIAPViewController::IAPOrderRequestFail(const ResponsePtr& response) {
  hideWaitingHUD();
  showAutoDismissTextAlert(response->errorInfo);
}

void RechargeIAPViewController::clickToIap(const std::string& entrySlip) {
  // Locked before the purchase is handed over, so that a callback arriving at once finds the lock
  // in place and can release it.
  lockView();
  const std::weak_ptr<RechargeIAPViewController> weak =
      std::static_pointer_cast<RechargeIAPViewController>(shared_from_this());
  services_.iapManager->purchase(productId_, entrySlip, kCoinsOrderType, [weak](int32_t code, const std::string&) {
    if (const auto self = weak.lock()) self->purchaseEnded(code);
  });
}

void RechargeIAPViewController::purchaseEnded(int32_t code) {
  // Code 0 means paid, and the lock then stays: the back gesture remains off until the
  // IAPSuccessNotification observer from make() calls unlockView(). Any other code ends the
  // purchase here, so the lock is released at once.
  if (code != 0) unlockView();
  hideWaitingHUD();
  if (code == 0) return showAlertViewWithSucceessInfo();
  // A code for which the manager has no text ends the purchase without an alert.
  if (const auto text = QVIAPManager::textForCode(code)) showAutoDismissTextAlert(*text);
}

void RechargeIAPViewController::lockView() {
  model_.locked = true;
  setNavigationControllerDragEnabled(false);
  showWaitingHUDInView(view());
}

void RechargeIAPViewController::unlockView() {
  model_.locked = false;
  setNavigationControllerDragEnabled(true);
  hideWaitingHUD();
}

void RechargeIAPViewController::showAlertViewWithSucceessInfo() {
  const auto self = std::static_pointer_cast<RechargeIAPViewController>(shared_from_this());
  if (auto alert = CommandAlertView::create(std::string(kSuccessTitle), std::string(kSuccessMessage), self, 0)) {
    alert->setLeftButtonTitle(std::string("继续充值"), std::nullopt, std::nullopt);
    alert->setRightButtonTitle(std::string("完成"), std::nullopt, std::nullopt);
    alert->show();
  }
}

void RechargeIAPViewController::commandAlert(CommandAlertView& /*alert*/, int64_t clickedBtnIndex) {
  // Only the right button leaves the screen, while the left one stays for another purchase. The
  // notification is posted in both cases, as the payment has succeeded either way.
  if (clickedBtnIndex == kDoneButtonIndex) customPopViewControllerWithLevel(1, true);
  postNotificationName(std::string(KIAPRechargeSuccessNotification));
}

void RechargeIAPViewController::backButtonEvent(ui::Control& /*sender*/) { customPopViewControllerWithLevel(1, true); }
