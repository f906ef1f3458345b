/*
 * Runs a background loop that reads a batch of log rows, posts them as one text body and deletes
 * them once the server confirms. The loop must take canSend_ before it reads a batch. The flag is
 * given back after a failed or refused upload, after the delete has completed, or when the loop
 * finds itself out of date. A start or a stop raises threadTag_, which ends the loops that hold an
 * older number.
 */
#include "dataservice/DMLogManager.h"

#include <nlohmann/json.hpp>

#include "dataservice/CustomFormRequest.h"
#include "dataservice/Dispatch.h"
#include "dataservice/JsonReading.h"
#include "dataservice/LogDataBase.h"
#include "dataservice/NetConfiguration.h"

namespace {
constexpr int kBatch = 50;
constexpr int kTimeOutRetries = 3;
// An empty table is looked at again after ten minutes or at the next start.
constexpr std::chrono::milliseconds kEmptyTableWait{600000};
}  // namespace

DMLogManager::DMLogManager(std::shared_ptr<LogDataBase> logDB) : DMLogManager(std::move(logDB), Settings{}) {}

DMLogManager::DMLogManager(std::shared_ptr<LogDataBase> logDB, Settings settings)
    : settings_(settings), logDB_(std::move(logDB)) {}

DMLogManager::~DMLogManager() {
  // Set before mutex_ is taken: an uploading thread either sees closing_ under the lock and breaks
  // off, or has already published inFlight_, which is then cancelled here.
  closing_ = true;
  ++threadTag_;
  {
    platform::MutexLock lock(mutex_);
    if (inFlight_) inFlight_->cancel();
  }
  signalThreads();
  platform::MutexLock lock(threadsMutex_);
  for (auto& entry : threads_) {
    if (entry.thread.joinable()) entry.thread.join();
  }
}

void DMLogManager::signalThreads() {
  { platform::MutexLock lock(mutex_); }
  condition_.notify_all();
}

void DMLogManager::joinEndedThreads() {
  uint64_t uploading = 0;
  {
    platform::MutexLock lock(mutex_);
    uploading = uploadingGeneration_;
  }
  platform::MutexLock lock(threadsMutex_);
  for (auto it = threads_.begin(); it != threads_.end();) {
    // Only a thread of an older generation gets here; one that is not uploading has been
    // signalled and ends at once. A stale thread cannot begin an upload after this check:
    // it tests its generation under mutex_ before it marks itself uploading.
    if (isCurrent(it->generation) || it->generation == uploading) {
      ++it;
      continue;
    }
    if (it->thread.joinable()) it->thread.join();
    it = threads_.erase(it);
  }
}

void DMLogManager::startDMLogTracker() {
  const uint64_t generation = ++threadTag_;
  // Without this signal the join below could block the caller for the rest of an old loop's wait,
  // up to 600 s.
  signalThreads();
  joinEndedThreads();
  platform::MutexLock lock(threadsMutex_);
  threads_.push_back(UploadThread{generation, std::thread([this, generation] { logThreadMain(generation); })});
}

void DMLogManager::stopDMLogTracker() {
  // Nothing is joined here; the ended thread's object stays in threads_ until a later start or the
  // destructor collects it.
  ++threadTag_;
  signalThreads();
}

size_t DMLogManager::threadObjectCount() {
  platform::MutexLock lock(threadsMutex_);
  return threads_.size();
}

void DMLogManager::logThreadMain(uint64_t generation) {
  while (isCurrent(generation)) {
    std::chrono::milliseconds wait = kEmptyTableWait;
    if (logDB_->selectLogDBTableCount() > 0) {
      wait = settings_.rowsLeftWait;
      // Tests and takes the flag in one step. While an earlier batch is still unanswered this
      // yields false, and the cycle only waits.
      if (canSend_.exchange(false)) {
        auto batch = logDB_->selectLogDBWithLimit(kBatch);
        std::string body;
        for (const auto& item : batch) body += getItemStringWithItem(item) + "\n";
        bool upload = false;
        {
          platform::MutexLock lock(mutex_);
          upload = isCurrent(generation);
          if (upload) uploadingGeneration_ = generation;
        }
        if (upload) {
          // Kept for the delete after a confirmed upload, so it must hold the same rows that went
          // into body.
          logesArray_ = std::move(batch);
          sendDMLogWithString(body);
          platform::MutexLock lock(mutex_);
          uploadingGeneration_ = 0;
        } else {
          // No outcome will arrive for a batch that was not sent, so the flag is handed back here;
          // otherwise the next generation could not upload.
          canSend_ = true;
        }
      }
    }
    platform::MutexLock lock(mutex_);
    if (!isCurrent(generation)) break;
    lock.waitFor(condition_, wait, [&] { return !isCurrent(generation); });
  }
}

void DMLogManager::sendDMLogWithString(const std::string& body) {
  const auto config = NetConfiguration::sharedNetConfig().configItem();
  const std::string url = config.base_url.value_or(NetConfiguration::defaultBaseUrl()) + "/log/phonelog.do";
  const StringDict headers = NetConfiguration::sharedNetConfig().commonRequestHeaders();
  bool ok = false;
  int status = 0;
  std::string reply;
  // One first attempt plus three repeats, so four at most. Only a time-out repeats; any other
  // outcome leaves the loop. If all four time out, ok stays false and the failure path runs.
  for (int attempt = 0; attempt <= kTimeOutRetries && !closing_; ++attempt) {
    auto request = CustomFormRequest::requestWithURL(url, 0, 10);
    request->setTimeOutMilliseconds(settings_.uploadTimeOut.count());
    request->addRequestHeaderDict(headers);
    request->addPostDict(StringDict{{"content", body}});
    {
      platform::MutexLock lock(mutex_);
      if (closing_) break;
      inFlight_ = request;
    }
    request->startSynchronous();
    {
      platform::MutexLock lock(mutex_);
      inFlight_.reset();
    }
    if (request->failure() == CustomFormRequest::Failure::RequestTimedOut) continue;
    ok = request->failure() == CustomFormRequest::Failure::None;
    status = request->responseStatusCode();
    reply = request->responseData();
    break;
  }
  // The outcome is handled on the main thread, after this thread has gone on to its wait.
  std::weak_ptr<int> alive = alive_;
  Dispatch::toMain([this, alive, ok, status, reply] {
    // alive_ is destroyed with the manager, so an outcome that runs after that is dropped before
    // any member is touched.
    if (alive.expired()) return;
    if (ok) {
      onSendLogRequestDidFinish(status, reply);
    } else {
      onSendLogRequestDidFailed();
    }
  });
}

void DMLogManager::onSendLogRequestDidFinish(int status, const std::string& reply) {
  // With exceptions off, bad JSON gives a discarded value that is_object() rejects. A 200 reply
  // with an HTML body therefore counts as refused, and its rows stay for a later cycle.
  const auto json = nlohmann::ordered_json::parse(reply, nullptr, false);
  if (status >= 200 && status < 300 && json.is_object() && JsonReading::text(json, "state") == "0") {
    deleteDBLogForSuccessSend();
  } else {
    canSend_ = true;
  }
}

void DMLogManager::onSendLogRequestDidFailed() { canSend_ = true; }

void DMLogManager::deleteDBLogForSuccessSend() {
  std::weak_ptr<int> alive = alive_;
  // The flag comes back in the completion, whatever its result, because a cycle that read the
  // table sooner could pick up the same rows again.
  logDB_->deleteLogDBWithLogArray(logesArray_, [this, alive](bool) {
    if (!alive.expired()) canSend_ = true;
  });
}
