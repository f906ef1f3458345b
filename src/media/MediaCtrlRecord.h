#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// The contract shared by the media servers' control records: each record has one
// Serialize (type first, then its fields) that serves both directions; Pack writes
// every field, UnPack reads them and lets a record's optional tail fall back to its
// defaults when the payload ends inside it.
namespace MediaCtrlRecord {

// The packet type of a control payload, or -1 when it is shorter than the 2-byte type.
inline int PeekType(const char* payload, int length) {
  if (payload == nullptr || length < 2) return -1;
  uint16_t type = 0;
  CStdSerialize s(const_cast<char*>(payload), 2, CStdSerialize::LOAD);
  s.Serialize(type);
  return type;
}

// Serialises the optional tail `fields`; when reading and the payload ends inside
// it, `defaults` restores the whole tail and the record still holds. Writing a tail
// that does not fit fails the record.
template <class Fields, class Defaults>
void Tail(CStdSerialize& s, Fields&& fields, Defaults&& defaults) {
  if (s.GetMode() == CStdSerialize::STORE) {
    fields();
    return;
  }
  try {
    fields();
  } catch (int) {
    defaults();
  }
}

// The packed length, or 0 when the record does not fit in `capacity`.
template <class Record>
int Pack(Record& record, char* buffer, int capacity) noexcept {
  if (buffer == nullptr || capacity <= 0) return 0;
  CStdSerialize s(buffer, capacity, CStdSerialize::STORE);
  if (!record.Serialize(s)) return 0;
  return s.GetDataLen();
}

// True when every field outside the tails was present; trailing bytes are ignored.
template <class Record>
bool UnPack(Record& record, const char* buffer, int length) noexcept {
  if (buffer == nullptr || length < 0) return false;
  CStdSerialize s(const_cast<char*>(buffer), length, CStdSerialize::LOAD);
  return record.Serialize(s);
}

}  // namespace MediaCtrlRecord

// Defines Record::Pack and Record::UnPack over the helpers above.
#define MEDIA_CTRL_RECORD_IO(Record)                                                                      \
  int Record::Pack(char* buffer, int capacity) { return MediaCtrlRecord::Pack(*this, buffer, capacity); } \
  bool Record::UnPack(const char* buffer, int length) { return MediaCtrlRecord::UnPack(*this, buffer, length); }
