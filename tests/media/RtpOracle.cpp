/*
 * Feeds the descriptions, one per line, to the Python encoder in a single run and turns each hex
 * line it prints back into raw bytes.
 */
#include "media/RtpOracle.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/TestSupport.h"

namespace mediatest {

std::vector<std::string> OracleDatagrams(const std::vector<std::string>& descriptions) {
  std::string input;
  for (const auto& d : descriptions) input += d + "\n";
  auto result = testsupport::runPython("media/rtp_oracle.py", {}, input);
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> out;
  std::istringstream lines(result.out);
  for (std::string hex; std::getline(lines, hex);) {
    auto bytes = testsupport::fromHex(hex);
    out.emplace_back(bytes.begin(), bytes.end());
  }
  EXPECT_EQ(out.size(), descriptions.size());
  // The checks above do not stop the test, so padding with empty strings keeps the caller's
  // indexes valid after a failure.
  out.resize(descriptions.size());
  return out;
}

std::string OracleDatagram(const std::string& description) { return OracleDatagrams({description})[0]; }

}  // namespace mediatest
