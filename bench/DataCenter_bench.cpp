// Throughput and per-request overhead of the request pipeline against the loopback
// service, which answers every request after a fixed 20 ms.
//
//   BM_DataCenterThroughput: 1,000 requests submitted at once; the counters give the
//     ideal time (1,000 x 20 ms / queue width) and the measured time over it.
//   BM_DataCenterSequential / BM_BareCurlSequential: one request at a time, through the
//     whole pipeline and through a bare libcurl loop with the same connection settings;
//     the difference per request is the pipeline's overhead.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchTempDir.h"
#include "dataservice/DataCenter.h"
#include "dataservice/NetworkManager.h"
#include "dataservice/ResponseItem.h"
#include "peers/HttpServicePeer.h"
#include "platform/AppFolders.h"
#include "platform/FakeReachability.h"
#include "platform/TestMainLoop.h"

namespace {

// Times four ways of sending requests to one shared loopback service whose fixed delay dominates
// each answer, so what remains is the cost of the sender. All four take the World from world(),
// which must be called before the queue width is read, because its constructor sets that width up.
// The two DataCenter runs build items with request() and drive the main loop until the callbacks
// have raised a counter. The two bare runs call libcurl directly, blocking in each transfer, and
// give the figures to compare against.
constexpr auto kServiceDelay = std::chrono::milliseconds(20);

// The members are built before the constructor body, so the loop and the network state already
// exist when NetworkManager is first used there. The destructor body runs before any member is
// destroyed, so the directory goes while the service still exists.
struct World {
  World() {
    root = benchsupport::MakeTempDir("kuv-bench");
    platform::AppFolders::setSandboxRoot(root);
    peers::HttpServicePeer::Reply reply;
    reply.delay = kServiceDelay;
    service.setDefaultReply(reply);
    NetworkManager::sharedNetManager().rebuildRootDirectory();
    NetworkManager::sharedNetManager().setMaxThreadCountByReachability();
  }
  ~World() {
    // With an error code, a failed removal is ignored; the throwing overload would end the process
    // from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  platform::TestMainLoop loop{platform::ClockMode::Real};
  platform::FakeReachability network{platform::NetworkStatus::ReachableViaWiFi};
  std::string root;
  peers::HttpServicePeer service;
};

// Built on the first call and kept until exit, so the benchmarks share one service and one set-up
// whichever of them runs first.
World& world() {
  static World instance;
  return instance;
}

// Both outcomes raise the counter, so done means answered, not succeeded, and a failed request
// cannot stall the wait. The pointer is borrowed: the counter must outlive the callbacks.
RequestPtr request(const std::shared_ptr<int>& target, const std::string& url, int* done) {
  auto item = std::make_shared<RequestItem>();
  item->requestUrl = url;
  item->httpMethodType = 1;
  item->cachePolicy = 0;
  item->setDelegateTarget(target);
  item->requestSuccessSEL = [done](const ResponsePtr&) { ++*done; };
  item->requestFailSEL = [done](const ResponsePtr&) { ++*done; };
  // The response comes here first, and its returnCode picks the DataCenter call that passes it on:
  // 0 goes to success, anything else to failure.
  item->setCenterTarget(&DataCenter::sharedDataCenter(), [](const ResponsePtr& r) {
    if (r->returnCode == 0) {
      DataCenter::sharedDataCenter().sendSuccessResponseData(r);
    } else {
      DataCenter::sharedDataCenter().sendFailResponseData(r);
    }
  });
  return item;
}

// Returning the full byte count tells libcurl the data was consumed; a smaller number would abort
// the transfer. Without a callback the bodies would go to stdout and mix with the report.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_DataCenterThroughput(benchmark::State& state) {
  auto& w = world();
  const int count = 1000;
  const int width = NetworkManager::sharedNetManager().maxThreadCount();
  auto target = std::make_shared<int>(0);
  double measuredMs = 0;
  for (auto _ : state) {
    int done = 0;
    // The clock starts before the submissions, so building and queueing the 1,000 items counts as
    // pipeline time.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      DataCenter::sharedDataCenter().sendRequestWithRequestItem(
          request(target, w.service.baseUrl() + "/bench/" + std::to_string(i) + ".do", &done));
    }
    w.loop.runUntil([&] { return done == count; }, std::chrono::seconds(120));
    measuredMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (done != count) state.SkipWithError("not every request was answered");
  }
  // With a width of 8 this is 1000 x 20 / 8 = 2500 ms, so a measured 3000 ms gives a ratio of 1.2.
  const double idealMs = count * static_cast<double>(kServiceDelay.count()) / width;
  state.counters["width"] = width;
  state.counters["ideal_ms"] = idealMs;
  state.counters["measured_over_ideal"] = measuredMs / idealMs;
  state.counters["max_concurrent_at_service"] = w.service.maxConcurrent();
}
BENCHMARK(BM_DataCenterThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_DataCenterSequential(benchmark::State& state) {
  auto& w = world();
  auto target = std::make_shared<int>(0);
  int i = 0;
  for (auto _ : state) {
    int done = 0;
    DataCenter::sharedDataCenter().sendRequestWithRequestItem(
        request(target, w.service.baseUrl() + "/seq/" + std::to_string(i++) + ".do", &done));
    // Waiting here keeps a single request in flight; the next is submitted only after this
    // returns.
    w.loop.runUntil([&] { return done == 1; }, std::chrono::seconds(10));
  }
}
BENCHMARK(BM_DataCenterSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

void BM_BareCurlSequential(benchmark::State& state) {
  auto& w = world();
  int i = 0;
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    const std::string url = w.service.baseUrl() + "/bare/" + std::to_string(i++) + ".do";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Together these two rule out connection reuse: one closes the connection after the transfer,
    // the other refuses an existing one. Each iteration therefore pays for a new connect.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("bare request failed");
    curl_easy_cleanup(curl);
  }
}
BENCHMARK(BM_BareCurlSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

// The floor of the throughput run: the same 1,000 requests from 8 bare libcurl threads, each
// keeping its connection open between its requests.
void BM_BareCurlKeepAliveThroughput(benchmark::State& state) {
  auto& w = world();
  const int count = 1000;
  const int width = NetworkManager::sharedNetManager().maxThreadCount();
  double measuredMs = 0;
  for (auto _ : state) {
    // Shared by the threads: next++ hands out each index once, so a faster thread simply takes
    // more. Every thread draws one index past the end before it stops, so 8 threads leave next at
    // 1008.
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(width));
    for (int t = 0; t < width; ++t) {
      threads.emplace_back([&] {
        // One handle per thread, used for all its requests, is what lets libcurl keep the
        // connection open between them.
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        for (int i = next++; i < count; i = next++) {
          const std::string url = w.service.baseUrl() + "/bare-kept/" + std::to_string(i) + ".do";
          curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
          if (curl_easy_perform(curl) != CURLE_OK) ++failed;
        }
        curl_easy_cleanup(curl);
      });
    }
    // The threads hold references to this iteration's locals, so they must be joined before it
    // ends. Failures are only counted in the threads and reported once here, after the join.
    for (auto& t : threads) t.join();
    measuredMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (failed > 0) state.SkipWithError("bare request failed");
  }
  const double idealMs = count * static_cast<double>(kServiceDelay.count()) / width;
  state.counters["ideal_ms"] = idealMs;
  state.counters["measured_over_ideal"] = measuredMs / idealMs;
}
BENCHMARK(BM_BareCurlKeepAliveThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
