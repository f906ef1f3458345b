// Numbers written and read as text keep the C locale's "." under a comma locale, as the desktop
// toolkit's start-up sets one from the environment.
#include "foundation/CLocaleNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "foundation/DictionaryShortcuts.h"
#include "foundation/StringFormatAdditions.h"
#include "support/CommaLocale.h"

namespace {

TEST(CLocaleNumbers, TextsKeepThePointUnderACommaLocale) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.active());
  char probe[32];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  // Without this proof the later checks could pass simply because the comma locale never took
  // effect.
  ASSERT_STREQ(probe, "1,5") << "the locale is in force for printf";

  EXPECT_EQ(clocale::fixed(1700000000.123456, 6), "1700000000.123456");
  EXPECT_EQ(clocale::fixed(-0.5, 1), "-0.5");
  EXPECT_EQ(clocale::fixed(2, 0), "2");
  EXPECT_EQ(stringWithFormatedFileSize(1572864), "1.50M");
  EXPECT_EQ(stringWithFormatedFileSize(1536), "1.0kb");

  // The end is the count of characters consumed, leading spaces included: two spaces and "-2.25e1"
  // make 9, and the x is left. "1,5" stops at the comma even under the comma locale.
  const struct {
    const char* text;
    double value;
    size_t end;
  } reads[] = {
      {"1.5", 1.5, 3}, {"  -2.25e1x", -22.5, 9}, {"1,5", 1, 1}, {"abc", 0, 0}, {"", 0, 0}, {"+.5", 0.5, 3},
  };
  for (const auto& r : reads) {
    // Starting at 99 shows that the end is written even when no number is found.
    size_t end = 99;
    EXPECT_DOUBLE_EQ(clocale::leadingDouble(r.text, &end), r.value) << r.text;
    EXPECT_EQ(end, r.end) << r.text;
  }
  // An overflowing number reads as infinity, and the end argument may be omitted.
  EXPECT_TRUE(std::isinf(clocale::leadingDouble("1e999")));
  EXPECT_DOUBLE_EQ(dict::doubleForKey(nlohmann::ordered_json{{"v", "1.5"}}, "v", -1), 1.5);
}

}  // namespace
