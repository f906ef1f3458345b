#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dataservice/UserActionLogItem.h"
#include "platform/Mutex.h"

class CustomFormRequest;
class LogDataBase;

// Uploads the usage log in batches of 50 from a thread of its own: one batch per cycle,
// about a second apart while rows remain, every 600 s when none. A start or a stop makes
// a new generation; a thread of an older one ends at its next check and sends nothing.
//
// Threads: start, stop, the upload's outcome and the delete's completion run on the main
// thread; the cycle (count, batch, upload) runs on the upload thread. The main thread never
// waits for an upload: a start joins the threads of ended generations, except one still
// uploading, which is joined by a later start or by the destructor. So at most two thread
// objects exist after any start: the current one and one finishing its upload.
// `canSend` is an atomic written by both; `logesArray` is written by the upload thread only
// while it holds the batch (`canSend` false) and read on the main thread in that state.
class DMLogManager {
 public:
  struct Settings {
    // The HTTP client's time-out of one upload attempt; a timed-out attempt is retried 3 times.
    std::chrono::milliseconds uploadTimeOut{10000};
    // The pause before the next cycle while rows remain.
    std::chrono::milliseconds rowsLeftWait{1000};
  };

  explicit DMLogManager(std::shared_ptr<LogDataBase> logDB);
  DMLogManager(std::shared_ptr<LogDataBase> logDB, Settings settings);
  ~DMLogManager();
  DMLogManager(const DMLogManager&) = delete;
  DMLogManager& operator=(const DMLogManager&) = delete;

  void startDMLogTracker();
  void stopDMLogTracker();

  std::string getItemStringWithItem(const UserActionLogItem& item) const { return item.getItemString(); }
  // One synchronous upload of the body text, on the upload thread.
  void sendDMLogWithString(const std::string& body);
  void onSendLogRequestDidFinish(int status, const std::string& reply);
  void onSendLogRequestDidFailed();
  void deleteDBLogForSuccessSend();

  bool canSend() const { return canSend_.load(); }
  uint64_t threadTag() const { return threadTag_.load(); }
  // Upload threads not yet joined (the current one included).
  size_t threadObjectCount();

 private:
  struct UploadThread {
    uint64_t generation = 0;
    std::thread thread;
  };

  void logThreadMain(uint64_t generation);
  bool isCurrent(uint64_t generation) const { return generation == threadTag_.load(); }
  // Wakes a thread waiting for its next cycle. Takes the lock briefly so that a thread
  // between its generation check and its wait cannot miss the signal.
  void signalThreads();
  // Joins every thread of an ended generation that is not uploading.
  void joinEndedThreads();

  const Settings settings_;
  std::atomic<uint64_t> threadTag_{0};
  std::atomic<bool> canSend_{true};
  std::shared_ptr<LogDataBase> logDB_;
  std::vector<UserActionLogItem> logesArray_;

  // Held for the generation check before an upload and for the wait between cycles, never
  // during an upload.
  platform::Mutex mutex_;
  std::condition_variable condition_;
  uint64_t uploadingGeneration_ GUARDED_BY(mutex_) = 0;  // 0: none uploading
  std::shared_ptr<CustomFormRequest> inFlight_ GUARDED_BY(mutex_);

  platform::Mutex threadsMutex_;  // main thread and destructor only; never taken with mutex_ held
  std::vector<UploadThread> threads_ GUARDED_BY(threadsMutex_);
  std::atomic<bool> closing_{false};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // outcomes posted to main check it
};
