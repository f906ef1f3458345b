// The caches the settings empty: what is measured, what is emptied and what is left alone, the
// picture scheduler held back meanwhile, and an emptying in the middle of downloads and stores.
#include "dataservice/ApplicationCaches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "DataServiceTestSupport.h"
#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "dataservice/ResponseCache.h"
#include "peers/HttpServicePeer.h"
#include "peers/ImageRoutes.h"
#include "platform/AtomicFile.h"
#include "platform/NotificationCenter.h"
#include "platform/graphics/Image.h"

namespace fs = std::filesystem;
using peers::ImageRoutes;

namespace {

constexpr auto kGenerous = std::chrono::seconds(120);

// An output stream does not create folders, so the parents are made first. The stream is a
// temporary that closes at the end of its statement, so the bytes are in the file before a caller
// measures it.
void writeFile(const fs::path& path, size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// Both caches, a loopback service and a picture scheduler, set up under one sandbox. Members are
// built in the order written, so the sandbox comes first and the paths of the caches can be
// derived from it.
struct CachesFixture {
  dstest::Sandbox sandbox;
  fs::path caches = sandbox.path() / "Library" / "Caches";
  ResponseCache replies{(caches / "KuvHttpResponseCache").string()};
  ImageFakeDownloadCache pictures{(caches / "ImageCache").string()};
  peers::HttpServicePeer peer;
  std::unique_ptr<ImageDownLoadManager> scheduler;
  // Counts the download notifications of this fixture's scheduler; the tests wait on it to know
  // that pictures are done.
  size_t finished = 0;
  platform::ObserverToken finishedToken;

  // The order matters: the picture cache's storage path is rebuilt before the scheduler gets the
  // cache, and the observer needs the scheduler's address because it listens to that sender alone.
  // The callback holds this, so the fixture has to stay where it was built.
  CachesFixture() {
    peers::installImageRoutes(peer);
    pictures.rebuildStoragePath();
    scheduler = std::make_unique<ImageDownLoadManager>(pictures);
    finishedToken = platform::NotificationCenter::defaultCenter().observe(
        kImageDownloadNotification, scheduler.get(), [this](const platform::Notification&) { ++finished; });
  }
  // The scheduler goes first, while its observer, the picture cache and the service still exist.
  // Left to the reverse order of the members, the observer's token would go before the scheduler.
  ~CachesFixture() {
    scheduler.reset();
    finishedToken.reset();
  }
  // Each call makes another object over the same caches and scheduler, so one object can measure
  // what a different one has cleared.
  ApplicationCaches caches_() { return ApplicationCaches(replies, pictures, *scheduler); }
  // The number keeps addresses on one route apart, so each picture is a download of its own: n = 1
  // gives "?n=1" at the end.
  std::string url(const std::string& path, int n) const { return peer.baseUrl() + path + "?n=" + std::to_string(n); }
};

}  // namespace

TEST(ApplicationCaches, FolderBytesCountEveryFileAtAnyDepth) {
  dstest::Sandbox sandbox;
  const fs::path root = sandbox.path() / "measured";
  writeFile(root / "a.bin", 1000);
  writeFile(root / "one" / "b.bin", 2000);
  writeFile(root / "one" / "two" / "c.bin", 3);
  fs::create_directories(root / "empty");
  // 1000 + 2000 + 3 = 3003, from files at three depths; the empty folder adds nothing.
  EXPECT_EQ(ApplicationCaches::folderBytes(root.string()), 3003);
  // A folder that does not exist measures 0 and is not an error.
  EXPECT_EQ(ApplicationCaches::folderBytes((sandbox.path() / "missing").string()), 0);
}

TEST(ApplicationCaches, ClearingEmptiesBothCachesAndLeavesEverythingElse) {
  CachesFixture f;
  f.replies.store("http://127.0.0.1:1/a.do", true, std::string(4096, 'r'), {}, 200, 60);
  f.replies.store("http://127.0.0.1:1/b.do", false, std::string(1024, 's'), {}, 200, 60);
  ASSERT_TRUE(f.pictures.storeResponse("http://127.0.0.1:1/p.png", std::string(2048, 'p'), {}));
  // Beside the caches: a record of the application's own, and a file of the reply cache's root
  // that no store holds.
  writeFile(f.caches / "thirdLogin.plist", 100);
  writeFile(f.caches / "KuvHttpResponseCache" / "keep.txt", 10);
  const auto caches = f.caches_();
  const int64_t before = caches.sizeInBytes();
  // The bodies and keep.txt give a floor of 7178 bytes. The headers files come on top with a size
  // the test does not fix, so they are allowed anything under 4096 more.
  EXPECT_GE(before, 4096 + 1024 + 2048 + 10);
  EXPECT_LT(before, 4096 + 1024 + 2048 + 10 + 4096);  // headers files only, not the record

  auto clearing = f.caches_();
  clearing.clear();

  // The 10 bytes left are keep.txt, which is measured but not removed. The 100-byte record beside
  // the caches is not part of the sum.
  EXPECT_EQ(caches.sizeInBytes(), 10);
  EXPECT_FALSE(f.replies.storedResponse("http://127.0.0.1:1/a.do"));
  EXPECT_FALSE(f.replies.storedResponse("http://127.0.0.1:1/b.do"));
  EXPECT_FALSE(f.pictures.storedResponse("http://127.0.0.1:1/p.png"));
  EXPECT_TRUE(fs::exists(f.caches / "thirdLogin.plist"));
  // The folders themselves have to outlive the clearing, not just the files outside the stores.
  EXPECT_TRUE(fs::is_directory(f.caches / "KuvHttpResponseCache" / "PermanentStore"));
  EXPECT_TRUE(fs::is_directory(f.caches / "KuvHttpResponseCache" / "SessionStore"));
  EXPECT_TRUE(fs::is_directory(f.caches / "ImageCache"));
  // Both work as before.
  f.replies.store("http://127.0.0.1:1/a.do", true, "again", {}, 200, 60);
  EXPECT_EQ(f.replies.storedResponse("http://127.0.0.1:1/a.do")->body, "again");
}

TEST(ApplicationCaches, APausedSchedulerStartsNoDownloadUntilResumed) {
  CachesFixture f;
  f.scheduler->pauseDownloads();
  f.scheduler->pauseDownloads();  // pauses are counted
  const std::string picture = f.url(ImageRoutes::kTagged, 1);
  f.scheduler->addToWaitQueueWithUrl(picture, {}, &f, false, true);
  // Waiting for a worker first makes the pause below meaningful: without one, the picture would
  // stay in the queue whether or not the scheduler was paused.
  ASSERT_TRUE(dstest::runMainUntil([&] { return f.scheduler->workerCount() > 0; }, kGenerous));
  // A worker is there and idles: nothing is taken while paused.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(f.scheduler->isImageInWaitingQueue(picture));
  EXPECT_TRUE(f.peer.requests().empty());
  // This takes back one of the two pauses, so the picture must still be waiting after another 300
  // ms. The second resume lets it go.
  f.scheduler->resumeDownloads();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(f.scheduler->isImageInWaitingQueue(picture));
  f.scheduler->resumeDownloads();
  ASSERT_TRUE(dstest::runMainUntil([&] { return f.finished == 1; }, kGenerous));
  EXPECT_TRUE(f.pictures.storedResponse(picture));
}

TEST(ApplicationCaches, ClearingDuringDownloadsAndStoresLeavesNoTornFile) {
  CachesFixture f;
  constexpr int kPictures = 24;
  constexpr int kReplies = 200;
  constexpr size_t kReplyBytes = size_t{32} * 1024;
  const char* const kinds[] = {ImageRoutes::kSlow, ImageRoutes::kGif, ImageRoutes::kTagged, ImageRoutes::kLarge};
  // The index picks the route by i % 4, so the 24 pictures are spread as six of each kind.
  for (int i = 0; i < kPictures; ++i) f.scheduler->addToWaitQueueWithUrl(f.url(kinds[i % 4], i), {}, &f, false, true);

  // Written by one thread and read by another, hence atomic: it tells the clearing thread when the
  // last reply has been stored.
  std::atomic<bool> storing{true};
  std::thread writer([&] {
    for (int i = 0; i < kReplies; ++i) {
      // One repeated letter per body, from 'a' for reply 0 to 'z' for 25 and 'a' again for 26, so
      // a body mixed from two stores shows. Even replies are stored with the flag true and odd
      // ones with false, 100 of each.
      const char fill = static_cast<char>('a' + i % 26);
      f.replies.store("http://127.0.0.1:1/r" + std::to_string(i) + ".do", i % 2 == 0, std::string(kReplyBytes, fill),
                      {}, 200, 600);
    }
    storing = false;
  });
  std::thread clearer([&] {
    auto caches = f.caches_();
    while (storing) caches.clear();
    // The loop ends after the flag has gone false, which is after the last store, so this final
    // pass runs when all 200 replies have been written.
    caches.clear();
  });
  // The main loop runs here while the other two threads work. All 24 downloads have to report an
  // end even when the cache is emptied under them.
  ASSERT_TRUE(dstest::runMainUntil([&] { return f.finished == kPictures; }, kGenerous));
  writer.join();
  clearer.join();
  // One more store after the last clearing: the reply cache works on.
  f.replies.store("http://127.0.0.1:1/last.do", true, std::string(kReplyBytes, 'z'), {}, 200, 600);

  // Every stored reply is whole: a body of one letter and its headers, both there.
  size_t replies = 0;
  for (const auto* store : {"PermanentStore", "SessionStore"}) {
    std::set<std::string> bodies;
    std::set<std::string> headers;
    for (const auto& entry : fs::directory_iterator(f.caches / "KuvHttpResponseCache" / store)) {
      const auto& path = entry.path();
      // A reply is two files with one stem, so the stems are gathered in two sets and compared
      // after the loop. A body without headers, or headers without a body, makes the sets differ.
      if (path.extension() == ".cachedheaders") {
        headers.insert(path.stem().string());
        continue;
      }
      bodies.insert(path.stem().string());
      const auto body = platform::AtomicFile::read(path);
      ASSERT_TRUE(body);
      // The size is checked first and is fatal, because front() on the next line must not be
      // called on an empty body.
      ASSERT_EQ(body->size(), kReplyBytes) << path;
      EXPECT_EQ(body->find_first_not_of(body->front()), std::string::npos) << path;
    }
    EXPECT_EQ(bodies, headers) << store;
    replies += bodies.size();
  }
  // The store made after the threads were joined guarantees at least one reply. With none, the
  // checks in the loop would have had nothing to look at.
  EXPECT_GE(replies, 1u);
  // Every stored picture has its headers and decodes.
  for (const auto& entry : fs::directory_iterator(f.caches / "ImageCache")) {
    const auto& path = entry.path();
    if (path.extension() == ".cachedheaders") continue;
    // The extension is replaced in a copy, as path refers to the directory entry's own path.
    EXPECT_TRUE(fs::exists(fs::path(path).replace_extension("cachedheaders"))) << path;
    const auto body = platform::AtomicFile::read(path, size_t{64} << 20);
    ASSERT_TRUE(body) << path;
    // The span only views the body's bytes, so body has to live until the picture has been
    // decoded.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(body->data()), body->size());
    EXPECT_TRUE(platform::graphics::Image::fromData(bytes)) << path;
  }
}
