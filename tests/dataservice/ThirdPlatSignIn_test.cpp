// QQ and Weibo sign-in through the kit fakes.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include "dataservice/ThirdPlatNativeLoginManager.h"
#include "platform/NotificationCenter.h"
#include "platform/SignInKitStandIns.h"
#include "platform/TestMainLoop.h"

namespace {

struct Heard {
  std::string name;
  platform::UserInfo info;
};

// Hears the manager's three outcome notifications.
class SignInOutcomes : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {kThirdPlatNativeLoginManagerLoginSuccessNotification, kThirdPlatNativeLoginManagerLoginFailedNotification,
          kThirdPlatNativeLoginManagerLoginCancelNotification}) {
      platform::NotificationCenter::defaultCenter().addObserver(this, name, nullptr,
                                                                [this](const platform::Notification& n) {
                                                                  // Name and info are copied in the order of posting,
                                                                  // so the tests can match entries by index.
                                                                  heard.push_back({n.name, n.userInfo});
                                                                });
    }
  }
  // The notification center outlives the test and its callbacks hold this fixture, so they must be
  // removed before it is destroyed. One call covers the three names, as they were added under the
  // same observer.
  void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }

  platform::TestMainLoop loop;
  std::vector<Heard> heard;
};

class ThirdPlatSignIn : public SignInOutcomes {
 protected:
  void SetUp() override {
    // This override replaces the base version, so without the explicit call no notification would
    // be recorded.
    SignInOutcomes::SetUp();
    // The item holds the platform code, the scheme of the return URL and the app id that is passed
    // to the kit.
    manager->setThirdPlatLoginItem({kThirdPlatQQ, "tencent100000001", "100000001"}, kThirdPlatQQ);
    manager->setThirdPlatLoginItem({kThirdPlatWeibo, "wb1234567890", "1234567890"}, kThirdPlatWeibo);
  }

  // Members are initialised in the order they are declared, so both kits must stand before the
  // manager that takes them.
  std::shared_ptr<platform::FakeQQSignInKit> qq = std::make_shared<platform::FakeQQSignInKit>();
  std::shared_ptr<platform::FakeWeiboSignInKit> weibo = std::make_shared<platform::FakeWeiboSignInKit>();
  std::shared_ptr<ThirdPlatNativeLoginManager> manager = ThirdPlatNativeLoginManager::make(qq, weibo);
};

TEST_F(ThirdPlatSignIn, QQSignInSucceedsWithTheSessionsToken) {
  // The call returns false although the login has begun, and also when no item is registered, so
  // loginInProcess() is what tells the two apart.
  EXPECT_FALSE(manager->loginWithThirdPlat(kThirdPlatQQ));
  EXPECT_TRUE(manager->loginInProcess());
  EXPECT_EQ(qq->sessionAppId, "100000001");
  ASSERT_EQ(qq->authorizeCalls.size(), 1u);
  EXPECT_EQ(qq->authorizeCalls[0], (std::vector<std::string>{"get_user_info", "add_t"}));
  EXPECT_FALSE(qq->authorizeInSafari[0]);
  // The session values must be set before finishLogin(), as the outcome depends on the token
  // present then: an empty one counts as a failure.
  qq->token = "AT";
  qq->openid = "OPEN";
  qq->expiry = 1500000000.5;
  qq->finishLogin();
  // The login is over at once, while its notification still waits for the loop.
  EXPECT_FALSE(manager->loginInProcess());
  EXPECT_TRUE(heard.empty());  // posted in a later turn
  loop.runUntilIdle();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].name, kThirdPlatNativeLoginManagerLoginSuccessNotification);
  EXPECT_EQ(std::any_cast<std::string>(heard[0].info.at(kThirdPlatNativeLoginManagerParamItemOpenIdKey)), "OPEN");
  // any_cast needs the exact stored type, so the platform code must be read as int64_t; a plain
  // int would throw where the two types differ.
  EXPECT_EQ(std::any_cast<int64_t>(heard[0].info.at(kThirdPlatNativeLoginManagerParamItemPartyTypeKey)), kThirdPlatQQ);
  EXPECT_DOUBLE_EQ(std::any_cast<double>(heard[0].info.at(kThirdPlatNativeLoginManagerParamItemExpireDateKey)),
                   1500000000.5);
}

TEST_F(ThirdPlatSignIn, QQAnswersWithoutATokenOrCancelled) {
  manager->loginWithThirdPlat(kThirdPlatQQ);
  qq->finishLogin();  // empty token
  // The answer has ended the previous login, so the next can start before the loop has delivered
  // anything. The three outcomes queue up and arrive in the order of the answers.
  manager->loginWithThirdPlat(kThirdPlatQQ);
  qq->failLogin(true);
  manager->loginWithThirdPlat(kThirdPlatQQ);
  qq->failLogin(false);
  loop.runUntilIdle();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].name, kThirdPlatNativeLoginManagerLoginFailedNotification);
  EXPECT_EQ(std::any_cast<int64_t>(heard[0].info.at(kThirdPlatNativeLoginManagerParamItemPartyTypeKey)), kThirdPlatQQ);
  EXPECT_EQ(heard[1].name, kThirdPlatNativeLoginManagerLoginCancelNotification);
  EXPECT_EQ(heard[2].name, kThirdPlatNativeLoginManagerLoginFailedNotification);
  EXPECT_EQ(qq->sessionsCreated, 1);  // the first session is kept for the run
}

TEST_F(ThirdPlatSignIn, WeiboSignInThroughTheReturnUrl) {
  manager->loginWithThirdPlat(kThirdPlatWeibo);
  // Replacing the item takes effect at the next login, which registers the new app key with the
  // kit.
  manager->setThirdPlatLoginItem({kThirdPlatWeibo, "wb1234567890", "9999999999"}, kThirdPlatWeibo);
  manager->loginWithThirdPlat(kThirdPlatWeibo);
  EXPECT_EQ(weibo->debugModeCalls, (std::vector<bool>{false, false}));
  EXPECT_EQ(weibo->registeredKeys, (std::vector<std::string>{"1234567890", "9999999999"}));
  ASSERT_EQ(weibo->sentRequests.size(), 2u);
  EXPECT_EQ(weibo->sentRequests[1].scope, "all");
  EXPECT_EQ(weibo->sentRequests[1].redirectURI, ThirdPlatNativeLoginManager::weiboRedirectURI());

  // A URL with the registered Weibo scheme is not offered to the QQ kit.
  EXPECT_TRUE(manager->handleOpenURL("wb1234567890://response?id=1"));
  EXPECT_TRUE(qq->openedUrls.empty());
  // With the first value true the status decides: 0 is a success, -1 a cancel and -3 a failure.
  // The four answers therefore give three notifications.
  weibo->answer({true, 0, "U1", "T1", 1600000000});
  weibo->answer({true, -1, "", "", 0});
  weibo->answer({true, -3, "", "", 0});
  weibo->answer({false, 0, "", "", 0});  // not an authorize response: ignored
  loop.runUntilIdle();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].name, kThirdPlatNativeLoginManagerLoginSuccessNotification);
  EXPECT_EQ(std::any_cast<std::string>(heard[0].info.at(kThirdPlatNativeLoginManagerParamItemAccessTokenKey)), "T1");
  EXPECT_EQ(heard[1].name, kThirdPlatNativeLoginManagerLoginCancelNotification);
  // A cancel carries no info at all, whereas the failure after it names the platform.
  EXPECT_TRUE(heard[1].info.empty());
  EXPECT_EQ(std::any_cast<int64_t>(heard[2].info.at(kThirdPlatNativeLoginManagerParamItemPartyTypeKey)),
            kThirdPlatWeibo);
}

TEST_F(ThirdPlatSignIn, UnregisteredCodesStartNothingAndOtherUrlsGoToQQ) {
  // This manager shares the kits but has no items, so a call that reached a kit would show in the
  // fake's records.
  auto bare = ThirdPlatNativeLoginManager::make(qq, weibo);
  EXPECT_FALSE(bare->loginWithThirdPlat(kThirdPlatQQ));
  EXPECT_FALSE(bare->loginInProcess());
  EXPECT_TRUE(qq->authorizeCalls.empty());
  manager->setThirdPlatLoginItem({kThirdPlatWeibo, "wbSECOND", "2"}, kThirdPlatWeibo);
  EXPECT_EQ(manager->getThirdPlatLoginItem(kThirdPlatWeibo)->refUrlSchema, "wbSECOND");
  EXPECT_TRUE(manager->handleOpenURL("tencent100000001://qzapp/auth"));
  // The scheme is looked up in the current item, now "wbSECOND", so the old one is treated like an
  // unknown URL and goes to QQ.
  EXPECT_TRUE(manager->handleOpenURL("wb1234567890://old"));  // no longer the Weibo scheme
  EXPECT_EQ(qq->openedUrls.size(), 2u);
  EXPECT_TRUE(weibo->openedUrls.empty());
  loop.runUntilIdle();
  EXPECT_TRUE(heard.empty());
}

// The kits where neither app is installed play the app switch: whoever signs in picks an account
// (a script here), and the answer comes back as the client's return URL, which the manager takes
// as the application's URL handler hands it over.
class StandInSignIn : public SignInOutcomes {
 protected:
  void SetUp() override {
    SignInOutcomes::SetUp();
    manager->setThirdPlatLoginItem({kThirdPlatQQ, "tencent100000001", "100000001"}, kThirdPlatQQ);
    manager->setThirdPlatLoginItem({kThirdPlatWeibo, "wb1234567890", "1234567890"}, kThirdPlatWeibo);
  }

  platform::SignInStandIn standIn() {
    // The lambdas read the fixture's members when they are called, not when the kit is built, so a
    // test can choose a new account before each login.
    return {.ask =
                [this](const std::string& kit, const std::function<void(std::optional<std::string>)>& answer) {
                  asked.push_back(kit);
                  answer(account);
                },
            .returnToApp = [this](const std::string& url) { returned.push_back(url); }};
  }
  // Hands the last return URL to the manager, as the application's URL handler does.
  bool returnToApp() { return !returned.empty() && manager->handleOpenURL(returned.back()); }

  // The value scripts the outcome: a name signs in, an unset value cancels and an empty text
  // fails.
  std::optional<std::string> account;
  std::vector<std::string> asked;
  std::vector<std::string> returned;
  // Declared last so that the members used by the kits' callbacks exist before the kits do.
  std::shared_ptr<ThirdPlatNativeLoginManager> manager = ThirdPlatNativeLoginManager::make(
      platform::makeStandInQQKit(standIn()), platform::makeStandInWeiboKit(standIn()));
};

TEST_F(StandInSignIn, EachKitSignsInAsTheChosenAccountOrCancelsOrFails) {
  struct Case {
    int64_t plat;
    std::optional<std::string> account;
    const char* kit;
    const char* scheme;
    const char* outcome;
  };
  const Case cases[] = {
      {kThirdPlatQQ, "alice", "QQ", "tencent100000001://", kThirdPlatNativeLoginManagerLoginSuccessNotification},
      {kThirdPlatQQ, std::nullopt, "QQ", "tencent100000001://", kThirdPlatNativeLoginManagerLoginCancelNotification},
      {kThirdPlatQQ, "", "QQ", "tencent100000001://", kThirdPlatNativeLoginManagerLoginFailedNotification},
      {kThirdPlatWeibo, "bob", "微博", "wb1234567890://", kThirdPlatNativeLoginManagerLoginSuccessNotification},
      {kThirdPlatWeibo, std::nullopt, "微博", "wb1234567890://", kThirdPlatNativeLoginManagerLoginCancelNotification},
      {kThirdPlatWeibo, "", "微博", "wb1234567890://", kThirdPlatNativeLoginManagerLoginFailedNotification},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kit) + " " + c.account.value_or("(cancelled)"));
    // Both lists are emptied so that each case counts from zero. The list of asked kits keeps
    // growing, which is why its last entry is checked.
    heard.clear();
    returned.clear();
    // The account must be set before the login call, because the script answers within it and the
    // return URL is there right afterwards.
    account = c.account;
    manager->loginWithThirdPlat(c.plat);
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(asked.back(), c.kit);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(returned[0].rfind(c.scheme, 0), 0u) << returned[0];
    EXPECT_TRUE(returnToApp());
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, c.outcome);
    // The remaining checks read the account, token and expiry, which are expected only after a
    // success.
    if (heard[0].name != kThirdPlatNativeLoginManagerLoginSuccessNotification) continue;
    const auto& info = heard[0].info;
    EXPECT_EQ(std::any_cast<std::string>(info.at(kThirdPlatNativeLoginManagerParamItemOpenIdKey)), *c.account);
    EXPECT_FALSE(std::any_cast<std::string>(info.at(kThirdPlatNativeLoginManagerParamItemAccessTokenKey)).empty());
    EXPECT_EQ(std::any_cast<int64_t>(info.at(kThirdPlatNativeLoginManagerParamItemPartyTypeKey)), c.plat);
    // The expiry is a point in time in seconds since the epoch and not a duration, so it must lie
    // after the current time.
    EXPECT_GT(std::any_cast<double>(info.at(kThirdPlatNativeLoginManagerParamItemExpireDateKey)),
              static_cast<double>(std::time(nullptr)));
  }
}

// Any program can open the client's return scheme: only the answer to the authorization that is
// waiting, with that authorization's one-time state, signs in, and only once.
TEST_F(StandInSignIn, OnlyTheWaitingAuthorizationsOwnReturnSignsIn) {
  account = "alice";
  const std::string forged = "tencent100000001://qzapp/?access_token=T&expires_in=100&openid=mallory&state=guess";
  EXPECT_FALSE(manager->handleOpenURL(forged)) << "nothing waits";
  manager->loginWithThirdPlat(kThirdPlatQQ);
  ASSERT_EQ(returned.size(), 1u);
  // An authorization is waiting now, but the state in this URL is not its own. The refusal must
  // leave the waiting one in place, since the genuine URL is still accepted below.
  EXPECT_FALSE(manager->handleOpenURL(forged)) << "a state of its own";
  // Copied before use, so the very same URL can be offered again once it has been accepted.
  const std::string replayed = returned[0];
  EXPECT_TRUE(returnToApp());
  EXPECT_FALSE(manager->handleOpenURL(replayed)) << "used once";
  account = "bob";
  manager->loginWithThirdPlat(kThirdPlatWeibo);
  // This URL has no state at all and is refused as well, again without ending the login that
  // waits.
  EXPECT_FALSE(manager->handleOpenURL("wb1234567890://response/?statusCode=0&userID=mallory&accessToken=T"));
  EXPECT_TRUE(returnToApp());
  loop.runUntilIdle();
  // Five URLs are handed over after the first login starts, and only the two genuine ones may lead
  // to a notification.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(std::any_cast<std::string>(heard[0].info.at(kThirdPlatNativeLoginManagerParamItemOpenIdKey)), "alice");
  EXPECT_EQ(std::any_cast<std::string>(heard[1].info.at(kThirdPlatNativeLoginManagerParamItemOpenIdKey)), "bob");
}

}  // namespace
