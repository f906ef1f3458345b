/*
 * Holds the page's rules as plain functions of their arguments, with no state between calls. The
 * amount passes through them in order: acceptsAmountChange() filters typing, wholeAmount() cuts it
 * to an integer, exchangeRefusal() tests it against the balance, and afterExchange() works out the
 * new figures.
 */
#include "account/profile/ProfileRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/CLocaleNumbers.h"
#include "foundation/StringAdditions.h"

namespace profilerules {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr size_t kAmountMaxCharacters = 20;
// Digits may go up to two places after the point.
constexpr size_t kDecimalPlaces = 2;
}  // namespace

// Doubling makes the half units whole: two ideographs and two Latin letters measure 3, so the
// length is 6.
int nicknameLength(std::string_view text) {
  // chineseLength counts an ideograph 1 and every other unit a half.
  return static_cast<int>(std::lround(chineseLength(text) * 2));
}

std::string nicknameCounter(std::string_view text) {
  const int left = std::max(0, kNicknameMax - nicknameLength(text));
  return std::to_string(left) + "/" + std::to_string(kNicknameMax);
}

// The order matters: an unchanged name is reported as such even if its length is out of range.
NicknameCheck checkNickname(const std::string& typed, const std::string& current) {
  if (typed.empty()) return NicknameCheck::kEmpty;
  if (typed == current) return NicknameCheck::kUnchanged;
  const int length = nicknameLength(typed);
  if (length > kNicknameMax || length < kNicknameMin) return NicknameCheck::kBadLength;
  return NicknameCheck::kSend;
}

bool acceptsAmountChange(std::string_view text, size_t location, size_t length, std::string_view replacement) {
  if (replacement == "\n") return true;
  // Tested before the length limit, so text that has grown too long can still be shortened.
  if (replacement.empty()) return length == 1;
  if (text.size() > kAmountMaxCharacters) return false;
  const char first = replacement.front();
  const size_t point = text.find('.');
  if (first == '.') return point == std::string_view::npos;
  if (!isDigit(first)) return false;
  // Typing at the end of "12.3" has location 4 and point 2, and 4 <= 4 lets the digit in; after
  // "12.34" location 5 is refused.
  return point == std::string_view::npos || location <= point + kDecimalPlaces;
}

int32_t wholeAmount(std::string_view text) {
  int64_t value = 0;
  for (const char c : text) {
    if (!isDigit(c)) break;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value can't overflow and huge amounts stop at
    // INT32_MAX. "12.9" gives 12, and a leading sign gives 0.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

ExchangeRefusal exchangeRefusal(int32_t amount, const std::optional<std::string>& beans) {
  if (amount == 0) return ExchangeRefusal::kZero;
  // Compared as doubles because the balance may have decimals: with "10.5" beans 10 passes and 11
  // doesn't.
  if (beans && static_cast<double>(amount) > clocale::leadingDouble(*beans)) return ExchangeRefusal::kNotEnoughBeans;
  return ExchangeRefusal::kNone;
}

Balances afterExchange(const std::string& coins, const std::string& beans, const std::string& gained,
                       const std::string& spent) {
  const double got = clocale::leadingDouble(gained);
  return {clocale::fixed(clocale::leadingDouble(coins) + got, 1),
          clocale::fixed(clocale::leadingDouble(beans) - clocale::leadingDouble(spent), 1)};
}

std::string exchangedText(const std::string& gained) {
  return "成功兑换" + clocale::fixed(clocale::leadingDouble(gained), 1) + "Kuv币!";
}

}  // namespace profilerules
