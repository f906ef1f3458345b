#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

class QVChatSwitchButton;

// Told when the switch is tapped, with the type it had before the tap.
class QVChatSwitchButtonDelegate {
 public:
  virtual ~QVChatSwitchButtonDelegate() = default;
  virtual void onClickedChatSwitchButton(QVChatSwitchButton& button, int32_t buttonType) = 0;
};

// A two-state public (0) / private (1) chat button with a small tip dot. A tap selects it and
// stops it taking touches until enableChatSwitchButton(); the delegate hears the type before the
// tap, then the type flips. Main thread only.
class QVChatSwitchButton : public platform::ui::Button {
 public:
  static constexpr int32_t kPublic = 0;
  static constexpr int32_t kPrivate = 1;
  static constexpr int64_t kTipTag = 1300;

  static std::shared_ptr<QVChatSwitchButton> initWithFrame(const platform::ui::Rect& frame, int32_t type);
  QVChatSwitchButton() : Button(platform::ui::ButtonType::Custom) {}
  std::string className() const override { return "QVChatSwitchButton"; }

  void setDelegate(std::weak_ptr<QVChatSwitchButtonDelegate> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] int32_t type() const { return type_; }
  void onClickedSelf();
  void enableChatSwitchButton();
  void showTips();
  void hideTips();
  [[nodiscard]] std::shared_ptr<platform::ui::ImageView> tipView();

 private:
  void setPictures();
  void onTouchUpInside(platform::ui::Control& sender);
  int32_t type_ = kPublic;
  std::weak_ptr<QVChatSwitchButtonDelegate> delegate_;
};
