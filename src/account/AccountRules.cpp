/*
 * Checks the text typed into the registration forms, each rule on its own and without any state.
 */
#include "account/AccountRules.h"

#include <algorithm>

#include "foundation/StringAdditions.h"

namespace accountrules {

namespace {

constexpr size_t kPasswordMin = 6;
constexpr size_t kPasswordMax = 16;
constexpr double kNicknameMin = 2;
constexpr double kNicknameMax = 10;
constexpr size_t kPhoneDigits = 11;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// size() counts bytes, which equals characters here because anything but ASCII letters and digits
// is refused: "abc123" passes, "abcdef" fails for want of a digit.
bool isValidPassword(std::string_view password) {
  if (password.size() < kPasswordMin || password.size() > kPasswordMax) return false;
  if (!std::all_of(password.begin(), password.end(), [](char c) { return isAsciiDigit(c) || isAsciiLetter(c); })) {
    return false;
  }
  return std::any_of(password.begin(), password.end(), isAsciiDigit) &&
         std::any_of(password.begin(), password.end(), isAsciiLetter);
}

bool isValidNickname(std::string_view nickname) {
  if (nickname.empty()) return true;
  const double length = chineseLength(nickname);
  // Four ASCII letters measure 2 and pass, three measure 1.5 and fail.
  return length >= kNicknameMin && length <= kNicknameMax;
}

bool isValidPhoneNumber(std::string_view number) {
  // The length test comes first, so the indexing below stays in range.
  if (number.size() != kPhoneDigits || !std::all_of(number.begin(), number.end(), isAsciiDigit)) return false;
  if (number[0] != '1') return false;
  switch (number[1]) {
    case '3':
    case '8':
      return true;
    case '5':
      return number[2] != '4';
    default:
      return false;
  }
}

}  // namespace accountrules
