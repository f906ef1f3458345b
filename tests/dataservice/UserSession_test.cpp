// Init, login and logout as they change the current user, the identity headers, the
// keychain and the user defaults.
#include "CatalogueFixture.h"
#include "dataservice/HTTPCookieStorage.h"
#include "dataservice/TokenManager.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "platform/AppFolders.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {

// The keychain service that the tokens are stored under. The tests read it directly to check what
// was really stored, not only what TokenManager returns.
constexpr char kService[] = "kKuvKuvSavingServerKey";

// The user and token managers are process-wide singletons, as is the network configuration behind
// header(). Each test therefore writes the tokens, names or flags it depends on before it sends a
// request.
class UserSessionTest : public dstest::CatalogueTest {
 protected:
  UserManager& users = UserManager::shareUserManager();
  TokenManager& tokens = TokenManager::shareTokenManager();
  std::string header(const std::string& key) {
    return NetConfiguration::sharedNetConfig().commonRequestHeaders().valueOr(key, "<none>");
  }
  // Sends one request and waits for one outcome of either kind, then checks how many were
  // successes. With expected = 0 it asserts a failure, since the wait also ends on a failed reply.
  void send(const std::function<int32_t(const std::shared_ptr<dstest::Caller>&)>& op, size_t expected = 1) {
    auto caller = std::make_shared<dstest::Caller>();
    op(caller);
    ASSERT_TRUE(waitFor(caller, 1));
    EXPECT_EQ(caller->ok.size(), expected);
  }
  void init(size_t expected = 1) {
    send([&](const auto& c) { return UserCenterRequests::sendInitRequestWithTarget(c, okOf(c), failOf(c)); }, expected);
  }
};

// Tokens and a user are stored first, so that the reply has something to drop. The guest then
// replaces user 42 in the current user, the user defaults and the headers alike. Here is_login is
// a string and isiap a number; the next test sends is_login as a number, and both forms must work.
TEST_F(UserSessionTest, InitNotLoggedInMakesTheGuestAndDropsTokens) {
  tokens.savingLoginToken("L", "M", "O");
  tokens.savingUserCurrentUid("42", "Ann");
  replyWith("/system/init.do", R"({"is_login":"0","guest_id":"10000012345","guest_name":"7788","isiap":0})");
  init();
  EXPECT_FALSE(users.isLogin());
  EXPECT_EQ(users.userItem()->userID, "10000012345");
  EXPECT_EQ(users.userItem()->userName, "7788");
  EXPECT_EQ(users.userItem()->meck(), "0");
  EXPECT_EQ(users.userItem()->isIAPPage, "0");
  EXPECT_EQ(tokens.getLoginToken(), "");
  // The entry itself must be gone. An entry overwritten with an empty string would still have a
  // value here.
  EXPECT_FALSE(platform::Keychain::standard().get(kService, "kDefaultMeckTokenKey").has_value());
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("KDefaultGuestUid"), "10000012345");
  EXPECT_EQ(header("kuvkuv_id"), "10000012345");
  EXPECT_EQ(header("authtoken"), "");
}

// When the service confirms the login, the stored user 42 wins over the guest in the same reply,
// and the headers carry the stored tokens.
TEST_F(UserSessionTest, InitLoggedInRestoresTheStoredUserAndHeaders) {
  tokens.savingLoginToken("L", "M", "O");
  tokens.savingUserCurrentUid("42", "Ann");
  replyWith("/system/init.do", R"({"is_login":1,"guest_id":"1","guest_name":"g"})");
  init();
  EXPECT_TRUE(users.isLogin());
  EXPECT_EQ(users.userItem()->userID, "42");
  EXPECT_EQ(users.userItem()->userName, "Ann");
  EXPECT_EQ(users.userItem()->meck(), "M");
  EXPECT_EQ(users.userItem()->isIAPPage, "");  // no "isiap"
  EXPECT_EQ(header("kuvkuv_id"), "42");
  EXPECT_EQ(header("authtoken"), "L");
  EXPECT_EQ(header("meck"), "M");
}

TEST_F(UserSessionTest, FailedInitChangesNothing) {
  tokens.savingLoginToken("L", "M", "O");
  users.setIsLogin(true);
  peers::HttpServicePeer::Reply reply;
  // The content says "not logged in", but the envelope's code 500 makes the reply a failure. The
  // content must then be ignored, or an error on the service would log the user out.
  reply.body = peers::HttpServicePeer::envelope("500", "no", R"({"is_login":"0"})");
  service.setReply("/system/init.do", reply);
  init(0);
  EXPECT_TRUE(users.isLogin());
  EXPECT_EQ(tokens.getLoginToken(), "L");
}

// A hostile init reply must not store what would make every later request invalid (a header
// a server refuses for its size, a NUL that cuts it, CR/LF that ends it): it is refused whole.
TEST_F(UserSessionTest, InitReplyWithAnUnusableGuestIdentityIsRefusedAndStoresNothing) {
  // Each case breaks the rule for an id (digits only, limited length) or for a name (limited size,
  // no line break). The NUL case gives its length, 7, because the string would otherwise end at
  // the NUL. Its literal is split since "\0456" would be read as the octal escape \045 followed by
  // a 6.
  const struct {
    const char* name;
    nlohmann::json guest;
  } cases[] = {
      {"100000-digit id", {{"guest_id", std::string(100000, '7')}, {"guest_name", "g"}}},
      {"21-digit id", {{"guest_id", std::string(21, '1')}}},
      {"id with NUL",
       {{"guest_id", std::string("123\0"
                                 "456",
                                 7)}}},
      {"id with CR/LF", {{"guest_id", "123\r\nX-Evil: 1"}}},
      {"id with letters", {{"guest_id", "12ab"}}},
      {"negative id", {{"guest_id", "-12"}}},
      {"1 MB name", {{"guest_id", "10000099999"}, {"guest_name", std::string(1 << 20, 'n')}}},
      {"name with LF", {{"guest_id", "10000099999"}, {"guest_name", "a\nb"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts again from a good guest with the headers rebuilt, so that "unchanged" can
    // be checked and a value let through in one case cannot affect the next.
    tokens.savingGuestId("10000012345", "7788");
    NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
    nlohmann::json content = c.guest;
    // Without a login the reply is handled as a guest's, which is the path that would store the
    // identity.
    content["is_login"] = "0";
    replyWith("/system/init.do", content.dump());
    // Sent by hand and not through init(0), because the failure object is needed to check the
    // reason. A failure for some other cause, such as a lost connection, would otherwise pass as a
    // refusal.
    auto caller = std::make_shared<dstest::Caller>();
    UserCenterRequests::sendInitRequestWithTarget(caller, okOf(caller), failOf(caller));
    ASSERT_TRUE(waitFor(caller, 1));
    ASSERT_EQ(caller->failed.size(), 1u);
    EXPECT_NE(caller->failed[0]->failureReason.find("init reply refused"), std::string::npos)
        << caller->failed[0]->failureReason;
    // The old guest has to survive in the token manager, in the user defaults and in the header. A
    // valid id must not be kept either when the name beside it is refused, as in the last two
    // cases.
    EXPECT_EQ(tokens.getGuestId(), "10000012345");
    EXPECT_EQ(tokens.getGuestName(), "7788");
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("KDefaultGuestUid"), "10000012345");
    EXPECT_EQ(header("kuvkuv_id"), "10000012345");
  }
}

TEST_F(UserSessionTest, AStoredGuestIdentityThatFailsTheCheckIsDroppedAtStartUp) {
  // The kept flag drives all expectations below. The good pair is there to show that the check
  // does not simply drop everything.
  const struct {
    std::string id;
    std::string name;
    bool kept;
  } cases[] = {
      {std::string(100000, '9'), std::string(100000, 'n'), false},
      {"12\r\n34", "a\tb", false},
      {"10000012345", "7788", true},
  };
  for (const auto& c : cases) {
    // What an older client wrote unchecked, found by a new process.
    platform::AppFolders::setSandboxRoot(sandbox.path() / ("run-" + std::to_string(&c - cases)));
    auto& defaults = platform::UserDefaults::standard();  // now over the new sandbox's file
    // Written straight to the user defaults, past the token manager, since the point is a value
    // that was never checked when it was saved.
    ASSERT_TRUE(defaults.setString("KDefaultGuestUid", c.id));
    ASSERT_TRUE(defaults.setString("kDefaultGuestNickName", c.name));
    EXPECT_EQ(tokens.getGuestId(), c.kept ? c.id : "");
    EXPECT_EQ(tokens.getGuestName(), c.kept ? c.name : "");
    // A refused value is removed as well as hidden, so the next start does not meet it again.
    EXPECT_EQ(defaults.hasKey("KDefaultGuestUid"), c.kept);
    EXPECT_EQ(defaults.hasKey("kDefaultGuestNickName"), c.kept);
    NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
    // With no guest id left the header falls back to "0", so the rejected text never gets into a
    // request.
    EXPECT_EQ(header("kuvkuv_id"), c.kept ? c.id : "0");
  }
}

// The guest from the reply must stay usable in memory when it cannot be saved. The user, the token
// manager and the header all show it, while the user defaults have no such key.
TEST_F(UserSessionTest, AReadOnlySandboxKeepsTheServicesGuestForTheRun) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.reset();
  // A directory where the preferences file belongs: no write can succeed (even as root).
  std::filesystem::create_directories(defaults.file());
  replyWith("/system/init.do", R"({"is_login":"0","guest_id":"10000054321","guest_name":"6655"})");
  init();
  EXPECT_EQ(users.userItem()->userID, "10000054321");
  EXPECT_EQ(users.userItem()->userName, "6655");
  EXPECT_EQ(tokens.getGuestId(), "10000054321");
  EXPECT_EQ(header("kuvkuv_id"), "10000054321");
  EXPECT_FALSE(defaults.hasKey("KDefaultGuestUid"));
  // Clears the blocking directory away again. std::filesystem::remove deletes a directory only
  // when it is empty, which holds here as nothing could be written into it.
  std::filesystem::remove(defaults.file());
}

// The reply's fields land in different places: authtoken and kuvkuv_authtoken go to two separate
// keychain entries, the id to the user defaults, and the id and authtoken also to the headers. The
// id arrives as the number 99 and is kept as text.
TEST_F(UserSessionTest, LoginReplyStoresTokensAndIdentity) {
  replyWith("/user/login.do",
            R"({"kuvkuv_id":99,"kuvkuv_name":"Bo","meck":"MK","authtoken":"AT","kuvkuv_authtoken":"OT"})");
  send([&](const auto& c) {
    return UserCenterRequests::sendUserLoginRequestWithId("bo", "secret", c, okOf(c), failOf(c));
  });
  EXPECT_EQ(users.userItem()->userID, "99");
  EXPECT_EQ(users.userItem()->meck(), "MK");
  EXPECT_EQ(platform::Keychain::standard().get(kService, "kDefaultLoginTokenKey"), "AT");
  EXPECT_EQ(platform::Keychain::standard().get(kService, "kDefaultOldTokenKey"), "OT");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("kDefaultUserCurrentUid"), "99");
  EXPECT_EQ(header("kuvkuv_id"), "99");
  EXPECT_EQ(header("authtoken"), "AT");
  EXPECT_FALSE(users.isLogin());  // the screen announces the login, not the parser
}

// Follows a whole session through notifications: the login and logout are only posted here, and
// the managers react to them. Guest, tokens, user and account are set up first so that each has a
// value to lose or keep.
TEST_F(UserSessionTest, LogoutReturnsToTheGuestAndKeepsTheAccount) {
  tokens.savingGuestId("555", "guest");
  tokens.savingLoginToken("L", "M", "O");
  tokens.savingUserCurrentUid("42", "Ann");
  users.savingUserAccount("ann", "pw");
  users.setPlatType("1");
  int gestures = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  // The handler writes to a local counter, so the observer has to be removed before the test
  // returns.
  center.addObserver(this, UserLogOutWithGestureIDNotification, nullptr,
                     [&](const platform::Notification&) { ++gestures; });
  center.post(UserLoginSuccessNotification);
  EXPECT_TRUE(users.isLogin());
  NetConfiguration::sharedNetConfig().configCommonHTTPCookies("127.0.0.1");
  // Makes sure that there are cookies to delete; otherwise the check for an empty store after the
  // logout would prove nothing.
  ASSERT_FALSE(HTTPCookieStorage::sharedHTTPCookieStorage().cookies().empty());
  center.post(NSUserLogOutNoticication);
  center.removeObserver(this);
  EXPECT_FALSE(users.isLogin());
  EXPECT_EQ(gestures, 1);
  EXPECT_TRUE(HTTPCookieStorage::sharedHTTPCookieStorage().cookies().empty());
  EXPECT_EQ(users.userItem()->userID, "555");
  EXPECT_EQ(users.userItem()->meck(), "0");
  EXPECT_EQ(tokens.getLoginToken(), "");
  // The logout clears the tokens, the current id and the password, but leaves the name and the
  // account, so the login screen can still offer them.
  EXPECT_EQ(tokens.getUserCurrentId(), "");
  EXPECT_EQ(tokens.getUserCurrentName(), "Ann");
  EXPECT_EQ(users.getSavingUserAccount(), "ann");
  EXPECT_FALSE(users.getSavingUserPassword().has_value());
  // An account without its password does not count as stored login data.
  EXPECT_FALSE(users.checkIsExistLocalUserData());
  EXPECT_EQ(header("kuvkuv_id"), "555");
  EXPECT_EQ(users.platType(), "1");
  // The login and the logout each reported the push token with the login type.
  ASSERT_TRUE(dstest::runMainUntil([&] { return service.requestCount("/system/reporttoken.do") == 2; }));
  for (const auto& seen : service.requests()) {
    if (seen.path == "/system/reporttoken.do") {
      EXPECT_EQ(seen.params.at("logintype"), "1");
      const std::string token = tokens.deviceToken();
      // An empty device token is reported as "0" and not as an empty parameter.
      EXPECT_EQ(seen.params.at("token"), token.empty() ? "0" : token);
    }
  }
}

// Any account left in the keychain is deleted first, as it would make the first check fail. An
// empty password then blocks the saving of the account too, so no half pair is stored.
TEST_F(UserSessionTest, AccountIsSavedOnlyWithAPassword) {
  users.deleteSavingUserAccount();
  users.deleteSavingUserPassword();
  users.savingUserAccount("ann", "");
  EXPECT_FALSE(users.getSavingUserAccount().has_value());
  users.savingUserAccount("ann", "pw");
  EXPECT_TRUE(users.checkIsExistLocalUserData());
}

// On iOS, keychain entries can outlive the removal of an app, while its user defaults go with it.
// A missing marker in the user defaults therefore means a new installation, and whatever the
// keychain holds belongs to an earlier one.
TEST_F(UserSessionTest, FirstStartOfAnInstallationWipesTheKeychain) {
  users.savingUserAccount("left", "behind");
  tokens.savingLoginToken("L", "M", "O");
  // Removing the marker puts the app back into the state of a first start.
  platform::UserDefaults::standard().removeObjectForKey(kInstallationPackageHasUsed);
  users.checkInstallationPackageHasUsed();
  EXPECT_FALSE(users.getSavingUserAccount().has_value());
  EXPECT_EQ(tokens.getKuvMeckToken(), "");
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(kInstallationPackageHasUsed));
  users.savingUserAccount("kept", "pw");
  // The first call set the marker, so this one must leave the keychain alone. If it wiped again,
  // users would lose their saved account at every start.
  users.checkInstallationPackageHasUsed();  // not the first start any more
  EXPECT_EQ(users.getSavingUserAccount(), "kept");
}

TEST_F(UserSessionTest, ProfileFillsTheCurrentUser) {
  // Set beforehand to show that an invalid grade leaves the old value in place instead of
  // resetting it to 0.
  users.userItem()->nobility = 2;
  replyWith("/user/getuserinfo.do", R"({"kuvkuv_id":"7","kuvkuv_name":"Cy","face":"f.png",
    "status":{"redDiamondLevel":"3","yellowVip":2,"QVProxy":"1","nobleLevel":7,"loverMJ":3,"redStar":true}})");
  // The status values come as strings, numbers and a boolean, and all must be understood. The
  // names differ from the properties they fill: QVProxy sets isSaler, redStar sets isCelebrityStar
  // and yellowVip sets yellowDiamondLevel.
  send([&](const auto& c) { return UserCenterRequests::sendUserInfoRequestWithTarget(c, okOf(c), failOf(c), false); });
  const auto user = users.userItem();
  EXPECT_EQ(user->userID, "7");
  EXPECT_EQ(user->userIcon, "f.png");
  EXPECT_EQ(user->redDiamondLevel, 3);
  EXPECT_EQ(user->yellowDiamondLevel, 2);
  EXPECT_TRUE(user->isSaler);
  EXPECT_TRUE(user->isCelebrityStar);
  EXPECT_EQ(user->nobility, 2);  // 7 is no grade
  // The value is translated, not copied: loverMJ 3 becomes lover type 2.
  EXPECT_EQ(user->loverType, 2);
}

}  // namespace
