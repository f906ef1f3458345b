/*
 * Checks the chat user record: its packed state, attribute and extension words, and its serialized
 * form with a length-limited name. The words are read through accessors that pick out single bits
 * or bit ranges, so the tests set chosen bits and confirm that neighbouring fields stay
 * unaffected.
 */
#include "foundation/STRU_CHAT_USER_INFO.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/StruRecord.h"

namespace {

TEST(STRU_CHAT_USER_INFO, FreshRecordHasTheDefaultStateWord) {
  STRU_CHAT_USER_INFO u;
  // The default word has bit 0 set and bit 7 clear, which is why a fresh record may send text and
  // is not hidden. Building with StruZeroFill skips that default and leaves the word at 0.
  EXPECT_EQ(u.userState, 0x1BC26D7B);
  EXPECT_TRUE(u.canSendTextMessage());
  EXPECT_FALSE(u.isHidding());
  EXPECT_EQ(STRU_CHAT_USER_INFO(StruZeroFill{}).userState, 0);
  EXPECT_EQ(STRU_CHAT_USER_INFO_V5(StruZeroFill{}).userState, 0);
}

TEST(STRU_CHAT_USER_INFO, StateSettersChangeOnlyTheirBit) {
  STRU_CHAT_USER_INFO u;
  u.setIsHidden(true);
  EXPECT_TRUE(u.isHidding());
  EXPECT_EQ(u.userState, 0x1BC26D7B | 0x80);
  u.setIsHidden(false);
  u.setCanSendTextMessage(false);
  EXPECT_FALSE(u.canSendTextMessage());
  // Bit 7 is clear again and bit 0 is now off, so only the last digit differs from the default, B
  // becoming A.
  EXPECT_EQ(u.userState, 0x1BC26D7A);
}

TEST(STRU_CHAT_USER_INFO, BitHelpersUseUnsignedWords) {
  int word = 0;
  SetBitState(word, 31, true);
  EXPECT_EQ(static_cast<uint32_t>(word), 0x80000000u);
  EXPECT_TRUE(GetBitState(word, 31));
  // Shifting by the full width of a word is undefined in C++, so positions past the end read as
  // false and writes to them are dropped.
  EXPECT_FALSE(GetBitState(word, 32));  // outside the word
  SetBitState(word, 40, true);          // ignored
  EXPECT_EQ(static_cast<uint32_t>(word), 0x80000000u);
  EXPECT_TRUE(GetBitState(INT64_MIN, 63));
  EXPECT_FALSE(GetBitState(INT64_MIN, 64));
}

struct AttributeCase {
  uint64_t word;
  int red, yellow, logo, nobility;
  bool girl, male, female, saler, famous, celebrity, purple;
};

TEST(STRU_CHAT_USER_INFO, AttributeWordFields) {
  // Grades are bit ranges and flags are single bits: red takes bits 35 to 37, yellow 44 to 47, the
  // logo 13 to 17 and nobility 60 to 63. Nobility includes the sign bit of the signed word, so it
  // has to come out as 15 and not as a negative number. Bit 55 lies just past the star flags and
  // must set nothing.
  const std::vector<AttributeCase> cases = {
      {0x7ull << 35, 7, 0, 0, 0, false, false, false, false, false, false, false},
      {0xFull << 60, 0, 0, 0, 15, false, false, false, false, false, false, false},
      {1ull << 52, 0, 0, 0, 0, false, false, false, false, true, false, false},
      {0x7ull << 52, 0, 0, 0, 0, false, false, false, false, true, true, true},
      {1ull << 55, 0, 0, 0, 0, false, false, false, false, false, false, false},
      {0xFull << 44, 0, 15, 0, 0, false, false, false, false, false, false, false},
      {0x1Full << 13, 0, 0, 31, 0, false, false, false, false, false, false, false},
      {(1ull << 8) | (1ull << 10) | (1ull << 11) | (1ull << 12), 0, 0, 0, 0, true, true, true, true, false, false,
       false},
      {~0ull, 7, 15, 31, 15, true, true, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    STRU_CHAT_USER_INFO u;
    u.attributeWord = static_cast<int64_t>(c.word);
    EXPECT_EQ(u.GetRedDiamandGrade(), c.red);
    EXPECT_EQ(u.GetYellowVipGrade(), c.yellow);
    EXPECT_EQ(u.GetDymicLogoState(), c.logo);
    EXPECT_EQ(u.GetNobilityGrade(), c.nobility);
    EXPECT_EQ(u.IsGirlSockpuppet(), c.girl);
    EXPECT_EQ(u.IsLoverTypeMale(), c.male);
    EXPECT_EQ(u.IsLoverTypeFemale(), c.female);
    EXPECT_EQ(u.IsSaler(), c.saler);
    EXPECT_EQ(u.IsFamousStar(), c.famous);
    EXPECT_EQ(u.IsCelebrityStar(), c.celebrity);
    EXPECT_EQ(u.IsPurpleStar(), c.purple);
  }
}

TEST(STRU_CHAT_USER_INFO, BrandIdIsBits25To30OfTheExtensionWord) {
  STRU_CHAT_USER_INFO_V4 u;
  u.extWord = 1 << 29;
  // The field starts at bit 25, so bit 29 is worth 2^4 = 16, and six set bits give 63. Bit 31 lies
  // just above the field and adds nothing.
  EXPECT_EQ(u.GetOemID(), 16);
  u.extWord = static_cast<int64_t>(~0ull);
  EXPECT_EQ(u.GetOemID(), 63);
  u.extWord = 1 << 31;
  EXPECT_EQ(u.GetOemID(), 0);
}

// The name field holds 20 bytes; a peer's count of 21 fails the whole record.
TEST(STRU_CHAT_USER_INFO, NameLimit) {
  STRU_CHAT_USER_INFO u;
  u.userId = 7;
  ASSERT_TRUE(StruRecord::SetText(u.name, std::string(20, '\xB0')));
  char buf[64];
  CStdSerialize out(buf, sizeof(buf), CStdSerialize::STORE);
  ASSERT_TRUE(u.Serialize(out));
  EXPECT_EQ(out.GetDataLen(), 27 + 20);

  // Starting from zeros ensures that the compared name was really loaded.
  STRU_CHAT_USER_INFO back(StruZeroFill{});
  CStdSerialize in(buf, out.GetDataLen(), CStdSerialize::LOAD);
  ASSERT_TRUE(back.Serialize(in));
  EXPECT_EQ(StruRecord::TextOf(back.name), std::string(20, '\xB0'));

  // The two-byte count sits at offsets 8 and 9, low byte first, and the name starts at 10.
  buf[8] = 21;  // the name's count
  std::vector<char> longer(buf, buf + out.GetDataLen());
  // The extra byte makes the data long enough for 21 characters, so the failure comes from the
  // limit and not from running out of input.
  longer.insert(longer.begin() + 10 + 20, '\xB0');
  STRU_CHAT_USER_INFO bad(StruZeroFill{});
  CStdSerialize in2(longer.data(), static_cast<long>(longer.size()), CStdSerialize::LOAD);
  EXPECT_FALSE(bad.Serialize(in2));
  EXPECT_FALSE(StruRecord::SetText(u.name, std::string(21, 'a')));
}

}  // namespace
