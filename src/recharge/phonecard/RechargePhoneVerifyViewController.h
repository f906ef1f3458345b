#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "recharge/BaseRechargeUIViewController.h"
#include "recharge/result/ResultAlert.h"

class NoPasteTextField;

// The last phone-card screen: the card's serial number and password are typed, checked against
// the lengths of the operator's cards, signed and sent; the outcome is a success alert, a
// submitted alert (credited within 24 hours), a text bubble or the failure screen. The form
// rises for the keyboard and comes back on a tap outside the fields. Layout
// "RechargePhoneVerifyViewController". Main thread only.
class RechargePhoneVerifyViewController : public BaseRechargeUIViewController,
                                          public platform::ui::TextFieldDelegate,
                                          public ResultAlertDelegate {
 public:
  static constexpr char kLayoutName[] = "RechargePhoneVerifyViewController";
  // How far the form rises: on screens taller than 480 pt, and on the others.
  static constexpr double kRiseTall = 100;
  static constexpr double kRiseShort = 170;
  static constexpr double kMoveSeconds = 0.4;
  static constexpr int64_t kLeftButton = 0;

  // What the card-value chooser hands on.
  struct Order {
    std::string amountKuvkuvBi;  // the chooser's coin line, shown as it is
    std::string rechargeAmount;  // the card value in yuan
    std::string paytype;         // the operator's pay type
    int32_t phoneCardStyle = 0;
    std::string rechargeRoomID;
    std::string rechargeAnchorID;
  };

  static std::shared_ptr<RechargePhoneVerifyViewController> make(const Order& order);
  RechargePhoneVerifyViewController() : BaseRechargeUIViewController(kLayoutName) {}
  ~RechargePhoneVerifyViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  // Actions.
  void clickNextStep(platform::ui::Control& sender);
  void backButtonEvent(platform::ui::Control& sender);
  void hiddenKeyBoard();

  // Text-field delegate of both fields.
  bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
  bool textFieldShouldEndEditing(platform::ui::TextField& field) override;
  // True when the field is the serial or the password field and its length without spaces is
  // neither empty nor one the operator's cards have.
  bool handleTipsWithTextField(const platform::ui::TextField& field) const;

  void alert(ResultAlert& alert, int64_t clickedBtnIndex) override;

  [[nodiscard]] const Order& order() const { return order_; }
  [[nodiscard]] bool needRaiseView() const { return needRaiseView_; }
  [[nodiscard]] const platform::ui::Rect& defaultFrame() const { return defaultFrame_; }
  [[nodiscard]] std::shared_ptr<ResultAlert> resultAlert() const { return resultAlert_.lock(); }

  std::shared_ptr<NoPasteTextField> accountTextFied;
  std::shared_ptr<NoPasteTextField> passwordTextField;
  std::shared_ptr<platform::ui::Label> presenAmountKuvkuvBiView;
  std::shared_ptr<platform::ui::Label> amountQuantityLabel;
  std::shared_ptr<platform::ui::Label> phoneStyleLabel;
  std::shared_ptr<platform::ui::View> amountBackgroundView;
  std::shared_ptr<platform::ui::View> passwordBackgroundView;
  std::shared_ptr<platform::ui::View> backgroundHoldView;

 private:
  void initBaseData();
  void raiseForm();
  void lock(bool locked);
  void phoneCardRechargeRequestSuccess(const ResponsePtr& response);
  void phoneCardRechargeRequestFail(const ResponsePtr& response);
  void phoneCardRechargeSucceessNotification();
  void showResultAlert(const std::string& title, const std::string& detail, int32_t type, const std::string& userId,
                       const std::string& coins);

  Order order_;
  bool needRaiseView_ = true;
  platform::ui::Rect defaultFrame_;
  std::shared_ptr<platform::ui::TapGestureRecognizer> hiddenKeyBoardTap_;
  std::weak_ptr<ResultAlert> resultAlert_;
  std::vector<int32_t> requestIds_;
  platform::ObserverToken successObserver_;
};
