// The two device-token checks: the platform's token against the saved one, and the saved
// one against the token of this run.
#include <gtest/gtest.h>

#include "DataServiceTestSupport.h"
#include "dataservice/TokenManager.h"

namespace {

TEST(DeviceTokenChecks, CompareTheHexTextWithTheSavedAndTheCurrentToken) {
  dstest::Sandbox sandbox;
  auto& tokens = TokenManager::shareTokenManager();
  EXPECT_EQ(TokenManager::hexOfDeviceToken({0x00, 0x0a, 0xff}), "000aff");

  // This run's token is whatever an earlier test gave the shared instance; it is left as is.
  const std::string current = tokens.deviceTokenValue();
  ASSERT_NE(current, "beef");

  tokens.savingDeviceToken("beef");  // a token saved by an earlier run
  const struct {
    std::vector<uint8_t> platformToken;
    bool differs;
  } cases[] = {{{0xbe, 0xef}, false}, {{0xbe, 0xee}, true}, {{0x01}, true}, {{0xbe, 0xef, 0x00}, true}, {{}, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(tokens.deviceTokenDiffersFrom(c.platformToken), c.differs)
        << TokenManager::hexOfDeviceToken(c.platformToken);
  }
  EXPECT_TRUE(tokens.savedDeviceTokenDiffersFromCurrent());

  tokens.savingDeviceToken(current);  // the saved token is this run's (or none on either side)
  EXPECT_FALSE(tokens.savedDeviceTokenDiffersFromCurrent());
  EXPECT_TRUE(tokens.deviceTokenDiffersFrom({0xbe, 0xef}));
}

}  // namespace
