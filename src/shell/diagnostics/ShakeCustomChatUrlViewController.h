#pragma once

#ifndef NDEBUG

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// The developer page of the chat boards' address override (debug builds only): a switch between
// the local page (mode 0) and the tester's address (mode 1), the address field and its clear
// button. Switching off keeps the stored address. Main thread only.
class ShakeCustomChatUrlViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
 public:
  static constexpr char kLayoutName[] = "ShakeCustomChatUrlViewController";
  ShakeCustomChatUrlViewController() : ViewController(kLayoutName) {}
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void configureTextField();
  void isTextFieldCanEdit(platform::ui::Control& sender);
  void clearTextFielf(platform::ui::Control& sender);
  void exitFromParentView(platform::ui::Control& sender);
  bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
  void textFieldDidEndEditing(platform::ui::TextField& field) override;

  [[nodiscard]] std::shared_ptr<platform::ui::Switch> urlSwitch() const { return urlSwitch_.lock(); }
  [[nodiscard]] std::shared_ptr<platform::ui::TextField> urlTextField() const { return urlTextField_.lock(); }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> clearButton() const { return clearButton_.lock(); }

 private:
  std::weak_ptr<platform::ui::Switch> urlSwitch_;
  std::weak_ptr<platform::ui::TextField> urlTextField_;
  std::weak_ptr<platform::ui::Button> clearButton_;
  bool isTextFieldCanEdit_ = false;
};

#endif  // NDEBUG
