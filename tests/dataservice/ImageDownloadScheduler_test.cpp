/*
 * Drives the picture download scheduler against a test HTTP service, with a picture cache in a
 * sandbox. A test queues requests on the main thread; worker threads take them from the waiting
 * list, announce the start on the main thread, download and decode, and the result comes back as a
 * notification. The fixture's observers record starts and finishes, so a test has to run the main
 * loop before it can see any. Queue order, worker count and cached files are checked between such
 * turns of the loop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DataServiceTestSupport.h"
#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "peers/HttpServicePeer.h"
#include "peers/ImageRoutes.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/graphics/Image.h"

namespace fs = std::filesystem;
using peers::ImageRoutes;

namespace {

// An upper bound only: under the thread sanitizer on a loaded machine a download, its decode and
// the main loop's turn can take tens of seconds.
constexpr auto kGenerous = std::chrono::seconds(120);

// One finish notification as the observer heard it. The shared pointer keeps the item readable
// after the scheduler has let go of it, and the error code stays 0 if the notification carries
// none.
struct Finished {
  int errorCode = 0;
  std::shared_ptr<const ImageDownloadOperationItem> item;
  bool onMain = false;
};

class ImageSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { peers::installImageRoutes(peer); }

  // Builds the scheduler under test and subscribes to its notifications. Call it before queueing
  // anything, or early notifications go unrecorded. The settings let a test limit the workers or
  // shorten their idle time.
  ImageDownLoadManager& manager(ImageDownLoadManager::Settings settings = {}) {
    manager_ = std::make_unique<ImageDownLoadManager>(cache, settings);
    finishedToken_ = platform::NotificationCenter::defaultCenter().observe(
        kImageDownloadNotification, manager_.get(), [this](const platform::Notification& n) {
          Finished f;
          if (const int* code = n.value<int>(kImageDownloadErrorCodeKey)) f.errorCode = *code;
          if (const auto* item = n.value<std::shared_ptr<const ImageDownloadOperationItem>>(kImageDownloadItemKey)) {
            f.item = *item;
          }
          // Asked inside the handler, since that is the one place where the delivering thread can
          // be observed.
          f.onMain = platform::RunLoop::main().isMainThread();
          finished.push_back(f);
        });
    startedToken_ = platform::NotificationCenter::defaultCenter().observe(
        kImageDowdloadDidStarted, nullptr, [this](const platform::Notification& n) {
          if (const auto* item = n.value<std::shared_ptr<const ImageDownloadOperationItem>>(kImageDownloadItemKey)) {
            started.push_back((*item)->imageUrl);
          }
        });
    return *manager_;
  }

  std::string url(const std::string& path) const { return peer.baseUrl() + path; }

  // Runs the main loop until at least this many finishes are recorded, and gives false when the
  // time limit passes first. The count covers the whole test, not just the finishes since the last
  // call.
  bool waitFinished(size_t count) {
    return dstest::runMainUntil([&] { return finished.size() >= count; }, kGenerous);
  }

  // The request paths the service saw, in order.
  std::vector<std::string> seenPaths() const {
    std::vector<std::string> paths;
    for (const auto& s : peer.requests()) paths.push_back(s.path);
    return paths;
  }

  // The scheduler goes first, while the cache, the service and the recording vectors still exist.
  // The observers capture this fixture, so their tokens are dropped before its members are
  // destroyed.
  void TearDown() override {
    manager_.reset();
    finishedToken_.reset();
    startedToken_.reset();
  }

  dstest::Sandbox sandbox;
  peers::HttpServicePeer peer;
  // Must be declared after the sandbox, whose path it needs; members are initialised in order of
  // declaration. It is separate from the shared cache.
  ImageFakeDownloadCache cache{(sandbox.path() / "images").string()};
  std::vector<Finished> finished;
  std::vector<std::string> started;

 private:
  std::unique_ptr<ImageDownLoadManager> manager_;
  platform::ObserverToken finishedToken_;
  platform::ObserverToken startedToken_;
};

TEST_F(ImageSchedulerTest, FinishNotificationOnMainCarriesTheItemAndItsPicture) {
  auto& m = manager();
  // After the URL come the caller's data, the owner, whether the request is urgent, and whether
  // the item needs caching. Data and owner must come back untouched in the finished item.
  m.addToWaitQueueWithUrl(url(ImageRoutes::kTagged), std::string("cover of room 7"), this, false, true);
  ASSERT_TRUE(waitFinished(1));
  const Finished& f = finished[0];
  EXPECT_TRUE(f.onMain);
  EXPECT_EQ(f.errorCode, 0);
  ASSERT_TRUE(f.item);
  EXPECT_EQ(f.item->imageUrl, url(ImageRoutes::kTagged));
  EXPECT_EQ(std::any_cast<std::string>(f.item->userData), "cover of room 7");
  EXPECT_EQ(f.item->owner, this);
  EXPECT_TRUE(f.item->needsCache);
  EXPECT_FALSE(f.item->hasError);
  // Nothing was stored for this URL before, so any picture counts as new content.
  EXPECT_TRUE(f.item->hasUpdateSinceLastLocal);
  ASSERT_TRUE(f.item->image);
  EXPECT_EQ(f.item->image->pixelWidth(), ImageRoutes::kTaggedSpec.width);
  EXPECT_EQ(f.item->image->pixelHeight(), ImageRoutes::kTaggedSpec.height);
  const auto c = f.item->image->pixelAt(0, 0);
  // The right size alone would not show that the pixels were decoded from this reply; the colour
  // of one does.
  EXPECT_EQ(c, platform::graphics::Color::hex(peers::pictureColorAt(ImageRoutes::kTaggedSpec, 0, 0)));
  EXPECT_EQ(f.item->imagePath, cache.pathToStoreCachedImage(url(ImageRoutes::kTagged)).value());
  EXPECT_TRUE(fs::exists(f.item->imagePath));
  EXPECT_EQ(started, std::vector<std::string>{url(ImageRoutes::kTagged)});  // announced before it finished
  // The URL has already left the loading list when the finish is heard, so a handler may ask for
  // it again.
  EXPECT_FALSE(m.isImageInLoadingQueue(url(ImageRoutes::kTagged)));
}

TEST_F(ImageSchedulerTest, AnimatedGifKeepsItsFrames) {
  auto& m = manager();
  m.addToWaitQueueWithUrl(url(ImageRoutes::kGif), {}, nullptr, false, false);
  ASSERT_TRUE(waitFinished(1));
  ASSERT_TRUE(finished[0].item->image);
  EXPECT_EQ(finished[0].item->image->frames().size(), 3u);
  const auto c = finished[0].item->image->pixelAt(0, 0);
  // The expected blue is 40 plus a part below 160, scaled to 1. Four evenly spaced levels lie a
  // third apart, so rounding to the nearest is off by at most about 0.167, within the tolerance of
  // 0.2.
  EXPECT_NEAR(c.b, (40 + (ImageRoutes::kGifSpec.seed * 29) % 160) / 255.0, 0.2);  // 2 bits of blue in the palette
}

TEST_F(ImageSchedulerTest, BadRepliesAreFailuresAndNothingIsCached) {
  // No service listens on this port, so the connection itself fails and there is no HTTP reply at
  // all.
  const std::string closed = "http://127.0.0.1:" + std::to_string(peers::HttpServicePeer::closedPort()) + "/x.png";
  auto missing = peers::pictureReply("no such picture", "text/plain");
  missing.status = 404;
  peer.setReply("/img/missing.png", missing);
  const std::vector<std::string> urls = {url(ImageRoutes::kTruncated), url(ImageRoutes::kNotImage),
                                         url("/img/missing.png"), closed};
  auto& m = manager();
  for (const auto& u : urls) m.addToWaitQueueWithUrl(u, {}, nullptr, false, false);
  // The four downloads may finish in any order, so the loop below treats them alike and the trace
  // names the URL that failed.
  ASSERT_TRUE(waitFinished(urls.size()));
  for (const auto& f : finished) {
    SCOPED_TRACE(f.item->imageUrl);
    // Every kind of failure gives the same code, whether it lies in the connection, the status or
    // the content.
    EXPECT_EQ(f.errorCode, -1);
    EXPECT_TRUE(f.item->hasError);
    EXPECT_FALSE(f.item->image);
    EXPECT_FALSE(f.item->hasUpdateSinceLastLocal);
    // The path is filled in even on failure, so its presence says nothing about a file being
    // there.
    EXPECT_FALSE(fs::exists(f.item->imagePath));
    EXPECT_FALSE(cache.storedResponse(f.item->imageUrl));
  }
}

TEST_F(ImageSchedulerTest, TrackingPixelIsDeliveredWithoutErrorAndDroppedFromTheCache) {
  auto& m = manager();
  m.addToWaitQueueWithUrl(url(ImageRoutes::kPixel), {}, nullptr, false, false);
  ASSERT_TRUE(waitFinished(1));
  // A picture of one pixel is a success for the caller; only its cached copy is unwanted.
  EXPECT_EQ(finished[0].errorCode, 0);
  ASSERT_TRUE(finished[0].item->image);
  EXPECT_EQ(finished[0].item->image->pixelWidth(), 1);
  const std::string path = finished[0].item->imagePath;
  // Removal runs on the background pool.
  const fs::path headers = fs::path(path).replace_extension("cachedheaders");
  EXPECT_TRUE(dstest::runMainUntil([&] { return !fs::exists(path) && !fs::exists(headers); }, kGenerous));
}

TEST_F(ImageSchedulerTest, UrlBeingDownloadedIsNotQueuedAgainAndOneNotificationAnswersAll) {
  auto& m = manager();
  const std::string slow = url(ImageRoutes::kSlow);
  m.addToWaitQueueWithUrl(slow, std::string("first"), this, false, false);
  // The rule under test concerns a download in progress. Without this wait the next request might
  // meet the item still in the waiting list, where other rules apply.
  ASSERT_TRUE(dstest::runMainUntil([&] { return m.isImageInLoadingQueue(slow); }, kGenerous));
  // Neither urgency nor a different owner gets a second download started; this request's data is
  // dropped.
  m.addToWaitQueueWithUrl(slow, std::string("second"), nullptr, true, false);
  auto item = std::make_shared<ImageDownloadOperationItem>();
  item->imageUrl = slow;
  // The call that takes a ready-made item has to apply the same check as the one that takes a URL.
  m.addToWaitQueueWithOperationItem(item);
  EXPECT_TRUE(m.waitingUrls().empty());
  ASSERT_TRUE(waitFinished(1));
  // The condition never holds, so the loop runs for the full 200 milliseconds and gives a surplus
  // notification time to show up.
  platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(finished[0].item->userData), "first");
  EXPECT_EQ(peer.requestCount(ImageRoutes::kSlow), 1u);
}

// With one worker held by a slow download, the waiting list shows the queueing rules, and the
// downloads that follow go in that order.
TEST_F(ImageSchedulerTest, UrgentRequestsGoFirstAndWaitingDuplicatesKeepTheirItem) {
  ImageDownLoadManager::Settings one;
  one.maxWorkers = 1;
  auto& m = manager(one);
  std::vector<std::string> paths;
  for (const char* name : {"a", "b", "c", "d", "e", "x", "y"}) {
    const std::string path = std::string("/img/q/") + name + ".png";
    peer.setReply(path, peers::pictureReply(peers::pngPicture({8, 8, 1})));
  }
  auto u = [&](const char* name) { return url(std::string("/img/q/") + name + ".png"); };
  const std::string slow = url(ImageRoutes::kSlow);
  m.addToWaitQueueWithUrl(slow, {}, nullptr, false, false);
  // From here the only worker is busy, so what is queued next stays in the waiting list and its
  // order can be read.
  ASSERT_TRUE(dstest::runMainUntil([&] { return m.isImageInLoadingQueue(slow); }, kGenerous));

  // Owners are compared by address alone; the values of these variables do not matter.
  int ownerA = 0, ownerB = 0;
  m.addToWaitQueueWithUrl(u("a"), std::string("a's data"), &ownerA, false, false);
  m.addToWaitQueueWithUrl(u("b"), {}, &ownerA, false, false);
  m.addToWaitQueueWithUrl(u("c"), {}, &ownerA, true, false);
  m.addToWaitQueueWithUrl(u("d"), {}, &ownerA, true, false);  // the later urgent one comes first
  // An urgent request goes to the head: c gives c, a, b, and then d gives d, c, a, b.
  EXPECT_EQ(m.waitingUrls(), (std::vector<std::string>{u("d"), u("c"), u("a"), u("b")}));
  m.addToWaitQueueWithUrl(u("e"), {}, &ownerB, false, false);
  // A waiting item that turns urgent trades places with the head, so d, c, a, b, e becomes e, c,
  // a, b, d and the middle does not move.
  m.addToWaitQueueWithUrl(u("e"), {}, &ownerB, true, false);  // fifth place to the head, the head to fifth
  EXPECT_EQ(m.waitingUrls(), (std::vector<std::string>{u("e"), u("c"), u("a"), u("b"), u("d")}));
  m.addToWaitQueueWithUrl(u("a"), std::string("other"), &ownerB, false, false);  // changes nothing
  ASSERT_TRUE(m.waitingOperationItem(u("a")));
  // The first request keeps the item: a later one for the same URL changes neither its owner nor
  // its data.
  EXPECT_EQ(m.waitingOperationItem(u("a"))->owner, &ownerA);
  EXPECT_EQ(std::any_cast<std::string>(m.waitingOperationItem(u("a"))->userData), "a's data");
  // An urgent list goes to the head as a block. Inserting its URLs one at a time at the head would
  // have turned x, y into y, x.
  m.addToWaitQueueWithUrlArray({u("x"), u("y")}, {}, &ownerB, true, false);  // the list keeps its order
  const std::vector<std::string> expected = {u("x"), u("y"), u("e"), u("c"), u("a"), u("b"), u("d")};
  EXPECT_EQ(m.waitingUrls(), expected);
  EXPECT_TRUE(m.isImageInWaitingQueue(u("c")));
  EXPECT_FALSE(m.isImageInWaitingQueue(slow));

  // The seven waiting downloads and the slow one.
  ASSERT_TRUE(waitFinished(1 + expected.size()));
  std::vector<std::string> order;
  for (const auto& p : seenPaths()) order.push_back(peer.baseUrl() + p);
  order.erase(order.begin());  // the slow one
  // With a single worker, the order in which requests reach the service is the order in which
  // items left the list.
  EXPECT_EQ(order, expected);
}

TEST_F(ImageSchedulerTest, CancellingAnOwnerWithdrawsOnlyItsWaitingItems) {
  ImageDownLoadManager::Settings one;
  one.maxWorkers = 1;
  auto& m = manager(one);
  const std::string slow = url(ImageRoutes::kSlow);
  // Has the same owner as the item withdrawn below, to show that cancelling by owner leaves a
  // running download alone.
  m.addToWaitQueueWithUrl(slow, {}, this, false, false);
  ASSERT_TRUE(dstest::runMainUntil([&] { return m.isImageInLoadingQueue(slow); }, kGenerous));
  int other = 0;
  m.addToWaitQueueWithUrl(url(ImageRoutes::kGif), {}, this, false, false);
  m.addToWaitQueueWithUrl(url(ImageRoutes::kTagged), {}, &other, false, false);
  m.cancelDownloadWithOwner(this);
  EXPECT_EQ(m.waitingUrls(), std::vector<std::string>{url(ImageRoutes::kTagged)});
  // The slow download and the other owner's picture finish; the withdrawn one never reaches the
  // service.
  ASSERT_TRUE(waitFinished(2));  // the slow download in progress goes on
  EXPECT_EQ(peer.requestCount(ImageRoutes::kGif), 0u);
}

TEST_F(ImageSchedulerTest, CancellingAllStopsTheDownloadInProgressAndEmptiesTheWaitingList) {
  ImageDownLoadManager::Settings one;
  one.maxWorkers = 1;
  auto& m = manager(one);
  // A reply that never ends: only a cancel ends this download.
  peers::HttpServicePeer::Reply endless = peers::pictureReply(peers::pngPicture({16, 16, 2}));
  endless.dripEvery = std::chrono::milliseconds(50);
  peer.setReply("/img/endless.png", endless);
  const std::string stalled = url("/img/endless.png");
  m.addToWaitQueueWithUrl(stalled, {}, this, false, false);
  ASSERT_TRUE(dstest::runMainUntil([&] { return m.isImageInLoadingQueue(stalled); }, kGenerous));
  m.addToWaitQueueWithUrl(url(ImageRoutes::kGif), {}, this, false, false);
  m.addToWaitQueueWithUrl(url(ImageRoutes::kTagged), {}, nullptr, true, false);
  m.cancelAllDownload();
  EXPECT_TRUE(m.waitingUrls().empty());
  // Cancelling does not wait for the worker, so the loop runs until the download has left the
  // loading list and no worker remains.
  ASSERT_TRUE(
      dstest::runMainUntil([&] { return !m.isImageInLoadingQueue(stalled) && m.workerCount() == 0; }, kGenerous));
  // The cancelled download may or may not have been reported by now, so the loop accepts an empty
  // list and checks just what is there.
  for (const auto& f : finished) {
    ASSERT_TRUE(f.item);
    EXPECT_NE(f.errorCode, 0) << "a cancelled download delivers no picture: " << f.item->imageUrl;
  }
  EXPECT_EQ(peer.requestCount(ImageRoutes::kGif), 0u);
  EXPECT_EQ(peer.requestCount(ImageRoutes::kTagged), 0u);
  // The scheduler still takes new work (the cancelled download's own notice may come late).
  const std::string gif = url(ImageRoutes::kGif);
  m.addToWaitQueueWithUrl(gif, {}, this, false, false);
  // Looks for the URL instead of counting finishes, because a late notice of the cancelled
  // download would be counted too. The pointer leads into the vector and is void once another
  // finish is added, so it is fetched anew for each use.
  const auto gifFinished = [&]() -> const Finished* {
    for (const auto& f : finished) {
      if (f.item && f.item->imageUrl == gif) return &f;
    }
    return nullptr;
  };
  ASSERT_TRUE(dstest::runMainUntil([&] { return gifFinished() != nullptr; }, kGenerous));
  EXPECT_EQ(gifFinished()->errorCode, 0);
  // Checked a second time, since the cancelled download's notice may have arrived while the loop
  // ran for the new one.
  for (const auto& f : finished) {
    if (f.item->imageUrl == stalled) {
      EXPECT_NE(f.errorCode, 0) << "the cancelled download delivers no picture";
    }
  }
}

TEST_F(ImageSchedulerTest, AtMostNineDownloadsAtOnce) {
  auto& m = manager();
  constexpr int kCount = 30;
  auto slow = peers::pictureReply(peers::pngPicture({16, 16, 2}));
  // A second of delay makes the downloads overlap, which the count of concurrent requests depends
  // on.
  slow.delay = std::chrono::milliseconds(1000);
  for (int i = 0; i < kCount; ++i) peer.setReply("/img/many/" + std::to_string(i) + ".png", slow);
  for (int i = 0; i < kCount; ++i) {
    m.addToWaitQueueWithUrl(url("/img/many/" + std::to_string(i) + ".png"), {}, nullptr, false, false);
  }
  // Each worker holds the item it took until the main thread hears its start, so the pool has
  // grown one worker per request up to the limit.
  EXPECT_EQ(m.workerCount(), 9);
  ASSERT_TRUE(waitFinished(kCount));
  EXPECT_LE(peer.maxConcurrent(), 9);
  // Kept low on purpose: on a loaded machine the nine workers need not all reach the service
  // together, but the downloads must not run one by one.
  EXPECT_GE(peer.maxConcurrent(), 2);
  for (const auto& f : finished) EXPECT_EQ(f.errorCode, 0);
}

TEST_F(ImageSchedulerTest, IdleWorkersEndAndALaterRequestStartsANewOne) {
  ImageDownLoadManager::Settings quick;
  // A worker that finds no work ends after idling; the short interval makes that happen within the
  // test.
  quick.idlePoll = std::chrono::milliseconds(5);
  auto& m = manager(quick);
  m.addToWaitQueueWithUrl(url(ImageRoutes::kGif), {}, nullptr, false, false);
  m.addToWaitQueueWithUrl(url(ImageRoutes::kTagged), {}, nullptr, false, false);
  ASSERT_TRUE(waitFinished(2));
  EXPECT_TRUE(dstest::runMainUntil([&] { return m.workerCount() == 0; }, kGenerous));
  m.addToWaitQueueWithUrl(url(ImageRoutes::kSlow), {}, nullptr, false, false);
  // All earlier workers have ended, so this one was started by the request itself, before the call
  // returned.
  EXPECT_EQ(m.workerCount(), 1);
  ASSERT_TRUE(waitFinished(3));
  EXPECT_EQ(finished[2].errorCode, 0);
  EXPECT_TRUE(dstest::runMainUntil([&] { return m.workerCount() == 0; }, kGenerous));
}

// A cached picture is used as it is while the expiry interval allows, then revalidated: a 304
// keeps it (no new content), a changed picture replaces it.
TEST_F(ImageSchedulerTest, CachedPictureIsReusedThenRevalidatedWithItsETag) {
  auto& m = manager();
  const std::string tagged = url(ImageRoutes::kTagged);
  // Sends one request and returns a copy of its result; a reference into the vector could dangle
  // after the next finish. The arguments are the age in seconds up to which the stored picture is
  // used unasked, and whether an unchanged picture is still to be loaded.
  auto request = [&](int32_t expiry, bool loadIfSame) {
    auto item = std::make_shared<ImageDownloadOperationItem>();
    item->imageUrl = tagged;
    item->expireIntervalForLocalImage = expiry;
    item->shouldLoadImageIfNoUpdated = loadIfSame;
    const size_t before = finished.size();
    m.addToWaitQueueWithOperationItem(item);
    // ASSERT macros return without a value and so cannot be used in a lambda that returns one.
    EXPECT_TRUE(waitFinished(before + 1));
    return finished.back();
  };
  const Finished first = request(0, true);
  ASSERT_EQ(first.errorCode, 0);
  EXPECT_TRUE(first.item->hasUpdateSinceLastLocal);
  const fs::path picture = first.item->imagePath;
  const fs::path headers = fs::path(picture).replace_extension("cachedheaders");
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);

  // Expiry 0: no network, the picture is marked as used now.
  fs::last_write_time(picture, hourAgo);
  const Finished reused = request(0, true);
  EXPECT_EQ(peer.requestCount(ImageRoutes::kTagged), 1u);
  EXPECT_FALSE(reused.item->hasUpdateSinceLastLocal);
  ASSERT_TRUE(reused.item->image);
  EXPECT_EQ(reused.item->image->pixelWidth(), ImageRoutes::kTaggedSpec.width);
  // The half hour of margin tells a renewed date from the old one without depending on exact clock
  // values.
  EXPECT_GT(fs::last_write_time(picture), hourAgo + std::chrono::minutes(30));

  // Older than the interval: a conditional GET, answered 304.
  fs::last_write_time(headers, hourAgo);
  const Finished notModified = request(60, false);
  ASSERT_EQ(peer.requestCount(ImageRoutes::kTagged), 2u);
  EXPECT_EQ(peer.requests().back().headers["if-none-match"], "\"v1\"");
  EXPECT_EQ(notModified.errorCode, 0);
  EXPECT_FALSE(notModified.item->hasUpdateSinceLastLocal);
  EXPECT_FALSE(notModified.item->image);                                        // nothing new and not asked for
  EXPECT_GT(fs::last_write_time(headers), hourAgo + std::chrono::minutes(30));  // the expiry restarts
  const Finished young = request(60, true);
  EXPECT_EQ(peer.requestCount(ImageRoutes::kTagged), 2u);  // revalidated a moment ago
  EXPECT_FALSE(young.item->hasUpdateSinceLastLocal);

  // A new picture behind the same URL replaces the stored one.
  auto changed = peers::pictureReply(peers::pngPicture({20, 10, 9}));
  changed.etag = "\"v2\"";
  peer.setReply(ImageRoutes::kTagged, changed);
  fs::last_write_time(headers, hourAgo);
  // Although unchanged pictures are not asked for, this one is delivered, because its content is
  // new.
  const Finished replaced = request(60, false);
  EXPECT_TRUE(replaced.item->hasUpdateSinceLastLocal);
  ASSERT_TRUE(replaced.item->image);
  EXPECT_EQ(replaced.item->image->pixelWidth(), 20);
  // The new tag has to be stored with the new picture, or the next revalidation would send the old
  // one.
  EXPECT_EQ(cache.conditionalHeaders(tagged).valueOr("If-None-Match"), "\"v2\"");
}

TEST_F(ImageSchedulerTest, FailedRevalidationStillDeliversTheStoredPicture) {
  auto& m = manager();
  const std::string tagged = url(ImageRoutes::kTagged);
  m.addToWaitQueueWithUrl(tagged, {}, nullptr, false, false);
  ASSERT_TRUE(waitFinished(1));
  // Ages the headers by an hour, well past the 60 seconds asked for below, so the stored picture
  // has to be revalidated.
  fs::last_write_time(fs::path(finished[0].item->imagePath).replace_extension("cachedheaders"),
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  // This reply carries no failure status; it is its content that cannot be used as a picture.
  peer.setReply(ImageRoutes::kTagged, peers::pictureReply("<html>down for maintenance</html>", "text/html"));
  auto item = std::make_shared<ImageDownloadOperationItem>();
  item->imageUrl = tagged;
  item->expireIntervalForLocalImage = 60;
  m.addToWaitQueueWithOperationItem(item);
  ASSERT_TRUE(waitFinished(2));
  // The failed refresh is not reported as an error, since the stored picture can still be shown.
  // That it is not new can be told from the update flag alone.
  EXPECT_EQ(finished[1].errorCode, 0);
  EXPECT_FALSE(finished[1].item->hasUpdateSinceLastLocal);
  ASSERT_TRUE(finished[1].item->image);
  EXPECT_EQ(finished[1].item->image->pixelWidth(), ImageRoutes::kTaggedSpec.width);
}

// The main thread tears the scheduler down while a worker waits for the main thread to hear
// its start: the teardown must not wait for the main thread.
TEST_F(ImageSchedulerTest, TeardownWhileAWorkerWaitsForTheMainThreadDoesNotDeadlock) {
  // Made without the fixture's helper, so no observers are attached and the test decides when it
  // is destroyed.
  auto local = std::make_unique<ImageDownLoadManager>(cache);
  local->addToWaitQueueWithUrl(url(ImageRoutes::kSlow), {}, nullptr, false, false);
  const auto deadline = std::chrono::steady_clock::now() + kGenerous;
  // The URL enters the loading list before the main thread hears of the start, so this polling can
  // succeed although the loop stands still.
  while (!local->isImageInLoadingQueue(url(ImageRoutes::kSlow)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // not running the loop on purpose
  }
  ASSERT_TRUE(local->isImageInLoadingQueue(url(ImageRoutes::kSlow)));
  local.reset();  // returns: the worker saw the cancellation
  // The request goes out only after the start has been heard on the main thread, which never
  // happened here.
  EXPECT_EQ(peer.requestCount(ImageRoutes::kSlow), 0u);
}

}  // namespace
