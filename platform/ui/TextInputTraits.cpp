#include "platform/ui/TextInputTraits.h"

#include <utility>

#include "platform/graphics/Utf8Text.h"
#include "platform/ui/EditableText.h"

namespace platform::ui {

namespace {

// The characters besides the digits that a pad has; null for a keyboard with letters.
const char* padExtras(KeyboardType keyboard) {
  switch (keyboard) {
    case KeyboardType::NumberPad:
      return "";
    case KeyboardType::DecimalPad:
      return ".";
    case KeyboardType::PhonePad:
      return "+*#";
    default:
      return nullptr;
  }
}

// The phone's bullet, one UTF-16 unit.
constexpr std::string_view kBullet = "\u2022";

}  // namespace

std::string keysOfKeyboard(KeyboardType keyboard, std::string_view typed) {
  const char* extras = padExtras(keyboard);
  if (!extras) return std::string(typed);
  const std::string_view allowed(extras);
  std::string keys;
  // A pad's keys are all ASCII, so a byte outside ASCII (part of any other character) goes too.
  for (char c : typed) {
    if ((c >= '0' && c <= '9') || allowed.find(c) != std::string_view::npos) keys += c;
  }
  return keys;
}

std::optional<KeyboardType> keyboardTypeNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, KeyboardType> kNames[] = {
      {"default", KeyboardType::Default},
      {"asciiCapable", KeyboardType::ASCIICapable},
      {"numbersAndPunctuation", KeyboardType::NumbersAndPunctuation},
      {"URL", KeyboardType::URL},
      {"numberPad", KeyboardType::NumberPad},
      {"phonePad", KeyboardType::PhonePad},
      {"namePhonePad", KeyboardType::NamePhonePad},
      {"emailAddress", KeyboardType::EmailAddress},
      {"decimalPad", KeyboardType::DecimalPad},
  };
  for (const auto& [n, type] : kNames) {
    if (n == name) return type;
  }
  return std::nullopt;
}

std::string maskedText(std::string_view text) {
  std::string masked;
  for (std::size_t i = 0; i < graphics::decodeUtf8(text).size(); ++i) masked += kBullet;
  return masked;
}

std::size_t maskedOffset(std::string_view text, std::size_t offset) {
  return graphics::decodeUtf8(utf16Prefix(text, offset)).size();
}

}  // namespace platform::ui
