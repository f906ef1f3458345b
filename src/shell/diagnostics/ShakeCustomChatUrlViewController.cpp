/*
 * Lets a tester replace the chat page's address through the callbacks held in DiagnosticsSources.
 * The stored mode is read once on load into isTextFieldCanEdit_, which then follows the switch and
 * decides whether the field may be edited. configureTextField carries that flag back to the stored
 * mode and the controls, and the typed address is stored when editing ends. Each callback is
 * tested before it is called, so the page also opens when no sources are set.
 */
#ifndef NDEBUG

#include "shell/diagnostics/ShakeCustomChatUrlViewController.h"

#include "shell/diagnostics/DiagnosticsSources.h"

namespace ui = platform::ui;

const ui::LayoutBindings& ShakeCustomChatUrlViewController::layoutBindings() const {
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<ShakeCustomChatUrlViewController>()
          .outlet("urlSwitch", &ShakeCustomChatUrlViewController::urlSwitch_)
          .outlet("urlTextField", &ShakeCustomChatUrlViewController::urlTextField_)
          .outlet("clearButton", &ShakeCustomChatUrlViewController::clearButton_)
          .action("exitFromParentView:", &ShakeCustomChatUrlViewController::exitFromParentView)
          .action("isTextFieldCanEdit:", &ShakeCustomChatUrlViewController::isTextFieldCanEdit)
          .action("clearTextFielf:", &ShakeCustomChatUrlViewController::clearTextFielf);
  return table;
}

void ShakeCustomChatUrlViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  const auto& s = DiagnosticsSources::shared();
  if (auto field = urlTextField()) {
    field->setDelegate(std::static_pointer_cast<ShakeCustomChatUrlViewController>(shared_from_this()));
  }
  // Only mode 1 counts as on; a missing source or another value opens the page switched off.
  isTextFieldCanEdit_ = s.chatWebUrlMode && s.chatWebUrlMode() == 1;
  if (auto on = urlSwitch()) on->setOn(isTextFieldCanEdit_);
  // Runs after the flag is set, because it writes the mode back: a stored 1 stays 1, another value
  // becomes 0.
  configureTextField();
}

void ShakeCustomChatUrlViewController::configureTextField() {
  const auto& s = DiagnosticsSources::shared();
  const auto field = urlTextField();
  const auto clear = clearButton();
  if (isTextFieldCanEdit_) {
    if (clear) clear->setEnabled(true);
    if (s.setChatWebUrlMode) s.setChatWebUrlMode(1);
    // Reloads the stored address on every switch to on; with none stored the field is empty.
    if (field) field->setText(s.customChatWebUrl ? s.customChatWebUrl().value_or("") : std::string());
  } else {
    if (s.setChatWebUrlMode) s.setChatWebUrlMode(0);
    if (clear) clear->setEnabled(false);
  }
}

void ShakeCustomChatUrlViewController::isTextFieldCanEdit(ui::Control& /*sender*/) {
  const auto on = urlSwitch();
  // A missing switch counts as off, which then writes mode 0.
  isTextFieldCanEdit_ = on && on->isOn();
  if (auto field = urlTextField()) field->setUserInteractionEnabled(isTextFieldCanEdit_);
  configureTextField();
}

bool ShakeCustomChatUrlViewController::textFieldShouldBeginEditing(ui::TextField& /*field*/) {
  return isTextFieldCanEdit_;
}

void ShakeCustomChatUrlViewController::textFieldDidEndEditing(ui::TextField& field) {
  const auto& s = DiagnosticsSources::shared();
  if (s.setCustomChatWebUrl) s.setCustomChatWebUrl(field.text());
  if (s.setChatWebUrlMode) s.setChatWebUrlMode(1);
}

void ShakeCustomChatUrlViewController::clearTextFielf(ui::Control& /*sender*/) {
  // Only the address goes; the mode and the switch stay as they are.
  const auto& s = DiagnosticsSources::shared();
  if (s.clearCustomChatWebUrl) s.clearCustomChatWebUrl();
  if (auto field = urlTextField()) field->setText({});
}

void ShakeCustomChatUrlViewController::exitFromParentView(ui::Control& /*sender*/) {
  view()->removeFromSuperview();
  removeFromParentViewController();
}

#endif  // NDEBUG
