/*
 * Copies counted strings and fixed blocks between the caller's array and the packet buffer at
 * position_, with the bounds tested before the bytes move, so a throw leaves the caller's array
 * untouched.
 */
#include "foundation/CStdSerialize.h"

void CStdSerialize::Serialize(char* text, unsigned short maxLen) {
  if (!Fits(2)) Fail();
  if (mode_ == STORE) {
    // strnlen: never read past the caller's array looking for a terminator.
    const size_t n = strnlen(text, maxLen);
    // n equals maxLen only when the array holds no terminator.
    if (n >= maxLen) Fail();
    if (!Fits(2 + static_cast<int64_t>(n))) Fail();
    const unsigned short count = static_cast<unsigned short>(n);
    std::memcpy(buffer_ + position_, &count, 2);
    if (n > 0) std::memcpy(buffer_ + position_ + 2, text, n);
    position_ += 2 + static_cast<int32_t>(n);
    return;
  }
  unsigned short count = 0;
  std::memcpy(&count, buffer_ + position_, 2);
  position_ += 2;  // the count stays consumed even when the text fails
  // With maxLen 8, a count of 8 would put the terminator at text[8], past the array.
  if (count >= maxLen || !Fits(count)) Fail();
  if (count > 0) std::memcpy(text, buffer_ + position_, count);
  text[count] = '\0';
  position_ += count;
}

void CStdSerialize::Serialize(char* data, unsigned short len, unsigned short maxLen) {
  if (len > maxLen) Fail();
  if (!Fits(len)) Fail();
  // memcpy must not get a null pointer, even for zero bytes.
  if (len == 0) return;
  if (mode_ == STORE) {
    std::memcpy(buffer_ + position_, data, len);
  } else {
    std::memcpy(data, buffer_ + position_, len);
  }
  position_ += len;
}
