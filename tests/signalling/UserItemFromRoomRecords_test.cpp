// Members built from the name-change (1013) and state-change (1015) records.
#include "signalling/UserItemFromRoomRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An undecodable name still yields an item with the right id and an empty name. The id exceeds 32
// bits, so a narrowed copy would show.
TEST(UserItemFromRoomRecords, ANameChangeGivesTheIdAndTheDecodedName) {
  const struct {
    const char* wire;  // GB18030 bytes as they arrive
    const char* name;
  } cases[] = {{"\xD0\xA1\xC3\xF7", "小明"}, {"Bob", "Bob"}, {"", ""}, {"\x81", ""}};  // the last is truncated
  for (const auto& c : cases) {
    STRU_CL_CAS_USER_INFO_CHG_ID record;
    record.userId = 10000012345;
    // Holds back the last byte for a terminator; the short names here are zero-padded up to it.
    std::strncpy(record.name, c.wire, sizeof(record.name) - 1);
    const auto item = userItemWithUserInfoChange(record);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->userID, "10000012345");
    EXPECT_EQ(item->userName, c.name);
  }
}

// The rows isolate two bits: 0x01 allows text, 0x80 hides the member, and 0x81 shows that neither
// masks the other.
TEST(UserItemFromRoomRecords, AStateChangeGivesTheIdAndTheDerivedFlags) {
  const struct {
    int word;
    bool canSendText;
    bool hiding;
  } cases[] = {{0, false, false}, {1, true, false}, {0x80, false, true}, {0x81, true, true}};
  for (const auto& c : cases) {
    STRU_CL_CAS_USER_STATE_CHG_ID record;
    record.userId = 42;
    record.userState = c.word;
    const auto item = userItemWithUserStateChange(record);
    EXPECT_EQ(item->userID, "42");
    EXPECT_EQ(item->userState(), c.word);
    EXPECT_EQ(item->canSendTextMessage(), c.canSendText) << c.word;
    EXPECT_EQ(item->isHiding(), c.hiding) << c.word;
    // The record supplies no name, so an item built from it can't serve as a full replacement for
    // a known member.
    EXPECT_TRUE(item->userName.empty());
  }
}

}  // namespace
