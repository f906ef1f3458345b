/*
 * Handles the flag words of a room member and the wire order of the three member records. Each
 * longer form runs the shorter one first and then adds its own word at the end.
 */
#include "foundation/STRU_CHAT_USER_INFO.h"

#include <initializer_list>

// The range test comes first because shifting by the word's width or more is undefined.
bool GetBitState(int word, uint8_t bit) { return bit < 32 && ((static_cast<uint32_t>(word) >> bit) & 1u) != 0; }

bool GetBitState(int64_t word, uint8_t bit) { return bit < 64 && ((static_cast<uint64_t>(word) >> bit) & 1u) != 0; }

void SetBitState(int& word, uint8_t bit, bool on) {
  if (bit >= 32) return;
  uint32_t w = static_cast<uint32_t>(word);
  const uint32_t mask = 1u << bit;
  w = on ? (w | mask) : (w & ~mask);
  word = static_cast<int>(w);
}

void STRU_CHAT_USER_INFO::InitUserState(int& word) {
  // Cleared first so no old flag survives. Bits 0, 1 and 3 to 6 make the low byte 0x7B; bit 7
  // stays clear, so a default member is not hidden.
  word = 0;
  for (uint8_t bit : {0, 1, 3, 4, 5, 6, 8, 10, 11, 13, 14, 17, 22, 23, 24, 25, 27, 28}) {
    SetBitState(word, bit, true);
  }
  SetBitState(word, 29, false);
}

bool STRU_CHAT_USER_INFO::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(userId);
    s.Serialize(name, sizeof(name));
    s.Serialize(secondValue);
    s.Serialize(roleCode);
    s.Serialize(userState);
    s.Serialize(attributeWord);
    s.Serialize(lastValue);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CHAT_USER_INFO_V4::Serialize(CStdSerialize& s) {
  if (!STRU_CHAT_USER_INFO::Serialize(s)) return false;
  try {
    s.Serialize(extWord);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CHAT_USER_INFO_V5::Serialize(CStdSerialize& s) {
  if (!STRU_CHAT_USER_INFO_V4::Serialize(s)) return false;
  try {
    s.Serialize(extWord2);
    return true;
  } catch (...) {
    return false;
  }
}
