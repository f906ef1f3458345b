/*
 * Holds a text field to an optional pattern: each editing change queues applyPattern, which
 * compares the text with the fitted one and writes back only a difference.
 */
#include "screens/NoPasteTextField.h"

#include "platform/RunLoop.h"
#include "platform/ui/EditMenu.h"
#include "screens/PatternTextFormatter.h"

namespace ui = platform::ui;

NoPasteTextField::NoPasteTextField() : NoPasteTextField(ui::Rect{}) {}

NoPasteTextField::NoPasteTextField(const ui::Rect& frame) : TextField(frame) {
  addAction(
      "formatInput:", [](ui::Control& sender) { static_cast<NoPasteTextField&>(sender).formatInput(); },
      ui::ControlEventEditingChanged);
}

void NoPasteTextField::setPattern(const std::optional<std::string>& pattern) {
  // A pattern that make cannot read also leaves parser_ null, so input is free and pattern()
  // returns none. The present text is not touched; the new pattern first applies at the next
  // formatInput.
  parser_ = pattern && !pattern->empty() ? PatternTextFormatter::make(*pattern) : nullptr;
}

std::optional<std::string> NoPasteTextField::pattern() const {
  if (!parser_) return std::nullopt;
  return parser_->pattern();
}

void NoPasteTextField::formatInput() {
  if (!parser_) return;
  // Needs a field owned by a shared_ptr. The weak handle lets the field go away before the queued
  // step runs.
  const std::weak_ptr<NoPasteTextField> weakSelf = std::static_pointer_cast<NoPasteTextField>(shared_from_this());
  platform::RunLoop::main().postAsync([weakSelf] {
    if (const auto self = weakSelf.lock()) self->applyPattern();
  });
}

void NoPasteTextField::applyPattern() {
  // Checked again because the pattern may have been removed since the step was queued.
  if (!parser_) return;
  if (auto fitted = parser_->format(text())) lastAcceptedValue_ = std::move(*fitted);
  if (text() == lastAcceptedValue_) return;
  setText(lastAcceptedValue_);
  sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void NoPasteTextField::setBorderColor() {
  setBorderWidth(kFocusBorderWidth);
  setBorderColor(kFocusBorderColor);
}

bool NoPasteTextField::canPerformAction(ui::EditAction /*action*/, const void* /*sender*/) const {
  ui::EditMenu::shared().setMenuVisible(false);
  return false;
}

ui::Rect NoPasteTextField::textRectForBounds(const ui::Rect& bounds) const { return bounds.insetBy(kTextInset, 0); }

ui::Rect NoPasteTextField::editingRectForBounds(const ui::Rect& bounds) const { return textRectForBounds(bounds); }
