// The registration forms' rules: passwords, nicknames and mobile numbers.
#include "account/AccountRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One input and the verdict expected for it; the loops print the text when a case fails.
struct RuleCase {
  std::string text;
  bool valid;
};

// The lengths 5, 6, 16 and 17 pin both ends of the range, and the single-kind texts show that
// length alone is not enough.
TEST(AccountRules, PasswordsMixLettersAndDigitsOfSixToSixteenCharacters) {
  const std::vector<RuleCase> cases = {
      {"abc123", true},              // six, mixed
      {"A1b2C3d4E5f6G7h8", true},    // sixteen
      {"abcdef", false},             // letters only
      {"123456", false},             // digits only
      {"0123456", false},            // seven digits beginning with a zero
      {"ab123", false},              // five
      {"abc_123", false},            // an underscore
      {"A1b2C3d4E5f6G7h8i", false},  // seventeen
      {"abc 123", false},            // a space
      {"密码abc123", false},         // not ASCII
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(accountrules::isValidPassword(c.text), c.valid) << c.text;
}

// Two ASCII letters count as one unit and a CJK character as one: "ab" is 1 and fails, "abcd" is 2
// and passes. Twenty letters make exactly 10, while one more is already too long, so a half unit
// is not rounded away. An empty nickname passes.
TEST(AccountRules, NicknamesAreEmptyOrOfDisplayLengthTwoToTen) {
  const std::vector<RuleCase> cases = {
      {"", true},
      {"ab", false},  // display length 1
      {"abcd", true},
      {"小明", true},
      {std::string("一二三四五六七八九十"), true},
      {std::string("一二三四五六七八九十十"), false},  // eleven CJK characters
      {std::string(20, 'a'), true},
      {std::string(21, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(accountrules::isValidNickname(c.text), c.valid) << c.text;
}

// 154, 147 and 170 fail despite having eleven digits, so the prefix is checked as well as the
// length.
TEST(AccountRules, MobileNumbersAreElevenDigitsOfTheKnownPrefixes) {
  const std::vector<RuleCase> cases = {
      {"13812345678", true},  {"15512345678", true},
      {"18812345678", true},  {"15012345678", true},
      {"18012345678", true},  {"15412345678", false},
      {"14712345678", false}, {"17012345678", false},
      {"1381234567", false},  {"138123456789", false},
      {"1381234567a", false}, {"138-2345678", false},
      {"23812345678", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(accountrules::isValidPhoneNumber(c.text), c.valid) << c.text;
}

}  // namespace
