// Microphone slots, media configurations and room event records built from the
// chat-server and room-query records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "foundation/StruRecord.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasMicMessages.h"
#include "signalling/CqsPackets.h"
#include "signalling/PresentFlowerItem.h"
#include "signalling/PresentGoodsItem.h"
#include "signalling/QVMicItem.h"
#include "signalling/SendMessageItem.h"

namespace {

// A session stand-in: knows some members by id; answers the slot's questions.
class FakeSession : public MicItemDataSource {
 public:
  // Keyed by the id in decimal text, the form in which known() looks it up.
  std::map<std::string, std::shared_ptr<UserItem>> members;
  std::optional<std::string> fmsAddr;
  std::optional<std::string> roomId;
  std::vector<MediaConfigItem> configs;

  // An id missing from members gets a fresh user named after the id, and the map stays as it was.
  // Two calls for such an id therefore give two separate objects, whereas a listed member comes
  // back as the same shared object each time.
  std::shared_ptr<UserItem> known(const std::string& id) const {
    auto it = members.find(id);
    if (it != members.end()) return it->second;
    auto u = std::make_shared<UserItem>();
    u->userID = id;
    u->userName = id;
    return u;
  }
  std::shared_ptr<UserItem> getUserItemWithUserId(const std::string& id) const override { return known(id); }
  std::optional<std::string> getRTMPAddrWithMicItem(QVMicItem&) override { return fmsAddr; }
  std::optional<std::string> getRoomIdMicItem(QVMicItem&) override { return roomId; }
  std::optional<MediaConfigItem> getVideoConfigItemWithMicIndex(int index) override {
    // The negative test comes before the cast, which would turn -1 into a huge unsigned value. An
    // index equal to the size has no answer: with two configurations, indexes 0 and 1 are answered
    // and 2 is not.
    if (index < 0 || static_cast<size_t>(index) >= configs.size()) return std::nullopt;
    return configs[static_cast<size_t>(index)];
  }

  static std::shared_ptr<UserItem> member(const std::string& id, const std::string& name) {
    auto u = std::make_shared<UserItem>();
    u->userID = id;
    u->userName = name;
    return u;
  }
};

// The loop has no bound of its own, so the caller must keep `videos` within the record's array.
// Widths grow by 320 for each entry (320, 640, 960), which lets a test notice entries taken in the
// wrong order.
STRU_CL_CAS_MEDIA_CONFIG_ID mediaConfig(int videos) {
  STRU_CL_CAS_MEDIA_CONFIG_ID m;
  m.audio.codecType = 200;  // reads as signed 8 bits
  m.audio.sampleRate = 48000;
  m.audio.channels = 2;
  m.audio.bandwidth = 0xFFFF;
  m.videoCount = static_cast<uint8_t>(videos);
  for (int i = 0; i < videos; ++i) {
    m.videos[i].width = static_cast<int16_t>(320 * (i + 1));
    m.videos[i].height = 240;
    m.videos[i].framesPerSecond = 15;
  }
  return m;
}

TEST(MediaConfigItem, OneItemPerVideoConfiguration) {
  auto items = MediaConfigItem::itemsWithMediaConfig(mediaConfig(3));
  ASSERT_EQ(items.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].micIndex, i);
    EXPECT_EQ(items[i].videoWidth, 320.0f * static_cast<float>(i + 1));
    EXPECT_EQ(items[i].audioSampleRate, 48000);
    EXPECT_EQ(items[i].audioChannels, 2);
    // The byte 200 has its top bit set, so as a signed value it is 200 - 256 = -56.
    EXPECT_EQ(items[i].audioCodeType, -56);
    // Likewise 0xFFFF in signed 16 bits is 65535 - 65536 = -1.
    EXPECT_EQ(items[i].audioBandWidth, -1);
  }
  // The audio part is filled here too, but items follow the video count, so zero videos give an
  // empty list.
  EXPECT_TRUE(MediaConfigItem::itemsWithMediaConfig(mediaConfig(0)).empty());
}

// Speaker 7 is a listed member and manager 9 is not, so one slot shows both outcomes of the
// session's lookup.
TEST(QVMicItem, SlotFromMicState) {
  auto session = std::make_shared<FakeSession>();
  session->members["7"] = FakeSession::member("7", "speaker");
  session->fmsAddr = "10.0.0.5";
  session->roomId = "12345";
  session->configs = MediaConfigItem::itemsWithMediaConfig(mediaConfig(2));

  STRU_MIC_STATE_INFO info;
  info.micIndex = 2;
  info.micState = 3;
  info.managerUserId = 9;
  info.speakerUserId = 7;
  info.micTime = 11;
  info.audioChannelId = -5;
  // The lowest 32-bit value: its text must keep the minus sign and all ten digits.
  info.videoChannelId = static_cast<int>(0x80000000u);
  auto slot = QVMicItem::initWithMicStateStru(info, session);
  // Compares pointers, not contents: a copy with the same id and name would fail.
  EXPECT_EQ(slot->speakUserItem, session->members["7"]);  // the session's own member
  EXPECT_EQ(slot->managerUserItem->userName, "9");
  EXPECT_EQ(slot->audioChannelID, "-5");
  EXPECT_EQ(slot->videoChannelID, "-2147483648");
  EXPECT_EQ(slot->micTime, 11);
  EXPECT_EQ(slot->rtmpUrl(), "rtmp://10.0.0.5/chat/stream_room_12345_3_v");
  EXPECT_FALSE(slot->videoConfigItem.has_value());  // two configurations, slot 2

  // Only the index changes, to the last one that has a configuration, so the pair of slots pins
  // both sides of the range limit.
  info.micIndex = 1;
  auto second = QVMicItem::initWithMicStateStru(info, session);
  ASSERT_TRUE(second->videoConfigItem.has_value());
  EXPECT_EQ(second->videoConfigItem->micIndex, 1);
}

TEST(QVMicItem, SlotWithoutAnswers) {
  STRU_CL_CAS_SPEAKER_CHANNEL_ID info;
  info.micIndex = 0;
  info.speakerUserId = 55;
  auto session = std::make_shared<FakeSession>();
  session->fmsAddr = "10.0.0.5";  // no room id: neither is taken
  auto slot = QVMicItem::initWithSpeakerChannelStru(info, session);
  EXPECT_EQ(slot->speakUserItem->userName, "55");
  EXPECT_EQ(slot->managerUserItem, nullptr);
  EXPECT_FALSE(slot->fmsAddr.has_value());
  EXPECT_FALSE(slot->rtmpUrl().has_value());

  // With no session to ask, the slot must still build its speaker from the id in the record.
  auto orphan = QVMicItem::initWithSpeakerChannelStru(info, nullptr);
  EXPECT_EQ(orphan->speakUserItem->userID, "55");
}

TEST(RoomEvents, GiftNoticeFromTheAnonymousGiver) {
  auto session = std::make_shared<FakeSession>();
  session->members["5"] = FakeSession::member("5", "five");
  // Listed under a visible name of its own, so that the rename checked below can't be mistaken for
  // the id fallback.
  session->members["90000000"] = FakeSession::member("90000000", "x");
  STRU_CL_CAS_PRESENT_GOODS_ID notice;
  notice.srcUserId = 90000000;
  notice.dstUserId = 5;
  // The largest unsigned 32-bit id; text made through a signed int would read "-1".
  notice.giftId = 0xFFFFFFFFu;
  notice.baseGiftId = 6542;
  notice.number = 3;
  auto gift = PresentGoodsItem::initWithCasPresentGoodsID(notice, session);
  EXPECT_EQ(gift->srcUserItem->userName, "神秘人");
  EXPECT_EQ(session->members["90000000"]->userName, "神秘人");  // renamed on the member itself
  EXPECT_EQ(gift->dstUserItem->userName, "five");
  EXPECT_EQ(gift->goodId, "4294967295");
  EXPECT_EQ(gift->baseGoodId, "6542");
  EXPECT_EQ(gift->goodNumber, 3);
  EXPECT_FALSE(gift->isPrivate);
  EXPECT_FALSE(gift->presentDateDesc.has_value());
}

// This builder takes no session, so names and equip state can come only from the notice itself.
TEST(RoomEvents, LongGiftNoticeMakesItsOwnUsers) {
  STRU_CL_CAS_PRESENT_GOODS_ID_V5 notice;
  notice.srcUserId = 77;
  notice.dstUserId = 90000000;
  ASSERT_TRUE(StruRecord::SetText(notice.dstName, "\xB2\xE2\xCA\xD4"));
  // Sets the top four bits, which makes the signed field negative. The check below compares
  // against the unsigned pattern, so the word has to arrive bit for bit.
  notice.srcAttributeWord = static_cast<int64_t>(15ull << 60);
  auto gift = PresentGoodsItem::initWithCasPresentGoodsIDV5(notice);
  EXPECT_EQ(gift->srcUserItem->userName, "77");    // empty name: the id
  EXPECT_EQ(gift->dstUserItem->userName, "测试");  // no anonymous rule here
  EXPECT_EQ(gift->srcUserItem->userEquipState, 15ull << 60);
  EXPECT_EQ(gift->srcUserItem->nobility, 0);  // raw word only, no flags derived
}

TEST(RoomEvents, WorldGiftTime) {
  // The expected text is local time: zero seconds since the epoch is midnight UTC on 1 January,
  // hence 08:00:00 at UTC+8. tzset makes the C library take up the changed variable.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  STRU_CL_CQS_PRESENT_GOODS_ID notice;
  notice.srcUserId = 1;
  notice.srcEquipState = 12345;
  notice.dstUserId = 2;
  notice.presentTime = 0;
  auto gift = PresentGoodsItem::initWithCqsPresentGoodsID(notice, nullptr);
  EXPECT_EQ(gift->presentDateDesc, "01.01 08:00:00");
  EXPECT_EQ(gift->srcUserItem->userEquipState, 12345u);
  // The notice sets an equip state for the giver alone; the receiver's must stay 0 and not pick up
  // 12345.
  EXPECT_EQ(gift->dstUserItem->userEquipState, 0u);
  // The checks above are EXPECTs, so a mismatch still gets here; an ASSERT would return early and
  // leave the zone set for later tests.
  unsetenv("TZ");
  tzset();
}

TEST(RoomEvents, PackageGiftAnswer) {
  auto session = std::make_shared<FakeSession>();
  STRU_SVR_ACS_PACKAGE_PRESENT_RS answer;
  // Needs more than 32 bits: 2^40 is 1099511627776, and cutting it to 32 bits would leave 0.
  answer.giftId = 1ll << 40;
  answer.srcUserId = 3;
  answer.dstUserId = 90000000;
  auto gift = PresentGoodsItem::initWithCasDailyVotesGiftGoodsID(answer, session);
  EXPECT_EQ(gift->goodId, "1099511627776");
  // The session lists nobody, so the anonymous name also has to replace the id fallback on a user
  // made on the spot.
  EXPECT_EQ(gift->dstUserItem->userName, "神秘人");
}

TEST(RoomEvents, PrivateChatLine) {
  auto session = std::make_shared<FakeSession>();
  STRU_CL_CAS_MESSAGE_DATA_ID line;
  line.srcUserId = 1;
  line.dstUserId = 2;
  line.isPrivate = 1;
  line.fontName = "\xCB\xCE\xCC\xE5";
  line.text = "\xC4\xE3\xBA\xC3";  // 你好
  ASSERT_GT(line.packDataBuff(), 0);
  auto item = SendMessageItem::initWithCasMsgDataIDStru(line, session);
  EXPECT_TRUE(item->isPrivate);
  EXPECT_EQ(item->message, "你好");
  EXPECT_EQ(item->srcUserItem->userName, "1");

  STRU_CL_CAS_MESSAGE_DATA_ID_V2 v2;
  v2.text = "hi";
  // Packing must precede the builder, which reads the packed content and not the `text` member.
  ASSERT_GT(v2.packDataBuff(), 0);
  // Set after packing and still seen by the item, so the sender's id does not travel in the packed
  // content.
  v2.srcUserInfo.userId = 90000000;
  auto fromV2 = SendMessageItem::initWithCasMsgDataIDStruV2(v2);
  EXPECT_EQ(fromV2->message, "hi");
  EXPECT_EQ(fromV2->srcUserItem->userName, "90000000");  // no anonymous rule for V2
  EXPECT_FALSE(fromV2->isPrivate);

  v2.contentLen = 10;  // the text count now reaches past the content
  // `text` still holds "hi", yet the message is empty: a count that overruns contentLen yields no
  // text at all instead of a partial read.
  EXPECT_EQ(SendMessageItem::initWithCasMsgDataIDStruV2(v2)->message, "");
}

// One reply record feeds two builders: the chat line takes its message, the flower item takes its
// value as the count.
TEST(RoomEvents, AskActionReplyAndFlowers) {
  auto session = std::make_shared<FakeSession>();
  STRU_CL_CAS_ASK_ACTION_RS_V3 reply;
  reply.srcUserId = 4;
  reply.targetUserId = 5;
  reply.value = 9;
  ASSERT_TRUE(StruRecord::SetText(reply.message, "\xC4\xE3\xBA\xC3"));
  // Both ids stand twice in the reply and are filled alike, so the checks below hold whichever
  // copy a builder reads.
  reply.srcUserInfo.userId = 4;
  reply.targetUserInfo.userId = 5;
  auto line = SendMessageItem::initWithAskActionRsStru(reply, session);
  // No private flag is set on the reply; the builder marks such a line private by itself.
  EXPECT_TRUE(line->isPrivate);
  EXPECT_EQ(line->message, "你好");
  auto flowers = PresentFlowerItem::initWithCasAskActionRSV3(reply);
  EXPECT_EQ(flowers->flowerNumber, 9);
  EXPECT_EQ(flowers->srcUserItem->userID, "4");
  EXPECT_EQ(flowers->dstUserItem->userID, "5");

  STRU_CL_CAS_ASK_ACTION_RQ ask;
  ask.srcUserId = 8;
  ask.targetUserId = 9;
  ask.parameter = 5;
  auto given = PresentFlowerItem::initWithCasAskActionRQ(ask, session);
  // A request carries the flower count in `parameter`, where the reply has it in `value`.
  EXPECT_EQ(given->flowerNumber, 5);
  EXPECT_EQ(given->dstUserItem->userID, "9");
}

}  // namespace
