// Remote pictures through the download scheduler against the same work done directly.
//
//   BM_SchedulerAgainstDirect: N distinct pictures of mixed sizes (PNG 96 x 96, JPEG 320 x 240,
//     640 x 480 and 1280 x 720, and a three-frame GIF), served by the loopback service, go
//     through ImageDownLoadManager (download, store in a fresh disk cache, decode, finish
//     notification on the main thread); then the same downloads and decodes run directly with
//     libcurl and stb_image in 9 threads. Counters: both times and their ratio (goal <= 1.2).
//   BM_CachedPass: the same N pictures requested again, served from the disk cache without
//     network (expiry 0): cost per picture.
// N is 200, or 40 with KUV_BENCH_SHORT=1 (CI's short pass).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stb_image.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchTempDir.h"
#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "peers/HttpServicePeer.h"
#include "peers/ImageRoutes.h"
#include "platform/AppFolders.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/TestMainLoop.h"

namespace {

constexpr int kDirectThreads = 9;

int pictureCount() {
  const char* s = std::getenv("KUV_BENCH_SHORT");
  return s && std::string(s) == "1" ? 40 : 200;
}

struct World {
  World() {
    root = benchsupport::MakeTempDir("kuv-bench-images");
    platform::AppFolders::setSandboxRoot(root);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (int i = 0; i < pictureCount(); ++i) {
      const std::string path = "/img/bench/" + std::to_string(i);
      switch (i % 5) {
        case 0:
          service.setReply(path + ".png", peers::pictureReply(peers::pngPicture({96, 96, i})));
          break;
        case 1:
          service.setReply(path + ".jpg", peers::pictureReply(peers::jpegPicture({320, 240, i}), "image/jpeg"));
          break;
        case 2:
          service.setReply(path + ".jpg", peers::pictureReply(peers::jpegPicture({640, 480, i}), "image/jpeg"));
          break;
        case 3:
          service.setReply(path + ".jpg", peers::pictureReply(peers::jpegPicture({1280, 720, i}), "image/jpeg"));
          break;
        default:
          service.setReply(path + ".gif", peers::pictureReply(peers::gifPicture({64, 48, i}, 3), "image/gif"));
          break;
      }
      urls.push_back(service.baseUrl() + path + (i % 5 == 0 ? ".png" : i % 5 == 4 ? ".gif" : ".jpg"));
    }
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  platform::TestMainLoop loop{platform::ClockMode::Real};
  std::string root;
  peers::HttpServicePeer service;
  std::vector<std::string> urls;
};

World& world() {
  static World instance;
  return instance;
}

// Queues every URL and runs the main loop until each finish notification came.
void throughScheduler(ImageDownLoadManager& manager, const std::vector<std::string>& urls, int* failures) {
  int finished = 0;
  auto token = platform::NotificationCenter::defaultCenter().observe(
      kImageDownloadNotification, &manager, [&](const platform::Notification& n) {
        ++finished;
        if (const int* code = n.value<int>(kImageDownloadErrorCodeKey); code && *code != 0) ++*failures;
      });
  for (const auto& url : urls) manager.addToWaitQueueWithUrl(url, {}, nullptr, false, false);
  const int want = static_cast<int>(urls.size());
  platform::RunLoop::main().runUntil([&] { return finished >= want; }, std::chrono::seconds(120));
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The same downloads and decodes with libcurl and stb_image in 9 threads.
void directly(const std::vector<std::string>& urls, int* failures) {
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  threads.reserve(kDirectThreads);
  for (int t = 0; t < kDirectThreads; ++t) {
    threads.emplace_back([&] {
      for (size_t i = next++; i < urls.size(); i = next++) {
        CURL* e = curl_easy_init();
        std::string body;
        curl_easy_setopt(e, CURLOPT_URL, urls[i].c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
        const bool ok = curl_easy_perform(e) == CURLE_OK;
        curl_easy_cleanup(e);
        int w = 0, h = 0, comp = 0;
        const auto* bytes = reinterpret_cast<const stbi_uc*>(body.data());
        stbi_uc* pixels = nullptr;
        if (ok && body.rfind("GIF8", 0) == 0) {
          int frames = 0;
          int* delays = nullptr;
          pixels = static_cast<stbi_uc*>(
              stbi_load_gif_from_memory(bytes, int(body.size()), &delays, &w, &h, &frames, &comp, 4));
          std::free(delays);
        } else if (ok) {
          pixels = stbi_load_from_memory(bytes, int(body.size()), &w, &h, &comp, 4);
        }
        if (!pixels) ++failed;
        stbi_image_free(pixels);
      }
    });
  }
  for (auto& t : threads) t.join();
  *failures += failed.load();
}

void BM_SchedulerAgainstDirect(benchmark::State& state) {
  World& w = world();
  static int round = 0;  // across repetitions too: every round starts from an empty folder
  double schedulerSeconds = 0, directSeconds = 0;
  int failures = 0;
  for (auto _ : state) {
    // A fresh cache each round, so every picture is downloaded and stored.
    ImageFakeDownloadCache cache((std::filesystem::path(w.root) / ("cold" + std::to_string(round++))).string());
    ImageDownLoadManager manager(cache);
    const auto t0 = std::chrono::steady_clock::now();
    throughScheduler(manager, w.urls, &failures);
    const auto t1 = std::chrono::steady_clock::now();
    directly(w.urls, &failures);
    const auto t2 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    schedulerSeconds += s;
    directSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(s);
  }
  state.counters["pictures"] = double(w.urls.size());
  state.counters["scheduler_ms"] = benchmark::Counter(schedulerSeconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["direct_ms"] = benchmark::Counter(directSeconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["scheduler_over_direct"] = directSeconds > 0 ? schedulerSeconds / directSeconds : 0;
  state.counters["failures"] = failures;
}
BENCHMARK(BM_SchedulerAgainstDirect)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CachedPass(benchmark::State& state) {
  World& w = world();
  ImageFakeDownloadCache cache((std::filesystem::path(w.root) / "warm").string());
  ImageDownLoadManager manager(cache);
  int failures = 0;
  throughScheduler(manager, w.urls, &failures);  // fills the cache
  const size_t served = w.service.requests().size();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    throughScheduler(manager, w.urls, &failures);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double pictures = double(w.urls.size()) * double(state.iterations());
  state.counters["per_picture_us"] = pictures > 0 ? seconds / pictures * 1e6 : 0;
  state.counters["network_requests"] = double(w.service.requests().size() - served);
  state.counters["failures"] = failures;
}
BENCHMARK(BM_CachedPass)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
