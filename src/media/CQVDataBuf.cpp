/*
 * Manages a byte block from the pool or on loan, and gives back only what the pool supplied.
 */
#include "media/CQVDataBuf.h"

#include <cstring>

#include "media/CQVMemoryPool.h"

CQVDataBuf::CQVDataBuf(const void* source, int length) {
  if (length < 0) length = 0;
  bytes_ = static_cast<unsigned char*>(theMemPool().MemAlloc(static_cast<unsigned>(length)));
  // A failed allocation leaves length 0, so the length never promises missing bytes.
  length_ = bytes_ ? length : 0;
  if (bytes_ && source && length_ > 0) std::memcpy(bytes_, source, static_cast<size_t>(length_));
}

CQVDataBuf::CQVDataBuf(unsigned char* bytes, int length, std::shared_ptr<const void> owner)
    : bytes_(owner && length > 0 ? bytes : nullptr), length_(bytes_ ? length : 0), owner_(std::move(owner)) {}

CQVDataBuf::~CQVDataBuf() {
  // A loan refused for lack of an owner has null bytes, which MemFree ignores.
  if (!owner_) theMemPool().MemFree(bytes_);
}
