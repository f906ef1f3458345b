/*
 * Decides from text alone whether a gift is super: a digit check and a length limit come first, so
 * the conversion to a number can neither meet a stray character nor overflow.
 */
#include "gifts/GiftSuperTest.h"

#include <algorithm>

namespace {

// Nine digits keep every super number inside 32 bits; ids of 18 digits inside 64.
constexpr std::size_t kMaxSuperDigits = 9;
constexpr std::size_t kMaxIdDigits = 18;

bool allDigits(std::string_view text) {
  // The empty test is needed because all_of is true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<int64_t> superGiftNumberOf(std::string_view isSuper) {
  if (!allDigits(isSuper) || isSuper.size() > kMaxSuperDigits) return std::nullopt;
  int64_t number = 0;
  // "12" gives 1, then 1 * 10 + 2 = 12. Leading zeros count towards the length but not the value:
  // "007" is 7, while "0000000001" has already been refused for its ten digits.
  for (const char c : isSuper) number = number * 10 + (c - '0');
  if (number <= 0) return std::nullopt;
  return number;
}

bool isDecimalGiftId(std::string_view text) { return allDigits(text) && text.size() <= kMaxIdDigits; }

bool isSuperGift(const GiftItem& gift) {
  return gift.gift_baseGoodId && isDecimalGiftId(*gift.gift_baseGoodId) && gift.gift_isSuper &&
         superGiftNumberOf(*gift.gift_isSuper).has_value();
}
