#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/RechargeItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "recharge/amount/RechargeAmountScreen.h"

// The second phone-card screen: the user's header (name, id, picture, badges, balance) and a
// grid of the card values the price list sells for the chosen operator, with the coins the
// chosen value buys (600 per yuan). Next opens the card entry screen. Layout
// "RechargeAmountSelectPhoneCardViewController". Main thread only.
class RechargeAmountSelectPhoneCardViewController : public RechargeAmountScreen {
 public:
  static constexpr char kLayoutName[] = "RechargeAmountSelectPhoneCardViewController";
  // The scroll area reaches this far below the view at load.
  static constexpr double kScrollSlack = 30;

  static std::shared_ptr<RechargeAmountSelectPhoneCardViewController> make(int32_t style, const std::string& roomId,
                                                                           const std::string& anchorId,
                                                                           Services services = {});
  explicit RechargeAmountSelectPhoneCardViewController(Services services = {})
      : RechargeAmountScreen(kLayoutName, std::move(services)) {}

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewDidAppear(bool animated) override;

  // Actions.
  void clickToSelectPriceAmout(platform::ui::Control& sender);
  void clickNextStep(platform::ui::Control& sender);

  [[nodiscard]] int32_t phoneCardStyle() const { return phoneCardStyle_; }
  // The price list has answered (with a list or without).
  [[nodiscard]] bool priceListAnswered() const { return priceListAnswered_; }

  std::shared_ptr<platform::ui::View> priceListHoldView;
  std::shared_ptr<platform::ui::Button> nextButton;

 protected:
  // The header's answer also takes the waiting indicator away.
  void userInfoAnswered(bool failed) override;

 private:
  void initWithBaseData();
  void requestPriceList();
  void refreshPriceView();

  int32_t phoneCardStyle_ = 0;
  bool priceListAnswered_ = false;
};
