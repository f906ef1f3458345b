/*
 * Serves memory from one static arena divided into adjacent blocks, each led by a header with its
 * size and a link to the block before it. MemAlloc searches onward from rover_, splits what it
 * finds and turns to the heap when nothing fits. MemFree tells the two sources apart by address
 * and merges a returned block with its free neighbours. A lock guards the headers and rover_
 * during both.
 */
#include "media/CQVMemoryPool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kHugeMemPoolSize = 0x1400000;
}  // namespace

CQVMemoryPool& theMemPool() {
  alignas(16) static unsigned char HugeMemPool[kHugeMemPoolSize];
  static CQVMemoryPool pool(HugeMemPool, sizeof HugeMemPool);
  return pool;
}

CQVMemoryPool::CQVMemoryPool(void* arena, size_t length)
    : start_(static_cast<unsigned char*>(arena)),
      end_(start_ + (length & ~size_t{kAlign - 1})),
      length_(static_cast<size_t>(end_ - start_)),
      rover_(reinterpret_cast<BlockHeader*>(start_)) {
  // Block sizes are stored in 32 bits, which bounds the arena's length.
  if (length_ < sizeof(BlockHeader) || length_ > UINT32_MAX) {
    end_ = start_;  // unusable arena: everything goes to the heap
    length_ = 0;
    return;
  }
  auto* first = rover_;
  first->reserved = 0;
  first->inUse = 0;
  first->size = static_cast<uint32_t>(length_);
  first->previous = nullptr;
}

// Checks the size against the distance to the end, so that stepping by it cannot leave the arena.
bool CQVMemoryPool::HeaderIsSound(const BlockHeader* block) const {
  const auto* at = reinterpret_cast<const unsigned char*>(block);
  return block->size >= sizeof(BlockHeader) && block->size % kAlign == 0 && block->size <= length_ &&
         block->size <= static_cast<size_t>(end_ - at);
}

CQVMemoryPool::BlockHeader* CQVMemoryPool::NextOf(BlockHeader* block) const {
  auto* next = reinterpret_cast<unsigned char*>(block) + block->size;
  return next < end_ ? reinterpret_cast<BlockHeader*>(next) : nullptr;
}

CQVMemoryPool::BlockHeader* CQVMemoryPool::Search(BlockHeader* start, const unsigned char* end, uint32_t need) {
  auto* at = reinterpret_cast<unsigned char*>(start);
  while (at < end) {
    auto* block = reinterpret_cast<BlockHeader*>(at);
    // A zero size would keep the walk on the same block forever.
    if (block->size == 0) {
      std::printf("exception, zero block size found at 0x%llx\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block)));
      return nullptr;
    }
    if (!HeaderIsSound(block)) {
      // A size that leaves the arena would send the walk into foreign memory.
      std::printf("static memory overflow!!!\n");
      return nullptr;
    }
    if (!block->inUse && block->size >= need) {
      TakeBlock(block, need);
      return block;
    }
    at += block->size;
  }
  return nullptr;
}

void CQVMemoryPool::TakeBlock(BlockHeader* block, uint32_t need) {
  block->inUse = 1;
  uint32_t rest = block->size - need;
  // A smaller remainder stays with the block, whose size then exceeds the need and returns whole
  // when freed.
  if (rest >= kSplitThreshold) {
    block->size = need;
    auto* tail = reinterpret_cast<BlockHeader*>(reinterpret_cast<unsigned char*>(block) + need);
    tail->reserved = 0;
    tail->inUse = 0;
    tail->size = rest;
    tail->previous = block;
    // The block after the tail still names the undivided block as its predecessor; merging on free
    // relies on this link.
    if (BlockHeader* after = NextOf(tail)) after->previous = tail;
  }
}

void* CQVMemoryPool::MemAlloc(unsigned size) {
  // Computed in 64 bits, because a size near the 32-bit limit would wrap to a small need once the
  // overhead is added.
  uint64_t need = (uint64_t{size} + kOverhead + kAlign - 1) & ~uint64_t{kAlign - 1};
  if (need <= length_) {
    platform::MutexLock lock(lock_);
    auto needed = static_cast<uint32_t>(need);
    // Looks from the rover to the end first, then from the start up to the rover, so the whole
    // arena is covered once.
    BlockHeader* found = Search(rover_, end_, needed);
    if (!found)
      found = Search(reinterpret_cast<BlockHeader*>(start_), reinterpret_cast<unsigned char*>(rover_), needed);
    if (found) {
      BlockHeader* next = NextOf(found);
      // The next search begins behind this block, or at the start when it was the last one.
      rover_ = next ? next : reinterpret_cast<BlockHeader*>(start_);
      return reinterpret_cast<unsigned char*>(found) + sizeof(BlockHeader);
    }
  }
  return std::malloc(size);
}

void CQVMemoryPool::MemFree(void* pointer) {
  auto* at = static_cast<unsigned char*>(pointer);
  if (!at) return;
  // Addresses outside the arena came from malloc. The start itself is never handed out, since a
  // header precedes each block's bytes.
  if (at <= start_ || at >= end_) {
    std::free(pointer);
    return;
  }
  platform::MutexLock lock(lock_);
  auto* block = reinterpret_cast<BlockHeader*>(at - sizeof(BlockHeader));
  if ((at - start_) % kAlign != 0 || !block->inUse || !HeaderIsSound(block)) {
    // Not a block we handed out, or freed twice: merging it would corrupt the arena.
    std::printf("static memory overflow!!!\n");
    return;
  }
  block->inUse = 0;
  auto isFreeNeighbour = [this](const BlockHeader* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(b);
    return b && p >= start_ && p < end_ && (p - start_) % kAlign == 0 && !b->inUse && HeaderIsSound(b);
  };
  // Confirms that the predecessor ends exactly where this block begins before their sizes are
  // added.
  auto reaches = [](BlockHeader* before, BlockHeader* b) {
    return reinterpret_cast<unsigned char*>(before) + before->size == reinterpret_cast<unsigned char*>(b);
  };
  while (isFreeNeighbour(block->previous) && reaches(block->previous, block)) {
    BlockHeader* before = block->previous;
    // Free blocks of 64 and 128 bytes become one of 192, and the block behind must then point back
    // to the merged one.
    before->size += block->size;
    if (BlockHeader* after = NextOf(before)) after->previous = before;
    block = before;
  }
  for (BlockHeader* next = NextOf(block); isFreeNeighbour(next); next = NextOf(block)) {
    block->size += next->size;
    if (BlockHeader* after = NextOf(block)) after->previous = block;
  }
  auto* begin = reinterpret_cast<unsigned char*>(block);
  auto* rover = reinterpret_cast<unsigned char*>(rover_);
  // A rover inside the merged block would point at a header that no longer counts, so it moves to
  // the block's start.
  if (rover > begin && rover < begin + block->size) rover_ = block;
}
