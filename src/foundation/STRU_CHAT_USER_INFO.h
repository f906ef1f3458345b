#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// Bit helpers for the flag words of the room records (bit 0 is the least
// significant). A bit outside the word reads as clear and is never written.
bool GetBitState(int word, uint8_t bit);
bool GetBitState(int64_t word, uint8_t bit);
void SetBitState(int& word, uint8_t bit, bool on);

// Tag for the user records embedded in packet records: those start all zero,
// user-state word included, until a packet fills them.
struct StruZeroFill {};

// A room member as the chat server describes it: 27 + n bytes on the wire.
struct STRU_CHAT_USER_INFO {
  int64_t userId = 0;
  char name[21] = {};         // GB18030, at most 20 bytes
  uint16_t secondValue = 0;   // carried, not interpreted; sent as 0
  uint8_t roleCode = 0;       // 0, 10, 30, 50, 95, 100, 120, 254 or 255
  int userState = 0;          // flag bits; see the accessors
  int64_t attributeWord = 0;  // badge, rank and grade bits
  uint16_t lastValue = 0;     // carried, not interpreted; sent as 0

  STRU_CHAT_USER_INFO() { InitUserState(userState); }
  explicit STRU_CHAT_USER_INFO(StruZeroFill) {}

  bool Serialize(CStdSerialize& s);

  // Sets `word` to the default user-state word 0x1BC26D7B.
  static void InitUserState(int& word);

  // User-state word.
  bool canSendTextMessage() const { return GetBitState(userState, 0); }
  void setCanSendTextMessage(bool on) { SetBitState(userState, 0, on); }
  bool isHidding() const { return GetBitState(userState, 7); }
  void setIsHidden(bool on) { SetBitState(userState, 7, on); }

  // Attribute word.
  bool IsGirlSockpuppet() const { return GetBitState(attributeWord, 8); }
  bool IsLoverTypeMale() const { return GetBitState(attributeWord, 10); }
  bool IsLoverTypeFemale() const { return GetBitState(attributeWord, 11); }
  bool IsSaler() const { return GetBitState(attributeWord, 12); }
  int GetDymicLogoState() const { return Field(13, 5); }
  int GetRedDiamandGrade() const { return Field(35, 3); }
  int GetYellowVipGrade() const { return Field(44, 4); }
  bool IsFamousStar() const { return GetBitState(attributeWord, 52); }
  bool IsCelebrityStar() const { return GetBitState(attributeWord, 53); }
  bool IsPurpleStar() const { return GetBitState(attributeWord, 54); }
  // The top four bits; shifted as unsigned so a set top bit never reads negative.
  int GetNobilityGrade() const { return static_cast<int>(static_cast<uint64_t>(attributeWord) >> 60); }

 private:
  int Field(unsigned first, unsigned width) const {
    return static_cast<int>((static_cast<uint64_t>(attributeWord) >> first) & ((1u << width) - 1));
  }
};

// The V4 form adds the extension word whose bits 25-30 are the client-brand id.
struct STRU_CHAT_USER_INFO_V4 : STRU_CHAT_USER_INFO {
  int64_t extWord = 0;

  STRU_CHAT_USER_INFO_V4() = default;
  explicit STRU_CHAT_USER_INFO_V4(StruZeroFill z) : STRU_CHAT_USER_INFO(z) {}

  bool Serialize(CStdSerialize& s);
  int GetOemID() const { return static_cast<int>((static_cast<uint64_t>(extWord) >> 25) & 0x3F); }
};

// The V5 form adds a second extension word that the client carries unread.
struct STRU_CHAT_USER_INFO_V5 : STRU_CHAT_USER_INFO_V4 {
  int64_t extWord2 = 0;

  STRU_CHAT_USER_INFO_V5() = default;
  explicit STRU_CHAT_USER_INFO_V5(StruZeroFill z) : STRU_CHAT_USER_INFO_V4(z) {}

  bool Serialize(CStdSerialize& s);
};
