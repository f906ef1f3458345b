#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextField.h"

class PatternTextFormatter;

// A text field that offers no edit menu (no paste, copy or selection commands), can hold its
// text to a pattern while the user types, and can show a green focus border. The text sits
// 8 pt in from the left and right edges, shown and edited alike.
//
// The pattern step follows every editing change on a later turn of the main run loop (after
// the field has finished its own change): the text fitted to the pattern becomes
// lastAcceptedValue(); a text that cannot fit keeps the last accepted one (empty at first); when
// the field's text differs from it the field takes it and sends its value-changed event.
//
// Main thread only.
class NoPasteTextField : public platform::ui::TextField {
 public:
  static constexpr double kTextInset = 8;
  static constexpr double kFocusBorderWidth = 2;
  static constexpr platform::ui::Color kFocusBorderColor = platform::ui::Color::rgb255(39, 200, 146);

  NoPasteTextField();
  explicit NoPasteTextField(const platform::ui::Rect& frame);
  std::string className() const override { return "NoPasteTextField"; }

  // Empty (or none) removes the pattern: free input.
  void setPattern(const std::optional<std::string>& pattern);
  // None without a pattern.
  std::optional<std::string> pattern() const;
  const std::string& lastAcceptedValue() const { return lastAcceptedValue_; }

  // The pattern step, queued; nothing without a pattern.
  void formatInput();

  // The focus border (2 pt, green).
  using platform::ui::View::setBorderColor;
  void setBorderColor();

  // Hides the shared edit menu and refuses every command.
  bool canPerformAction(platform::ui::EditAction action, const void* sender) const override;
  platform::ui::Rect textRectForBounds(const platform::ui::Rect& bounds) const override;
  platform::ui::Rect editingRectForBounds(const platform::ui::Rect& bounds) const override;

 private:
  void applyPattern();

  std::string lastAcceptedValue_;
  std::shared_ptr<const PatternTextFormatter> parser_;
};
