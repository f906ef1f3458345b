/*
 * Measures how many malloc arenas eight threads create, with and without the cap set by
 * platform::limitHeapArenas. Each measurement runs in its own child process, because arenas and
 * the cap belong to the whole process and would carry over from one case to the next. The child
 * prints its count and the parent parses it from the output.
 */
#include "platform/HeapArenas.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with these macros, while Clang is asked through __has_feature.
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

// The arenas the C library's allocator has made, from its own report.
int arenaCount() {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  if (out == nullptr) return -1;
  malloc_info(0, out);
  // The stream must be closed before text and size are read, since only a flush or close brings
  // them up to date.
  std::fclose(out);
  const std::string report(text, size);
  std::free(text);
  int count = 0;
  for (auto at = report.find("<heap nr="); at != std::string::npos; at = report.find("<heap nr=", at + 1)) ++count;
  return count;
}

// Eight threads allocate while all of them are alive, as a room's threads do; prints the arenas.
void allocateFromEightThreads() {
  constexpr int kThreads = 8;
  // The first latch holds the count back until every thread has allocated; the second keeps them
  // all alive meanwhile, since an exited thread's arena could be reused by another.
  std::latch allocated(kThreads);
  std::latch done(1);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      std::vector<char> block(size_t{64} * 1024, 'x');
      allocated.count_down();
      done.wait();
    });
  }
  allocated.wait();
  std::printf("ARENAS=%d\n", arenaCount());
  done.count_down();
  for (auto& t : threads) t.join();
}

int arenasInChild(const std::string& test) {
  // The child only checks that the sandbox is not empty, so any path will do.
  const auto child = testsupport::runChildTest(test, "/");
  EXPECT_EQ(child.exitCode, 0) << child.out;
  const auto at = child.out.find("ARENAS=");
  if (at == std::string::npos) {
    ADD_FAILURE() << child.out;
    return -1;
  }
  // Skips the 7 characters of "ARENAS=".
  return std::atoi(child.out.c_str() + at + 7);
}

}  // namespace

TEST(HeapArenasChild, DISABLED_Capped) {
  if (testsupport::childSandbox().empty()) GTEST_SKIP();
  // The cap has to be set before the threads start, while the arenas are still to be made.
  ASSERT_TRUE(platform::limitHeapArenas());
  allocateFromEightThreads();
}

TEST(HeapArenasChild, DISABLED_Uncapped) {
  if (testsupport::childSandbox().empty()) GTEST_SKIP();
  allocateFromEightThreads();
}

// The cap holds however many threads allocate at once; without it each of them has its own.
TEST(HeapArenas, TheCapHoldsWhileManyThreadsAllocate) {
  if (kSanitizerAllocator) GTEST_SKIP() << "the sanitizer's allocator has no arenas";
  EXPECT_GT(arenasInChild("HeapArenasChild.DISABLED_Uncapped"), platform::kClientHeapArenas);
  const int capped = arenasInChild("HeapArenasChild.DISABLED_Capped");
  EXPECT_GE(capped, 1);
  EXPECT_LE(capped, platform::kClientHeapArenas);
}
