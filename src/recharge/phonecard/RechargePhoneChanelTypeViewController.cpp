/*
 * Lets the user pick a phone-card operator and opens the card-value screen for it. Three tap
 * actions each turn their operator into its style number and pass it to one shared method, which
 * pushes the next screen. The room and anchor ids are not used here; they are held from make
 * onwards and handed along unchanged.
 */
#include "recharge/phonecard/RechargePhoneChanelTypeViewController.h"

#include "platform/ui/LayoutBindings.h"
#include "recharge/phonecard/PhoneCardRules.h"
#include "recharge/phonecard/RechargeAmountSelectPhoneCardViewController.h"

namespace ui = platform::ui;

// The ids are set on the finished object because the constructor takes no arguments; a screen
// built directly passes empty ids on.
std::shared_ptr<RechargePhoneChanelTypeViewController> RechargePhoneChanelTypeViewController::make(
    const std::string& roomId, const std::string& anchorId) {
  auto screen = std::make_shared<RechargePhoneChanelTypeViewController>();
  screen->rechargeRoomID_ = roomId;
  screen->rechargeAnchorID_ = anchorId;
  return screen;
}

const ui::LayoutBindings& RechargePhoneChanelTypeViewController::layoutBindings() const {
  using S = RechargePhoneChanelTypeViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .action("clickPhoneChanelWithCMCC:", &S::clickPhoneChanelWithCMCC)
                                              .action("clickPhoneChanelWithCUCC:", &S::clickPhoneChanelWithCUCC)
                                              .action("clickPhoneChanelWithCTCC:", &S::clickPhoneChanelWithCTCC)
                                              .action("backButtonEvent:", &S::backButtonEvent);
  return table;
}

void RechargePhoneChanelTypeViewController::viewDidLoad() {
  BaseRechargeUIViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 240));
}

void RechargePhoneChanelTypeViewController::clickPhoneChanelWithCMCC(ui::Control& /*sender*/) {
  enterRechargeAmountSelecedPageWithType(static_cast<int32_t>(phonecard::CardOperator::kChinaMobile));
}

void RechargePhoneChanelTypeViewController::clickPhoneChanelWithCUCC(ui::Control& /*sender*/) {
  enterRechargeAmountSelecedPageWithType(static_cast<int32_t>(phonecard::CardOperator::kChinaUnicom));
}

void RechargePhoneChanelTypeViewController::clickPhoneChanelWithCTCC(ui::Control& /*sender*/) {
  enterRechargeAmountSelecedPageWithType(static_cast<int32_t>(phonecard::CardOperator::kChinaTelecom));
}

// The single way forward from this screen. The style is not checked here: a number outside 1 to 3
// would still open the next screen, which then finds no card values to show.
void RechargePhoneChanelTypeViewController::enterRechargeAmountSelecedPageWithType(int32_t style) {
  customPushViewController(RechargeAmountSelectPhoneCardViewController::make(style, rechargeRoomID_, rechargeAnchorID_),
                           true);
}

// One level back, to the screen that pushed this one.
void RechargePhoneChanelTypeViewController::backButtonEvent(ui::Control& /*sender*/) {
  customPopViewControllerWithLevel(1, true);
}
