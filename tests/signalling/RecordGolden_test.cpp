// Bodies given byte for byte, and the edge cases of the chat-server and
// room-query records that the generated round trips do not reach.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/StruRecord.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasMicMessages.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasRoomMessages.h"
#include "signalling/CqsPackets.h"
#include "support/TestSupport.h"

namespace {

// Only the first `n` bytes count, since Pack returns the length it wrote into a much larger
// buffer. `n` must not be negative, because the cast would turn it into a huge size.
std::string hex(const std::vector<char>& b, int n) { return testsupport::toHex(b.data(), static_cast<size_t>(n)); }
// Sends expected text through bytes and back, so that both sides of a comparison are spelled the
// way toHex spells them, whatever letter case the test uses.
std::string hex(const std::string& h) {
  auto v = testsupport::fromHex(h);
  return testsupport::toHex(v.data(), v.size());
}
std::vector<char> bytes(const std::string& h) {
  auto v = testsupport::fromHex(h);
  return std::vector<char>(v.begin(), v.end());
}

const std::string kName = "\xB2\xE2\xCA\xD4";  // a four-byte GB18030 name

// Numbers travel low byte first: message number 0x040F as 0F04, room 12345 (0x3039) as 39300000,
// user 10001 (0x2711) as 1127 and six zero bytes. A text is preceded by a two-byte count, so the
// four-byte name starts with 0400.
TEST(RecordGolden, LoginForRoom12345) {
  STRU_CL_CAS_LOGIN_ROOM_RQ_V3 r;
  r.roomId = 12345;
  r.clientVersion = STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kClientVersion;
  std::string token;
  // The bytes run from A0 to BF, all different, so a shifted or shortened token shows in the
  // comparison. The token goes out as 32 raw bytes with no count before it.
  for (int i = 0; i < 32; ++i) token.push_back(static_cast<char>(0xA0 + i));
  std::memcpy(r.token, token.data(), 32);
  const int64_t userId = 10001;
  r.extraLen = 8;
  // Copies the id in the host's own byte order. The expected bytes 1127... therefore hold on a
  // little-endian machine.
  std::memcpy(r.extraData, &userId, 8);
  r.userInfo.userId = userId;
  ASSERT_TRUE(StruRecord::SetText(r.userInfo.name, kName));
  r.userInfo.userState = STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kLoginUserState;
  r.ispType = 1;
  r.ninthValue = 0;
  r.tenthValue = STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kIosBrandValue;
  r.eleventhValue = 0;
  r.twelfthValue = 0;

  std::vector<char> buf(2048);
  const int n = r.Pack(buf.data(), static_cast<int>(buf.size()));
  EXPECT_EQ(hex(buf, n), hex("0F04"
                             "39300000"
                             "E803"
                             "0000" +
                             testsupport::toHex(token.data(), 32) + "0800" +
                             "1127000000000000"
                             "1127000000000000"
                             "0400B2E2CAD4"
                             "0000"
                             "00"
                             "FFFFF53F" +
                             "0000000000000000"
                             "0000"
                             "01"
                             "00"
                             "10000000"
                             "0000"
                             "0000"));
  // Pins the number behind the constant as well: the bytes FFFFF53F above are 0x3FF5FFFF with the
  // low byte first.
  EXPECT_EQ(r.kLoginUserState, 0x3FF5FFFF);
}

// These are the values a record has before anything is set or unpacked. They differ from the 1 and
// 0 the login above sends, so a sender that wants those must set them itself.
TEST(RecordGolden, LoginDefaultsOfOlderForms) {
  STRU_CL_CAS_LOGIN_ROOM_RQ_V3 fresh;
  EXPECT_EQ(fresh.userInfo.userState, 0);  // embedded user records start zeroed
  EXPECT_EQ(fresh.ispType, 2);
  EXPECT_EQ(fresh.ninthValue, 255);
}

// Packing into a buffer that only holds the mandatory part gives the older,
// shorter form and leaves the record's own values alone.
TEST(RecordGolden, ShortBufferDropsOnlyTheOptionalGroups) {
  // The first two values differ from their defaults of 2 and 255, so a Pack that reset the fields
  // it leaves out would be caught below.
  STRU_CL_CAS_LOGIN_ROOM_RQ_V3 r;
  r.ispType = 1;
  r.ninthValue = 0;
  r.tenthValue = 16;
  std::vector<char> buf(2048);
  const int full = r.Pack(buf.data(), 2048);
  // Three optional groups end the record: ispType with ninthValue (2 bytes), tenthValue (4), then
  // eleventhValue with twelfthValue (4). Taking them off leaves the shortest form Pack may write.
  const int mandatory = full - 2 - 4 - 4;
  EXPECT_EQ(r.Pack(buf.data(), mandatory), mandatory);
  EXPECT_EQ(r.ispType, 1);
  EXPECT_EQ(r.ninthValue, 0);
  EXPECT_EQ(r.tenthValue, 16);
  // One byte less cuts into the mandatory part, which cannot be dropped, so Pack reports failure
  // with 0 and not a shorter length.
  EXPECT_EQ(r.Pack(buf.data(), mandatory - 1), 0);
}

TEST(RecordGolden, OverlongTextsDoNotPack) {
  std::vector<char> buf(2048);
  STRU_CL_CAS_LOGIN_ROOM_RQ_V3 login;
  // 32 characters still leave room for the terminator in roomPwd, so this login packs.
  EXPECT_TRUE(StruRecord::SetText(login.roomPwd, std::string(32, 'p')));
  EXPECT_GT(login.Pack(buf.data(), 2048), 0);
  // Filling the whole array bypasses SetText and its terminator. Pack has to notice that the text
  // has no end within its array and return 0 instead of reading on into the next field.
  std::memset(login.roomPwd, 'p', sizeof(login.roomPwd));  // no terminator left
  EXPECT_EQ(login.Pack(buf.data(), 2048), 0);

  STRU_CL_CQS_ROOMSERCH_RQ search;
  std::memset(search.roomIdText, '1', sizeof(search.roomIdText));
  EXPECT_EQ(search.Pack(buf.data(), 2048), 0);
  EXPECT_EQ(search.Pack(buf.data(), 0), 0);
  EXPECT_EQ(search.Pack(nullptr, 2048), 0);
}

TEST(RecordGolden, ChatLineHi) {
  STRU_CL_CAS_MESSAGE_DATA_ID m;
  m.styleValue3 = STRU_CL_CAS_MESSAGE_DATA_ID::kDefaultStyleValue3;
  m.fontName = "\xCB\xCE\xCC\xE5";
  m.text = "hi";
  // The 22 bytes are a 12-byte head (2 + 4 + 2 + 4), then a count and 4 bytes of font name, then a
  // count and 2 bytes of text. The styleValue3 of 11 is the 0B00 at offset 6 of the head.
  EXPECT_EQ(m.packDataBuff(), 22);
  // packDataBuff also leaves its result in `content` and `contentLen`, which Pack then sends. It
  // has to run before Pack and again after a change to the text, font or style.
  EXPECT_EQ(m.contentLen, 22);
  EXPECT_EQ(testsupport::toHex(m.content, 22), hex("0000"
                                                   "00000000"
                                                   "0B00"
                                                   "00000000"
                                                   "0400CBCECCE5"
                                                   "02006869"));

  std::vector<char> buf(2048);
  // These fields lie outside the content, so they may be set after packDataBuff.
  m.roomId = 1;
  m.isPrivate = 1;
  m.dstUserId = 5;
  const int n = m.Pack(buf.data(), 2048);
  EXPECT_EQ(n, 2 + 4 + 8 + 4 + 8 + 1 + 2 + 22 + 1);
  EXPECT_EQ(buf[2 + 4 + 8 + 4 + 8], 1);  // private travels after the receiver id

  STRU_CL_CAS_MESSAGE_DATA_ID back;
  ASSERT_TRUE(back.UnPack(buf.data(), n));
  // The second half of reading a chat line: UnPack restores the content bytes and their length,
  // and unpackDataBuff then splits them into style, font name and text.
  ASSERT_TRUE(back.unpackDataBuff());
  EXPECT_EQ(back.text, "hi");
  EXPECT_EQ(back.fontName, m.fontName);
  EXPECT_EQ(back.styleValue3, 11);
}

struct ContentCase {
  const char* what;
  std::string content;  // hex
  bool ok;
  // Compared for failing cases too, so a refused split must leave the text empty.
  std::string text;
};

// The content's counts must stay inside its own length, even where the array
// holds more bytes beyond it.
TEST(RecordGolden, ChatContentSplit) {
  // Each case except the three-byte one starts with the 12-byte head, followed by the font count
  // and the text count. In the second case the text count is 3 while only the two bytes of "hi"
  // lie inside the content.
  const std::vector<ContentCase> cases = {
      {"empty text",
       "0000000000000B0000000000"
       "0000"
       "0000",
       true, ""},
      {"text count past the content",
       "0000000000000B0000000000"
       "0000"
       "0300"
       "6869",
       false, ""},
      {"font count past the content",
       "0000000000000B0000000000"
       "0900"
       "0000",
       false, ""},
      {"content shorter than its head", "000000", false, ""},
      {"bytes after the text are ignored",
       "0000000000000B0000000000"
       "0000"
       "0100"
       "6869",
       true, "h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    STRU_CL_CAS_MESSAGE_DATA_ID m;
    auto b = bytes(c.content);
    // Puts readable bytes behind the content. With a text count of 3, a check against the array
    // size would accept "hix"; only a check against contentLen refuses it.
    std::memset(m.content, 'x', sizeof(m.content));
    std::memcpy(m.content, b.data(), b.size());
    m.contentLen = static_cast<uint16_t>(b.size());
    EXPECT_EQ(m.unpackDataBuff(), c.ok);
    EXPECT_EQ(m.text, c.text);
  }
  STRU_CL_CAS_MESSAGE_DATA_ID big;
  // 16 is the head of 12 plus the two counts, with an empty font name. 2033 letters thus fill the
  // limit of 2049 exactly, and one more makes packDataBuff return 0.
  big.text.assign(2049 - 16, 'a');
  EXPECT_EQ(big.packDataBuff(), 2049);
  big.text.push_back('a');
  EXPECT_EQ(big.packDataBuff(), 0);
}

// The info type takes two bytes and goes out as 6. The last eight bytes belong to nothing set here
// and must be zero.
TEST(RecordGolden, ServerInfoRequestForMediaServers) {
  STRU_CL_CAS_SERVER_INFO_RQ r;
  r.roomId = 1;
  r.userId = 2;
  r.sessionKey = 3;
  r.infoType = STRU_CL_CAS_SERVER_INFO_RQ::kMediaServers;
  std::vector<char> buf(64);
  const int n = r.Pack(buf.data(), 64);
  EXPECT_EQ(hex(buf, n), hex("EB03"
                             "01000000"
                             "0200000000000000"
                             "03000000"
                             "0600"
                             "0000000000000000"));
}

TEST(RecordGolden, LongerAskActionForms) {
  std::vector<char> buf(2048);
  STRU_CL_CAS_ASK_ACTION_RQ v1;
  STRU_CL_CAS_ASK_ACTION_RQ_V2 v2;
  STRU_CL_CAS_ASK_ACTION_RQ_V3 v3;
  // Only the lengths are compared, so the three forms can share one buffer. They come to 31, 117
  // and 141 bytes: each later form keeps the length of the one before and adds to it.
  const int n1 = v1.Pack(buf.data(), 2048);
  const int n2 = StruRecord::Pack(v2, v2.kMsgId, buf.data(), 2048);
  const int n3 = StruRecord::Pack(v3, v3.kMsgId, buf.data(), 2048);
  EXPECT_EQ(n1, 2 + 4 + 8 + 4 + 8 + 1 + 4);
  EXPECT_EQ(n2, n1 + 2 * (27 + 16));
  EXPECT_EQ(n3, n2 + 24);
}

TEST(RecordGolden, RoomSearchFor123456) {
  STRU_CL_CQS_ROOMSERCH_RQ r;
  r.roomIdCount = 1;
  // The room number is sent twice: as counted text (0600, then the six digits) and as a number,
  // where 123456 is 0x1E240 and travels as 40E20100. Both have to be filled in.
  ASSERT_TRUE(StruRecord::SetText(r.roomIdText, "123456"));
  r.fixedValue = STRU_CL_CQS_ROOMSERCH_RQ::kFixedValue;
  r.roomIds[0] = 123456;
  std::vector<char> buf(2048);
  const int n = r.Pack(buf.data(), 2048);
  EXPECT_EQ(n, 46);
  EXPECT_EQ(hex(buf, n), hex("A50F"
                             "0000000000000000"
                             "00000000"
                             "00"
                             "00000000"
                             "01000000"
                             "0600313233343536" +
                             std::string("03") +
                             "40E20100"
                             "00000000"
                             "00000000"
                             "0000"));
}

TEST(RecordGolden, WorldGiftAsk) {
  STRU_CL_CQS_INFO_ASK_RQ r;
  r.askType = STRU_CL_CQS_INFO_ASK_RQ::kWorldGifts;
  r.fixedValue = STRU_CL_CQS_INFO_ASK_RQ::kFixedValue;
  std::vector<char> buf(2048);
  const int n = r.Pack(buf.data(), 2048);
  // After the message number, the only nonzero field is a four-byte 16. A field added or widened
  // before it would move that 10 and fail the comparison below.
  EXPECT_EQ(n, 38);
  EXPECT_EQ(hex(buf, n), hex("A80F"
                             "0000000000000000"
                             "00000000"
                             "00000000"
                             "0000"
                             "0000000000000000" +
                             std::string("10000000") +
                             "00000000"
                             "0000"));
}

// A 4023 body announcing `count` rooms and holding `entries` whole entries, the
// i-th with address `addr[i]` and port 8016, then `tail` bytes.
std::vector<char> roomList(int count, const std::vector<uint32_t>& addrs, const std::string& tailHex) {
  std::vector<char> body = bytes(
      "B70F"
      "0000000000000000"
      "00000000"
      "00"
      "00000000"
      "00000000");
  // The count is written independently of `addrs`, so a body can announce more rooms than it
  // carries, or a negative number: -3 becomes FDFFFFFF.
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
  for (size_t i = 0; i < addrs.size(); ++i) {
    STRU_CL_ROOM_INFO_V2 room;
    // Ids count up from 1000, so a second entry would begin with 1001, or E9030000. The cut-short
    // case uses that start as its tail.
    room.roomId = static_cast<int>(1000 + i);
    room.casAddr = addrs[i];
    room.casPort = addrs[i] == 0 ? 0 : 8016;
    char buf[128];
    CStdSerialize s(buf, sizeof(buf), CStdSerialize::STORE);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a vector.
    EXPECT_TRUE(room.Serialize(s));
    body.insert(body.end(), buf, buf + s.GetDataLen());
    // Eight more bytes follow the room record in each entry; without them the next entry would be
    // read from the wrong place.
    body.insert(body.end(), 8, '\0');
  }
  auto tail = bytes(tailHex);
  body.insert(body.end(), tail.begin(), tail.end());
  return body;
}

struct RoomListCase {
  const char* what;
  int count;
  std::vector<uint32_t> addrs;
  std::string tail;
  bool ok;
  int held;
  // May be shorter than the ten slots; a slot without an entry here is expected to be unusable.
  std::vector<bool> usable;
};

TEST(RecordGolden, RoomListEntries) {
  const uint32_t a = 0x0100000A;  // 10.0.0.1
  // heldCount is the announced count limited to 0 through 10, while roomCount keeps the raw
  // number: 12 gives 10 and -3 gives 0. It does not show that the entries arrived: the cut-short
  // body still holds 2 but only the first is usable, so readers must ask isUsableRoom.
  const std::vector<RoomListCase> cases = {
      {"one room", 1, {a}, "", true, 1, {true}},
      {"twelve announced, ten held", 12, std::vector<uint32_t>(12, a), "", true, 10, std::vector<bool>(10, true)},
      {"address 0", 2, {a, 0}, "", true, 2, {true, false}},
      {"second entry cut short", 2, {a}, "E903000000", false, 2, {true, false}},
      {"count negative", -3, {}, "", true, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto body = roomList(c.count, c.addrs, c.tail);
    STRU_CL_CQS_ROOM_LIST_ID_V3 r;
    EXPECT_EQ(r.UnPack(body.data(), static_cast<int>(body.size())), c.ok);
    EXPECT_EQ(r.roomCount, c.count);
    EXPECT_EQ(r.heldCount(), c.held);
    // Asks for all ten slots, including those past heldCount, which must answer false.
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(r.isUsableRoom(i), i < static_cast<int>(c.usable.size()) && c.usable[i]) << i;
    }
  }
  auto body = roomList(1, {a}, "");
  STRU_CL_CQS_ROOM_LIST_ID_V3 r;
  ASSERT_TRUE(r.UnPack(body.data(), static_cast<int>(body.size())));
  EXPECT_EQ(r.rooms[0].room.casPort, 8016);
  // The address's first octet travels first.
  const std::string wire = hex(body, static_cast<int>(body.size()));
  // The address bytes 0A 00 00 01 are followed directly by port 8016, which is 0x1F50 and travels
  // as 501F.
  EXPECT_NE(wire.find(hex("0A000001501F")), std::string::npos);
}

TEST(RecordGolden, LoginReplyKeyAndTrailingGroup) {
  // result 1, empty reason, session key 9, key of `keyLen` bytes, then the rest.
  auto reply = [](int keyLen, bool trailing) {
    std::vector<char> b = bytes(
        "EA03"
        "0000000000000000"
        "00000000"
        "01"
        "0000"
        "09000000");
    b.push_back(static_cast<char>(keyLen));
    // The high byte of the key length is fixed at 0, so this helper is good for lengths below 256.
    b.push_back(0);
    b.insert(b.end(), static_cast<size_t>(keyLen), 'k');
    auto rest = bytes(
        "0000"
        "07000000"
        "10000000"
        "00000000"
        "00"
        "00"
        "0800"
        "31302E302E302E31"
        "5000");
    b.insert(b.end(), rest.begin(), rest.end());
    if (trailing) b.insert(b.end(), 40, '\x01');
    return b;
  };
  auto b = reply(16, false);
  STRU_CL_CAS_LOGIN_ROOM_RS r;
  ASSERT_TRUE(r.UnPack(b.data(), static_cast<int>(b.size())));
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.sessionKey, 9);
  EXPECT_EQ(r.keyLen, 16);
  EXPECT_EQ(r.roomStatus, 16);
  EXPECT_EQ(StruRecord::TextOf(r.mediaAddr), "10.0.0.1");
  EXPECT_EQ(r.mediaPort, 80);
  // Without the trailing group, UnPack still succeeds and value16 stays 0.
  EXPECT_EQ(r.value16, 0);

  auto t = reply(16, true);
  STRU_CL_CAS_LOGIN_ROOM_RS withTail;
  ASSERT_TRUE(withTail.UnPack(t.data(), static_cast<int>(t.size())));
  // Eight bytes of 01 read the same in either byte order, so this shows that the group was read,
  // not how its bytes are ordered.
  EXPECT_EQ(withTail.value16, 0x0101010101010101);

  // The body really carries all 66 key bytes, so the refusal comes from the limit on the key and
  // not from a short body. Fields before the key are already filled by then, as sessionKey shows,
  // and later ones keep their zeros. A false result therefore does not mean an untouched record.
  auto bad = reply(66, false);
  STRU_CL_CAS_LOGIN_ROOM_RS r2;
  EXPECT_FALSE(r2.UnPack(bad.data(), static_cast<int>(bad.size())));
  EXPECT_EQ(r2.sessionKey, 9);
  EXPECT_EQ(r2.roomProperty, 0);
  EXPECT_EQ(r2.mediaPort, 0);
}

TEST(RecordGolden, MemberListWithoutMembers) {
  auto b = bytes(
      "1004"
      "00000000"
      "0000");
  STRU_CL_CAS_USER_INFO_LIST_ID_V4 r;
  ASSERT_TRUE(r.UnPack(b.data(), static_cast<int>(b.size())));
  EXPECT_TRUE(r.users.empty());
  // A count far beyond the body makes no more records than the body holds.
  auto big = bytes(
      "1104"
      "00000000"
      "FFFF");
  STRU_CL_CAS_USER_INFO_LIST_ID_V5 r5;
  EXPECT_FALSE(r5.UnPack(big.data(), static_cast<int>(big.size())));
  // Sizing the list from the count before reading would leave 65535 records here. At most the one
  // entry being read when the body ran out may remain, while `count` keeps the announced number.
  EXPECT_LE(r5.users.size(), 1u);
  EXPECT_EQ(r5.count, 0xFFFF);
}

TEST(RecordGolden, MicStatesWithoutOptionalGroup) {
  std::vector<char> b = bytes(
      "0104"
      "0200");
  b.insert(b.end(), 64, '\0');
  STRU_CL_CAS_MIC_STATE_ID r;
  ASSERT_TRUE(r.UnPack(b.data(), static_cast<int>(b.size())));
  EXPECT_EQ(r.heldCount(), 2);
  EXPECT_EQ(r.flag, 0);
  // The optional group is five bytes, with the flag last. Appending it to the same body shows that
  // the older form is the longer one cut off before this group.
  b.insert(b.end(), {0, 0, 0, 0, 1});
  STRU_CL_CAS_MIC_STATE_ID withFlag;
  ASSERT_TRUE(withFlag.UnPack(b.data(), static_cast<int>(b.size())));
  EXPECT_EQ(withFlag.flag, 1);
}

TEST(RecordGolden, RoomPropertyValueLengthOutOfRange) {
  // The length is low byte first, so 0102 is 0x0201, or 513.
  for (const char* len : {"FFFF", "0102"}) {  // -1 and 513
    std::vector<char> b = bytes(std::string("F803"
                                            "01"
                                            "0500") +
                                len);
    // 600 bytes follow, so a value of 513 would fit in the body; it has to be refused for its
    // length alone.
    b.insert(b.end(), 600, '\0');
    STRU_CL_CAS_ROOM_PROPERTY_ID r;
    EXPECT_FALSE(r.UnPack(b.data(), static_cast<int>(b.size()))) << len;
  }
}

}  // namespace
