#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dataservice/UserActionLogItem.h"

class CustomFormRequest;
class LogDataBase;

// Uploads the usage log in batches of 50 from a thread of its own: one batch per cycle,
// about a second apart while rows remain, every 600 s when none. A start or a stop makes
// a new generation; a thread of an older one ends at its next check and sends nothing.
class DMLogManager {
 public:
  explicit DMLogManager(std::shared_ptr<LogDataBase> logDB);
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

 private:
  void logThreadMain(uint64_t generation);

  std::atomic<uint64_t> threadTag_{0};
  std::atomic<bool> canSend_{true};
  std::shared_ptr<LogDataBase> logDB_;
  std::vector<UserActionLogItem> logesArray_;
  std::mutex lock_;
  std::condition_variable condition_;

  std::mutex threadsMutex_;
  std::vector<std::thread> threads_;
  std::mutex requestMutex_;
  std::shared_ptr<CustomFormRequest> inFlight_;
  std::atomic<bool> closing_{false};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // outcomes posted to main check it
};
