#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Mutex.h"

// A first-fit allocator over one fixed arena. Each block starts with a 16-byte header
// (reserved u16, in-use u16, size u32 including the header, pointer to the block before
// it); blocks start on 16-byte boundaries, so the bytes handed out are 16-byte aligned.
// Requests that find no room in the arena are served by the system heap.
class CQVMemoryPool {
 public:
  struct BlockHeader {
    uint16_t reserved;
    uint16_t inUse;
    uint32_t size;
    BlockHeader* previous;
  };
  static_assert(sizeof(BlockHeader) == 16);

  static constexpr uint32_t kAlign = 16;
  // Bytes a request needs beyond its own size (the header and a guard gap).
  static constexpr uint32_t kOverhead = 32;
  // A free rest smaller than this stays attached to the block handed out.
  static constexpr uint32_t kSplitThreshold = 1056;

  // arena must be 16-byte aligned; its length is used down to a multiple of 16.
  CQVMemoryPool(void* arena, size_t length);
  CQVMemoryPool(const CQVMemoryPool&) = delete;
  CQVMemoryPool& operator=(const CQVMemoryPool&) = delete;

  void* MemAlloc(unsigned size);
  void MemFree(void* pointer);

 private:
  BlockHeader* Search(BlockHeader* start, const unsigned char* end, uint32_t need);
  void TakeBlock(BlockHeader* block, uint32_t need);
  bool HeaderIsSound(const BlockHeader* block) const;
  BlockHeader* NextOf(BlockHeader* block) const;

  unsigned char* start_;
  unsigned char* end_;
  size_t length_;
  platform::Mutex lock_;
  BlockHeader* rover_ GUARDED_BY(lock_);
};

// The process-wide pool over the 20 MiB static arena.
CQVMemoryPool& theMemPool();
