#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/CStdSerialize.h"

// Plumbing shared by every STRU_ packet record: the Pack/UnPack contract around a
// record's own Serialize, and small helpers for its texts and element lists.
namespace StruRecord {

// Turns a failed nested record (whose Serialize caught its own overrun) back into
// an overrun of the enclosing field group.
inline void Require(bool ok) {
  if (!ok) throw -1;
}

// True while reading: only then do missing optional groups take their defaults
// (a pack into a short buffer leaves the caller's record as it was).
inline bool Loading(const CStdSerialize& s) { return s.GetMode() == CStdSerialize::LOAD; }

// Number of elements to serialise: the count as read, cut to the record's array,
// never negative.
inline int Bounded(int64_t count, int capacity) {
  if (count <= 0) return 0;
  return count > capacity ? capacity : static_cast<int>(count);
}

// Writes the message id, then the record; the body length, or 0 when anything
// does not fit.
template <class Record>
int Pack(Record& record, unsigned short msgId, char* buffer, int capacity) noexcept {
  if (buffer == nullptr || capacity <= 0) return 0;
  try {
    CStdSerialize s(buffer, capacity, CStdSerialize::STORE);
    s.Serialize(msgId);
    if (!record.Serialize(s)) return 0;
    return s.GetDataLen();
  } catch (...) {
    return 0;
  }
}

// Skips the message id (the caller dispatched on it), then reads the record.
template <class Record>
bool UnPack(Record& record, char* data, int length) noexcept {
  if (data == nullptr || length < 0) return false;
  try {
    CStdSerialize s(data, length, CStdSerialize::LOAD);
    unsigned short msgId = 0;
    s.Serialize(msgId);
    return record.Serialize(s);
  } catch (...) {
    return false;
  }
}

// The bytes of a text field up to its terminator (never past the array).
template <size_t N>
std::string_view TextOf(const char (&text)[N]) {
  return std::string_view(text, strnlen(text, N));
}

// Copies raw bytes into a text field; false (and the field untouched) when they
// would not leave room for the terminator or hold a zero byte.
template <size_t N>
bool SetText(char (&text)[N], std::string_view bytes) {
  if (bytes.size() >= N || bytes.find('\0') != std::string_view::npos) return false;
  std::memcpy(text, bytes.data(), bytes.size());
  std::memset(text + bytes.size(), 0, N - bytes.size());
  return true;
}

}  // namespace StruRecord
