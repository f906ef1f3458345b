#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "recharge/BaseRechargeUIViewController.h"

// The first phone-card screen: the three operators, each leading to its card values. Layout
// "RechargePhoneChanelTypeViewController". Main thread only.
class RechargePhoneChanelTypeViewController : public BaseRechargeUIViewController {
 public:
  static constexpr char kLayoutName[] = "RechargePhoneChanelTypeViewController";

  static std::shared_ptr<RechargePhoneChanelTypeViewController> make(const std::string& roomId,
                                                                     const std::string& anchorId);
  RechargePhoneChanelTypeViewController() : BaseRechargeUIViewController(kLayoutName) {}

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;

  // Actions.
  void clickPhoneChanelWithCMCC(platform::ui::Control& sender);
  void clickPhoneChanelWithCUCC(platform::ui::Control& sender);
  void clickPhoneChanelWithCTCC(platform::ui::Control& sender);
  void backButtonEvent(platform::ui::Control& sender);

  // Pushes the card values of the operator `style` (1, 2, 3).
  void enterRechargeAmountSelecedPageWithType(int32_t style);

  [[nodiscard]] const std::string& rechargeRoomID() const { return rechargeRoomID_; }
  [[nodiscard]] const std::string& rechargeAnchorID() const { return rechargeAnchorID_; }

 private:
  std::string rechargeRoomID_;
  std::string rechargeAnchorID_;
};
