/*
 * Shows the card values sold for one operator and hands the chosen one to the card entry screen.
 * Loading asks for the user, the balance and the price list if there is a network. The price-list
 * answer is kept in rechargeItem_ and turned into a grid of buttons with the first one
 * preselected. That step filters by phoneCardStyle_, which therefore has to be set before the
 * screen loads. Next gathers the amount, the coin line, the pay type and the room details into an
 * Order for the following screen.
 */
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

// The constructor takes nothing but the services, so the style and ids are filled in here, before
// the screen can load. A screen built without make keeps style 0, for which no card values are
// sold.
std::shared_ptr<RechargeAmountSelectPhoneCardViewController> RechargeAmountSelectPhoneCardViewController::make(
    int32_t style, const std::string& roomId, const std::string& anchorId, Services services) {
  auto screen = std::make_shared<RechargeAmountSelectPhoneCardViewController>(std::move(services));
  screen->phoneCardStyle_ = style;
  screen->rechargeRoomID_ = roomId;
  screen->rechargeAnchorID_ = anchorId;
  return screen;
}

const ui::LayoutBindings& RechargeAmountSelectPhoneCardViewController::layoutBindings() const {
  using S = RechargeAmountSelectPhoneCardViewController;
  // Built on the first call and shared by all instances. This override replaces the base table, so
  // the base's outlets and actions have to be included by hand.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(RechargeAmountScreen::layoutBindings())
                                              .outlet("priceListHoldView", &S::priceListHoldView)
                                              .outlet("nextButton", &S::nextButton)
                                              .action("clickNextStep:", &S::clickNextStep);
  return table;
}

void RechargeAmountSelectPhoneCardViewController::viewDidLoad() {
  RechargeAmountScreen::viewDidLoad();
  initWithBaseData();
}

void RechargeAmountSelectPhoneCardViewController::viewDidUnload() {
  priceListHoldView = nullptr;
  nextButton = nullptr;
  RechargeAmountScreen::viewDidUnload();
}

void RechargeAmountSelectPhoneCardViewController::initWithBaseData() {
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 240));
  if (contentScrollView) {
    const ui::Rect bounds = view()->bounds();
    // A view 480 high gets a content height of 510 at first; refreshPriceView replaces this size
    // once the height of the grid is known.
    contentScrollView->setContentSize({bounds.width(), bounds.height() + kScrollSlack});
  }
  // With no network the setup ends at the alert: the price list is not asked for, no grid is built
  // and priceListAnswered_ stays false.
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
  RechargeAmountScreen::viewDidAppear(animated);
  // Asked on every showing (so twice on the first): coming back from the card entry the
  // balance may have changed.
  requestWealth();
}

// The header is filled before the failure is reported, so a failed answer refreshes it too. The
// price-list answer also hides the waiting indicator, so whichever arrives first takes it away.
void RechargeAmountSelectPhoneCardViewController::userInfoAnswered(bool failed) {
  fillHeader();
  hideWaitingHUD();
  if (failed) showAutoDismissTextAlert(std::string("获取用户信息失败"), view());
}

void RechargeAmountSelectPhoneCardViewController::requestPriceList() {
  showWaitingHUDInView(selectAmountHoldView ? selectAmountHoldView : view());
  // The callback holds the screen weakly, so a pending request does not keep it alive, and an
  // answer that comes after it is gone is dropped.
  const std::weak_ptr<RechargeAmountSelectPhoneCardViewController> weak =
      std::static_pointer_cast<RechargeAmountSelectPhoneCardViewController>(shared_from_this());
  services_.priceList->paymentAmoutData(
      [weak](const PaymentAmountManager::PriceList& list, const std::optional<std::string>& error) {
        const auto s = weak.lock();
        if (!s) return;
        // Stored before the grid is built, because refreshPriceView reads the list from this field
        // and not from an argument.
        s->rechargeItem_ = list;
        s->priceListAnswered_ = true;
        // A list that sells nothing for this operator leaves the view as it was, with no alert;
        // the error text is for a missing list.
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
  // Forgets the button of an earlier grid before the first one of the new grid is selected.
  lastButton_ = nullptr;
  if (!buttons.empty()) {
    // Preselects the first value, so Next has an amount even if no button is tapped. This relies
    // on the buttons coming back in the order of the values.
    selectAmountButton(buttons.front());
    rechargeAmount_ = values.front();
  }
  if (pageFootView) amountgrid::placeFoot(*selectAmountHoldView, pageFootView, lastY + amountgrid::kButtonHeight);
  // Each holder ends where the one inside it ends.
  if (priceListHoldView) {
    // The sizes are worked out from the inside outwards, each read from the frame set just before.
    // If the amount holder ends at 240, the price holder becomes 240 high; if that one starts at
    // 120, the content holder becomes 360 high and the scroll area follows it.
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

// A sender that is not a button is ignored, and so is another tap on the button already selected.
void RechargeAmountSelectPhoneCardViewController::clickToSelectPriceAmout(ui::Control& sender) {
  const auto button = std::dynamic_pointer_cast<ui::Button>(sender.shared_from_this());
  if (!button || button == lastButton_) return;
  selectAmountButton(button);
}

void RechargeAmountSelectPhoneCardViewController::clickNextStep(ui::Control& /*sender*/) {
  RechargePhoneVerifyViewController::Order order;
  // The coin line is taken as displayed, so the next screen shows the same text; without the label
  // it is empty.
  order.amountKuvkuvBi = canReceivedCoinsLabel ? canReceivedCoinsLabel->text() : "";
  order.rechargeAmount = rechargeAmount_;
  order.rechargeRoomID = rechargeRoomID_;
  order.rechargeAnchorID = rechargeAnchorID_;
  order.paytype = phonecard::payTypeOf(phoneCardStyle_);
  order.phoneCardStyle = phoneCardStyle_;
  customPushViewController(RechargePhoneVerifyViewController::make(order), true);
}
