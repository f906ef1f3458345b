/*
 * Checks the JavaScript calls that put chat lines, arrivals, gifts, flowers and notices on the
 * room's chat board. Small builders make one event record each; buildChatBoardScript turns a
 * record and a room context into a call, which is compared character by character, so a changed
 * space or field order fails. The text helpers are tested first, because the expected calls rest
 * on their escaping and digit checks. An event that can't be shown yields an empty script instead
 * of an error.
 */
#include "roomchat/boards/ChatBoardScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataservice/UserItem.h"
#include "roomchat/boards/ChatScriptText.h"
#include "roomkit/PresentGoodsKeys.h"
#include "signalling/CasSessionNotifications.h"

namespace {

// The equipment value appears twice in the expected calls: as a decimal nobility number and, in
// base two, as a dyid string. So 5 gives 5 and '101', while the default 0 gives 0 and ''.
std::shared_ptr<UserItem> user(const std::string& id, const std::string& name, uint64_t equip = 0, int32_t oemid = 0) {
  auto u = std::make_shared<UserItem>();
  u->userID = id;
  u->userName = name;
  u->userEquipState = equip;
  u->oemid = oemid;
  return u;
}

// The receiver's oemid, not the sender's, ends up as the sixth argument of showMessage: a line to
// a user with oemid 7 expects '7', a line from that user to everybody expects '0'.
ChatBoardLine chat(const std::shared_ptr<UserItem>& src, const std::shared_ptr<UserItem>& dst, const std::string& text,
                   bool isPrivate = false) {
  auto item = std::make_shared<SendMessageItem>();
  item->srcUserItem = src;
  item->dstUserItem = dst;
  item->message = text;
  item->isPrivate = isPrivate;
  return {ChatBoardNotice::kChatLine, std::shared_ptr<const SendMessageItem>(item)};
}

// Kind 1 is an arrival, 2 a departure and 3 an arrival by car, which also needs a card mark on the
// user.
ChatBoardLine entry(const std::shared_ptr<UserItem>& who, int kind) {
  return {ChatBoardNotice::kEnter, platform::UserInfo{{kUserEnterOrLeaveIDNotificationUserItemKey, who},
                                                      {kUserEnterOrLeaveIDNotificationTypeKey, kind}}};
}

// The car number is read from the [CA:n] part of the card text; the [UID:n] part used in the cases
// carries this user's own id, 501.
std::shared_ptr<UserItem> withCar(const std::string& card) {
  auto u = user("501", "车主", 5);
  u->originalCardId = card;
  return u;
}

ChatBoardLine notice(int type, const std::string& text) {
  return {ChatBoardNotice::kSystem,
          platform::UserInfo{{kNewSystemMsgIDNotificationTypeKey, type}, {kSystemMsgIDNotificationMsgKey, text}}};
}

// The first field is the id of the user looking at the board, the second the room's number of
// places. With 1 there, arrivals and departures are both sent as kind 4 instead of 1 and 2, but a
// car keeps kind 3.
const ChatBoardScriptContext kRoom{"1000", 3};
const ChatBoardScriptContext kOneMicRoom{"1000", 1};

}  // namespace

TEST(ChatScriptText, TextsBetweenApostrophesAreEscapedSoNothingEndsTheString) {
  struct Case {
    std::string in;
    std::string out;
  };
  // In a C++ literal \x takes every hex digit that follows, so a new case must not put 0-9 or a-f
  // straight after such a byte. Double quotes stay as they are because the string is delimited by
  // apostrophes. The no-break space and the dash share leading bytes with escaped characters (c2
  // 85, e2 80 a8), so they prove that the whole sequence is examined.
  const std::vector<Case> cases = {
      {"plain 中文", "plain 中文"},
      {"ends in \\", "ends in \\\\"},
      {"it's", "it\\'s"},
      {"a\nb\rc", "a\\nb\\rc"},
      {"\"double\"", "\"double\""},
      {"tab\tbell\x07", "tab\\u0009bell\\u0007"},
      {"del\x7f", "del\\u007F"},
      {"c1\xc2\x85", "c1\\u0085"},
      {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls\\u2028ps\\u2029"},
      {"nbsp\xc2\xa0 dash\xe2\x80\x94", "nbsp\xc2\xa0 dash\xe2\x80\x94"},
      {"</script>", "</script>"},
  };
  for (const auto& c : cases) EXPECT_EQ(chat_script::escaped(c.in), c.out) << c.in;
}

// Ids go into some calls without quotes, so the digit check is what keeps other script out of
// them. It also limits length: the last bad value is all digits, but 21 of them.
TEST(ChatScriptText, EquipmentWordsInBaseTwoAndIdsAsDigits) {
  EXPECT_EQ(chat_script::binary(0), "");
  EXPECT_EQ(chat_script::binary(5), "101");
  EXPECT_EQ(chat_script::binary(1), "1");
  EXPECT_EQ(chat_script::binary(UINT64_MAX), std::string(64, '1'));
  EXPECT_TRUE(chat_script::isDigits("10000012345"));
  for (const char* bad : {"", "12a", "1,2", "1);alert(1", " 12", "-5", "123456789012345678901"}) {
    EXPECT_FALSE(chat_script::isDigits(bad)) << bad;
  }
  EXPECT_EQ(chat_script::percentEscaped("管 a!*'();:@&=+$,/?%#[]"),
            "%E7%AE%A1%20a%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
  // Invalid UTF-8 empties the whole result; the valid part before it isn't kept.
  EXPECT_EQ(chat_script::percentEscaped("bad\xff"), "");
}

TEST(ChatBoardScript, EachEventBecomesExactlyItsScriptCall) {
  const auto me = user("1000", "我自己", 5);
  const auto anna = user("2001", "安娜", 0, 7);
  // The apostrophe and line feed in this name send the escaping through the full builder, not just
  // the helper.
  const auto bo = user("2002", "Bo'\n", 6);
  // The record has an equipment value for the sender only, so the expected dstnobility is 0 and
  // dstdyid '' although the receiver is the viewer, who has 5 elsewhere.
  platform::UserInfo gift{{PRESENT_INROOM_SRCUSER_NAME_KEY, std::string("安娜")},
                          {PRESENT_INROOM_SRCUSER_ID_KEY, std::string("2001")},
                          {PRESENT_INROOM_DSTUSER_NAME_KEY, std::string("我自己")},
                          {PRESENT_INROOM_DSTUSER_ID_KEY, std::string("1000")},
                          {PRESENT_INROOM_GIFT_ID_KEY, 31},
                          {PRESENT_INROOM_GIFT_NUMBER_KEY, std::string("3")},
                          {PRESENT_INROOM_GIFT_NAME_KEY, std::string("玫瑰")},
                          {PRESENT_INROOM_GIFT_UNIT_KEY, std::string("朵")},
                          {PRESENT_INROOM_SRCUSEREQUIPSTATE_KEY, uint64_t{5}}};
  auto flowers = std::make_shared<PresentFlowerItem>();
  flowers->srcUserItem = me;
  flowers->dstUserItem = anna;
  flowers->flowerNumber = 2;
  struct Case {
    const char* what;
    ChatBoardLine line;
    ChatBoardScriptContext room;
    std::string script;
    bool isMySelf;
  };
  // The viewer as sender gets id '0'; as receiver, the name '您' and id '1'. Car numbers count from
  // 13000 to 18000 inclusive, with 12999 and 18001 just outside, and are compared as numbers, so
  // 0013500 becomes 13500. An empty text drops a plain notice but not the song invitation, whose
  // call doesn't use it. The last two cases give a payload of the wrong kind and a null record:
  // both must end in an empty script, not a crash.
  const std::vector<Case> cases = {
      {"line to everybody", chat(anna, user("0", "大家"), "hi [emid:20001]"), kRoom,
       "javascript:showMessage('安娜','2001','大家','0','hi [emid:20001]','0',{is_private:0,srcnobility:0,"
       "dstnobility:0,srcdyid:'',dstdyid:''})",
       false},
      {"own line, private, to Bo", chat(me, bo, "a\\", true), kRoom,
       "javascript:showMessage('我自己','0','Bo\\'\\n','2002','a\\\\','0',{is_private:1,srcnobility:5,dstnobility:6,"
       "srcdyid:'101',dstdyid:'110'})",
       true},
      {"line to me", chat(anna, me, "你好"), kRoom,
       "javascript:showMessage('安娜','2001','您','1','你好','0',{is_private:0,srcnobility:0,dstnobility:5,"
       "srcdyid:'',dstdyid:'101'})",
       false},
      {"sender id 0 counts as me", chat(user("0", "我"), anna, "x"), kRoom,
       "javascript:showMessage('我','0','安娜','2001','x','7',{is_private:0,srcnobility:0,dstnobility:0,"
       "srcdyid:'',dstdyid:''})",
       true},
      {"arrival", entry(anna, 1), kRoom, "javascript:roomMessage('安娜', 1, {nobility:0,self:0,srcdyid:''})", false},
      {"departure", entry(bo, 2), kRoom, "javascript:roomMessage('Bo\\'\\n', 2, {nobility:6,self:0,srcdyid:'110'})",
       false},
      {"own arrival in a one-player room", entry(me, 1), kOneMicRoom,
       "javascript:roomMessage('我自己', 4, {nobility:5,self:1,srcdyid:'101'})", false},
      {"departure in a one-player room", entry(anna, 2), kOneMicRoom,
       "javascript:roomMessage('安娜', 4, {nobility:0,self:0,srcdyid:''})", false},
      {"car 13000", entry(withCar("[UID:501][CA:13000]"), 3), kOneMicRoom,
       "javascript:roomMessage('车主', 3, {nobility:5,self:0,carid:13000,srcdyid:'101'})", false},
      {"car 18000", entry(withCar("x[UID:501][CA:18000]"), 3), kRoom,
       "javascript:roomMessage('车主', 3, {nobility:5,self:0,carid:18000,srcdyid:'101'})", false},
      {"car with leading zeros is its number", entry(withCar("[UID:501][CA:0013500]"), 3), kRoom,
       "javascript:roomMessage('车主', 3, {nobility:5,self:0,carid:13500,srcdyid:'101'})", false},
      {"car 12999", entry(withCar("[UID:501][CA:12999]"), 3), kRoom, "", false},
      {"car 18001", entry(withCar("[UID:501][CA:18001]"), 3), kRoom, "", false},
      {"car without a mark", entry(withCar(""), 3), kRoom, "", false},
      {"gift to me",
       {ChatBoardNotice::kGift, gift},
       kRoom,
       "javascript:showGift('安娜','2001','您','1','31','3','玫瑰','','朵',{srcnobility:5,dstnobility:0,"
       "srcdyid:'101',dstdyid:''})",
       false},
      {"own flowers",
       {ChatBoardNotice::kFlower, std::shared_ptr<const PresentFlowerItem>(flowers)},
       kRoom,
       "javascript:showFlowers('您','0','安娜','2001','2','0',{srcnobility:5,dstnobility:0,srcdyid:'101',"
       "dstdyid:''})",
       true},
      {"notice", notice(0, "房间公告: it's\xe2\x80\xa8ok"), kRoom, "javascript:sysMessage('房间公告: it\\'s\\u2028ok')",
       false},
      {"empty notice", notice(2, ""), kRoom, "", false},
      {"welcome", notice(8, "1"), kRoom, "javascript:funMessage({type:1,kuvkuv_id:1000})", false},
      {"song invitation", notice(13, ""), kRoom, "javascript:funMessage({type:2,kuvkuv_id:1000})", false},
      {"welcome for an id that is not digits", notice(8, "1"), {"10);alert(1", 3}, "", false},
      {"chat line in a gift's place", {ChatBoardNotice::kGift, chat(anna, me, "x").data}, kRoom, "", false},
      {"missing record", {ChatBoardNotice::kChatLine, std::shared_ptr<const SendMessageItem>()}, kRoom, "", false},
  };
  for (const auto& c : cases) {
    const auto built = buildChatBoardScript(c.line, c.room);
    EXPECT_EQ(built.text, c.script) << c.what;
    // This flag marks the viewer's own chat lines and flowers. The viewer's own arrival leaves it
    // false and is told by self:1 inside the script.
    EXPECT_EQ(built.isMySelf, c.isMySelf) << c.what;
    // The history flag follows the kind of event alone. It's true even where the script is empty,
    // as for the empty notice, so it doesn't show that there is text to keep.
    EXPECT_EQ(built.storeInHistory, c.line.notice != ChatBoardNotice::kEnter) << c.what;
  }
}

TEST(ChatBoardScript, ManagerNoticesNameBothUsersAndDropIdsThatAreNotDigits) {
  const auto manager = user("3001", "管理 A&B", 2);
  const auto target = user("3002", "小明", 1);
  // The outer record holds both type keys. Type 4 alone would give a plain sysMessage; the manager
  // key beside it selects the manager's call, and the details are taken from the inner record.
  const auto temporary = [&](const std::shared_ptr<UserItem>& m, const std::string& currentId) {
    platform::UserInfo inner{{kSystemMsg_TemporaryAdmin_ManagerUserItemKey, m},
                             {kSystemMsg_TemporaryAdmin_UserItemKey, target},
                             {kSystemMsg_TemporaryAdmin_ManagerORCancel, 1},
                             {kSystemMsg_TemporaryAdmin_CurrentId, currentId}};
    return ChatBoardLine{ChatBoardNotice::kSystem, platform::UserInfo{{kManagerSystemMsgIDNotificationTypeKey, 1},
                                                                      {kNewSystemMsgIDNotificationTypeKey, 4},
                                                                      {kNewSystemMsgIDNotificationDictKey, inner}}};
  };
  // Names are percent-escaped here, so & becomes %26, while the three ids stand unquoted and must
  // be digits.
  EXPECT_EQ(buildChatBoardScript(temporary(manager, "1000"), kRoom).text,
            "javascript:commonSystemMessage({srcusername:'%E7%AE%A1%E7%90%86%20A%26B',srcuserid:3001,"
            "dstusername:'%E5%B0%8F%E6%98%8E',dstuserid:3002,currentid:1000,subtype:1,type:1,srcnobility:2,"
            "dstnobility:1,srcdyid:'10',dstdyid:'1'})");
  // One bad id discards the whole call, and the dropped field is then filled, so the loss can be
  // noticed.
  const auto dropped = buildChatBoardScript(temporary(manager, "1000});alert(1"), kRoom);
  EXPECT_EQ(dropped.text, "");
  EXPECT_FALSE(dropped.dropped.empty());
  EXPECT_EQ(buildChatBoardScript(temporary(user("x1", "m"), "1000"), kRoom).text, "");

  platform::UserInfo said{{kSystemMsg_SrcUserItemKey, manager}, {kSystemMsg_MsgContentKey, std::string("今晚8点'见'")}};
  // The manager types 2 and 3 are sent to the page as 1 and 2. Unlike the call above, this one
  // quotes the id and escapes name and text with backslashes.
  for (const int type : {2, 3}) {
    const ChatBoardLine broadcast{
        ChatBoardNotice::kSystem,
        platform::UserInfo{{kManagerSystemMsgIDNotificationTypeKey, type}, {kNewSystemMsgIDNotificationDictKey, said}}};
    EXPECT_EQ(buildChatBoardScript(broadcast, kRoom).text,
              "javascript:gbMessage('管理 A&B', '3001', '今晚8点\\'见\\'', {srcnobility:2,is_private:0,type:" +
                  std::to_string(type - 1) + ",srcdyid:'10'})");
  }
  const ChatBoardLine unknown{ChatBoardNotice::kSystem,
                              platform::UserInfo{{kManagerSystemMsgIDNotificationTypeKey, 4}}};
  EXPECT_EQ(buildChatBoardScript(unknown, kRoom).text, "");
}

// The tip carries the text unescaped, since the backslashes belong only to the script string. The
// fallback "-" tells a missing tip from an empty one: type 2 with no text still raises a tip,
// though its script is empty.
TEST(ChatBoardScript, NoticesOfTypesTwoAndFourAlsoRaiseTheTipWithThePlainText) {
  const auto tipped = buildChatBoardScript(notice(4, "禁言'5分钟'"), kRoom);
  EXPECT_EQ(tipped.tip.value_or("-"), "禁言'5分钟'");
  EXPECT_EQ(tipped.text, "javascript:sysMessage('禁言\\'5分钟\\'')");
  EXPECT_EQ(buildChatBoardScript(notice(2, ""), kRoom).tip.value_or("-"), "") << "an empty notice: the tip only";
  EXPECT_FALSE(buildChatBoardScript(notice(3, "x"), kRoom).tip.has_value());
}
