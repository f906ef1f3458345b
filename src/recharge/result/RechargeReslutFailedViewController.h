#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "recharge/BaseRechargeUIViewController.h"

// How a failed recharge was paid; the screens' pop counts depend on it.
enum class RechargePayType : int32_t { kWalletQuick = 0, kWalletWeb = 1, kPhoneCard = 2, kIAP = 3 };

// The payment way's name in usage-analytics attributes.
std::string rechargePayTypeName(RechargePayType type);

// How many screens the failure screen's buttons pop (0: nothing happens).
struct RechargeFailurePops {
  // Close: 3 for the wallet, 4 for its web payment, 5 for a phone card.
  static int closeCount(RechargePayType type);
  // Try again: phone card 3; wallet 2 (1 for a fixed amount); web payment 3 (2 for a fixed amount).
  static int againCount(RechargePayType type, bool immutable);
  // The room's pop layer when the service room is entered: from a room 7 for a phone card, else
  // 5; outside a room 6 for a phone card, else 4.
  static int serviceRoomLayer(RechargePayType type, bool fromRoom);
};

// The full screen of a failed wallet, card, phone-card or web payment: the reason (when
// given), and the buttons close, call customer service, enter the customer-service room and
// try again. Drag-back is off while it shows. Layout "RechargeReslutFailedViewController".
// Main thread only.
class RechargeReslutFailedViewController : public BaseRechargeUIViewController, public platform::ui::AlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "RechargeReslutFailedViewController";
  static constexpr char kFailedText[] = "对不起，充值失败！";
  static constexpr char kLeaveRoomQuestion[] = "您确定要离开当前房间进入客服房间吗？";
  static constexpr double kNoReasonLift = 15;

  static std::shared_ptr<RechargeReslutFailedViewController> make(const std::optional<std::string>& errorMessage,
                                                                  const std::optional<std::string>& roomID,
                                                                  RechargePayType payType, bool isImmutable);
  RechargeReslutFailedViewController() : BaseRechargeUIViewController(kLayoutName) {}

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void closeViewClick(platform::ui::Control& sender);
  void phoneBtnClick(platform::ui::Control& sender);
  void serviceBtnClick(platform::ui::Control& sender);
  void againBtnClick(platform::ui::Control& sender);
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int buttonIndex) override;

  [[nodiscard]] const std::optional<std::string>& msgStr() const { return msgStr_; }

  std::shared_ptr<platform::ui::View> contentView;
  std::shared_ptr<platform::ui::Label> errorMsgLabel;

 private:
  void setViewFrame();
  void logClick(const std::string& button) const;
  void joinLiveRoom(int layer);

  std::optional<std::string> msgStr_;
  std::optional<std::string> roomID_;
  RechargePayType payType_ = RechargePayType::kWalletQuick;
  bool isImMutableCharge_ = false;
};
