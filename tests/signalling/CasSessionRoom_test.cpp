#include <gtest/gtest.h>

#include "CasSessionFixture.h"
#include "signalling/CasMicMessages.h"
#include "signalling/CasRoomMessages.h"

namespace {

using namespace roomtest;

class CasSessionRoom : public CasSessionFixture {
 protected:
  std::vector<std::string> ids(const CasSession::UserList& users) {
    std::vector<std::string> out;
    for (const auto& u : users) out.push_back(u->userID);
    return out;
  }
  // Sends a server message and waits until `pred` holds on the main thread.
  template <class Record>
  bool announce(Record& record, const std::function<bool()>& pred) {
    server_.sendToAll(body(record));
    return loop_.runUntil(pred, 5s);
  }
};

TEST_F(CasSessionRoom, MembersMicrophonesAndConfigurationAsTheServerAnnouncesThem) {
  openAndSettle();
  // Visible members sorted by weight (nobility 15 -> 6000, red diamond 1 -> 100), then id.
  EXPECT_EQ(ids(session_->validUserList()), (std::vector<std::string>{"880001", "880002", "5", "9", "10001"}));
  EXPECT_NE(session_->getUserItemFromUserListWithUserId("880005"), nullptr);  // hidden: listed, not shown
  // Two member-list messages (5 + 1 members): one list notification.
  EXPECT_EQ(log_.count(kUserListChangedNotification), 1u);

  const auto mics = session_->micList();
  ASSERT_EQ(mics.size(), 3u);
  EXPECT_EQ(mics[0]->speakUserItem->userName, "主播");
  EXPECT_EQ(mics[0]->audioChannelID, "100001");
  EXPECT_EQ(mics[2]->videoChannelID, "200003");
  ASSERT_TRUE(mics[0]->videoConfigItem.has_value());
  EXPECT_EQ(mics[0]->videoConfigItem->videoWidth, 320.0f);
  EXPECT_EQ(mics[0]->rtmpUrl().value_or(""), "rtmp://10.0.0.5/chat/stream_room_12345_1_v");

  const auto configs = session_->videoConfigItemList();
  ASSERT_EQ(configs.size(), 3u);
  EXPECT_EQ(session_->getVideoPlayerNumber(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(configs[static_cast<size_t>(i)].micIndex, i);
    EXPECT_EQ(configs[static_cast<size_t>(i)].audioSampleRate, 48000);
  }
  EXPECT_EQ(configs[2].videoWidth, 176.0f);
  const platform::Notification count = log_.last(kVideoTypeCountChangedNotification);
  EXPECT_EQ(*count.value<int>(kVideoTypeCountChangedKey), 3);

  const auto waiting = session_->waitMicUserList();
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0]->userName, "五号");
  EXPECT_EQ(waiting[1]->userName, "777");  // unknown id: a placeholder named by it
  EXPECT_EQ(session_->flowerNumber(), 3);
  EXPECT_EQ(session_->roomStatus(), 0x10);
}

// The service knows this client by the phone client's brand id (16): the user's own record names
// this client, while every other member keeps the kind its brand names.
TEST_F(CasSessionRoom, TheOwnRecordNamesThisClientWhateverItsBrand) {
  openAndSettle();
  const struct {
    const char* id;
    const char* device;
  } cases[] = {{"10001", "KuvKuvLinux版"}, {"880001", "KuvKuviOS版"}, {"880002", "KuvKuvPC版"}};
  for (const auto& c : cases) {
    const auto member = session_->getUserItemFromUserListWithUserId(c.id);
    ASSERT_NE(member, nullptr) << c.id;
    EXPECT_EQ(member->oemid, std::string(c.id) == "880002" ? 0 : 16) << c.id;
    EXPECT_EQ(member->deviceName, c.device) << c.id;
  }
  // The own user entering again, with the brand of the phone client.
  STRU_CL_CAS_ENTRY_NEWUSER_ID own;
  own.userInfo.userId = 10001;
  own.userInfo.userState = 0x1BC26D7B;
  own.extWord = int64_t{16} << 25;
  StruRecord::SetText(own.userInfo.name, gb("测试员"));
  ASSERT_TRUE(announce(own, [&] { return log_.count(kUserEnterOrLeaveIDNotification) == 1; }));
  const auto entered = *log_.last(kUserEnterOrLeaveIDNotification)
                            .value<std::shared_ptr<UserItem>>(kUserEnterOrLeaveIDNotificationUserItemKey);
  EXPECT_EQ(entered->oemid, 16);
  EXPECT_EQ(entered->deviceName, "KuvKuvLinux版");
}

TEST_F(CasSessionRoom, EntriesLeavesAndStateChanges) {
  openAndSettle();
  // The own user entering hidden is made visible and tells the server so.
  STRU_CL_CAS_ENTRY_NEWUSER_ID own;
  own.userInfo.userId = 10001;
  own.userInfo.userState = 0x1BC26D7B | 0x80;
  StruRecord::SetText(own.userInfo.name, gb("测试员"));
  ASSERT_TRUE(announce(own, [&] { return log_.count(kUserEnterOrLeaveIDNotification) == 1; }));
  auto entered = log_.last(kUserEnterOrLeaveIDNotification);
  EXPECT_EQ(*entered.value<int>(kUserEnterOrLeaveIDNotificationTypeKey), 1);
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return countIn(r, 1015) == 1; }, 60s));
  for (const auto& r : server_.received()) {
    if (r.msgId == 1015) {
      EXPECT_EQ(parse<STRU_CL_CAS_USER_STATE_CHG_ID>(r).userState & 0x80, 0);
    }
  }

  // A hidden member enters silently, a card id makes an entry of type 3.
  STRU_CL_CAS_ENTRY_NEWUSER_ID hidden;
  hidden.userInfo.userId = 4242;
  hidden.userInfo.userState = 0x80;
  STRU_CL_CAS_ENTRY_NEWUSER_ID carded;
  carded.userInfo.userId = 4343;
  carded.userInfo.userState = 0x1BC26D7B;
  StruRecord::SetText(carded.cardId, gb("宝马"));
  server_.sendToAll(body(hidden));
  ASSERT_TRUE(announce(carded, [&] { return log_.count(kUserEnterOrLeaveIDNotification) == 2; }));
  entered = log_.last(kUserEnterOrLeaveIDNotification);
  EXPECT_EQ(*entered.value<int>(kUserEnterOrLeaveIDNotificationTypeKey), 3);
  EXPECT_EQ((*entered.value<std::shared_ptr<UserItem>>(kUserEnterOrLeaveIDNotificationUserItemKey))->originalCardId,
            "宝马");
  EXPECT_NE(session_->getUserItemFromUserListWithUserId("4242"), nullptr);
  EXPECT_EQ(ids(session_->validUserList()).size(), 6u);  // 5 + 4343, not 4242

  // A state change that clears the hidden bit shows the member.
  STRU_CL_CAS_USER_STATE_CHG_ID shown;
  shown.userId = 4242;
  shown.userState = 0x1BC26D7B;
  ASSERT_TRUE(announce(shown, [&] { return log_.count(kUserStateChangedNotification) == 1; }));
  EXPECT_EQ(ids(session_->validUserList()).size(), 7u);

  // Leaves: a known member goes from both lists; an unknown id only posts an empty notice.
  STRU_CL_CAS_LEAVE_USER_ID gone;
  gone.userId = 9;
  STRU_CL_CAS_LEAVE_USER_ID stranger;
  stranger.userId = 31337;
  server_.sendToAll(body(gone));
  ASSERT_TRUE(announce(stranger, [&] { return log_.count(kUserEnterOrLeaveIDNotification) == 4; }));
  const auto leaves = log_.all(kUserEnterOrLeaveIDNotification);
  EXPECT_EQ(*leaves[2].value<int>(kUserEnterOrLeaveIDNotificationTypeKey), 2);
  EXPECT_EQ((*leaves[2].value<std::shared_ptr<UserItem>>(kUserEnterOrLeaveIDNotificationUserItemKey))->userID, "9");
  EXPECT_TRUE(leaves[3].userInfo.empty());
  EXPECT_EQ(session_->getUserItemFromUserListWithUserId("9"), nullptr);
  EXPECT_EQ(session_->userList().size(), 7u);  // 6 + 4242 + 4343 - 9
}

TEST_F(CasSessionRoom, MicrophoneUpdatesRoomStatusAndMediaServerChange) {
  openAndSettle();
  STRU_CL_CAS_MIC_STATE_ID states;
  states.count = 2;
  states.states[0].micIndex = 1;  // speaker 0: slot 1 empties
  states.states[1].micIndex = 2;
  states.states[1].speakerUserId = 5;
  ASSERT_TRUE(announce(states, [&] { return log_.count(kUserListOnMicChangedNotification) == 2; }));
  auto mics = session_->micList();
  ASSERT_EQ(mics.size(), 2u);
  EXPECT_EQ(mics[1]->speakUserItem->userID, "5");

  // A flagged message is ignored; a speaker channel fills slot 1 again.
  STRU_CL_CAS_MIC_STATE_ID flagged = states;
  flagged.flag = 1;
  STRU_CL_CAS_SPEAKER_CHANNEL_ID channel;
  channel.micIndex = 1;
  channel.speakerUserId = 880002;
  channel.audioChannelId = -5;
  server_.sendToAll(body(flagged));
  ASSERT_TRUE(announce(channel, [&] { return log_.count(kUserListOnMicChangedNotification) == 3; }));
  mics = session_->micList();
  ASSERT_EQ(mics.size(), 3u);
  EXPECT_EQ(mics[2]->audioChannelID, "-5");

  STRU_CL_CAS_ROOM_PROPERTY_ID props;
  props.count = 2;
  props.properties[0].propertyType = 5;
  props.properties[0].valueLen = 1;
  props.properties[0].value[0] = 0;
  const std::string notice = gb("今晚八点开播");
  props.properties[1].propertyType = 3;
  props.properties[1].valueLen = static_cast<int16_t>(notice.size());
  std::memcpy(props.properties[1].value, notice.data(), notice.size());
  ASSERT_TRUE(announce(props, [&] { return !log_.systemTexts(3).empty(); }));
  EXPECT_EQ(log_.systemTexts(3)[0], "今晚八点开播");
  EXPECT_EQ(session_->roomStatus(), 0);

  STRU_CL_CAS_CMS_INFO_ID change;
  StruRecord::SetText(change.mediaAddr, "10.1.1.1");
  change.mediaPort = 8080;
  NotificationLog fms({kFmsChangedNotification});
  ASSERT_TRUE(announce(change, [&] { return fms.count(kFmsChangedNotification) == 1; }));
  EXPECT_EQ(session_->cmsAddr(), "10.1.1.1");
  EXPECT_EQ(session_->cmsPort(), "8080");
}

TEST_F(CasSessionRoom, PrivilegeTables) {
  openAndSettle();
  struct Case {
    int ownRule, ownNobility, targetRule, targetNobility;
    bool kick, forbid;
  } cases[] = {
      {5, 0, 4, 2, true, true},   {5, 0, 5, 0, false, false}, {0, 6, 3, 3, true, false},  {0, 6, 3, 4, false, false},
      {2, 0, 0, 0, false, true},  {2, 0, 0, 1, false, false}, {8, 0, 7, 5, true, true},   {8, 0, 7, 6, true, false},
      {8, 0, 8, 0, false, false}, {3, 0, 3, 0, true, false},  {0, 0, 0, 0, false, false},
  };
  // The published members are never changed in place: the tables are asked with edited copies.
  const auto own = session_->getUserItemFromUserListWithUserId("10001");
  const auto target = session_->getUserItemFromUserListWithUserId("9");
  ASSERT_TRUE(own && target);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownRule << "/" << c.ownNobility << " vs " << c.targetRule << "/"
                                    << c.targetNobility);
    UserItem ownCopy = *own;
    UserItem targetCopy = *target;
    ownCopy.rule = c.ownRule;
    ownCopy.nobility = c.ownNobility;
    targetCopy.rule = c.targetRule;
    targetCopy.nobility = c.targetNobility;
    EXPECT_EQ(CasSession::mayKickOut(ownCopy, targetCopy), c.kick);
    EXPECT_EQ(CasSession::mayForbidText(ownCopy, targetCopy), c.forbid);
  }
  // Through the session: the room's own members (a plain member may not act on member 9).
  EXPECT_FALSE(session_->hasPrivilegeToActionWithActionType(1, "9"));
  EXPECT_FALSE(session_->hasPrivilegeToKickOutUserWithUserId("31337"));  // not in the room
}

TEST_F(CasSessionRoom, ClosedSessionHandlesNothingMore) {
  openAndSettle();
  session_->close();
  STRU_CL_CAS_LEAVE_USER_ID gone;
  gone.userId = 9;
  server_.sendToAll(body(gone));
  loop_.runUntil([] { return false; }, 200ms);
  EXPECT_NE(session_->getUserItemFromUserListWithUserId("9"), nullptr);
  EXPECT_EQ(log_.count(kUserEnterOrLeaveIDNotification), 0u);
}

}  // namespace
