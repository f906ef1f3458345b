#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

// Which keyboard a text input asks for. The pads (number, decimal, phone) have no letters: keys
// they lack are dropped from what is typed (the desktop's keyboard has them all); text set in
// code is taken as it is. The other keyboards take whatever is typed.
enum class KeyboardType {
  Default,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  NamePhonePad,
  EmailAddress,
  DecimalPad,
};

// What of `typed` (UTF-8) the keyboard could have produced: all of it, or only the characters
// of its pad.
std::string keysOfKeyboard(KeyboardType keyboard, std::string_view typed);

// The keyboard a layout file names ("numberPad", "decimalPad", …), or nothing.
std::optional<KeyboardType> keyboardTypeNamed(std::string_view name);

// What a secure field shows for `text`: one bullet per character (code point), never the text.
std::string maskedText(std::string_view text);
// Where UTF-16 offset `offset` of `text` falls in its masked form.
std::size_t maskedOffset(std::string_view text, std::size_t offset);

}  // namespace platform::ui
