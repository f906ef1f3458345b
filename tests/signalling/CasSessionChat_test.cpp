/*
 * Drives a logged-in session through chat, gifts, flowers, manager actions and notices against a
 * scripted room server, and checks both ends: the records the server received and the
 * notifications the session posted. A test first lets the session settle, then calls the session
 * or has the server announce a record, and runs the main loop until the expected notification is
 * in the log. Text is GB18030 inside the records and UTF-8 in the session's own calls, so gb() and
 * lineText() convert between the two. The last two tests leave the main loop idle while the
 * session's inboxes fill, then run it to see what was kept.
 */
#include <gtest/gtest.h>

#include <thread>

#include "CasSessionFixture.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasManagerMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasRoomMessages.h"
#include "support/NotificationLog.h"

namespace {

using namespace roomtest;

class CasSessionChat : public CasSessionFixture {
 protected:
  // Sends the record to the connected clients, then runs the main loop until pred holds. The
  // result is false when 5 seconds pass first, so callers assert on it. Choose a pred that is
  // still false before the call, or the wait ends without the record having been handled.
  template <class Record>
  bool announce(Record& record, const std::function<bool()>& pred) {
    server_.sendToAll(body(record));
    return loop_.runUntil(pred, 5s);
  }
  // Copies what has arrived up to this moment, in order of arrival. It does not wait, so a test
  // must first wait for something that shows the request has reached the server.
  std::vector<Received> receivedWithId(uint16_t id) {
    std::vector<Received> out;
    for (const auto& r : server_.received()) {
      if (r.msgId == id) out.push_back(r);
    }
    return out;
  }
  // The text of a chat line the server received.
  static std::string lineText(const Received& r) {
    // The text is read after unpackDataBuff() has run on the parsed record. A text that is not
    // valid GB18030 comes back as "?", so the comparison fails with a readable value instead of an
    // exception.
    auto line = parse<STRU_CL_CAS_MESSAGE_DATA_ID>(r);
    EXPECT_TRUE(line.unpackDataBuff());
    return GB18030ToUTF8(line.text).value_or("?");
  }
};

TEST_F(CasSessionChat, ChatLineGoesOutWithoutSixPerEmSpacesAndComesBack) {
  openAndSettle();
  // U+2006 is the six-per-em space. It must be missing from the line the server gets as well as
  // from the one that comes back.
  session_->sendMessage("你好\u2006世界", 0, false);
  // The line coming back proves that the server has had it, so its received list can be read
  // without another wait.
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kNewMsgRecvNotification) == 1; }, 5s));
  const auto lines = receivedWithId(1007);
  ASSERT_EQ(lines.size(), 1u);
  const auto line = parse<STRU_CL_CAS_MESSAGE_DATA_ID>(lines[0]);
  EXPECT_EQ(line.srcUserId, 10001);
  EXPECT_EQ(line.sessionKey, session_->sessionKey());
  EXPECT_EQ(line.isPrivate, 0);
  EXPECT_EQ(lineText(lines[0]), "你好世界");
  // unpackDataBuff() changes the record and line is const, hence a copy.
  auto copy = line;
  ASSERT_TRUE(copy.unpackDataBuff());
  EXPECT_EQ(copy.styleValue3, 11);
  EXPECT_EQ(copy.fontName, gb("宋体"));

  // The notification is kept in a local because payloadOf() hands out a pointer, which is read
  // further down.
  const platform::Notification n = log_.last(kNewMsgRecvNotification);
  const auto* item = kNewMsgRecv.payloadOf(n);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ((*item)->message, "你好世界");
  EXPECT_EQ((*item)->srcUserItem->userID, "10001");
}

// The two passes send the same prohibition, first as the short record and then as V2, and expect
// the same texts. Chat is then refused by the session itself: the sender gets a text of type 7
// while no 1007 reaches the server.
TEST_F(CasSessionChat, AForbiddenMemberCannotChatWhicheverNoticeFormForbadeIt) {
  // The version doubles as the number of texts expected so far. The log belongs to the fixture and
  // keeps the first pass's entries, so the second pass waits for two.
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    // Each pass opens a new session, so a prohibition from the first cannot be what stops the chat
    // in the second.
    openAndSettle();
    STRU_CL_CAS_MANAGER_ON_USER_ID_V2 forbid;
    forbid.managerUserId = 880001;
    forbid.targetUserId = 10001;
    forbid.manageType = STRU_CL_CAS_MANAGER_ON_USER_ID::kTextChat;
    forbid.parameter = 0;
    forbid.managerUserInfo.userId = 880001;
    StruRecord::SetText(forbid.managerUserInfo.name, gb("主播"));
    forbid.targetUserInfo.userId = 10001;
    // Taken from the V2 record, so that both forms carry the same ids, manage type and parameter.
    STRU_CL_CAS_MANAGER_ON_USER_ID v1 = forbid;
    server_.sendToAll(version == 1 ? body(v1) : body(forbid));
    ASSERT_TRUE(loop_.runUntil([&] { return log_.systemTexts(10).size() == static_cast<size_t>(version); }, 5s));
    EXPECT_EQ(log_.systemTexts(10).back(), "管理员:主播(880001)禁止您进行文本聊天");

    session_->sendMessage("还能说话吗", 0, false);
    ASSERT_TRUE(loop_.runUntil([&] { return log_.systemTexts(7).size() == static_cast<size_t>(version); }, 5s));
    EXPECT_EQ(log_.systemTexts(7).back(), "消息发送失败,您已被管理员禁止了文字发言的权利!");
    session_->close();
  }
  // Checked after both passes, so one stray line from either form would fail it.
  EXPECT_TRUE(receivedWithId(1007).empty());
}

// With the public channel closed, a public line is refused with a text of type 7 and a private one
// still goes out.
TEST_F(CasSessionChat, ClosedPublicChatStillCarriesPrivateLines) {
  openAndSettle();
  STRU_CL_CAS_ROOM_PROPERTY_ID closed;
  // One entry is in use, so only properties[0] is filled in.
  closed.count = 1;
  closed.properties[0].propertyType = 5;
  closed.properties[0].valueLen = 4;
  ASSERT_TRUE(announce(closed, [&] { return session_->roomStatus() == 0; }));
  session_->sendMessage("公开", 0, false);
  // Sent after the public line on purpose. Had that one gone out too, it would have reached the
  // server first and would stand at lines[0] below.
  session_->sendMessage("悄悄话", 880001, true);
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return countIn(r, 1007) == 1; }, 60s));
  // The result can be ignored here: if the wait runs out, the exact comparison that follows fails.
  loop_.runUntil([&] { return !log_.systemTexts(7).empty(); }, 5s);
  EXPECT_EQ(log_.systemTexts(7), (std::vector<std::string>{"消息发送失败,房间的公聊频道已经关闭!"}));
  const auto lines = receivedWithId(1007);
  EXPECT_EQ(lineText(lines[0]), "悄悄话");
  EXPECT_EQ(parse<STRU_CL_CAS_MESSAGE_DATA_ID>(lines[0]).isPrivate, 1);
  EXPECT_EQ(parse<STRU_CL_CAS_MESSAGE_DATA_ID>(lines[0]).dstUserId, 880001);
}

// A present is checked three ways: the request on the wire, the gift notification and the text of
// type 1. A second present then gets a scripted refusal.
TEST_F(CasSessionChat, GiftsAndTheirReplies) {
  openAndSettle();
  session_->presentGoodsWithGoodId(101, 100, 3, 880001, false);
  // The gift and the success text are separate notifications, so the wait covers both before
  // either is read.
  ASSERT_TRUE(
      loop_.runUntil([&] { return log_.count(kPresentGoodsIDNotification) == 1 && !log_.systemTexts(1).empty(); }, 5s));
  const auto rq = parse<STRU_CL_CAS_PRESENT_GOODS_RQ>(receivedWithId(1045).at(0));
  EXPECT_EQ(rq.targetUserId, 880001);
  EXPECT_EQ(rq.giftId, 101);
  EXPECT_EQ(rq.baseGiftId, 100);
  EXPECT_EQ(rq.number, 3);
  EXPECT_EQ(log_.systemTexts(1)[0], "赠送成功");
  const platform::Notification n = log_.last(kPresentGoodsIDNotification);
  const auto gift = *kPresentGoodsID.payloadOf(n);
  EXPECT_EQ(gift->goodId, "101");
  EXPECT_EQ(gift->goodNumber, 3);
  EXPECT_EQ(gift->dstUserItem->userName, "主播");

  // The balance text becomes its own notification and no system message.
  server_.setHandler(1045, [](peers::ScriptedRoomServer& server, auto id, const auto&) {
    STRU_CL_CAS_PRESENT_GOODS_RS reply;
    StruRecord::SetText(reply.message, gb("账号余额不足"));
    server.send(id, body(reply));
    return true;
  });
  session_->presentGoodsWithGoodId(101, 100, 1, 880001, false);
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kInsufficientFundNotification) == 1; }, 5s));
  // The one text is still "赠送成功" from the first present. A second entry would mean that the
  // balance reply had also been posted as a system message.
  EXPECT_EQ(log_.systemTexts(1).size(), 1u);
}

// Covers the three outcomes of a package gift: sent, failed with a reason, and received from
// somebody else.
TEST_F(CasSessionChat, PackageGiftOutcomes) {
  openAndSettle();
  // The gift id is larger than 4294967295, so it arrives intact only if each step keeps it in 64
  // bits.
  session_->presentDailyVotesGoodsWithGoodId(7000000001, 55, 2, 880001);
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kISendDailyVotesGiftSuccessNotification) == 1; }, 5s));
  const auto rq = parse<STRU_CAS_CL_PACKAGE_PRESENT_RQ>(receivedWithId(1182).at(0));
  EXPECT_EQ(rq.giftId, 7000000001);
  EXPECT_EQ(rq.number, 2);

  // One request is answered with two records of the same type. The first has the own user as giver
  // and result 0, which is a failure; the second has the own user as receiver, which is a gift
  // received.
  server_.setHandler(1182, [](peers::ScriptedRoomServer& server, auto id, const auto&) {
    STRU_SVR_ACS_PACKAGE_PRESENT_RS reply;
    reply.srcUserId = 10001;
    reply.result = 0;
    StruRecord::SetText(reply.message, gb("礼物已过期"));
    server.send(id, body(reply));
    STRU_SVR_ACS_PACKAGE_PRESENT_RS received;
    received.srcUserId = 880001;
    received.dstUserId = 10001;
    server.send(id, body(received));
    return true;
  });
  // The ids and the number do not matter here, because the handler answers without looking at the
  // request.
  session_->presentDailyVotesGoodsWithGoodId(1, 1, 1, 880001);
  ASSERT_TRUE(loop_.runUntil(
      [&] {
        return log_.count(kISendDailyVotesGiftFailNotification) == 1 &&
               log_.count(kIReceiveDailyVotesGiftNotification) == 1;
      },
      5s));
  const platform::Notification failed = log_.last(kISendDailyVotesGiftFailNotification);
  // The reason travels as the notification's object, already converted to UTF-8.
  EXPECT_EQ(std::any_cast<std::string>(failed.object), "礼物已过期");
}

// The count falls by one for each present, however many flowers it holds: 3 becomes 2 after a
// present of 5. Of the three presents that follow, two bring it to 0 and the third sends nothing.
TEST_F(CasSessionChat, FlowersSpendTheCountAndStopAtZero) {
  openAndSettle();
  ASSERT_EQ(session_->flowerNumber(), 3);
  session_->presentFlowersWithNumber(5, 880001);
  // Checked before the loop runs: the count falls within the call and does not wait for the
  // server.
  EXPECT_EQ(session_->flowerNumber(), 2);
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kPresentFlowersIDNotification) == 1; }, 5s));
  const platform::Notification n = log_.last(kPresentFlowersIDNotification);
  const auto flowers = *kPresentFlowersID.payloadOf(n);
  EXPECT_EQ(flowers->flowerNumber, 5);
  EXPECT_EQ(flowers->dstUserItem->userName, "主播");
  for (int i = 0; i < 3; ++i) session_->presentFlowersWithNumber(1, 880001);
  EXPECT_EQ(session_->flowerNumber(), 0);
  ASSERT_TRUE(server_.waitFor(
      [](const auto& r) {
        // Message 1029 also carries the flower count query made at login, with action type 17, so
        // the presents are told apart by type 18. The first present and two of the later three
        // make 3.
        size_t n = 0;
        for (const auto& x : r) n += x.msgId == 1029 && parse<STRU_CL_CAS_ASK_ACTION_RQ>(x).actionType == 18;
        return n == 3;
      },
      5s));
  const auto sent = receivedWithId(1029);
  // sent[0] is the count query from the login, so the present of 5 flowers is at index 1.
  EXPECT_EQ(parse<STRU_CL_CAS_ASK_ACTION_RQ>(sent[1]).parameter, 5u);
}

// The same calls are made without and with a manager's role. Their return value tells whether a
// request was sent, and the server's list confirms it at the end.
TEST_F(CasSessionChat, ManagerActionsFollowThePrivileges) {
  openAndSettle();
  // Without a manager's role nothing is sent.
  EXPECT_FALSE(session_->kickUserOutWithUserId("9", "x"));
  EXPECT_FALSE(session_->enable(true, "9"));
  // The server makes the own user a manager (role code 100, level 5).
  STRU_CL_CAS_MANAGER_ON_USER_ID role;
  role.managerUserId = 880001;
  role.targetUserId = 10001;
  role.manageType = STRU_CL_CAS_MANAGER_ON_USER_ID::kRoleChange;
  role.parameter = 100;
  // The role has to be in place before the calls below, since the session decides by it whether to
  // send.
  ASSERT_TRUE(announce(role, [&] { return log_.count(kUserStateChangedNotification) == 1; }));
  EXPECT_EQ(session_->getUserItemFromUserListWithUserId("10001")->rule, 5);

  // Going by the result, true forbids: the request carries parameter 0, the text says so, and the
  // member can no longer send text.
  EXPECT_TRUE(session_->enable(true, "9"));
  // The member's permission is read once the text is there, not straight after the call, which
  // only sends the request.
  ASSERT_TRUE(loop_.runUntil([&] { return !log_.systemTexts(12).empty(); }, 5s));
  EXPECT_EQ(log_.systemTexts(12)[0], "您禁止九号(9)进行文本聊天");
  EXPECT_FALSE(session_->getUserItemFromUserListWithUserId("9")->canSendTextMessage());

  EXPECT_TRUE(session_->kickUserOutWithUserId("9", "广告"));
  ASSERT_TRUE(loop_.runUntil([&] { return !log_.systemTexts(11).empty(); }, 5s));
  EXPECT_EQ(log_.systemTexts(11)[0], "您因如下原因把九号(9)请出了房间：广告");
  const auto manages = receivedWithId(1010);
  // Two requests, one for each call that returned true. The two refused calls at the start would
  // show up here as extra entries.
  ASSERT_EQ(manages.size(), 2u);
  const auto forbid = parse<STRU_CL_CAS_MANAGER_ON_USER_RQ>(manages[0]);
  EXPECT_EQ(forbid.manageType, 3);
  EXPECT_EQ(forbid.parameter, 0u);
  const auto kick = parse<STRU_CL_CAS_MANAGER_ON_USER_RQ>(manages[1]);
  EXPECT_EQ(kick.manageType, 0);
  EXPECT_EQ(kick.parameter, 30u);
  EXPECT_EQ(kick.targetUserId, 9);
  // Wrapped in std::string so that the contents are compared and not the pointers.
  EXPECT_EQ(std::string(StruRecord::TextOf(kick.reason)), gb("广告"));

  // Switching a microphone's audio and video.
  session_->switchAudio(true, 1);
  session_->switchAudio(false, 1);
  session_->switchVideo(true, 2);
  session_->switchVideo(false, 2);
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return countIn(r, 1027) == 4; }, 60s));
  std::vector<std::pair<int, int>> switches;
  for (const auto& r : receivedWithId(1027)) {
    const auto rq = parse<STRU_CL_CAS_RES_REQUEST_RQ>(r);
    switches.emplace_back(rq.resType, rq.micIndex);
  }
  // Each pair is resource type and microphone index: audio on is 0 and off is 1, video on is 2 and
  // off is 3. The order is that of the four calls.
  EXPECT_EQ(switches, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 2}, {3, 2}}));
}

// Sends seven records at once, five that must show and two near copies that must not. Comparing
// whole lists of texts, and counting the dictionaries, catches a copy that slips through.
TEST_F(CasSessionChat, NoticesRepliesAndKicksBecomeSystemMessages) {
  openAndSettle();
  // The own user is the source, so the text is the reason why one of the user's own lines failed.
  STRU_CL_CAS_ASK_ACTION_RS failed;
  failed.srcUserId = 10001;
  failed.actionType = 0;
  StruRecord::SetText(failed.message, gb("对方不在线"));
  // The same record type with another member as source and the own user as target: this one
  // becomes a private chat line.
  STRU_CL_CAS_ASK_ACTION_RS whisper;
  whisper.srcUserId = 880002;
  whisper.targetUserId = 10001;
  StruRecord::SetText(whisper.message, gb("悄悄告诉你"));
  STRU_CL_CAS_MANAGER_ON_ROOM_ID memberNotice;
  memberNotice.actionType = 4;
  memberNotice.flag = 1;
  memberNotice.sourceUserId = 880002;
  StruRecord::SetText(memberNotice.content, gb("大家好"));
  // Differs from memberNotice in the flag alone, so it shows that flag 0 keeps a member's notice
  // from being posted.
  STRU_CL_CAS_MANAGER_ON_ROOM_ID unshown = memberNotice;
  unshown.flag = 0;
  STRU_CL_CAS_MANAGER_ON_ROOM_ID roomNotice;
  roomNotice.actionType = 7;
  StruRecord::SetText(roomNotice.content, gb("房间公告"));
  STRU_CL_CAS_KING_KICK_RS king;
  king.kickedUserId = 10001;
  king.mode = 0;
  StruRecord::SetText(king.message, gb("国王驾到"));
  // The same kick aimed at user 5. It is sent before the own one, so a text made from it would be
  // in the list next to 国王驾到.
  STRU_CL_CAS_KING_KICK_RS other = king;
  other.kickedUserId = 5;

  // A braced list of pointers needs a single element type, hence a loop for each record type.
  for (auto* b : {&failed, &whisper}) server_.sendToAll(body(*b));
  for (auto* b : {&memberNotice, &unshown, &roomNotice}) server_.sendToAll(body(*b));
  server_.sendToAll(body(other));
  server_.sendToAll(body(king));
  // Lines and notices come through inboxes of their own: either may come first.
  ASSERT_TRUE(
      loop_.runUntil([&] { return !log_.systemTexts(14).empty() && log_.count(kNewMsgRecvNotification) >= 1; }, 5s));

  EXPECT_EQ(log_.systemTexts(7), (std::vector<std::string>{"消息发送失败，对方不在线"}));
  const platform::Notification line = log_.last(kNewMsgRecvNotification);
  const auto* item = kNewMsgRecv.payloadOf(line);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE((*item)->isPrivate);
  EXPECT_EQ((*item)->message, "悄悄告诉你");
  // The record holds just the sender's id; the name comes from the session's member list.
  EXPECT_EQ((*item)->srcUserItem->userName, "管理");
  EXPECT_EQ(log_.systemTexts(5), (std::vector<std::string>{"房间公告"}));
  EXPECT_EQ(log_.systemTexts(14), (std::vector<std::string>{"国王驾到"}));
  size_t dictionaries = 0;
  // System messages that are plain text have no dictionary and are passed over. The member's
  // notice is the one that has it, with its sender and content inside.
  for (const auto& n : log_.all(kSystemMsgIDNotification)) {
    const auto* dic = n.value<platform::UserInfo>(kNewSystemMsgIDNotificationDictKey);
    if (!dic) continue;
    ++dictionaries;
    EXPECT_EQ(*n.value<int>(kNewSystemMsgIDNotificationTypeKey), 5);
    EXPECT_EQ(*n.value<int>(kManagerSystemMsgIDNotificationTypeKey), 2);
    EXPECT_EQ(std::any_cast<std::shared_ptr<UserItem>>(dic->at(kSystemMsg_SrcUserItemKey))->userName, "管理");
    EXPECT_EQ(std::any_cast<std::string>(dic->at(kSystemMsg_MsgContentKey)), "大家好");
  }
  // Without this count the loop would also pass if no notice had a dictionary at all.
  EXPECT_EQ(dictionaries, 1u);
}

// Four records give three system messages, because emptying a microphone slot posts none. The
// checks then go by position: appointment, role notice, notice from the stranger.
TEST_F(CasSessionChat, TemporaryManagersRoleNoticesMicrophoneRemovalsAndMemberNotices) {
  openAndSettle();
  STRU_CL_CAS_MANAGER_ON_USER_ID appoint;
  appoint.managerUserId = 880001;
  appoint.targetUserId = 10001;
  appoint.manageType = STRU_CL_CAS_MANAGER_ON_USER_ID::kTempManager;
  // Parameter 1 appoints. It comes back below as the ManagerORCancel value.
  appoint.parameter = 1;
  STRU_CL_CAS_MANAGER_ON_USER_ID watch;
  watch.managerUserId = 880001;
  watch.targetUserId = 5;
  watch.manageType = STRU_CL_CAS_MANAGER_ON_USER_ID::kNoticeAndRoleChange;
  watch.parameter = 30;  // role level 2
  StruRecord::SetText(watch.content, gb("五号升为巡管"));
  STRU_CL_CAS_MANAGER_ON_USER_ID micOff;
  micOff.managerUserId = 880001;
  micOff.manageType = STRU_CL_CAS_MANAGER_ON_USER_ID::kMicChange;
  micOff.parameter = 2;  // no target: slot 2 empties
  // The V2 form carries the sender's own record, which is needed because user 6060 is not among
  // the members.
  STRU_CL_CAS_SEND_NOTIFY_ID_V2 stranger;
  stranger.senderUserId = 6060;
  stranger.notifyType = 2;
  StruRecord::SetText(stranger.content, gb("路过"));
  stranger.senderUserInfo.userId = 6060;
  StruRecord::SetText(stranger.senderUserInfo.name, gb("过客"));
  server_.sendToAll(body(appoint));
  server_.sendToAll(body(watch));
  server_.sendToAll(body(micOff));
  // The notices come through their inbox, the state change straight: either may come first.
  ASSERT_TRUE(announce(stranger, [&] {
    return log_.count(kSystemMsgIDNotification) == 3 && log_.count(kUserStateChangedNotification) >= 1;
  }));

  EXPECT_EQ(session_->getUserItemFromUserListWithUserId("10001")->rule, 2);
  EXPECT_EQ(session_->getUserItemFromUserListWithUserId("5")->rule, 2);
  EXPECT_EQ(log_.systemTexts(7), (std::vector<std::string>{"五号升为巡管"}));
  // Two members changed role, but the one state change posted is for the own user; user 5 just
  // gets the new level in the member list.
  EXPECT_EQ(log_.count(kUserStateChangedNotification), 1u);
  EXPECT_EQ(session_->micList().size(), 2u);
  // Notices keep the order in which the server sent them, which is what makes the fixed indexes
  // below valid.
  const auto notices = log_.all(kSystemMsgIDNotification);
  const auto* temporary = notices[0].value<platform::UserInfo>(kNewSystemMsgIDNotificationDictKey);
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(*notices[0].value<int>(kManagerSystemMsgIDNotificationTypeKey), 1);
  EXPECT_EQ(std::any_cast<int>(temporary->at(kSystemMsg_TemporaryAdmin_ManagerORCancel)), 1);
  // 1 because the appointed user is the session's own.
  EXPECT_EQ(std::any_cast<int>(temporary->at(kSystemMsg_TemporaryAdmin_IsAppointMyself)), 1);
  EXPECT_EQ(std::any_cast<std::string>(temporary->at(kSystemMsg_TemporaryAdmin_CurrentId)), "10001");
  const auto* member = notices[2].value<platform::UserInfo>(kNewSystemMsgIDNotificationDictKey);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(*notices[2].value<int>(kManagerSystemMsgIDNotificationTypeKey), 3);
  // A sender who is not in the room is taken from the record the notice carries.
  EXPECT_EQ(std::any_cast<std::shared_ptr<UserItem>>(member->at(kSystemMsg_SrcUserItemKey))->userName, "过客");
}

// Gifts and flowers each arrive in two record forms. The test checks that both forms give the same
// kind of notification and where the names in it come from.
TEST_F(CasSessionChat, EveryGiftAndFlowerFormReachesTheRoom) {
  openAndSettle();
  STRU_CL_CAS_PRESENT_GOODS_ID anonymous;  // short form: members by id, the anonymous giver renamed
  // This giver's id is shown under the name 神秘人.
  anonymous.srcUserId = 90000000;
  anonymous.dstUserId = 5;
  anonymous.giftId = 11;
  anonymous.number = 1;
  STRU_CL_CAS_PRESENT_GOODS_ID_V5 v5;
  v5.srcUserId = 7;
  v5.dstUserId = 9;
  v5.giftId = 12;
  v5.number = 2;
  STRU_CL_CAS_ASK_ACTION_RS shortFlowers;  // no member records: members by id
  shortFlowers.srcUserId = 880002;
  shortFlowers.targetUserId = 880001;
  shortFlowers.actionType = 18;
  shortFlowers.value = 4;
  STRU_CL_CAS_ASK_ACTION_RS_V2 longFlowers;
  longFlowers.srcUserId = 1;
  longFlowers.targetUserId = 2;
  longFlowers.actionType = 18;
  longFlowers.value = 6;
  longFlowers.srcUserInfo.userId = 1;
  StruRecord::SetText(longFlowers.srcUserInfo.name, gb("甲"));
  longFlowers.targetUserInfo.userId = 2;
  STRU_CL_CAS_USER_INFO_CHG_ID rename;
  rename.userId = 9;
  StruRecord::SetText(rename.name, gb("九哥"));
  // Sent ahead of the rest, so it has been handled by the time the last flowers arrive and needs
  // no wait of its own.
  server_.sendToAll(body(rename));
  server_.sendToAll(body(anonymous));
  server_.sendToAll(body(v5));
  server_.sendToAll(body(shortFlowers));
  ASSERT_TRUE(announce(longFlowers, [&] {
    return log_.count(kPresentGoodsIDNotification) == 2 && log_.count(kPresentFlowersIDNotification) == 2;
  }));
  // Indexes follow the sending order: the short form is 0 and V5 is 1. The flowers below are read
  // the same way.
  const auto gifts = log_.all(kPresentGoodsIDNotification);
  const auto first = *kPresentGoodsID.payloadOf(gifts[0]);
  EXPECT_EQ(first->srcUserItem->userName, "神秘人");
  EXPECT_EQ(first->dstUserItem->userName, "五号");
  const auto second = *kPresentGoodsID.payloadOf(gifts[1]);
  EXPECT_EQ(second->goodId, "12");
  EXPECT_EQ(second->srcUserItem->userName, "7");  // a blank name shows the id
  const auto flowers = log_.all(kPresentFlowersIDNotification);
  const auto byId = *kPresentFlowersID.payloadOf(flowers[0]);
  EXPECT_EQ(byId->srcUserItem->userName, "管理");
  EXPECT_EQ(byId->flowerNumber, 4);
  const auto byRecord = *kPresentFlowersID.payloadOf(flowers[1]);
  // This name comes from the record sent with the flowers, not from a lookup by id.
  EXPECT_EQ(byRecord->srcUserItem->userName, "甲");
  EXPECT_EQ(session_->getUserItemFromUserListWithUserId("9")->userName, "九哥");
}

// A room flooding the session with chat lines while the main thread is busy: the lines waiting for
// it stay bounded, the newest are handed over after the count of those dropped, and the session
// goes on with the room.
TEST_F(CasSessionChat, AChatFloodWaitsBoundedAndTheGapIsReported) {
  openAndSettle();
  // Created after settling, so it starts empty. Both names share one log because the order between
  // the gap report and the lines is checked.
  testsupport::NotificationLog flood({kNewMsgRecvNotification, kChatLinesSkippedNotification});
  // Has to be larger than kMaxWaiting: the differences below are unsigned and would wrap around
  // otherwise.
  constexpr size_t kSent = 3000;
  server_.floodChatLines(kSent);
  // The main thread does nothing meanwhile: the session's thread takes every line in.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Polls the counters and leaves loop_ alone, since running it would hand lines over and empty
  // the inbox. The deadline turns a stalled flood into a failed assertion instead of a hang.
  while (session_->chatLineCounts().arrived < kSent && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  const auto counts = session_->chatLineCounts();
  ASSERT_EQ(counts.arrived, kSent);
  // Lines that arrived are either waiting or dropped: the two counts add up to kSent.
  EXPECT_EQ(counts.waiting, ChatLineInbox::kMaxWaiting);
  EXPECT_EQ(counts.dropped, kSent - ChatLineInbox::kMaxWaiting);
  loop_.runUntilIdle();
  const auto names = flood.names();
  // One gap report plus the lines that were kept.
  ASSERT_EQ(names.size(), ChatLineInbox::kMaxWaiting + 1);
  EXPECT_EQ(names.front(), kChatLinesSkippedNotification);
  const platform::Notification gap = flood.last(kChatLinesSkippedNotification);
  const auto* skipped = kChatLinesSkipped.payloadOf(gap);
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(skipped->publicLines, kSent - ChatLineInbox::kMaxWaiting);
  EXPECT_EQ(skipped->privateLines, 0u);
  const auto lines = flood.all(kNewMsgRecvNotification);
  // The lines are numbered from 1 and the oldest are dropped. If the limit were 500, 2500 would be
  // gone and the first one kept would be 刷屏 2501.
  EXPECT_EQ((*kNewMsgRecv.payloadOf(lines.front()))->message,
            "刷屏 " + std::to_string(kSent - ChatLineInbox::kMaxWaiting + 1));
  EXPECT_EQ((*kNewMsgRecv.payloadOf(lines.back()))->message, "刷屏 " + std::to_string(kSent));
  // The session still talks with the room.
  session_->sendMessage("还在", 0, false);
  // lines was copied before the send, so its size plus one means that exactly the new line came
  // back.
  EXPECT_TRUE(loop_.runUntil([&] { return flood.count(kNewMsgRecvNotification) == lines.size() + 1; }, 5s));
}

// A room flooding the session with gifts or with notices while the main thread is busy: they wait
// bounded like the chat lines, the newest are posted in order, and the gap is counted.
TEST_F(CasSessionChat, AGiftOrNoticeFloodWaitsBoundedAndTheNewestArePosted) {
  struct Case {
    const char* what;
    peers::ChatServer::Flood kind;
    const char* name;  // of the notifications posted
  };
  const Case cases[] = {{"gifts", peers::ChatServer::Flood::kGifts, kPresentGoodsIDNotification},
                        {"notices", peers::ChatServer::Flood::kSystemMessages, kSystemMsgIDNotification}};
  openAndSettle();
  // The session's counters run on across both passes, so the second expects 3000 + 3000 = 6000
  // arrivals. The first expects exactly 3000, which holds as long as settling puts nothing into
  // this inbox.
  size_t sentBefore = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new log for each kind, so the counts start from zero.
    testsupport::NotificationLog flood({c.name});
    constexpr size_t kSent = 3000;
    // The dropped counter also runs on; the difference gives this pass's share.
    const size_t droppedBefore = session_->roomEventCounts().dropped;
    server_.flood(c.kind, kSent);
    // The main thread does nothing meanwhile: the session's thread takes every one in.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (session_->roomEventCounts().arrived < sentBefore + kSent && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    const auto counts = session_->roomEventCounts();
    ASSERT_EQ(counts.arrived, sentBefore + kSent);
    EXPECT_EQ(counts.waiting, RoomEventInbox::kMaxWaiting);
    EXPECT_EQ(counts.dropped - droppedBefore, kSent - RoomEventInbox::kMaxWaiting);
    loop_.runUntilIdle();
    // Running the loop once empties the inbox, so the second flood has the full limit available
    // again.
    EXPECT_EQ(session_->roomEventCounts().waiting, 0u);
    const auto posted = flood.all(c.name);
    ASSERT_EQ(posted.size(), RoomEventInbox::kMaxWaiting);
    if (c.kind == peers::ChatServer::Flood::kSystemMessages) {
      // Numbered on over the server's life: the chat flood's and the gift flood's came first.
      const size_t last = sentBefore + kSent;
      // The notices are the second pass, so last is 6000. With a limit of 500 the first one kept
      // would be 公告 5501.
      EXPECT_EQ(*posted.front().value<std::string>(kSystemMsgIDNotificationMsgKey),
                "公告 " + std::to_string(last - RoomEventInbox::kMaxWaiting + 1));
      EXPECT_EQ(*posted.back().value<std::string>(kSystemMsgIDNotificationMsgKey), "公告 " + std::to_string(last));
    } else {
      // The flood gives the room's gifts in a cycle of 15: in order, each comes again 15 later.
      for (size_t k = 0; k + 15 < posted.size(); ++k) {
        const auto& gift = *kPresentGoodsID.payloadOf(posted[k]);
        EXPECT_EQ(gift->goodId, (*kPresentGoodsID.payloadOf(posted[k + 15]))->goodId);
        EXPECT_EQ(gift->goodNumber, (*kPresentGoodsID.payloadOf(posted[k + 15]))->goodNumber);
      }
      // 3000 is 200 full cycles of 15. A kSent that is not a multiple of 15 could end on another
      // giver.
      EXPECT_EQ((*kPresentGoodsID.payloadOf(posted.back()))->srcUserItem->userName, "九号");
    }
    sentBefore += kSent;
  }
  // The session still talks with the room.
  testsupport::NotificationLog lines({kNewMsgRecvNotification});
  session_->sendMessage("还在", 0, false);
  EXPECT_TRUE(loop_.runUntil([&] { return lines.count(kNewMsgRecvNotification) == 1; }, 5s));
}

}  // namespace
