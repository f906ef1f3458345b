// The chat input's receivers: the pick rule, the mode, the receiver's id, and the strip's timer.
#include "roomchat/input/ChatReceivers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/TestMainLoop.h"
#include "roomchat/RoomChatTestEnvironment.h"
#include "roomchat/input/ResumableTimer.h"

namespace {

using UserList = ChatReceivers::UserList;

// Each call makes a new record with id 0, so tests that use it compare ids and not pointers.
ChatReceivers::UserPtr everyone() {
  auto u = std::make_shared<UserItem>();
  u->userID = "0";
  u->userName = "大家";
  return u;
}

// A missing receiver gets a text of its own, so that it cannot be mistaken for one whose id is
// empty.
std::string idOf(const ChatReceivers::UserPtr& u) { return u ? u->userID : "(none)"; }

// Each row sets up a fresh ChatReceivers, reloads it once and checks who is selected. The mode
// decides which list is read, the refresh kind whether the present receiver or the microphone's
// user has the first claim, and the first entry of the list is the fallback.
TEST(ChatReceivers, TheRuleOfEachRefreshPicksTheReceiver) {
  const auto a = roomUser("101");
  const auto b = roomUser("102");
  const auto c = roomUser("103");
  struct Case {
    const char* name;
    ChatMode mode;
    // Without a value, select is not called at all, and the reload starts with nobody chosen.
    std::optional<ChatReceivers::UserPtr> before;
    UserList open;
    UserList priv;
    ReceiverRefresh refresh;
    // The id of the user on the shown microphone. It counts only when picking anew: the row that
    // keeps 102 passes 101 here, and 102 stays.
    std::optional<std::string> mic;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"anew: the shown microphone's user",
       ChatMode::kPublic,
       std::nullopt,
       {everyone(), a, b},
       {a, b},
       ReceiverRefresh::kPickAnew,
       "102",
       "102"},
      {"anew: nobody on the microphone takes the first (everyone)",
       ChatMode::kPublic,
       std::nullopt,
       {everyone(), a},
       {a},
       ReceiverRefresh::kPickAnew,
       std::nullopt,
       "0"},
      {"anew: a microphone user not listed takes the first",
       ChatMode::kPublic,
       b,
       {everyone(), a},
       {a},
       ReceiverRefresh::kPickAnew,
       "999",
       "0"},
      {"keep: a listed receiver stays",
       ChatMode::kPublic,
       b,
       {everyone(), a, b},
       {a, b},
       ReceiverRefresh::kKeepCurrent,
       "101",
       "102"},
      {"keep: a receiver no longer listed gives way to the first",
       ChatMode::kPublic,
       c,
       {everyone(), a},
       {a},
       ReceiverRefresh::kKeepCurrent,
       std::nullopt,
       "0"},
      {"private mode reads the private list",
       ChatMode::kPrivate,
       std::nullopt,
       {everyone(), a, b},
       {a, b},
       ReceiverRefresh::kPickAnew,
       std::nullopt,
       "101"},
      {"an empty list keeps the receiver",
       ChatMode::kPrivate,
       c,
       {everyone()},
       {},
       ReceiverRefresh::kPickAnew,
       "101",
       "103"},
      {"an empty list with nobody chosen chooses nobody",
       ChatMode::kPublic,
       std::nullopt,
       {},
       {},
       ReceiverRefresh::kKeepCurrent,
       std::nullopt,
       "(none)"},
  };
  for (const auto& k : cases) {
    ChatReceivers r;
    // A new object starts in public mode, so one flip makes it private. It has to happen before
    // the reload, which reads the list of the current mode.
    if (k.mode == ChatMode::kPrivate) r.flipMode();
    if (k.before) r.select(*k.before);
    r.reload(k.open, k.priv, k.refresh, k.mic);
    EXPECT_EQ(idOf(r.selected()), k.expected) << k.name;
  }
}

// Shared pointers compare by identity, so this tells two records with the same id apart.
TEST(ChatReceivers, KeepingTheReceiverKeepsItsOwnRecordNotTheListsCopy) {
  ChatReceivers r;
  const auto chosen = roomUser("101");
  r.select(chosen);
  // The same id with a changed name, as a list would bring it after the user renamed.
  const auto fresher = roomUser("101", 0, true, [](UserItem& u) { u.userName = "改名"; });
  r.reload({everyone(), fresher}, {fresher}, ReceiverRefresh::kKeepCurrent, std::nullopt);
  // Keeping matches by id but leaves the selected pointer alone, so the old name stays with it.
  EXPECT_EQ(r.selected(), chosen);
  r.reload({everyone(), fresher}, {fresher}, ReceiverRefresh::kPickAnew, "101");
  // Picking anew takes the record out of the list, and with it the new name.
  EXPECT_EQ(r.selected(), fresher);
}

TEST(ChatReceivers, TheModeFlipsBetweenPublicAndPrivate) {
  ChatReceivers r;
  EXPECT_EQ(r.mode(), ChatMode::kPublic);
  r.flipMode();
  EXPECT_TRUE(r.isPrivate());
  r.flipMode();
  EXPECT_EQ(r.mode(), ChatMode::kPublic);
}

// Only plain digits count: a sign, a space or a trailing letter makes the whole id invalid. The
// largest accepted value is 9223372036854775807; one more gives no value instead of wrapping
// around.
TEST(ChatReceivers, AReceiverIdIsADecimalNumberOfUpTo64Bits) {
  struct Case {
    const char* id;
    std::optional<int64_t> value;
  };
  const std::vector<Case> cases = {
      {"0", 0},
      {"20000001", 20000001},
      {"4294967297", 4294967297LL},        // above 32 bits
      {"1234567890123", 1234567890123LL},  // a guest's id
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},  // too large
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"-5", std::nullopt},
      {" 5", std::nullopt},
      {"+5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(receiverIdOf(c.id), c.value) << c.id;
}

// The times are read from the virtual clock, so they are exact and can be compared without a
// tolerance.
TEST(ResumableTimer, FiresEveryIntervalUntilPausedAndMovesWhenResumed) {
  platform::TestMainLoop loop;
  std::vector<double> fired;
  const auto start = loop.now();
  auto at = [&] { return std::chrono::duration<double>(loop.now() - start).count(); };
  // The callback refers to fired and at, which are declared before the timer and therefore outlive
  // it, as the loop does.
  ResumableTimer timer(platform::seconds(5.0), [&] { fired.push_back(at()); });
  // Eleven seconds hold two whole intervals; the third would end at 15, but the pause comes first.
  loop.advance(platform::seconds(11));
  EXPECT_EQ(fired, (std::vector<double>{5, 10}));
  timer.pauseTimer();
  loop.advance(platform::seconds(30));
  EXPECT_EQ(fired.size(), 2U);
  timer.resumeTimerAfterTimeInterval(2.0);  // at 41 s: next at 43, then every 5 s
  // This takes the clock from 41 to 47, past the firing at 43 and short of the next one at 48.
  loop.advance(platform::seconds(6));
  EXPECT_EQ(fired, (std::vector<double>{5, 10, 43}));
  // Resuming without a delay makes the timer due at once, so it fires at 47 and does not wait for
  // 48.
  timer.resumeTimer();
  loop.runUntilIdle();
  EXPECT_EQ(fired.back(), 47);
  timer.invalidate();
  // Twenty seconds would hold several more firings if the timer were still running; the count
  // stays at four: 5, 10, 43 and 47.
  loop.advance(platform::seconds(20));
  EXPECT_EQ(fired.size(), 4U);
}

}  // namespace
