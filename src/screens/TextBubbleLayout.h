#pragma once

#include <string>

#include "platform/ui/Graphics.h"

// The arithmetic of the base screen's text bubble: the text measured on one line in the bold
// 16 pt system font, wrapped at 190 pt when it takes more than one line, at least 90 pt wide on
// one line; the text view 10 pt wider than the text, inset 10 pt in a container centred in the
// host view. Measured through the installed text measurer. A value; main thread only (the
// measurer is).
struct TextBubbleLayout {
  static constexpr double kLineWidth = 190;
  static constexpr double kMinimumTextWidth = 90;
  static constexpr double kTextViewExtraWidth = 10;
  static constexpr double kInset = 10;
  static constexpr double kFontSize = 16;

  int lines = 0;                      // whole-number width / 190, rounded up (0 for no width)
  double textWidth = 0;               // L
  platform::ui::Rect textViewFrame;   // in the container
  platform::ui::Rect containerFrame;  // in the host view

  static platform::ui::Font font() { return platform::ui::Font::boldSystemFont(kFontSize); }
  static TextBubbleLayout measure(const std::string& text, platform::ui::Size hostSize);
};
