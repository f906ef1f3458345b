/*
 * Checks how UserItem unpacks the packed words and one-byte codes of a chat member into single
 * properties, and how ranking and wealth records are read from JSON. The tests on packed words
 * shift a small value to its bit position, hand the word to a setter and compare the properties
 * that come out. Some setters keep an earlier result when the new input has no meaning for them,
 * so table-driven cases use a fresh UserItem for each row. The picture server base is static state
 * shared by all users and must be set before an icon URL is built.
 */
#include "dataservice/UserItem.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dataservice/WealthItem.h"
#include "foundation/STRU_CHAT_USER_INFO.h"
#include "foundation/StruRecord.h"

namespace {

// The name is passed as raw GB bytes, and SetText accepts even bytes that cannot be decoded, so
// such names do reach UserItem. The words are cast because the record stores them as signed: 13 <<
// 60 sets the top bit and turns negative, with its bits unchanged. EXPECT is used since ASSERT
// cannot stand in a function that returns a value.
STRU_CHAT_USER_INFO_V4 member(int64_t id, const std::string& gbName, uint64_t attributes, uint64_t ext = 0) {
  STRU_CHAT_USER_INFO_V4 info;
  info.userId = id;
  EXPECT_TRUE(StruRecord::SetText(info.name, gbName));
  info.attributeWord = static_cast<int64_t>(attributes);
  info.extWord = static_cast<int64_t>(ext);
  return info;
}

TEST(UserItem, FreshRecord) {
  UserItem u;
  EXPECT_EQ(u.deviceName, "KuvKuviOS版");
  EXPECT_EQ(u.isIAPPage, "1");
  EXPECT_FALSE(u.canSendTextMessage());
  EXPECT_EQ(u.sortPriorityNum, 0);
}

TEST(UserItem, MemberFromChatServerRecord) {
  // nobility grade 13, red 2, yellow 3
  const uint64_t word = (13ull << 60) | (2ull << 35) | (3ull << 44);
  // The second word holds the brand from bit 25 on, so 1 << 29 is 16 << 25, the brand 16 expected
  // below.
  UserItem u(member(10001, "\xB2\xE2\xCA\xD4", word, 1ull << 29));
  EXPECT_EQ(u.userID, "10001");
  EXPECT_EQ(u.userName, "测试");
  EXPECT_EQ(u.nobility, 5);
  EXPECT_EQ(u.redDiamondLevel, 2);
  EXPECT_EQ(u.yellowDiamondLevel, 3);
  // The expected value equals 5 * 1000 + 2 * 100 + 3 * 10, with the nobility band 5 and not the
  // raw grade 13.
  EXPECT_EQ(u.sortPriorityNum, 5230);
  EXPECT_EQ(u.oemid, 16);
  EXPECT_EQ(u.deviceName, "KuvKuviOS版");
  EXPECT_TRUE(u.canSendTextMessage());  // the record's default state word
  EXPECT_EQ(u.userState(), 0x1BC26D7B);
}

struct NameCase {
  std::string gb;
  std::string expected;
};

// A name that is empty, all spaces or undecodable (0x81 is a lead byte without its second byte) is
// replaced by the id. Blankness is only tested, not trimmed: " a " keeps its spaces.
TEST(UserItem, BlankOrUndecodableNamesShowTheId) {
  for (const auto& c : std::vector<NameCase>{{"", "42"}, {"   ", "42"}, {"\x81", "42"}, {" a ", " a "}}) {
    UserItem u(member(42, c.gb, 0));
    EXPECT_EQ(u.userName, c.expected) << c.gb;
  }
}

// The top four bits hold a grade from 0 to 15, which is folded into bands: 1 to 3 give 1, 4 to 6
// give 2, 7 to 9 give 3, 10 to 12 give 4, 13 and 14 give 5, and 15 gives 6.
TEST(UserItem, NobilityBands) {
  const int bands[16] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6};
  // The counter is 64 bits wide because it is shifted by 60, which is undefined for a 32-bit int.
  for (uint64_t g = 0; g < 16; ++g) {
    UserItem u;
    u.setUserStatusPropertyWithEquipStatus(g << 60);
    EXPECT_EQ(u.nobility, bands[g]) << g;
  }
}

struct BadgeCase {
  uint64_t word;
  int lover;
  bool famous, celebrity, purple, saler, girl;
};

// Bit 11 alone gives lover type 2, and bit 10 beside it changes that to 1. Bits 52 to 54 are the
// three stars; bit 55 right above them must switch nothing on, which guards the width of the
// masks.
TEST(UserItem, Badges) {
  const std::vector<BadgeCase> cases = {
      {(1ull << 10) | (1ull << 11), 1, false, false, false, false, false},
      {1ull << 11, 2, false, false, false, false, false},
      {0x7ull << 52, 0, true, true, true, false, false},
      {1ull << 55, 0, false, false, false, false, false},
      {(1ull << 12) | (1ull << 8), 0, false, false, false, true, true},
  };
  for (const auto& c : cases) {
    UserItem u;
    u.setUserStatusPropertyWithEquipStatus(c.word);
    EXPECT_EQ(u.loverType, c.lover) << c.word;
    EXPECT_EQ(u.isFamousStar, c.famous) << c.word;
    EXPECT_EQ(u.isCelebrityStar, c.celebrity) << c.word;
    EXPECT_EQ(u.isPurpleStar, c.purple) << c.word;
    EXPECT_EQ(u.isSaler, c.saler) << c.word;
    EXPECT_EQ(u.isGirlSockpuppet, c.girl) << c.word;
    EXPECT_EQ(u.userEquipState, c.word);
  }
}

// The icon state is a five-bit number from bit 13 on, and the picture number is 2089 plus the
// state: 1 gives 2090 and the largest, 31, gives 2120.
TEST(UserItem, DynamicIcon) {
  UserItem::setPictureServerBase("http://pics.example/");
  UserItem none;
  none.setUserStatusPropertyWithEquipStatus(0);
  EXPECT_EQ(none.dynamicIconUrl, "");
  UserItem one;
  one.setUserStatusPropertyWithEquipStatus(1ull << 13);
  EXPECT_EQ(one.dynamicIconUrl, "http://pics.example/pic/2090_5.bmp");
  UserItem top;
  top.setUserStatusPropertyWithEquipStatus(31ull << 13);
  EXPECT_EQ(top.dynamicIconUrl, "http://pics.example/pic/2120_5.bmp");
  top.setUserStatusPropertyWithEquipStatus(0);  // state 0 keeps the last URL
  EXPECT_EQ(top.dynamicIconUrl, "http://pics.example/pic/2120_5.bmp");
}

TEST(UserItem, BrandIds) {
  const std::vector<std::pair<uint64_t, std::string>> cases = {
      {0, "KuvKuvPC版"}, {7, "KuvKuvWeb版"}, {15, "KuvKuvAndroid版"}, {16, "KuvKuviOS版"}, {63, "KuvKuvPC版"}};
  for (const auto& [brand, name] : cases) {
    UserItem u;
    // Bit 31 lies just above the six brand bits and is set on purpose: if the mask let it through,
    // the id would come out 64 too high. Brand 63 has no name of its own and falls back to the PC
    // name, but keeps its id.
    u.setUserStatusPropertyWithEquipStatus2((brand << 25) | (1ull << 31));
    EXPECT_EQ(u.oemid, static_cast<int>(brand));
    EXPECT_EQ(u.deviceName, name);
  }
}

TEST(UserItem, RoleCodes) {
  const std::vector<std::pair<int, int>> cases = {{0, 0},   {10, 1},  {30, 2},  {50, 3}, {95, 4},
                                                  {100, 5}, {120, 6}, {254, 7}, {255, 8}};
  for (const auto& [code, level] : cases) {
    UserItem u;
    EXPECT_EQ(u.getUserItemRulePropertyWithUserRule(static_cast<uint8_t>(code)), level);
    EXPECT_EQ(u.userRule, code);
  }
  UserItem u;
  // 20 is not a known role code. The raw code is still stored, while the level stays at the 5 that
  // code 100 gave before.
  u.setUserRulePropertyWithRule(100);
  u.setUserRulePropertyWithRule(20);
  EXPECT_EQ(u.userRule, 20);
  EXPECT_EQ(u.rule, 5);
}

// The flags live inside the state word itself: bit 0 allows text messages and bit 7 hides the
// user. Clearing bit 0 turns 7B into 7A, and setting bit 7 then gives FA, with the other bits
// untouched. A new word replaces both flags at once.
TEST(UserItem, StateWordAndItsFlags) {
  UserItem u;
  u.setUserStatusPropertyWithStatus(0x1BC26D7B);
  u.setCanSendTextMessage(false);
  EXPECT_EQ(u.userState(), 0x1BC26D7A);
  EXPECT_FALSE(u.canSendTextMessage());
  u.setIsHiding(true);
  EXPECT_EQ(u.userState(), 0x1BC26DFA);
  EXPECT_TRUE(u.isHiding());
  EXPECT_FALSE(u.canSendTextMessage());
  u.setUserStatusPropertyWithStatus(1);
  EXPECT_TRUE(u.canSendTextMessage());
  EXPECT_FALSE(u.isHiding());
}

// Only a token of exactly 64 characters is read as hex, two digits to a byte, giving 32 bytes.
// Tokens of other lengths are passed on as their plain characters, so 63 and 65 characters give 63
// and 65 bytes.
TEST(UserItem, MeckTokenBytes) {
  UserItem u;
  u.setMeck("0");
  EXPECT_EQ(u.meck32Bytes(), std::vector<uint8_t>{'0'});
  std::string hex64;
  for (int i = 0; i < 32; ++i) hex64 += "a5";
  u.setMeck(hex64);
  EXPECT_EQ(u.meck32Bytes(), std::vector<uint8_t>(32, 0xA5));
  u.setMeck(hex64.substr(0, 63));
  EXPECT_EQ(u.meck32Bytes().size(), 63u);
  u.setMeck(hex64 + "a");
  EXPECT_EQ(u.meck32Bytes().size(), 65u);
  // Still 64 characters long, so it takes the hex path: "7z" gives 7 and "zz" gives 0.
  std::string odd =
      "7z"
      "zz" +
      hex64.substr(4);  // a bad pair keeps its leading digits
  u.setMeck(odd);
  EXPECT_EQ(u.meck32Bytes()[0], 7);
  EXPECT_EQ(u.meck32Bytes()[1], 0);
  u.setMeck("");
  EXPECT_TRUE(u.meck32Bytes().empty());
}

// Digits come without leading zeros, so zero has none at all and gives an empty string.
TEST(UserItem, BinaryDigits) {
  EXPECT_EQ(UserItem::changeToBinarySystemWithNumber(5), "101");
  EXPECT_EQ(UserItem::changeToBinarySystemWithNumber(1), "1");
  EXPECT_EQ(UserItem::changeToBinarySystemWithNumber(0), "");
  EXPECT_EQ(UserItem::changeToBinarySystemWithNumber(1ull << 63).size(), 64u);
}

// JSON numbers and strings are both accepted and end up as text. Without a rank the image name
// stops after the underscore.
TEST(UserItem, RankAndWealthFromJson) {
  auto rank = RankItem::itemWithDictionary(nlohmann::json{{"rank", 3}, {"gifturl", "http://g/1.png"}});
  EXPECT_EQ(rank.rankImgString, "index_weekRankMark_3");
  EXPECT_EQ(rank.roomRankImgString, "room_weekRankMark_3");
  EXPECT_EQ(rank.rankGiftUrl, "http://g/1.png");
  auto bare = RankItem::itemWithDictionary(nlohmann::json::object());
  EXPECT_EQ(bare.rankImgString, "index_weekRankMark_");
  WealthItem w(nlohmann::json{{"coins", 120}, {"peas", "7"}});
  EXPECT_EQ(w.kuvCoin, "120");
  EXPECT_EQ(w.kuvBean, "7");
}

}  // namespace
