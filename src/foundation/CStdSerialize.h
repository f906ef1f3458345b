#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Reads or writes the fields of one binary packet in place, in the byte buffer
// it is bound to. The same Serialize call on a field writes it (STORE) or reads
// it (LOAD), so a packet record has one field list for both directions.
//
// Wire rules: integers are little-endian of exactly their width, unaligned; a
// string is a u16 byte count then the bytes (no terminator); a fixed block is
// its raw bytes.
//
// A field that does not fit throws the integer -1 and moves no bytes (a failed
// string read has already passed its 2-byte count). Packet records catch it in
// their Pack/UnPack/Serialize; nothing else should see it.
//
// No allocation, no locking: one object lives on the stack for one packet.
class CStdSerialize {
 public:
  enum ENUM_TYPE : int32_t { LOAD = 0, STORE = 1 };

  // Binds to `buffer` (not owned). Only the low 32 bits of `capacity` count.
  CStdSerialize(char* buffer, long capacity, ENUM_TYPE mode)
      : mode_(mode), position_(0), buffer_(buffer), capacity_(static_cast<int32_t>(capacity)) {}
  ~CStdSerialize() = default;

  CStdSerialize(const CStdSerialize&) = delete;
  CStdSerialize& operator=(const CStdSerialize&) = delete;

  // Bytes written (STORE) or consumed (LOAD) so far.
  int GetDataLen() const { return position_; }
  ENUM_TYPE GetMode() const { return mode_; }

  // A bool travels as one byte, 0 or 1; any non-zero byte reads as true.
  void Serialize(bool& value) {
    unsigned char byte = value ? 1 : 0;
    Integer(byte);
    if (mode_ == LOAD) value = byte != 0;
  }
  void Serialize(char& value) { Integer(value); }
  void Serialize(signed char& value) { Integer(value); }
  void Serialize(unsigned char& value) { Integer(value); }
  void Serialize(short& value) { Integer(value); }
  void Serialize(unsigned short& value) { Integer(value); }
  void Serialize(int& value) { Integer(value); }
  void Serialize(unsigned int& value) { Integer(value); }
  void Serialize(long& value) { Integer(value); }
  void Serialize(unsigned long& value) { Integer(value); }
  void Serialize(long long& value) { Integer(value); }
  void Serialize(unsigned long long& value) { Integer(value); }

  // String field: `text` is a character array of `maxLen` bytes. At most
  // maxLen - 1 bytes travel, so a loaded text always has room for its
  // terminator, and a peer's count of maxLen or more fails the field.
  void Serialize(char* text, unsigned short maxLen);

  // Fixed block of `len` bytes; `maxLen` is the size of the caller's array.
  void Serialize(char* data, unsigned short len, unsigned short maxLen);
  void Serialize(unsigned char* data, unsigned short len, unsigned short maxLen) {
    Serialize(reinterpret_cast<char*>(data), len, maxLen);
  }

 private:
  static_assert(std::endian::native == std::endian::little, "the wire is little-endian");

  [[noreturn]] static void Fail() { throw -1; }

  // True when `count` more bytes fit; computed in 64 bits so no sum can wrap.
  bool Fits(int64_t count) const { return static_cast<int64_t>(position_) + count <= static_cast<int64_t>(capacity_); }

  template <typename T>
  void Integer(T& value) {
    static_assert(std::is_integral_v<T>);
    if (!Fits(sizeof(T))) Fail();
    if (mode_ == STORE) {
      std::memcpy(buffer_ + position_, &value, sizeof(T));
    } else {
      std::memcpy(&value, buffer_ + position_, sizeof(T));
    }
    position_ += static_cast<int32_t>(sizeof(T));
  }

  const ENUM_TYPE mode_;
  int32_t position_;
  char* const buffer_;
  const int32_t capacity_;
};
