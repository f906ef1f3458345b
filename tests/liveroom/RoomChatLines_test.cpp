// The room's chat-board lines as a component of their own: which board each room event reaches,
// what a system message asks of the screen, the welcome line and the private badge, with
// recording hooks in place of the room screen.
#include "liveroom/RoomChatLines.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "LiveRoomScreenFixture.h"
#include "dataservice/UserItem.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVRoomMicStatus.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "roomkit/RoomViewModel.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/SendMessageItem.h"

namespace livetest {
namespace chatlines {

namespace ui = platform::ui;
using L = RoomChatLines;

// A board whose page is not loaded yet: it keeps each line for later and says it did not run it.
class LoadingBoard : public PlaceholderChatBoard {
 public:
  using PlaceholderChatBoard::PlaceholderChatBoard;
  // The base class still stores and records the line, so a test sees it in `lines`; only the false
  // result tells the caller that the page did not run it. The badge test relies on that
  // difference: one line held, none counted.
  bool loadJsData(const ChatBoardLine& line) override {
    PlaceholderChatBoard::loadJsData(line);
    return false;
  }
};

// The system-message type of each line a board holds (-1 for a line of another kind).
std::vector<int> systemTypes(const PlaceholderChatBoard& board) {
  std::vector<int> types;
  for (const auto& line : board.lines) {
    const auto* dict = std::get_if<platform::UserInfo>(&line.data);
    // When the line holds no dictionary, `it` is only a filler iterator; the next line tests
    // `dict` first and so never compares it.
    const auto it = dict ? dict->find(kNewSystemMsgIDNotificationTypeKey) : platform::UserInfo::const_iterator{};
    // The pointer form of any_cast gives null for a value of another type where the reference form
    // would throw, so such a line ends up as -1.
    const int* type = dict && it != dict->end() ? std::any_cast<int>(&it->second) : nullptr;
    // Exactly one entry is pushed per line, which keeps the result's indexes equal to those of
    // `board.lines`; the welcome test uses an index from here to fetch the line itself.
    types.push_back(line.notice == ChatBoardNotice::kSystem && type ? *type : -1);
  }
  return types;
}

std::string welcomeTextOf(const ChatBoardLine& line) {
  // Both the variant access and the cast throw when the line holds something else, so call this
  // only for a line known to carry a dictionary with a message text.
  const auto& dict = std::get<platform::UserInfo>(line.data);
  return std::any_cast<std::string>(dict.at(kSystemMsgIDNotificationMsgKey));
}

// Posts the dictionary as the notification's object, as the live manager posts room events.
void post(const char* name, platform::UserInfo dict) {
  platform::NotificationCenter::defaultCenter().post(platform::Notification{name, nullptr, std::move(dict), {}});
}

platform::UserInfo systemMessage(int type, int manager = 0) {
  // std::any remembers the exact type put in. The type must stay an int and the text a
  // std::string, because the helpers above cast to just these; a bare literal would be stored as a
  // char pointer.
  platform::UserInfo dict{{kNewSystemMsgIDNotificationTypeKey, type},
                          {kSystemMsgIDNotificationMsgKey, std::string("通知")}};
  // Kind 0 leaves the key out altogether, so a plain message has no manager entry rather than one
  // holding zero.
  if (manager != 0) dict[kManagerSystemMsgIDNotificationTypeKey] = manager;
  return dict;
}

// System message 4 of manager kind 1: `appointed` was made a temporary manager, as `current` saw it.
platform::UserInfo appointment(const std::string& appointed, const std::string& current) {
  // The user is filled in while mutable and then stored as a pointer to const, which is the type a
  // reader has to name when it casts the value back.
  auto user = std::make_shared<UserItem>();
  user->userID = appointed;
  auto dict = systemMessage(4, 1);
  dict[kNewSystemMsgIDNotificationDictKey] =
      platform::UserInfo{{kSystemMsg_TemporaryAdmin_UserItemKey, std::shared_ptr<const UserItem>(user)},
                         {kSystemMsg_TemporaryAdmin_CurrentId, current}};
  return dict;
}

class RoomChatLinesTest : public LiveRoomScreenTest {
 protected:
  void SetUp() override {
    LiveRoomScreenTest::SetUp();
    manager->setCurrentRoomItem(room("12345"), std::nullopt);
    make();
  }

  // A new component over new boards and badge, started.
  void make() {
    // The hooks append plain strings to `calls`, so one vector comparison checks which hooks ran,
    // with what text and in what order.
    L::Hooks hooks;
    hooks.notice = [this](const std::string& text) { calls.push_back("notice " + text); };
    hooks.titledNotice = [this](const std::string& text) { calls.push_back("titled " + text); };
    hooks.sanctioned = [this](L::Sanction sanction, const std::string& text) {
      calls.push_back((sanction == L::Sanction::kKicked ? "kicked " : "muted ") + text);
    };
    hooks.toast = [this](const std::string& text) { calls.push_back("toast " + text); };
    hooks.audienceChanged = [this] { calls.emplace_back("audience"); };
    // Cleared before the component is built, so anything a hook reports during start is charged to
    // the new component and not lost.
    calls.clear();
    lines = L::make(manager, screenServices, viewModel, std::move(hooks));
    // The boards go in before start, so the component has somewhere to put a line from the first
    // event it hears.
    attachNewViews();
    lines->start();
  }

  void attachNewViews() {
    // The fixture's pointers are the strong references that keep the boards alive. Assigning new
    // ones lets the old boards go, which is what the test of new views checks.
    publicBoard = std::make_shared<PlaceholderChatBoard>(true);
    privateBoard = std::make_shared<PlaceholderChatBoard>(false);
    badge = std::make_shared<ui::Button>(ui::Rect{0, 0, 20, 20});
    lines->attach(publicBoard, privateBoard, badge);
  }

  // The count is kept in the manager's mic status and not in the component, so making a new
  // component does not by itself give a new counter.
  [[nodiscard]] int32_t unread() const { return manager->roomMicStatus()->needShowNewMessageNumber; }

  // Shared by every component a test makes, so a selected tab carries over from one make() to the
  // next.
  std::shared_ptr<RoomViewModel> viewModel = std::make_shared<RoomViewModel>();
  std::shared_ptr<PlaceholderChatBoard> publicBoard;
  std::shared_ptr<PlaceholderChatBoard> privateBoard;
  std::shared_ptr<ui::Button> badge;
  std::vector<std::string> calls;
  std::shared_ptr<L> lines;
};

TEST_F(RoomChatLinesTest, EachSystemMessageReachesItsBoardAndAsksTheScreenForWhatGoesWithIt) {
  const std::string me = screenServices->userId;
  const struct {
    const char* name;
    platform::UserInfo message;
    std::vector<int> publicTypes;
    std::vector<int> privateTypes;
    std::vector<std::string> calls;
  } cases[] = {
      {"private notice 1", systemMessage(1), {}, {1}, {}},
      {"private notice 2", systemMessage(2), {}, {2}, {}},
      {"manager kind 2, type 5", systemMessage(5, 2), {}, {5}, {}},
      {"manager kind 3, type 4", systemMessage(4, 3), {}, {4}, {}},
      {"notice alert", systemMessage(7), {}, {}, {"notice 通知"}},
      {"kicked", systemMessage(9), {9}, {}, {"kicked 通知"}},
      {"muted", systemMessage(10), {10}, {}, {"muted 通知", "audience"}},
      {"kick done", systemMessage(11), {11}, {}, {"toast 踢出房间成功"}},
      {"audience", systemMessage(12), {12}, {}, {"audience"}},
      {"titled notice", systemMessage(14), {14}, {}, {"titled 通知"}},
      {"another user appointed", appointment("20002", me), {4}, {}, {"audience"}},
      {"the user appointed", appointment(me, me), {}, {4}, {"audience"}},
      {"room notice, after the welcome line", systemMessage(3), {8, 3}, {}, {}},
      {"manager kind 2, type 4", systemMessage(4, 2), {8, 4}, {}, {}},
  };
  // Types 8 and 3 together mean that the welcome line came first and the notice after it. An
  // appointment goes to the private board only when the appointed id equals the current one; with
  // ids 20002 and the user's own it goes to the public board.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    // The manager outlives make(), so the count is cleared here; each case can then expect exactly
    // 0 or 1, whatever the case before left behind.
    lines->loadNewMessageAlertViewWithHidden(true);
    post(QVLiveGotSystemMessageNotificationName, c.message);
    EXPECT_EQ(systemTypes(*publicBoard), c.publicTypes);
    EXPECT_EQ(systemTypes(*privateBoard), c.privateTypes);
    // Order counts: a mute must give its notice before it asks for the audience to be refreshed.
    EXPECT_EQ(calls, c.calls);
    // A private line marks the badge while another tab shows.
    EXPECT_EQ(unread(), c.privateTypes.empty() ? 0 : 1);
    EXPECT_EQ(badge->isHidden(), c.privateTypes.empty());
  }
}

TEST_F(RoomChatLinesTest, TheWelcomeLineGreetsOnceAndAgainAfterEachLoginChangeAlsoAcrossARoomSwitch) {
  // The lambda reads the current public board each time it is called, so it sees the cleared list
  // after the switch below.
  const auto welcomes = [this] {
    std::vector<std::string> texts;
    const auto types = systemTypes(*publicBoard);
    for (size_t i = 0; i < types.size(); ++i) {
      // Type 8 is the welcome line; the notices of type 3 that follow it are left out.
      if (types[i] == 8) texts.push_back(welcomeTextOf(publicBoard->lines[i]));
    }
    return texts;
  };
  post(QVLiveGotSystemMessageNotificationName, systemMessage(3));
  post(QVLiveGotSystemMessageNotificationName, systemMessage(3));
  // Two notices leave the types 8, 3, 3 on the board, hence a single greeting.
  EXPECT_EQ(welcomes(), std::vector<std::string>{"0"});
  // An in-place switch stops and starts the lines: no second greeting for the same screen.
  lines->stop();
  // The double keeps its lines when it is told to clear the chat, so they are emptied by hand;
  // otherwise the first greeting would still be found after the restart.
  publicBoard->lines.clear();
  lines->start();
  post(QVLiveGotSystemMessageNotificationName, systemMessage(3));
  EXPECT_TRUE(welcomes().empty());
  // Each change of the login is greeted with "1", once.
  screenServices->loggedIn = true;
  post(QVLiveGotSystemMessageNotificationName, systemMessage(3));
  post(QVLiveGotSystemMessageNotificationName, systemMessage(3));
  screenServices->loggedIn = false;
  post(QVLiveGotSystemMessageNotificationName, systemMessage(3));
  // Logging in greets on the first of two notices and logging out greets on the next one. Both
  // greetings carry "1", so the list has two equal entries.
  EXPECT_EQ(welcomes(), (std::vector<std::string>{"1", "1"}));
}

TEST_F(RoomChatLinesTest, PackageGiftsReachThePrivateBoardWhenTheUserGaveOrGotThemAndOnlyAGiftReceivedCounts) {
  const std::string me = screenServices->userId;
  const struct {
    const char* name;
    std::string sender;
    std::string receiver;
    size_t privateLines;
    int32_t unread;
  } cases[] = {
      {"to the user", "20002", me, 1, 1},
      {"from the user", me, "880001", 1, 0},
      {"between others", "20002", "880001", 0, 0},
  };
  // The public board gets the gift in all three cases. The private board gets it when the user is
  // at either end, but the count rises only for the receiver: a gift from the user gives one
  // private line and an unread count of 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    lines->loadNewMessageAlertViewWithHidden(true);
    postPackageGift(QVLiveReceiveDailyVotesGiftNotificationName, c.sender, c.receiver, 5);
    EXPECT_EQ(publicBoard->count("loadJsData(1)"), 1u);
    EXPECT_EQ(privateBoard->count("loadJsData(1)"), c.privateLines);
    EXPECT_EQ(unread(), c.unread);
  }
}

TEST_F(RoomChatLinesTest, TheBadgeCountsPrivateLinesOnlyWhileAnotherTabShowsAndOnlyLinesTheBoardRan) {
  // This one arrives before the private tab is selected and is counted. The next arrives while
  // that tab shows and is not, which leaves the count at 1.
  post(QVLiveGotSystemMessageNotificationName, systemMessage(1));
  viewModel->selectedTab.set(RoomTab::kPrivateBoard);
  post(QVLiveGotSystemMessageNotificationName, systemMessage(1));
  EXPECT_EQ(unread(), 1);
  viewModel->selectedTab.set(RoomTab::kAudience);
  // A board whose page still loads keeps the line for later; the badge does not count it.
  auto loading = std::make_shared<LoadingBoard>(false);
  lines->attach(publicBoard, loading, badge);
  post(QVLiveGotSystemMessageNotificationName, systemMessage(2));
  EXPECT_EQ(loading->lines.size(), 1u);
  EXPECT_EQ(unread(), 1);
  // Chat lines of one's own or others mark it whatever shows.
  auto line = std::make_shared<SendMessageItem>();
  line->isPrivate = true;
  // One counted system line plus 99 chat lines makes 100. The title stops at "99+" while the
  // stored number goes on to its true value.
  for (int i = 0; i < 99; ++i) lines->showChatMessageWithSendMessageItem(line);
  EXPECT_EQ(badge->title(ui::ControlStateNormal), "99+");
  EXPECT_EQ(unread(), 100);
  lines->loadNewMessageAlertViewWithHidden(true);
  EXPECT_TRUE(badge->isHidden());
  EXPECT_EQ(unread(), 0);
}

TEST_F(RoomChatLinesTest, NewViewsShowTheCountedBadgeAndTakeTheLinesTheOldOnesWouldHave) {
  post(QVLiveGotSystemMessageNotificationName, systemMessage(1));
  post(QVLiveGotSystemMessageNotificationName, systemMessage(2));
  // Only a weak reference is taken, because a strong one would keep the board alive and defeat the
  // check below.
  const std::weak_ptr<PlaceholderChatBoard> oldBoard = privateBoard;
  attachNewViews();
  EXPECT_TRUE(oldBoard.expired());  // held weakly: the views own their boards
  EXPECT_FALSE(badge->isHidden());
  // The badge is a new button that never saw the two messages, so its title has to come from the
  // stored count.
  EXPECT_EQ(badge->title(ui::ControlStateNormal), "2");
  EXPECT_EQ(unread(), 2);
  post(QVLiveGotSystemMessageNotificationName, systemMessage(1));
  // One line and not three: the earlier two are not replayed on the new board, though the count
  // continues from 2 to 3.
  EXPECT_EQ(privateBoard->lines.size(), 1u);
  EXPECT_EQ(badge->title(ui::ControlStateNormal), "3");
  // Boards gone with their views (no new build yet): their lines are dropped, uncounted.
  publicBoard.reset();
  privateBoard.reset();
  post(QVLiveGotSystemMessageNotificationName, systemMessage(1));
  post(QVLiveGotSystemMessageNotificationName, systemMessage(3));
  // With no board left to run the line, the private message leaves the count where it was.
  EXPECT_EQ(unread(), 3);
}

TEST_F(RoomChatLinesTest, StoppedTheBoardsForgetTheRoomAndHearNothingMore) {
  post(QVLiveGotSystemMessageNotificationName, systemMessage(1));
  post(QVLiveUserEnterNotificationName, {});
  lines->stop();
  EXPECT_EQ(publicBoard->count("clearChat"), 1u);
  EXPECT_EQ(privateBoard->count("clearChat"), 1u);
  EXPECT_TRUE(badge->isHidden());
  EXPECT_EQ(unread(), 0);
  // Taken after the stop, since the double still holds its earlier lines; the comparison below is
  // about growth, not about emptiness.
  const size_t publicLines = publicBoard->lines.size();
  post(QVLiveGotSystemMessageNotificationName, systemMessage(1));
  post(QVLiveGotSystemMessageNotificationName, systemMessage(3));
  post(QVLivePresentGoodsNotificationName, {});
  post(QVLiveUserEnterNotificationName, {});
  auto chat = std::make_shared<SendMessageItem>();
  platform::NotificationCenter::defaultCenter().post(kNewMsgRecv, chat);
  EXPECT_EQ(publicBoard->lines.size(), publicLines);
  // The one line is the message posted before the stop.
  EXPECT_EQ(privateBoard->lines.size(), 1u);
  EXPECT_TRUE(calls.empty());
}

// Lines dropped unseen in a flood: each board they were for says "…" where it skipped, once per gap.
TEST_F(RoomChatLinesTest, AGapInTheReceivedLinesIsMarkedOnTheBoardsItWasFor) {
  // The number skipped does not matter, only whether it is zero: 500 public and 40 private lines
  // give one mark on each board, while 3 and 0 give a mark on the public board alone.
  const struct {
    SkippedChatLines skipped;
    size_t publicMarks;
    size_t privateMarks;
  } cases[] = {{{3, 0}, 1, 0}, {{0, 2}, 0, 1}, {{500, 40}, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.skipped.publicLines) + "/" + std::to_string(c.skipped.privateLines));
    // The component keeps running from case to case and only its boards are new, so each case
    // starts from empty lists.
    attachNewViews();
    platform::NotificationCenter::defaultCenter().post(kChatLinesSkipped, c.skipped);
    for (const auto& [board, marks] :
         {std::pair{publicBoard, c.publicMarks}, std::pair{privateBoard, c.privateMarks}}) {
      // Asserted rather than expected, because the lines below read the first element.
      ASSERT_EQ(board->lines.size(), marks);
      if (marks == 0) continue;
      EXPECT_EQ(board->lines[0].notice, ChatBoardNotice::kSystem);
      EXPECT_EQ(welcomeTextOf(board->lines[0]), "…");
    }
    EXPECT_EQ(unread(), 0) << "a gap is not a line to read";
  }
}

}  // namespace chatlines
}  // namespace livetest
