/*
 * Drives a chat board whose web page is a recording engine on a virtual clock, and checks the
 * scripts the page is given, the links the board acts on and the calls that reach the room. The
 * fixture installs the engine factory before it makes the board, so the engine that tests read and
 * navigate is the board's own. Lines enter through `loadJsData` and come out as engine scripts
 * once a poll has seen the fixture's `ready` flag. Links go the other way: `navigate` offers an
 * address to the board, and the effects land in the room double, the actions double or the shared
 * application. User manager, application and engine factory are shared by the process, so set-up
 * and tear-down put them into a known state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/Screen.h"
#include "roomchat/boards/ChatBoardFeed.h"
#include "roomchat/boards/ChatBoardScript.h"
#include "roomchat/boards/LiveChatWebBoard.h"
#include "roomchat/boards/QVChatSwitchButton.h"
#include "roomchat/boards/QVLivePopView.h"
#include "roomkit/RoomActions.h"
#include "roomkit/UserPopView.h"
#include "signalling/CasSessionNotifications.h"

namespace ui = platform::ui;

namespace {

// The address already has a query, so the link cases that append "#..." also cover a fragment
// behind parameters.
constexpr char kPage[] = "file:///app/ChatPannelHTML/static/message.html?skin=1";

// The room screen as a board sees it: its main view (320 wide), its chat area 290 pt down, and
// what it is asked.
class RoomDouble : public QVLiveChatWebViewControllerDelegate, public QVLivePopViewDelegate {
 public:
  // The two views are not nested: the chat area is never added to the main view, so the main
  // view's subviews are just what the board puts there, and tests count them. The offset of 290
  // has to come from the chat area's frame; 290 + 278 = 568 ends it at the main view's bottom
  // edge.
  std::shared_ptr<ui::View> main = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<ui::View> chat = std::make_shared<ui::View>(ui::Rect{0, 290, 320, 278});
  // One text per delegate call in order of arrival, so comparing the whole vector checks count,
  // order and argument together.
  std::vector<std::string> calls;

  [[nodiscard]] std::shared_ptr<ui::View> viewMainBackground() const override { return main; }
  [[nodiscard]] std::shared_ptr<ui::View> viewChatBackground() const override { return chat; }
  void webChatPageWithTipsMessage(const std::string& text) override { calls.push_back("tip:" + text); }
  void webChatPageLoginNeeded() override { calls.push_back("login needed"); }
  void webChatPageRequestSongBtnClicked() override { calls.push_back("song"); }
  void webChatPageClickToShowGiftBroad() override { calls.push_back("gift panel"); }
  void enterRechargePage() override { calls.push_back("recharge"); }
  // A null user is written as "?", so a call without a user fails a comparison instead of crashing
  // the test.
  void didClickedSendGiftButton(const std::shared_ptr<const UserItem>& user) override {
    calls.push_back("send gift to " + (user ? user->userID : std::string("?")));
  }
  void didClickedSendTextButton(const std::shared_ptr<const UserItem>& user) override {
    calls.push_back("write to " + (user ? user->userID : std::string("?")));
  }
};

// Records web, register and login routes as short texts; a route of another kind is accepted
// without a trace.
class ActionsDouble : public RoomActions {
 public:
  std::vector<std::string> opened;
  // Weak, so the double does not keep the board alive. It is stored apart from `opened` and
  // survives when a test clears that vector.
  std::weak_ptr<LoginSuccessDelegate> loginDelegate;
  void sendText(const std::string&, int64_t, bool) override {}
  void sendGift(const GiftOrder&) override {}
  void sendFlowers(int64_t, int32_t) override {}
  bool open(const RoomRoute& route) override {
    // The route is a variant, so at most one of these three tests matches in a call.
    if (const auto* web = std::get_if<WebPageRoute>(&route)) opened.push_back("web " + web->url);
    if (const auto* reg = std::get_if<RegisterRoute>(&route)) {
      opened.push_back("register " + std::to_string(reg->enterLocationType));
    }
    if (const auto* login = std::get_if<LoginRoute>(&route)) {
      opened.push_back("login " + std::to_string(static_cast<int>(login->pushType)));
      loginDelegate = login->delegate;
    }
    return true;
  }
  bool requireLogin() override { return true; }
  void showTip(const std::string&) override {}
};

// Sets id and name alone; the remaining fields keep their defaults, which is what the zeros and
// empty strings in `shown` and `own` match.
std::shared_ptr<UserItem> member(const std::string& id, const std::string& name) {
  auto u = std::make_shared<UserItem>();
  u->userID = id;
  u->userName = name;
  return u;
}

// Wraps a text as a chat line from `from` to the addressee "0". The item is filled while still
// mutable and then handed over as a pointer to const.
ChatBoardLine line(const std::shared_ptr<UserItem>& from, const std::string& text) {
  auto item = std::make_shared<SendMessageItem>();
  item->srcUserItem = from;
  item->dstUserItem = member("0", "大家");
  item->message = text;
  return {ChatBoardNotice::kChatLine, std::shared_ptr<const SendMessageItem>(item)};
}

// A board of a room on the virtual clock, its page a recording engine whose ready test answers
// `ready`; every other script answers "true".
struct ChatBoardTest : ::testing::Test {
  // Declared first because members are destroyed in reverse order: the clock outlives the board
  // and whatever the board scheduled on it.
  platform::TestMainLoop loop;
  // Empty until the factory runs; if a second web view were made, this would point to the newer
  // engine.
  std::shared_ptr<ui::RecordingWebEngine> engine;
  std::shared_ptr<RoomDouble> room = std::make_shared<RoomDouble>();
  std::shared_ptr<ActionsDouble> actions = std::make_shared<ActionsDouble>();
  std::vector<std::pair<std::string, bool>> saved;
  // Two ready-made scripts standing for earlier talk. They count as waiting scripts until the page
  // is ready, which the counts in the tests below include.
  std::vector<std::string> history = {"javascript:sysMessage('h1')", "javascript:sysMessage('h2')"};
  // Read anew at each ready test, so changing it affects the next poll without touching the
  // engine.
  bool ready = false;
  // The reload count each time the board said its page was not ready in time.
  std::vector<int> notReady;
  // Sits 40 down in the chat area and fills the rest of it (40 + 238 = 278); the pop's position
  // test needs this extra offset.
  std::shared_ptr<ui::View> holder = std::make_shared<ui::View>(ui::Rect{0, 40, 320, 238});
  std::shared_ptr<LiveChatWebBoard> board;

  // The order matters: the factory has to be in place before the board is made, and the board's
  // view joins the holder last, giving the chain board, holder, chat area that positions are
  // converted through.
  void SetUp() override {
    ui::Application::shared().reset();
    auto& users = UserManager::shareUserManager();
    // The id of the user at this device. A line whose sender has the id "1000" counts as an own
    // line.
    users.userItem()->userID = "1000";
    users.setIsLogin(false);
    ui::setWebEngineFactory([this] {
      engine = std::make_shared<ui::RecordingWebEngine>();
      engine->setAnswerer([this](const ui::RecordingWebEngine::Script& s) -> std::optional<ui::ScriptResult> {
        // The answerer sees ready tests and lines alike and tells them apart by comparing the full
        // script text.
        if (s.text == kChatBoardReadyTest) return ui::ScriptResult{true, ready ? "true" : "false", {}};
        return ui::ScriptResult{true, "true", {}};
      });
      return engine;
    });
    auto context = std::make_shared<RoomContext>();
    context->actions = actions;
    ChatBoardSources sources;
    sources.saveHistory = [this](const std::string& s, bool pub) { saved.emplace_back(s, pub); };
    sources.history = [this](bool) { return history; };
    sources.pageAddress = [] { return std::string(kPage); };
    // Noting the reload count at the moment of the report reveals the order: 0 means the report
    // came before the first reload, 1 would mean after it.
    sources.pageNotReady = [this] { notReady.push_back(engine->reloadCount()); };
    board = LiveChatWebBoard::make(context, true, sources);
    board->setDelegate(room);
    room->chat->addSubview(holder);
    holder->addSubview(board->view());
  }
  void TearDown() override {
    // The factory's lambda captures this fixture, so leaving it installed would let a later web
    // view call into a destroyed object.
    ui::setWebEngineFactory({});
    UserManager::shareUserManager().setIsLogin(false);
  }

  // The scripts the page ran that are lines (not the ready test).
  [[nodiscard]] std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& s : engine->scripts()) {
      if (s.text != kChatBoardReadyTest) out.push_back(s.text);
    }
    return out;
  }
  // The exact script for a line from member 2001 to everybody. Tests compare whole strings, so a
  // change in the order or quoting of the arguments shows up here.
  static std::string shown(const std::string& text) {
    return "javascript:showMessage('安娜','2001','大家','0','" + text +
           "','0',{is_private:0,srcnobility:0,dstnobility:0,srcdyid:'',dstdyid:''})";
  }
  // Like `shown`, but for an own line: the sender's id is written as '0' although the user's id is
  // "1000".
  static std::string own(const std::string& text) {
    return "javascript:showMessage('我','0','大家','0','" + text +
           "','0',{is_private:0,srcnobility:0,dstnobility:0,srcdyid:'',dstdyid:''})";
  }
  // Flips the answer and lets one poll interval pass so that a poll sees it. Polling starts when
  // the page has finished loading, so call `loop.runUntilIdle()` first; otherwise no poll may fall
  // into this interval.
  void becomeReady() {
    ready = true;
    loop.advance(platform::seconds(ChatBoardFeed::kReadyPollSeconds));
  }
};

}  // namespace

TEST_F(ChatBoardTest, TheBoardLoadsItsPageWhiteAndWithoutDataDetectors) {
  // The loop has not turned yet, so the load was already requested during set-up.
  ASSERT_FALSE(engine->loads().empty());
  EXPECT_EQ(engine->loads().front().url, kPage);
  EXPECT_EQ(engine->dataDetectorTypes(), ui::DataDetectorTypeNone);
  EXPECT_FALSE(board->webView()->isOpaque());
  EXPECT_EQ(board->view()->autoresizingMask(), ui::AutoresizingFlexibleAll);
}

TEST_F(ChatBoardTest, HistoryThenQueuedThenLiveLinesOnceThePageAnswersItsReadyTest) {
  const auto anna = member("2001", "安娜");
  // False from `loadJsData` means the line was held back, true that it went to the page at once.
  EXPECT_FALSE(board->loadJsData(line(anna, "q1")));
  EXPECT_FALSE(board->loadJsData(line(anna, "q2")));
  loop.runUntilIdle();  // the page finishes loading; it is not ready yet
  // Time goes by while the ready test answers "false": a finished load alone must not release the
  // lines.
  loop.advance(platform::seconds(0.35));
  EXPECT_TRUE(lines().empty());
  EXPECT_FALSE(board->feed().isLoaded());
  becomeReady();
  EXPECT_TRUE(board->feed().isLoaded());
  EXPECT_TRUE(board->loadJsData(line(anna, "live")));
  // Older talk comes first: both history scripts, then the lines that waited in their order of
  // arrival, then the one sent after the page was ready.
  EXPECT_EQ(lines(), (std::vector<std::string>{history[0], history[1], shown("q1"), shown("q2"), shown("live")}));
  // Three are q1, q2 and live. The two scripts taken from the history are not saved a second time.
  ASSERT_EQ(saved.size(), 3U) << "every chat line joins the history";
  EXPECT_TRUE(saved[0].second);
}

TEST_F(ChatBoardTest, APressHoldsOtherLinesButNotOwnOnesUntilItEnds) {
  loop.runUntilIdle();
  becomeReady();
  const auto anna = member("2001", "安娜");
  const auto me = member("1000", "我");
  // The page reports a finger by navigating to a "myweb" address. False keeps the engine from
  // loading it; the report has been taken in by then.
  EXPECT_FALSE(engine->navigate("myweb:touch:start"));
  EXPECT_FALSE(board->loadJsData(line(anna, "a")));
  EXPECT_FALSE(board->loadJsData(line(anna, "b")));
  // An own line overtakes the held "a" and "b", so the user sees it despite the press.
  EXPECT_TRUE(board->loadJsData(line(me, "mine")));
  EXPECT_TRUE(board->feed().isPaused());
  // Both history scripts and "mine" are out by now, which makes 3; releasing "a" and "b" and then
  // sending "c" brings the total to 6.
  const auto before = lines().size();
  EXPECT_FALSE(engine->navigate("myweb:touch:end"));
  EXPECT_FALSE(board->feed().isPaused());
  EXPECT_TRUE(board->loadJsData(line(anna, "c"))) << "the press is over: lines flow at once";
  const auto all = lines();
  ASSERT_EQ(all.size(), before + 3);
  // The last four are the own line sent during the press, the two released ones and the one sent
  // afterwards, so the release keeps the order of arrival.
  EXPECT_EQ(std::vector<std::string>(all.end() - 4, all.end()),
            (std::vector<std::string>{own("mine"), shown("a"), shown("b"), shown("c")}));
  EXPECT_FALSE(engine->navigate("myweb:touch")) << "no third part: not loaded";
  EXPECT_FALSE(board->feed().isPaused());
}

// A press whose end never arrives holds the board for 3 s at most; a new press has a limit of its
// own, which an earlier press's does not cut short.
TEST_F(ChatBoardTest, APressWithoutAnEndIsLetGoAfterItsOwnLimit) {
  loop.runUntilIdle();
  becomeReady();
  const auto anna = member("2001", "安娜");
  EXPECT_FALSE(engine->navigate("myweb:touch:start"));
  EXPECT_FALSE(engine->navigate("myweb:touch:end"));
  // The first press began at 0 s and would have run out at 3 s. The second begins at 1 s, so a
  // limit left over from the first would end it after 2 s instead of 3.
  loop.advance(platform::seconds(1));
  EXPECT_FALSE(engine->navigate("myweb:touch:start"));
  const auto pressed = loop.now();
  EXPECT_FALSE(board->loadJsData(line(anna, "a")));
  const auto before = lines().size();
  // The bound of 5 s is longer than the limit, so a failure here means that the press was never
  // let go.
  ASSERT_TRUE(loop.advanceUntil([&] { return !board->feed().isPaused(); }, platform::seconds(5)));
  EXPECT_NEAR(std::chrono::duration<double>(loop.now() - pressed).count(), ChatBoardFeed::kTouchPauseSeconds, 1e-6);
  // Running into the limit releases the held line just as an end report does.
  EXPECT_EQ(lines().size(), before + 1);
  EXPECT_EQ(lines().back(), shown("a"));
}

// Lines at 20 a second and one half-second press: after the press every line shows as it comes,
// at the room's rate, and nothing waits.
TEST_F(ChatBoardTest, OnePressDoesNotSlowTheBoardForGood) {
  loop.runUntilIdle();
  becomeReady();
  const auto anna = member("2001", "安娜");
  // 200 ticks of 0.05 s make 10 s. The press covers ticks 20 to 30, that is from 1.0 s to 1.5 s.
  const double step = 0.05;
  size_t sent = 0;
  size_t shownAtOnce = 0;
  for (int tick = 0; tick < 200; ++tick) {  // 10 s
    if (tick == 20) engine->navigate("myweb:touch:start");
    if (tick == 30) engine->navigate("myweb:touch:end");
    // Texts count up from "1", and the press report of a tick is given before that tick's line is
    // sent.
    const bool now = board->loadJsData(line(anna, std::to_string(++sent)));
    if (tick >= 40) shownAtOnce += now ? 1 : 0;
    loop.advance(platform::seconds(step));
  }
  // Ticks 40 to 199 are counted, 160 lines, and each must have gone out at once. The ten ticks
  // right after the press are left out of the count.
  EXPECT_EQ(shownAtOnce, 160u);
  EXPECT_FALSE(board->feed().isPaused());
  EXPECT_EQ(board->feed().heldCount(), 0u);
  EXPECT_EQ(lines().back(), shown(std::to_string(sent)));
}

// A long press in a flooding room keeps only the newest lines, and the board says "…" where it
// skipped.
TEST_F(ChatBoardTest, ALongPressInAFloodKeepsTheNewestLinesAndMarksTheGap) {
  loop.runUntilIdle();
  becomeReady();
  const auto anna = member("2001", "安娜");
  engine->navigate("myweb:touch:start");
  const size_t sent = ChatBoardFeed::kMaxPending + 50;
  for (size_t n = 1; n <= sent; ++n) board->loadJsData(line(anna, std::to_string(n)));
  // The mark of the gap is not part of the held count; it appears as one additional script when
  // the press ends.
  EXPECT_EQ(board->feed().heldCount(), ChatBoardFeed::kMaxPending);
  const auto before = lines().size();
  engine->navigate("myweb:touch:end");
  const auto all = lines();
  ASSERT_EQ(all.size(), before + 1 + ChatBoardFeed::kMaxPending);
  EXPECT_EQ(all[before], ChatBoardFeed::kSkippedLinesScript);
  EXPECT_EQ(all[before + 1], shown("51"));
  EXPECT_EQ(all.back(), shown(std::to_string(sent)));
}

TEST_F(ChatBoardTest, APageThatNeverGetsReadyIsReloadedOnceAndThenGivenUp) {
  // Queued before the load has finished, so this line has to survive the reload as well as the
  // giving up.
  board->loadJsData(line(member("2001", "安娜"), "waiting"));
  loop.runUntilIdle();
  // Half a second past the limit, so the result does not hang on whether the last poll falls
  // exactly on it.
  loop.advance(platform::seconds(ChatBoardFeed::kReadyGiveUpSeconds + 0.5));
  EXPECT_EQ(engine->reloadCount(), 1);
  loop.runUntilIdle();  // the reload's finish starts a new round of polls
  loop.advance(platform::seconds(ChatBoardFeed::kReadyGiveUpSeconds + 0.5));
  // Counts all scripts, ready tests included. An unchanged number after 5 more seconds therefore
  // proves that polling has stopped.
  const auto polls = engine->scripts().size();
  loop.advance(platform::seconds(5));
  EXPECT_EQ(engine->scripts().size(), polls) << "no more polls";
  EXPECT_EQ(engine->reloadCount(), 1);
  // Nothing was thrown away: two history scripts and "waiting" are still queued.
  EXPECT_EQ(board->feed().pendingCount(), 3U);
}

TEST_F(ChatBoardTest, APageNotReadyInTimeIsReportedOnceJustBeforeItsReload) {
  loop.runUntilIdle();
  // Stops half a second short of the limit; the next step of 1 s ends half a second past it, which
  // brackets the moment of the report.
  loop.advance(platform::seconds(ChatBoardFeed::kReadyGiveUpSeconds - 0.5));
  EXPECT_TRUE(notReady.empty());
  loop.advance(platform::seconds(1));
  EXPECT_EQ(notReady, std::vector<int>{0}) << "reported before the reload, so the reload finds the page put back";
  EXPECT_EQ(engine->reloadCount(), 1);
  loop.runUntilIdle();
  // Long enough for a second round of polls to fail too, which must bring no second report.
  loop.advance(platform::seconds(2 * ChatBoardFeed::kReadyGiveUpSeconds));
  EXPECT_EQ(notReady.size(), 1U);
}

TEST_F(ChatBoardTest, BeforeThePageIsReadyTheNewest200ScriptsWaitBehindTheMarkOfTheGap) {
  // With the two history scripts 252 would wait, and 200 is the most that may. The oldest 52 go:
  // both history scripts and the lines "0" to "49", leaving "50" to "249".
  for (int i = 0; i < 250; ++i) board->loadJsData(line(member("2001", "安娜"), std::to_string(i)));
  EXPECT_EQ(board->feed().pendingCount(), ChatBoardFeed::kMaxPending);
  loop.runUntilIdle();
  becomeReady();
  ASSERT_EQ(lines().size(), ChatBoardFeed::kMaxPending + 1);
  EXPECT_EQ(lines().front(), ChatBoardFeed::kSkippedLinesScript);
  EXPECT_EQ(lines()[1], shown("50"));
  EXPECT_EQ(lines().back(), shown("249"));
}

TEST_F(ChatBoardTest, ArrivalsAreNotKeptInTheHistoryAndNoticeTipsReachTheRoom) {
  // The loop has not run, so the page is not ready here. The tip further down reaches the room all
  // the same, as it does not wait in the queue of scripts.
  board->loadJsData(
      {ChatBoardNotice::kEnter, platform::UserInfo{{kUserEnterOrLeaveIDNotificationUserItemKey, member("2001", "安娜")},
                                                   {kUserEnterOrLeaveIDNotificationTypeKey, 1}}});
  EXPECT_TRUE(saved.empty());
  board->loadJsData(
      {ChatBoardNotice::kSystem, platform::UserInfo{{kNewSystemMsgIDNotificationTypeKey, 2},
                                                    {kSystemMsgIDNotificationMsgKey, std::string("已禁言")}}});
  EXPECT_EQ(room->calls, std::vector<std::string>{"tip:已禁言"});
  EXPECT_EQ(saved.size(), 1U);
  // The board hears this through the shared notification centre, not through `loadJsData`; the
  // text "1" becomes the number 1.
  platform::NotificationCenter::defaultCenter().post(
      platform::Notification{kIsSingleMicRoom, nullptr, std::string("1"), {}});
  EXPECT_EQ(board->micCount(), 1);
}

TEST_F(ChatBoardTest, EachLinkHasItsEffectAndOnlyTheBoardsOwnPageLoads) {
  // One row per link: `allowed` is what `navigate` must answer, and the three vectors are all that
  // may reach the room, the actions and the outside browser. An empty vector demands that nothing
  // happened there.
  struct Case {
    const char* what;
    std::string url;
    bool loggedIn;
    bool allowed;
    std::vector<std::string> roomCalls;
    std::vector<std::string> opened;
    std::vector<std::string> browser;
  };
  const std::string own = kPage;
  // A link names its action between the "::" marks and then lists key:value pairs parted by ";",
  // with values percent-encoded. In action 2, key 3 is the address and key 10 chooses the place: 1
  // opens the browser, 0 a page inside the app. Being a fragment of the board's page does not
  // settle the answer: the recharge link is let through there, the web page link is not.
  const std::vector<Case> cases = {
      {"the page itself", own, false, true, {}, {}, {}},
      {"a name without its name key, as a fragment",
       own + "#kuvkuv://kuvkuv::3::4:2001;5:10;6:20",
       false,
       true,
       {},
       {},
       {}},
      {"a name without its name key, as a link", "kuvkuv://kuvkuv::3::4:2001;5:10;6:20", false, false, {}, {}, {}},
      {"another site", "http://example.com/", false, false, {}, {}, {}},
      {"text ending in #", own + "#", false, true, {}, {}, {}},
      {"web page outside",
       "kuvkuv://kuvkuv::2::3:https%3A%2F%2Fexample.com%2Fa;10:1",
       false,
       false,
       {},
       {},
       {"https://example.com/a"}},
      {"web page inside",
       own + "#kuvkuv://kuvkuv::2::3:http%3A%2F%2Fexample.com%2Fb;10:0",
       false,
       false,
       {},
       {"web http://example.com/b"},
       {}},
      {"web page that is a file", "kuvkuv://kuvkuv::2::3:file%3A%2F%2F%2Fetc%2Fpasswd;10:0", false, false, {}, {}, {}},
      {"recharge, guest", "kuvkuv://kuvkuv::5::4:1;13:2;14:3", false, false, {"login needed"}, {}, {}},
      {"recharge, logged in", "kuvkuv://kuvkuv::5::4:1;13:2;14:3", true, false, {"recharge"}, {}, {}},
      {"recharge on the page, logged in", own + "#kuvkuv://kuvkuv::5::4:1;13:2;14:3", true, true, {"recharge"}, {}, {}},
      {"register, guest", "kuvkuv://kuvkuv::8::21:1", false, false, {}, {"register 1"}, {}},
      {"register, logged in", "kuvkuv://kuvkuv::8::21:1", true, false, {}, {}, {}},
      {"login hub, guest", "kuvkuv://kuvkuv::8::21:2", false, false, {}, {"login 2"}, {}},
      {"gift panel, logged in", "kuvkuv://kuvkuv::8::21:6", true, false, {"gift panel"}, {}, {}},
      {"gift panel, guest", "kuvkuv://kuvkuv::8::21:6", false, false, {}, {}, {}},
      {"recharge shortcut", "kuvkuv://kuvkuv::8::21:3", true, false, {"recharge"}, {}, {}},
      {"song, guest", "kuvkuv://kuvkuv::8::21:4", false, false, {"login needed"}, {}, {}},
      {"song, logged in", "kuvkuv://kuvkuv::8::21:4", true, false, {"song"}, {}, {}},
      {"another action", own + "#kuvkuv://kuvkuv::1::1:100", false, true, {}, {}, {}},
  };
  for (const auto& c : cases) {
    // All rows share one board, so the login state is set and the records are emptied before each
    // link.
    UserManager::shareUserManager().setIsLogin(c.loggedIn);
    room->calls.clear();
    actions->opened.clear();
    // The application's list of opened addresses is not cleared between rows, so a row looks just
    // at the entries added after this size.
    const auto browsedBefore = ui::Application::shared().openedURLs().size();
    EXPECT_EQ(engine->navigate(c.url), c.allowed) << c.what;
    EXPECT_EQ(room->calls, c.roomCalls) << c.what;
    EXPECT_EQ(actions->opened, c.opened) << c.what;
    const auto& browsed = ui::Application::shared().openedURLs();
    EXPECT_EQ(std::vector<std::string>(browsed.begin() + static_cast<std::ptrdiff_t>(browsedBefore), browsed.end()),
              c.browser)
        << c.what;
  }
  // Set by the "login hub, guest" row and kept since. The cast gives the board's base-class
  // pointer, the same type as the one recorded.
  EXPECT_EQ(actions->loginDelegate.lock().get(), static_cast<LoginSuccessDelegate*>(board.get()));
}

TEST_F(ChatBoardTest, ATappedNameOpensThePopAboveThePointShiftedInsideTheRightEdge) {
  // Key 4 is the user's id, 9 the percent-encoded name, 5 and 6 the tapped point in the board's
  // own coordinates. Without key 9 no pop opens, as the link cases require.
  EXPECT_FALSE(engine->navigate(std::string(kPage) + "#kuvkuv://kuvkuv::3::4:2001;9:%E5%AE%89%E5%A8%9C;5:100;6:60"));
  auto pop = board->popView();
  ASSERT_TRUE(pop);
  EXPECT_EQ(pop->superview(), room->main);
  EXPECT_EQ(pop->item()->userID, "2001");
  EXPECT_EQ(pop->item()->userName, "安娜");
  const auto size = pop->frame().size;
  // 60 in the board, the board 40 down in the chat area, the chat area 290 down: above that.
  EXPECT_EQ(pop->frame().x(), 100);
  EXPECT_EQ(pop->frame().y(), 60 + 290 + 40 - size.height);
  // The dismiss button lies in the main view beside the pop, not inside it, so removing a pop has
  // to remove two views.
  ASSERT_TRUE(pop->dismissButton());
  EXPECT_EQ(pop->dismissButton()->superview(), room->main);

  // At x = 300 the pop would run past the width of 320, so it moves left until its right edge is
  // at 320.
  EXPECT_FALSE(engine->navigate("kuvkuv://kuvkuv::3::4:2002;9:Bo;5:300;6:10"));
  EXPECT_EQ(pop->superview(), nullptr) << "the earlier pop went";
  pop = board->popView();
  ASSERT_TRUE(pop);
  EXPECT_EQ(pop->frame().maxX(), 320) << "ends at the main view's right edge";
  // The first pop's dismiss button must have gone along with it; otherwise three views would be
  // left.
  EXPECT_EQ(room->main->subviews().size(), 2U) << "one pop, one dismiss button";
}

TEST_F(ChatBoardTest, ThePopsButtonsRemoveItBeforeTheRoomHearsAndATapOutsideOnlyRemovesIt) {
  engine->navigate("kuvkuv://kuvkuv::3::4:2001;9:A;5:10;6:60");
  auto pop = board->popView();
  ASSERT_TRUE(pop);
  // This button stands for a tap outside the pop. Removal is complete when the fade has run on the
  // virtual clock, hence the advance before the checks.
  pop->dismissButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  loop.advance(platform::seconds(QVLivePopView::kFadeSeconds + 0.1));
  EXPECT_EQ(pop->superview(), nullptr);
  EXPECT_TRUE(room->calls.empty());

  engine->navigate("kuvkuv://kuvkuv::3::4:2002;9:B;5:10;6:60");
  pop = board->popView();
  ASSERT_TRUE(pop);
  // The gift button is found by its title. If no title matched, nothing would be tapped and the
  // comparison of room calls below would fail.
  for (const auto& sub : pop->subviews()) {
    auto button = std::dynamic_pointer_cast<ui::Button>(sub);
    if (button && button->title(ui::ControlStateNormal) == "送礼物") {
      button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
  }
  EXPECT_TRUE(room->calls.empty()) << "not before the pop is gone";
  loop.advance(platform::seconds(QVLivePopView::kFadeSeconds + 0.1));
  EXPECT_EQ(pop->superview(), nullptr);
  EXPECT_EQ(room->calls, std::vector<std::string>{"send gift to 2002"});
  EXPECT_TRUE(room->main->subviews().empty());
}

namespace {
// Collects the type passed with each tap; the button's current type is read separately.
class SwitchListener : public QVChatSwitchButtonDelegate {
 public:
  std::vector<int32_t> types;
  void onClickedChatSwitchButton(QVChatSwitchButton& /*button*/, int32_t type) override { types.push_back(type); }
};
}  // namespace

TEST(QVChatSwitchButton, EachTapReportsTheTypeBeforeItThenFlipsAndWaitsToBeEnabled) {
  platform::TestMainLoop loop;
  // Starts as private, so the first report is 1 and the second 0: each tap names the type shown
  // when the finger came down.
  auto button = QVChatSwitchButton::initWithFrame({0, 0, 60, 30}, QVChatSwitchButton::kPrivate);
  auto listener = std::make_shared<SwitchListener>();
  button->setDelegate(listener);
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // From a tap until `enableChatSwitchButton` the button is selected and takes no touches, which
  // gives its owner time to finish the switch.
  EXPECT_TRUE(button->isSelected());
  EXPECT_FALSE(button->isUserInteractionEnabled());
  button->enableChatSwitchButton();
  EXPECT_FALSE(button->isSelected());
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(listener->types, (std::vector<int32_t>{1, 0}));
  // Two taps flip the type twice, which leads back to the starting type.
  EXPECT_EQ(button->type(), QVChatSwitchButton::kPrivate);

  button->showTips();
  ASSERT_TRUE(button->tipView());
  EXPECT_FALSE(button->tipView()->isHidden());
  // The tip's place depends on the type: both buttons have the same frame, yet the tip starts at
  // 48 for private and at 20 for public.
  EXPECT_EQ(button->tipView()->frame().x(), 48);
  auto publicButton = QVChatSwitchButton::initWithFrame({0, 0, 60, 30}, QVChatSwitchButton::kPublic);
  publicButton->showTips();
  EXPECT_EQ(publicButton->tipView()->frame().x(), 20);
  publicButton->hideTips();
  EXPECT_TRUE(publicButton->tipView()->isHidden());
}
