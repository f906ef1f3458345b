// The one test of a super gift, and its use by the catalogue's query.
#include "gifts/GiftSuperTest.h"

#include <gtest/gtest.h>

namespace {

// Checks by table that superGiftNumberOf accepts a string made of digits alone, above zero and
// within nine digits, and that isSuperGift also demands a decimal gift id.
TEST(GiftSuperTest, OnlyAWholeDecimalNumberAboveZeroMakesASuperGift) {
  struct Case {
    const char* isSuper;
    std::optional<int64_t> number;
  };
  // Nothing is trimmed or read in part, so " 1" and "1a" fail, while leading zeros are allowed and
  // "007" gives 7.
  const Case cases[] = {
      {"0", std::nullopt},
      {"1", 1},
      {"2", 2},
      {"10", 10},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"a", std::nullopt},
      {"1a", std::nullopt},
      {" 1", std::nullopt},
      {"007", 7},
      {"999999999", 999999999},
      {"9999999999", std::nullopt},  // past nine digits
  };
  for (const auto& c : cases) EXPECT_EQ(superGiftNumberOf(c.isSuper), c.number) << '"' << c.isSuper << '"';
}

TEST(GiftSuperTest, AGiftWhoseIdIsNotDecimalIsNeverSuper) {
  struct Case {
    std::optional<std::string> id;
    bool super;
  };
  const Case cases[] = {{"1201", true}, {"../1201", false}, {"12/01", false}, {"", false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    GiftItem gift;
    gift.gift_baseGoodId = c.id;
    // Stays a valid number throughout, so the id decides.
    gift.gift_isSuper = "1";
    EXPECT_EQ(isSuperGift(gift), c.super) << c.id.value_or("(none)");
  }
}

}  // namespace
