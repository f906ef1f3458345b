#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/BackCommand.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class Label;
class LayoutBindings;
}  // namespace platform::ui

class CoustomLabel;
class ResultAlert;

// Told which button closed the alert: 0 left, 1 right. Held weakly.
class ResultAlertDelegate {
 public:
  virtual ~ResultAlertDelegate() = default;
  virtual void alert(ResultAlert& alert, int64_t clickedBtnIndex) = 0;
};

// The alert that ends a wallet, card, phone-card or web recharge, over the whole key window.
// Type 0: an order was submitted (title, detail, the local time "HH:mm" and the layout's
// progress parts). Any other type: a success, the title alone centred 4 pt higher over the
// credited line (CoustomLabel at 42, 70, 236 x 40). Its views come from the layout "ResultAlert".
// Main thread only; it lives in the window from showAlert() until a button hides it.
class ResultAlert : public platform::ui::View, public platform::ui::BackHandler {
 public:
  static constexpr char kLayoutName[] = "ResultAlert";
  static constexpr int32_t kSubmittedType = 0;
  static constexpr int32_t kSuccessType = 1;
  static constexpr double kShowSeconds = 0.5;
  static constexpr double kHideSeconds = 0.1;
  static constexpr double kTitleLift = 4;
  static constexpr platform::ui::Rect kCreditedLineFrame{42, 70, 236, 40};

  // Null (and the reason logged) when the layout cannot be loaded.
  static std::shared_ptr<ResultAlert> initWithTitle(const std::string& title, const std::string& detailTitle,
                                                    int32_t alertType, std::weak_ptr<ResultAlertDelegate> delegate,
                                                    const std::string& userID, const std::string& kuvCoins);

  class Key {
    friend class ResultAlert;
    Key() = default;
  };
  explicit ResultAlert(Key) {}
  std::string className() const override { return "ResultAlert"; }
  static const platform::ui::LayoutBindings& layoutBindings();

  // Covers the key window and shakes the panel in (0.1, 1.2, 0.9, 1.0 over 0.5 s).
  void showAlert();
  // Shrinks the panel to half in 0.1 s, then leaves the window.
  void hideAlert();
  void leftBtnPress();
  void rightBtnPress();
  // The back command (Escape) presses the left button, or the right one when it is alone.
  platform::ui::BackAnswer backAnswer() override;
  bool handleBack() override;
  // The local time as "HH:mm".
  static std::string getLocalTime();

  [[nodiscard]] const std::string& userID() const { return userID_; }
  [[nodiscard]] const std::string& kuvCoins() const { return kuvCoins_; }
  [[nodiscard]] std::shared_ptr<CoustomLabel> creditedLine() const { return creditedLine_; }

  std::shared_ptr<platform::ui::View> contentView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Label> detailLabel;
  std::shared_ptr<platform::ui::Label> timeLabel;
  std::shared_ptr<platform::ui::Button> leftBtn;
  std::shared_ptr<platform::ui::Button> rightBtn;
  std::shared_ptr<platform::ui::View> rightIcon;
  std::shared_ptr<platform::ui::View> lineH;
  std::shared_ptr<platform::ui::View> submitSuccess;
  std::shared_ptr<platform::ui::View> hours;
  std::shared_ptr<platform::ui::View> reach;
  std::shared_ptr<platform::ui::View> progressView;

 private:
  void prepare(const std::string& title, const std::string& detail, int32_t alertType);
  void pressed(int64_t index);

  std::weak_ptr<ResultAlertDelegate> delegate_;
  std::string userID_;
  std::string kuvCoins_;
  std::shared_ptr<CoustomLabel> creditedLine_;
  bool hiding_ = false;  // a button was pressed: it is leaving
};
