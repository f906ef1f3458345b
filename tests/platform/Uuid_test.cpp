/*
 * Checks the generator and the checker of Uuid against each other. A thousand generated texts must
 * each match a pattern written out here and also pass isCanonical, and a table of near misses then
 * fixes which forms isCanonical turns down.
 */
#include "platform/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using platform::Uuid;

TEST(Uuid, GeneratesDistinctCanonicalVersion4Texts) {
  // The third group opens with the version digit 4, the fourth with 8, 9, A or B, the hex digits
  // whose top two bits are 10.
  const std::regex canonical("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = Uuid::generate();
    ASSERT_TRUE(std::regex_match(id, canonical)) << id;
    EXPECT_TRUE(Uuid::isCanonical(id)) << id;
    seen.insert(id);
  }
  // The set drops repeats, so a single duplicate would leave 999.
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, IsCanonicalRejectsOtherForms) {
  const std::pair<const char*, bool> cases[] = {
      {"1B4E28BA-2FA1-41D2-883F-0016D3CCA427", true},
      {"1B4E28BA-2FA1-41D2-B83F-0016D3CCA427", true},
      {"1b4e28ba-2fa1-41d2-883f-0016d3cca427", false},   // lower case
      {"1B4E28BA-2FA1-11D2-883F-0016D3CCA427", false},   // version 1
      {"1B4E28BA-2FA1-41D2-C83F-0016D3CCA427", false},   // other variant
      {"1B4E28BA2FA141D2883F0016D3CCA427", false},       // no dashes
      {"1B4E28BA-2FA1-41D2-883F-0016D3CCA42", false},    // short
      {"1B4E28BA-2FA1-41D2-883F-0016D3CCA4277", false},  // long
      {"1B4E28BA-2FA1-41D2-883F-0016D3CCA42G", false},   // not hex
      {"1B4E28BA+2FA1-41D2-883F-0016D3CCA427", false},   // wrong separator
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Uuid::isCanonical(text), expected) << text;
}

}  // namespace
