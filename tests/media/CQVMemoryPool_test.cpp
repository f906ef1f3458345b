/*
 * Checks a pool that cuts one caller-supplied arena into blocks, by reading the block headers
 * straight from the arena's memory. Each block starts with a 16-byte header holding its size, its
 * in-use flag and a link to the block before it; the next block is found by adding the size. A
 * search starts at a roving pointer, freeing joins free neighbours, and a request the arena can't
 * serve goes to the heap. The expected offsets therefore depend on the header layout and on the
 * order of calls.
 */
#include "media/CQVMemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Header = CQVMemoryPool::BlockHeader;

// A heap arena, so the address sanitizer reports any walk that leaves it.
struct Arena {
  // The pool's 16-byte alignment rests on an aligned start, and memory from the aligned new has to
  // go back through the matching aligned delete.
  explicit Arena(size_t size) : bytes(new (std::align_val_t{16}) unsigned char[size]), length(size) {}
  ~Arena() { operator delete[](bytes, std::align_val_t{16}); }
  unsigned char* bytes;
  size_t length;
  Header* At(size_t offset) const { return reinterpret_cast<Header*>(bytes + offset); }
  // The start itself is excluded, because a header always precedes the pointer handed out; the
  // earliest possible one is bytes + 16.
  bool Inside(const void* p) const {
    auto* c = static_cast<const unsigned char*>(p);
    return c > bytes && c < bytes + length;
  }
};

// Steps from the pointer handed out back over the 16-byte header. It serves heap blocks too, as
// long as only pointers from MemAlloc are passed.
Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - 16); }

TEST(CQVMemoryPool, FirstAllocationCutsTheArenaIntoAlignedUsedAndFreeBlocks) {
  Arena arena(64 * 1024);
  CQVMemoryPool pool(arena.bytes, arena.length);
  void* p = pool.MemAlloc(100);
  ASSERT_EQ(p, arena.bytes + 16);
  Header* used = arena.At(0);
  EXPECT_EQ(used->reserved, 0);
  EXPECT_EQ(used->inUse, 1);
  EXPECT_EQ(used->size, 144u);  // 100 + 32, rounded up to 16
  EXPECT_EQ(used->previous, nullptr);
  Header* rest = arena.At(144);
  EXPECT_EQ(rest->inUse, 0);
  EXPECT_EQ(rest->size, arena.length - 144);
  EXPECT_EQ(rest->previous, used);
  // The next allocation starts where the first ended (the roving pointer moved on).
  EXPECT_EQ(pool.MemAlloc(1), arena.bytes + 144 + 16);
}

TEST(CQVMemoryPool, EveryBlockIsSixteenByteAligned) {
  Arena arena(256 * 1024);
  CQVMemoryPool pool(arena.bytes, arena.length);
  // Sizes on both sides of multiples of 16, where rounding errors would show. Zero is valid too
  // and still gets a block of at least 32 bytes.
  for (unsigned size : {0u, 1u, 7u, 15u, 16u, 17u, 33u, 100u, 1023u, 1057u, 4099u}) {
    void* p = pool.MemAlloc(size);
    ASSERT_TRUE(arena.Inside(p)) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
    EXPECT_EQ(HeaderOf(p)->size % 16, 0u) << size;
    EXPECT_GE(HeaderOf(p)->size, size + 32) << size;
  }
}

TEST(CQVMemoryPool, SmallRestStaysWithTheBlock) {
  Arena arena(4096);
  CQVMemoryPool pool(arena.bytes, arena.length);
  // The request is 2064 bytes; with 32 added it is 2096, already a multiple of 16, so 4096 - 2096
  // = 2000 stay free.
  void* first = pool.MemAlloc(4096 - 2000 - 32);  // leaves a free block of exactly 2000
  ASSERT_EQ(arena.At(HeaderOf(first)->size)->size, 2000u);
  // 1000 + 32 = 1032, rounded up to 1040. The block therefore keeps all 2000 bytes, and its size
  // field must say so or the walk would land inside it.
  void* second = pool.MemAlloc(1000);  // needs 1040; a rest of 960 is not worth a block
  ASSERT_TRUE(arena.Inside(second));
  EXPECT_EQ(HeaderOf(second)->size, 2000u);
}

TEST(CQVMemoryPool, FreeingNeighboursLeavesOneFreeBlock) {
  Arena arena(64 * 1024);
  CQVMemoryPool pool(arena.bytes, arena.length);
  void* a = pool.MemAlloc(2000);
  void* b = pool.MemAlloc(2000);
  void* c = pool.MemAlloc(2000);
  uint32_t sizeA = HeaderOf(a)->size;
  uint32_t sizeB = HeaderOf(b)->size;
  pool.MemFree(a);
  // Block a before it is already free, so b is absorbed into a's header. The back link of c has to
  // follow, or a later free of c would look at a header that no longer exists.
  pool.MemFree(b);
  Header* merged = HeaderOf(a);
  EXPECT_EQ(merged->inUse, 0);
  EXPECT_EQ(merged->size, sizeA + sizeB);
  EXPECT_EQ(HeaderOf(c)->previous, merged);
  // Freeing c joins everything back into the single block of a fresh arena.
  pool.MemFree(c);
  EXPECT_EQ(arena.At(0)->size, arena.length);
  EXPECT_EQ(arena.At(0)->inUse, 0);
  // The space is reused from the start.
  EXPECT_EQ(pool.MemAlloc(100), a);
}

TEST(CQVMemoryPool, RequestLargerThanAnyFreeBlockGoesToTheHeap) {
  Arena arena(8192);
  CQVMemoryPool pool(arena.bytes, arena.length);
  void* big = pool.MemAlloc(10000);
  ASSERT_NE(big, nullptr);
  EXPECT_FALSE(arena.Inside(big));
  std::memset(big, 1, 10000);
  pool.MemFree(big);  // back to the heap; the leak checker sees it freed
  // The heap request left the arena as it was: still one free block.
  EXPECT_EQ(arena.At(0)->inUse, 0);
  EXPECT_EQ(arena.At(0)->size, 8192u);
}

TEST(CQVMemoryPool, CorruptedHeaderStopsTheWalkAndTheHeapTakesOver) {
  struct Case {
    const char* name;
    uint32_t size;
  };
  // The damaged header sits at offset 144. A size of 8192 is no larger than the arena but would
  // end at 144 + 8192 = 8336, past its end; 2008 is 125 x 16 + 8 and so not a multiple of 16.
  for (Case c : {Case{"zero", 0u}, Case{"larger than arena", 1u << 30}, Case{"runs past the end", 8192u},
                 Case{"unaligned", 2008u}}) {
    Arena arena(8192);
    CQVMemoryPool pool(arena.bytes, arena.length);
    void* a = pool.MemAlloc(100);
    ASSERT_TRUE(arena.Inside(a));
    arena.At(144)->size = c.size;  // the free block behind a, where the next search starts
    void* b = pool.MemAlloc(100);
    EXPECT_FALSE(arena.Inside(b)) << c.name;
    // The block in front of the damage must keep its header: 100 + 32, rounded up to 144.
    EXPECT_EQ(HeaderOf(a)->size, 144u) << c.name;
    pool.MemFree(b);
  }
}

TEST(CQVMemoryPool, DoubleFreeIsIgnored) {
  Arena arena(64 * 1024);
  CQVMemoryPool pool(arena.bytes, arena.length);
  void* a = pool.MemAlloc(100);
  void* b = pool.MemAlloc(100);
  pool.MemFree(a);
  pool.MemFree(a);
  // b is still in use and the arena holds exactly the free block before and after it.
  EXPECT_EQ(HeaderOf(b)->inUse, 1);
  EXPECT_EQ(arena.At(0)->size, HeaderOf(a)->size);
  pool.MemFree(b);
  // Had the second free damaged the links, releasing b could not join everything back into one
  // block.
  EXPECT_EQ(arena.At(0)->size, arena.length);
}

TEST(CQVMemoryPool, ConcurrentUseNeverHandsOutOverlappingBlocks) {
  Arena arena(1 << 20);
  CQVMemoryPool pool(arena.bytes, arena.length);
  std::vector<std::thread> threads;
  std::atomic<int> faults{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pool, &faults, t] {
      std::mt19937 rng(static_cast<unsigned>(t));
      std::vector<std::pair<unsigned char*, unsigned>> held;
      for (int i = 0; i < 3000; ++i) {
        if (held.size() < 20 && (held.empty() || rng() % 2)) {
          // Sizes run from 1 to 3000. Four threads holding up to 20 blocks of at most 3040 bytes
          // ask for 243200 bytes at once, well below the 1 MiB arena.
          unsigned size = 1 + rng() % 3000;
          auto* p = static_cast<unsigned char*>(pool.MemAlloc(size));
          // Each thread fills its blocks with its own value, 1 to 4, so a block shared with
          // another thread can be caught by the check before the free.
          std::memset(p, t + 1, size);
          held.emplace_back(p, size);
        } else {
          auto [p, size] = held.back();
          held.pop_back();
          for (unsigned k = 0; k < size; ++k) {
            if (p[k] != t + 1) {
              ++faults;
              break;
            }
          }
          pool.MemFree(p);
        }
      }
      // Whatever is still held must go back too, since the final checks expect the arena to be one
      // free block again.
      for (auto [p, size] : held) pool.MemFree(p);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(faults, 0);
  // Read without locking, which is fine only after every thread has been joined.
  EXPECT_EQ(arena.At(0)->size, arena.length);
  EXPECT_EQ(arena.At(0)->inUse, 0);
}

}  // namespace
