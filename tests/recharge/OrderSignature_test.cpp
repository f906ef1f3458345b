/*
 * Checks the rules around a recharge order that need no payment screens: how its signature is
 * formed and where the signing text comes from, which screen a recharge starts on, and which
 * notifications follow an outcome. Signatures are compared with those of the system's md5sum, so
 * the client's digest is not measured against itself.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "RechargeFixture.h"
#include "recharge/BaseRechargeUIViewController.h"

namespace rechargetest {
namespace {

// Feeds the text to md5sum on standard input. Its output is 32 hex digits followed by a file name,
// so the first 32 characters are the digest.
std::string md5Oracle(const std::string& text) {
  const auto out = testsupport::runProcess({"md5sum"}, text);
  EXPECT_EQ(out.exitCode, 0);
  return out.out.substr(0, 32);
}

class SigningText : public ::testing::Test {
 protected:
  // The signing text is static and one test empties it, so it is set again before each test of
  // this fixture.
  void SetUp() override { RechargeOrderSign::setSigningConstant(kDummySigningText); }
};

// The signed text is the fields joined by "|" with the signing text last; digested as UTF-8.
TEST_F(SigningText, SignIsTheMd5OfTheJoinedFieldsAndTheSigningText) {
  struct Case {
    std::vector<std::string> fields;
    std::string signedText;
  };
  // An empty field keeps its separator: three empty fields give three bars and then the signing
  // text. Dropping them would let different orders share one signature.
  const std::vector<Case> cases = {
      {{"kuvkuv", "1", "41", "com.kuvkuv.coins.6", "10086"}, "kuvkuv|1|41|com.kuvkuv.coins.6|10086|dummy-sign1"},
      {{"kuvkuv", "1", "41", "", "10086"}, "kuvkuv|1|41||10086|dummy-sign1"},
      {{"", "", ""}, "|||dummy-sign1"},
      {{"kuvkuv", "2", "41", "com.kuvkuv.reddiamond.1month", "小明的帐号"},
       "kuvkuv|2|41|com.kuvkuv.reddiamond.1month|小明的帐号|dummy-sign1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signedText);
    const std::string sign = RechargeOrderSign::signWithFields(c.fields);
    ASSERT_EQ(sign.size(), 32u);
    EXPECT_EQ(sign.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(sign, md5Oracle(c.signedText));
  }
}

TEST_F(SigningText, WithoutASigningTextNoOrderIsSigned) {
  // With no signing text the result is an empty string, not a digest of the bare fields.
  RechargeOrderSign::setSigningConstant("");
  EXPECT_FALSE(RechargeOrderSign::hasSigningConstant());
  EXPECT_EQ(RechargeOrderSign::signWithFields({"a", "b"}), "");
}

// The signing text comes from the deployment: a file named by the environment.
TEST(SigningTextSetting, ReadFromTheFileTheEnvironmentNames) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "signing";
  std::ofstream(file) << "file-text-1\n";
  // A fresh process is used so that the setting is read from its environment. The shard variables
  // are unset because sharding could skip the child's single test, and the signing text variable
  // is emptied so an inherited value cannot replace the file. The link is resolved here, since in
  // the child it would name env. The expected text also shows that the file's final newline is
  // dropped.
  const auto child = testsupport::runProcess(
      {"/usr/bin/env", "-u", "GTEST_TOTAL_SHARDS", "-u", "GTEST_SHARD_INDEX", "KUV_ORDER_SIGNING_FILE=" + file.string(),
       "KUV_ORDER_SIGNING_TEXT=", std::filesystem::read_symlink("/proc/self/exe").string(),
       "--gtest_filter=SigningTextChild.DISABLED_Print", "--gtest_also_run_disabled_tests", "--gtest_brief=1"});
  EXPECT_EQ(child.exitCode, 0);
  EXPECT_NE(child.out.find("sign=" + md5Oracle("x|file-text-1")), std::string::npos) << child.out;
}

// The child's half of the test above, disabled so that a normal run passes over it. It stays
// outside the SigningText fixture, whose SetUp would overwrite the text from the file.
TEST(SigningTextChild, DISABLED_Print) { std::printf("sign=%s\n", RechargeOrderSign::signWithFields({"x"}).c_str()); }

TEST(RechargeEntryRule, ZeroOpensTheChooserEverythingElseTheCoinList) {
  EXPECT_EQ(rechargeFirstScreenFor("0"), RechargeFirstScreen::kModeChooser);
  // The match is on the exact text: "00" and " 0" would equal zero as numbers, yet they open the
  // coin list.
  for (const std::string value : {"1", "", "00", " 0", "yes", "2"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(rechargeFirstScreenFor(value), RechargeFirstScreen::kCoinList);
  }
  // A user whose init reply had no "isiap" keeps the default.
  EXPECT_EQ(rechargeFirstScreenFor(UserItem().isIAPPage), RechargeFirstScreen::kCoinList);
}

TEST(RechargeOutcome, EveryNamedPostIsFollowedByExactlyOneCommonFinish) {
  platform::TestMainLoop loop;
  std::vector<std::string> seen;
  auto& center = platform::NotificationCenter::defaultCenter();
  std::vector<platform::ObserverToken> tokens;
  for (const char* name :
       {kCommonRechargeFinishdeNotification, KIAPRechargeSuccessNotification, "kAliPayRechargeSuccessNotification"}) {
    // All observers append to one list, so it shows the order across names too. It is read right
    // after the call, which means the posts must be delivered before that call returns.
    tokens.push_back(center.observe(name, nullptr, [&seen](const platform::Notification& n) {
      EXPECT_FALSE(n.object.has_value());
      EXPECT_TRUE(n.userInfo.empty());
      seen.push_back(n.name);
    }));
  }
  auto screen = std::make_shared<BaseRechargeUIViewController>();
  screen->postNotificationName(std::string(KIAPRechargeSuccessNotification));
  EXPECT_EQ(seen, (std::vector<std::string>{KIAPRechargeSuccessNotification, kCommonRechargeFinishdeNotification}));
  seen.clear();
  screen->postNotificationName(std::string("kAliPayRechargeSuccessNotification"));
  EXPECT_EQ(seen,
            (std::vector<std::string>{"kAliPayRechargeSuccessNotification", kCommonRechargeFinishdeNotification}));
  seen.clear();
  // Without a name, the common finish is still posted, alone.
  screen->postNotificationName(std::nullopt);
  EXPECT_EQ(seen, std::vector<std::string>{kCommonRechargeFinishdeNotification});
}

}  // namespace
}  // namespace rechargetest
