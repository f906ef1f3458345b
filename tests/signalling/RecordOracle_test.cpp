// Every record against the independent Python codec (room_records.py): bodies the
// oracle generates unpack to the oracle's values and pack back to the same bytes,
// which the oracle then decodes itself; cuts in the mandatory part fail, cuts at
// an optional group give the older form with its defaults.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "RecordCodecs.h"
#include "support/TestSupport.h"

using recordtest::Fields;
using recordtest::findRecordCodec;

namespace {

struct OracleCase {
  std::string name;
  std::string body;
  size_t mandatoryLen = 0;
  std::vector<std::pair<size_t, std::string>> groupCuts;  // cut position, expected repack
  Fields fields;
};

std::string bytesOf(const std::string& hex) {
  auto v = testsupport::fromHex(hex);
  return std::string(v.begin(), v.end());
}

std::vector<OracleCase> loadCases(const std::string& seed) {
  auto r = testsupport::runPython("signalling/room_records.py", {"gen", seed});
  EXPECT_EQ(r.exitCode, 0);
  std::vector<OracleCase> cases;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    OracleCase c;
    std::string hex, cuts, field;
    in >> c.name >> hex >> c.mandatoryLen >> cuts;
    c.body = bytesOf(hex);
    if (cuts != "-") {
      std::istringstream cs(cuts);
      std::string one;
      while (std::getline(cs, one, ',')) {
        const auto colon = one.find(':');
        c.groupCuts.emplace_back(std::stoul(one.substr(0, colon)), bytesOf(one.substr(colon + 1)));
      }
    }
    while (in >> field) {
      const auto eq = field.find('=');
      std::string value = field.substr(eq + 1);
      if (value.rfind("hex:", 0) == 0) {
        const std::string raw = bytesOf(value.substr(4));
        value = "hex:" + testsupport::toHex(raw.data(), raw.size());
      }
      c.fields[field.substr(0, eq)] = value;
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

class RecordOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordOracle, BodiesRoundTripBothWays) {
  const auto cases = loadCases(GetParam());
  ASSERT_GT(cases.size(), 100u);
  std::set<std::string> seen;
  std::string repacks;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + testsupport::toHex(c.body.data(), c.body.size()));
    const auto* codec = findRecordCodec(c.name);
    ASSERT_NE(codec, nullptr);
    seen.insert(c.name);
    Fields fields;
    std::string repacked;
    ASSERT_TRUE(codec->run(c.body, fields, repacked));
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(testsupport::toHex(repacked.data(), repacked.size()), testsupport::toHex(c.body.data(), c.body.size()));
    repacks += c.name + " " + testsupport::toHex(repacked.data(), repacked.size()) + "\n";
  }
  EXPECT_EQ(seen.size(), recordtest::allRecordCodecs().size());
  // The other direction: the oracle decodes what the records packed.
  auto check = testsupport::runPython("signalling/room_records.py", {"check", GetParam()}, repacks);
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.out, "ok\n");
}

TEST_P(RecordOracle, CutBodies) {
  for (const auto& c : loadCases(GetParam())) {
    SCOPED_TRACE(c.name + " " + testsupport::toHex(c.body.data(), c.body.size()));
    const auto* codec = findRecordCodec(c.name);
    ASSERT_NE(codec, nullptr);
    Fields fields;
    std::string repacked;
    // Only the outcome counts here: reading every cut's fields and packing it again made this
    // loop (one run per byte of every mandatory part) minutes long under the thread sanitizer.
    for (size_t len = 0; len < c.mandatoryLen; ++len) {
      ASSERT_FALSE(codec->unpacks(c.body.substr(0, len))) << "cut at " << len;
    }
    for (size_t g = 0; g < c.groupCuts.size(); ++g) {
      const auto& [at, expected] = c.groupCuts[g];
      const size_t groupEnd = g + 1 < c.groupCuts.size() ? c.groupCuts[g + 1].first : c.body.size();
      std::vector<size_t> cuts{at};
      if (groupEnd - at >= 2) cuts.push_back(at + 1);  // inside the group
      for (size_t cut : cuts) {
        ASSERT_TRUE(codec->run(c.body.substr(0, cut), fields, repacked)) << "cut at " << cut;
        EXPECT_EQ(testsupport::toHex(repacked.data(), repacked.size()),
                  testsupport::toHex(expected.data(), expected.size()))
            << "cut at " << cut;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecordOracle, ::testing::Values("1", "2", "3"));

}  // namespace
