// The microphone view model, the performer strip's record and the room chat history.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "LiveRoomDoubles.h"
#include "liveroom/QVMicUserItem.h"
#include "liveroom/QVRoomChatHistoryManager.h"
#include "liveroom/UserItem_LiveExtend.h"

namespace livetest {
namespace {

TEST(MicUserItem, ANewItemIsNewNotPlayingAndDerivesFromItsRecord) {
  // The helper's record is copied so that the video configuration can be set on it before the item
  // takes it.
  auto record = std::make_shared<QVMicItem>(*mic(0, "880001", "12345", "10.0.0.5:1935"));
  record->videoConfigItem = config(0, 320, 240);
  QVMicUserItem item(record, 0);
  EXPECT_EQ(item.status, kMicPlayStatusNew);
  EXPECT_EQ(item.playID, 0);
  EXPECT_FALSE(item.isPlaying);
  EXPECT_EQ(item.userID(), "880001");
  EXPECT_EQ(item.userName(), "user880001");
  // The slot in the stream name counts from one: index 0 gives _1_v here, and index 2 gives _3_v
  // in the next test.
  EXPECT_EQ(item.userPlayUrlString(), "rtmp://10.0.0.5:1935/chat/stream_room_12345_1_v");
  EXPECT_EQ(item.videoSize(), (VideoSize{320, 240}));
}

// Each part is taken away on its own to show what depends on it. Without a performer the address
// is still built from server, room and slot; without a server there is no address; a null record
// is allowed and still yields the default size.
TEST(MicUserItem, MissingPartsGiveNothingAndTheDefaultSize) {
  QVMicUserItem noPerformer(mic(2, "", "12345", "10.0.0.5:1935"), 2);
  EXPECT_EQ(noPerformer.userID(), std::nullopt);
  EXPECT_EQ(noPerformer.userName(), std::nullopt);
  EXPECT_EQ(noPerformer.userPicUrlString(), std::nullopt);
  EXPECT_EQ(noPerformer.userPlayUrlString(), "rtmp://10.0.0.5:1935/chat/stream_room_12345_3_v");
  EXPECT_EQ(noPerformer.videoSize(), (VideoSize{256, 210}));
  QVMicUserItem noServer(mic(1, "9", "12345", std::nullopt), 1);
  EXPECT_EQ(noServer.userPlayUrlString(), std::nullopt);
  QVMicUserItem noRecord(nullptr, 1);
  EXPECT_EQ(noRecord.userID(), std::nullopt);
  EXPECT_EQ(noRecord.videoSize(), (VideoSize{256, 210}));
}

TEST(UserItemLiveExtend, CopiesTheStripsFieldsAndStartsIdle) {
  UserItem u;
  u.userID = "7";
  u.userName = "七";
  u.isSubscription = true;
  u.userLocation = "北京";
  u.userIcon = "http://pic/7";
  // Set to a value other than the initial one so that the check on the copy can tell a field left
  // out from a field copied.
  u.nobility = 5;
  const auto copy = UserItem_LiveExtend::initWithUserItem(u);
  EXPECT_EQ(copy->userID, "7");
  EXPECT_EQ(copy->userName, "七");
  EXPECT_TRUE(copy->isSubscription);
  EXPECT_EQ(copy->userLocation, "北京");
  EXPECT_EQ(copy->userIcon, "http://pic/7");
  EXPECT_TRUE(copy->rankList.empty());
  EXPECT_EQ(copy->nobility, 0) << "other fields keep their initial value";
  EXPECT_FALSE(copy->isSubscripting);
  EXPECT_EQ(copy->requestID, 0);
}

// Both ends are included, so numbered(152, 201) has 50 lines.
std::vector<std::string> numbered(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back("line" + std::to_string(i));
  return out;
}

// The flag picks the board, true for the public one. A missing line and an empty one are both
// dropped on saving, so neither shows up as a blank entry in a replay.
TEST(RoomChatHistory, EmptyLinesAreIgnoredAndBoardsNeverMix) {
  QVRoomChatHistoryManager history;
  EXPECT_TRUE(history.historyChatListDataOnBoard(true).empty());
  EXPECT_TRUE(history.historyChatListDataOnBoard(false).empty());
  history.saveHistoryChatMessage(std::nullopt, true);
  history.saveHistoryChatMessage("", true);
  history.saveHistoryChatMessage("public", true);
  history.saveHistoryChatMessage("private", false);
  EXPECT_EQ(history.historyChatListDataOnBoard(true), std::vector<std::string>{"public"});
  EXPECT_EQ(history.historyChatListDataOnBoard(false), std::vector<std::string>{"private"});
}

TEST(RoomChatHistory, AStoreKeepsTheNewest200InOrder) {
  QVRoomChatHistoryManager history;
  // One line more than the 200 in the test's name, so the store has to drop its oldest. The
  // replay's 50 lines end at 201 and therefore start at 152.
  for (const auto& line : numbered(1, 201)) history.saveHistoryChatMessage(line, true);
  // A replay of at most 50 shows the store's result: the newest, in order.
  EXPECT_EQ(history.historyChatListDataOnBoard(true), numbered(152, 201));
}

TEST(RoomChatHistory, AReplayReturnsTheNewest50AndKeepsOnlyThose) {
  QVRoomChatHistoryManager history;
  for (const auto& line : numbered(1, 30)) history.saveHistoryChatMessage(line, false);
  EXPECT_EQ(history.historyChatListDataOnBoard(false), numbered(1, 30));
  EXPECT_EQ(history.historyChatListDataOnBoard(false), numbered(1, 30)) << "a short list is unchanged";
  for (const auto& line : numbered(31, 80)) history.saveHistoryChatMessage(line, false);
  auto replay = history.historyChatListDataOnBoard(false);
  EXPECT_EQ(replay, numbered(31, 80));
  history.saveHistoryChatMessage("line81", false);
  // Checked after another save, so a replay that shared the stored list would have grown to 51
  // here.
  EXPECT_EQ(replay.size(), 50u) << "a replay is a copy";
  auto expected = numbered(32, 81);
  EXPECT_EQ(history.historyChatListDataOnBoard(false), expected) << "the stored list was cut to those 50";
}

TEST(RoomChatHistory, StoresAndReplaysFromTwoThreadsStayWhole) {
  QVRoomChatHistoryManager history;
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) history.saveHistoryChatMessage("w" + std::to_string(i), true);
  });
  size_t longest = 0;
  // How far the writer has come at each replay is up to the scheduler, and even an empty list is
  // valid, so only the upper bound of 50 is asserted.
  for (int i = 0; i < 200; ++i) longest = std::max(longest, history.historyChatListDataOnBoard(true).size());
  // Joined before the fatal assertion, since returning with a joinable thread would end the
  // process. It also makes the last replay certain to see every line written.
  writer.join();
  EXPECT_LE(longest, 50u);
  const auto last = history.historyChatListDataOnBoard(true);
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back(), "w1999");
}

}  // namespace
}  // namespace livetest
