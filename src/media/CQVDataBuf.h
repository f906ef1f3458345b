#pragma once

#include "media/QVObject.h"

// A reference-counted block of bytes taken from the engine memory pool.
class CQVDataBuf : public QVObject {
 public:
  // Takes length bytes from the pool and copies source into them when given.
  CQVDataBuf(const void* source, int length);

  int GetLength() const { return length_; }
  unsigned char* GetBuffer() { return bytes_; }
  const unsigned char* GetBuffer() const { return bytes_; }

 protected:
  ~CQVDataBuf() override;

 private:
  unsigned char* bytes_ = nullptr;
  int length_ = 0;
};
