// The performer strip against a loopback service: which follow states it asks for, how a follow
// tap and its answers move the control, and what it shows of the shown microphone's user.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/NotificationCenter.h"
#include "platform/graphics/TextMeasurer.h"
#include "roomchat/RoomChatTestEnvironment.h"
#include "roomchat/anchor/QVAnchorInfoStrip.h"
#include "roomchat/roominfo/PackagePictures.h"
#include "roomkit/RoomNotifications.h"

namespace {

namespace ui = platform::ui;

// Stands in for the strip's owner and records its callbacks. The yes/no methods all answer true,
// and the tests wait on refreshed to know that a user info request has been answered.
class AnchorRoomScreen : public QVAnchorInfoDispalyViewControllerDelegate {
 public:
  std::vector<std::string> tips;
  std::vector<std::string> ranked;  // ids, "" for a failure
  int refreshed = 0;
  int timerRestarts = 0;
  bool updateUserSelecteInfoIfNeed() override {
    ++refreshed;
    return true;
  }
  void refreshUserRankPkStateWithItem(const std::shared_ptr<const UserItem>& user) override {
    ranked.push_back(user ? user->userID : "");
  }
  bool needStartTimer() override {
    ++timerRestarts;
    return true;
  }
  bool needShowfocusOrCancelFollowAnchorSuccessInfomationWithTips(const std::string& text) override {
    tips.push_back(text);
    return true;
  }
};

// Runs a real strip in the test window against scripted follow endpoints. The microphones start
// with 1001 shown, 1003 left and 1002 right, and only 1002 is followed, so the control reads 0
// once a refresh has been answered. Handlers run on the service's threads, so askedIds, followed
// and followState need the mutex; tests let answers arrive by running env.loop.
class AnchorStripTest : public ::testing::Test {
 protected:
  // What the service's handlers touch is declared first: it outlives the service's threads.
  std::mutex mutex;
  std::vector<std::string> askedIds;       // kuvkuv_ids of each state request
  std::set<std::string> followed{"1002"};  // the server's follow relations
  std::string followState = "0";           // the state a follow or unfollow answers with
  RoomChatTestEnvironment env;
  std::shared_ptr<AnchorRoomScreen> screen = std::make_shared<AnchorRoomScreen>();
  std::shared_ptr<QVAnchorInfoStrip> strip;

  void SetUp() override {
    env.members->currentMic = "1001";
    env.members->leftMic = "1003";
    env.members->rightMic = "1002";
    env.service.setHandler("/user/getmultiuserinfowithrelation.do", [this](const peers::HttpServicePeer::Seen& seen) {
      std::lock_guard lock(mutex);
      askedIds.push_back(seen.params.at("kuvkuv_ids"));
      nlohmann::ordered_json users = nlohmann::ordered_json::array();
      // Splits the comma-joined ids and answers in the order asked: 1001,1002 gives 1001 with
      // relation 0, then 1002 with relation 1.
      std::stringstream ids(seen.params.at("kuvkuv_ids"));
      for (std::string id; std::getline(ids, id, ',');) {
        users.push_back({{"kuvkuv_id", id},
                         {"kuvkuv_name", "主播" + id},
                         {"face", "http://127.0.0.1:9/face/" + id + ".png"},
                         {"relation", followed.count(id) ? "1" : "0"}});
      }
      peers::HttpServicePeer::Reply reply;
      reply.body = peers::HttpServicePeer::envelope("0", "", nlohmann::ordered_json{{"userinfo", users}}.dump());
      return reply;
    });
    for (const char* path : {"/my/addfollow.do", "/my/cancelfollow.do"}) {
      env.service.setHandler(path, [this](const peers::HttpServicePeer::Seen& seen) {
        std::lock_guard lock(mutex);
        peers::HttpServicePeer::Reply reply;
        // Follow and unfollow share one scripted status. Neither handler changes followed, so a
        // state request after a successful follow would still report the old relation.
        reply.body =
            peers::HttpServicePeer::envelope(followState, followState == "0" ? "" : "失败",
                                             nlohmann::ordered_json{{"kuvkuv_id", seen.params.at("kuvkuv_id")}}.dump());
        return reply;
      });
    }
    strip = QVAnchorInfoStrip::make(env.context, nullptr);
    strip->setDelegate(screen);
    strip->view()->setFrame(ui::Rect{0, 0, 320, 44});
    env.window->addSubview(strip->view());
  }
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex);
    return askedIds;
  }
  // 0, 1 or 2 as the control shows it now (-1: neither the button nor the spinner).
  int shownState() {
    const auto& holder = strip->viewUserinfoOnMicBackground();
    if (strip->followUserIndicatorView()->superview() == holder && strip->followUserIndicatorView()->isAnimating()) {
      return 2;
    }
    if (strip->buttonFollow()->superview() != holder || strip->buttonFollow()->isHidden()) return -1;
    const auto image = strip->buttonFollow()->backgroundImage(ui::ControlStateNormal);
    // Only this one picture means followed; a visible button with any other background counts as
    // 0.
    if (image == packagePicture("live_cancleSubscribeBtn_normal.png")) return 1;
    return 0;
  }
  // Loads the cache from the service and waits for the answer. The wait relies on refreshed still
  // being 0, so it holds only for the first refresh of a test. A failed assertion leaves just this
  // helper, not the calling test.
  void refresh() {
    strip->updateInfoDictUserId();
    strip->updateFollowButtonTitleNeedRefreshUserInfo(true);
    ASSERT_TRUE(env.loop.runUntil([&] { return screen->refreshed > 0; }, std::chrono::seconds(60)));
  }
};

TEST_F(AnchorStripTest, ARefreshAsksForAllThreeAndShowsTheShownUsersState) {
  env.members->leftMic = "0";  // an empty seat is never asked for
  strip->updateInfoDictUserId();
  strip->updateFollowButtonTitleNeedRefreshUserInfo(true);
  EXPECT_EQ(shownState(), 2);
  ASSERT_TRUE(env.loop.runUntil([&] { return screen->refreshed > 0; }, std::chrono::seconds(60)));
  EXPECT_EQ(asked(), (std::vector<std::string>{"1001,1002"}));
  EXPECT_EQ(shownState(), 0);
  EXPECT_EQ(screen->ranked, (std::vector<std::string>{"1001", "1002"}));
  ASSERT_EQ(env.members->updatedMicUsers.size(), 2u);
  EXPECT_TRUE(env.members->updatedMicUsers[1].isSubscription);
  EXPECT_EQ(strip->labelMicUserName()->text(), "主播1001");
  EXPECT_EQ(strip->userIDLabel()->text(), "1001");

  // The shown microphone moves to 1002, which is followed: known, so nothing is asked.
  env.members->currentMic = "1002";
  strip->updateFollowButtonTitleNeedRefreshUserInfo(false);
  EXPECT_EQ(shownState(), 1);
  // Checks for an absence: the loop gets two seconds in which a stray request could arrive, so
  // running out of time is the expected outcome and the result is ignored.
  env.loop.runUntil([&] { return asked().size() > 1; }, std::chrono::seconds(2));
  EXPECT_EQ(asked().size(), 1u);
}

TEST_F(AnchorStripTest, WithoutRefreshOnlyUnknownUsersAreAskedFor) {
  strip->updateInfoDictUserId();  // placeholders for all three: nothing to ask
  strip->updateFollowButtonTitleNeedRefreshUserInfo(false);
  env.loop.runUntil([&] { return !asked().empty(); }, std::chrono::seconds(2));
  EXPECT_TRUE(asked().empty());
  // A fourth user on the right microphone: the shown user is known, so still nothing.
  env.members->rightMic = "1004";
  strip->updateFollowButtonTitleNeedRefreshUserInfo(false);
  env.loop.runUntil([&] { return !asked().empty(); }, std::chrono::seconds(2));
  EXPECT_TRUE(asked().empty());
  // The fourth user is shown: only the unknown one is asked for.
  env.members->currentMic = "1004";
  // 1002 is put back so that 1004 is the only user missing from the cache; the expected request is
  // 1004 alone, not all three.
  env.members->rightMic = "1002";
  strip->updateFollowButtonTitleNeedRefreshUserInfo(false);
  ASSERT_TRUE(env.loop.runUntil([&] { return !asked().empty(); }, std::chrono::seconds(60)));
  EXPECT_EQ(asked(), (std::vector<std::string>{"1004"}));
}

// Indexes 0, 1 and 2 pick their own badge, and 7 stands for an index out of range, which falls
// back to the first.
TEST_F(AnchorStripTest, TheBadgeFollowsTheIdTextAndNamesTheMicrophone) {
  for (const auto& [index, badge] : std::vector<std::pair<int32_t, std::string>>{{0, "live_micOrder_one.png"},
                                                                                 {1, "live_micOrder_two.png"},
                                                                                 {2, "live_micOrder_three.png"},
                                                                                 {7, "live_micOrder_one.png"}}) {
    env.members->micIndex = index;
    strip->updateInfoDictUserId();
    strip->updateMicUserInfo();
    EXPECT_EQ(strip->micBadgeName(), badge) << index;
  }
  // A placeholder shows its id as its name.
  EXPECT_EQ(strip->labelMicUserName()->text(), "1001");
  const auto& id = strip->userIDLabel();
  // The badge sits 3 points after the measured text, not after the label's frame, so the expected
  // place is worked out with the label's own font.
  const double width = platform::graphics::measureConstrained("1001", id->font(), ui::Size{200, 16},
                                                              platform::graphics::LineBreakMode::WordWrap)
                           .width;
  EXPECT_DOUBLE_EQ(strip->micIndexImageView()->frame().origin.x, id->frame().origin.x + width + 3);
  EXPECT_GT(width, 0);
  strip->setMicIndexImageViewStatusIsShow(false);
  EXPECT_TRUE(strip->micIndexImageView()->isHidden());
}

// Takes the control through a follow, a failed unfollow and a failed follow. The tap itself sets
// isSubscripting and the spinner; the answer clears the flag and settles the state. The list of
// tips grows by one per answer, so the waits for sizes 2 and 3 mark the second and third.
TEST_F(AnchorStripTest, AFollowSpinsThenShowsTheAnswerAndAFailureRestoresTheState) {
  env.logIn("555");
  refresh();
  ASSERT_EQ(shownState(), 0);
  strip->onClickedUserFollowButton();
  EXPECT_EQ(shownState(), 2);
  EXPECT_TRUE(strip->infoDict().at("1001").isSubscripting);
  EXPECT_EQ(screen->timerRestarts, 1);
  ASSERT_TRUE(env.loop.runUntil([&] { return !screen->tips.empty(); }, std::chrono::seconds(60)));
  EXPECT_EQ(screen->tips.back(), "关注主播成功");
  EXPECT_EQ(shownState(), 1);
  EXPECT_TRUE(strip->infoDict().at("1001").user->isSubscription);
  EXPECT_FALSE(strip->infoDict().at("1001").isSubscripting);

  // The unfollow fails: the user is followed again.
  {
    // The handlers read followState on the service's threads. The lock ends with this block,
    // before the tap, so it cannot hold up the handler that answers it.
    std::lock_guard lock(mutex);
    followState = "1";
  }
  strip->onClickedUserFollowButton();
  ASSERT_TRUE(env.loop.runUntil([&] { return screen->tips.size() == 2; }, std::chrono::seconds(60)));
  EXPECT_EQ(screen->tips.back(), "取消关注主播失败，再试一次吧~");
  EXPECT_EQ(shownState(), 1);
  EXPECT_TRUE(strip->infoDict().at("1001").user->isSubscription);
  EXPECT_FALSE(strip->infoDict().at("1001").isSubscripting);

  // A follow of another user fails the same way: not followed.
  env.members->currentMic = "1003";
  // 1003 is already cached from refresh, so the control can show its state without a new answer;
  // followState is still 1, so the follow fails.
  strip->updateFollowButtonTitleNeedRefreshUserInfo(false);
  strip->onClickedUserFollowButton();
  ASSERT_TRUE(env.loop.runUntil([&] { return screen->tips.size() == 3; }, std::chrono::seconds(60)));
  EXPECT_EQ(screen->tips.back(), "关注主播失败，再试一次吧~");
  EXPECT_EQ(shownState(), 0);
  EXPECT_FALSE(strip->infoDict().at("1003").user->isSubscription);
}

// Switching before the loop runs again keeps the answer for 1001 pending until 1003 is shown. The
// cache entry of 1001 then turns followed while the control keeps 1003's state, so an answer must
// be matched by user id and not by who is shown.
TEST_F(AnchorStripTest, AnAnswerForAUserNoLongerShownUpdatesOnlyTheCache) {
  env.logIn("555");
  refresh();
  strip->onClickedUserFollowButton();  // follows 1001
  env.members->currentMic = "1003";    // the room moves on before the answer
  strip->updateFollowButtonTitleNeedRefreshUserInfo(false);
  EXPECT_EQ(shownState(), 0);
  ASSERT_TRUE(env.loop.runUntil([&] { return !screen->tips.empty(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(strip->infoDict().at("1001").user->isSubscription);
  EXPECT_EQ(shownState(), 0);  // still 1003's
}

// The environment starts as a guest and logIn is not called. The tap leaves the state and the
// cache alone and raises an alert; pressing its right button is what leads on to the login
// notification.
TEST_F(AnchorStripTest, AGuestsTapAsksForALoginAndSendsNothing) {
  refresh();
  int asked = 0;
  auto token = platform::NotificationCenter::defaultCenter().observe(GoToLoginControllerNotificationName, nullptr,
                                                                     [&](const auto&) { ++asked; });
  strip->onClickedUserFollowButton();
  EXPECT_EQ(shownState(), 0);
  EXPECT_FALSE(strip->infoDict().at("1001").isSubscripting);
  auto alert = strip->loginAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), QVAnchorInfoStrip::kLoginAlertTag);
  strip->commandAlert(*alert, CommandAlertView::kRightButtonIndex);
  EXPECT_EQ(asked, 1);
  // Analytics were cleared when the environment was built, so the single event under each name
  // comes from this test's tap and button press.
  EXPECT_EQ(env.eventLabels("login"), (std::vector<std::string>{"主播区域订阅"}));
  EXPECT_EQ(env.eventLabels("subscribe"), (std::vector<std::string>{"订阅用户"}));
  EXPECT_EQ(env.service.requestCount("/my/addfollow.do"), 0u);
}

}  // namespace
