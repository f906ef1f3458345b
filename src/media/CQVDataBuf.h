#pragma once

#include <memory>

#include "media/QVObject.h"

// A reference-counted block of bytes taken from the engine memory pool, or lent by an owner
// that the block keeps alive (a decoder's picture handed on without a copy).
class CQVDataBuf : public QVObject {
 public:
  // Takes length bytes from the pool and copies source into them when given.
  CQVDataBuf(const void* source, int length);
  // Lends `length` bytes at `bytes`, which stay valid while `owner` lives; read only.
  CQVDataBuf(unsigned char* bytes, int length, std::shared_ptr<const void> owner);

  int GetLength() const { return length_; }
  unsigned char* GetBuffer() { return bytes_; }
  const unsigned char* GetBuffer() const { return bytes_; }

 protected:
  ~CQVDataBuf() override;

 private:
  unsigned char* bytes_ = nullptr;
  int length_ = 0;
  std::shared_ptr<const void> owner_;  // set: the bytes are lent, not the pool's
};
