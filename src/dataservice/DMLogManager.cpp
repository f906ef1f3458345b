#include "dataservice/DMLogManager.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "dataservice/CustomFormRequest.h"
#include "dataservice/Dispatch.h"
#include "dataservice/JsonReading.h"
#include "dataservice/LogDataBase.h"
#include "dataservice/NetConfiguration.h"

namespace {
constexpr int kBatch = 50;
constexpr int kTimeOutRetries = 3;
}  // namespace

DMLogManager::DMLogManager(std::shared_ptr<LogDataBase> logDB) : logDB_(std::move(logDB)) {}

DMLogManager::~DMLogManager() {
  closing_ = true;
  ++threadTag_;
  {
    std::lock_guard lock(requestMutex_);
    if (inFlight_) inFlight_->cancel();
  }
  condition_.notify_all();
  std::lock_guard lock(threadsMutex_);
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void DMLogManager::startDMLogTracker() {
  const uint64_t generation = ++threadTag_;
  condition_.notify_all();
  std::lock_guard lock(threadsMutex_);
  // Threads of older generations end by themselves; keep them to join at the end.
  threads_.emplace_back([this, generation] { logThreadMain(generation); });
}

void DMLogManager::stopDMLogTracker() {
  ++threadTag_;
  condition_.notify_all();
}

void DMLogManager::logThreadMain(uint64_t generation) {
  auto current = [&] { return generation == threadTag_.load(); };
  while (current()) {
    std::unique_lock lock(lock_);
    std::chrono::seconds wait(600);
    if (logDB_->selectLogDBTableCount() > 0) {
      wait = std::chrono::seconds(1);
      if (canSend_.exchange(false)) {
        logesArray_ = logDB_->selectLogDBWithLimit(kBatch);
        std::string body;
        for (const auto& item : logesArray_) body += getItemStringWithItem(item) + "\n";
        if (current()) {
          sendDMLogWithString(body);
        } else {
          logesArray_.clear();
          canSend_ = true;
        }
      }
    }
    if (current()) condition_.wait_for(lock, wait, [&] { return !current(); });
  }
}

void DMLogManager::sendDMLogWithString(const std::string& body) {
  const auto config = NetConfiguration::sharedNetConfig().configItem();
  const std::string url = config.base_url.value_or(NetConfiguration::defaultBaseUrl()) + "/log/phonelog.do";
  const StringDict headers = NetConfiguration::sharedNetConfig().commonRequestHeaders();
  bool ok = false;
  int status = 0;
  std::string reply;
  for (int attempt = 0; attempt <= kTimeOutRetries && !closing_; ++attempt) {
    auto request = CustomFormRequest::requestWithURL(url, 0, 10);
    request->addRequestHeaderDict(headers);
    request->addPostDict(StringDict{{"content", body}});
    {
      std::lock_guard lock(requestMutex_);
      inFlight_ = request;
    }
    request->startSynchronous();
    {
      std::lock_guard lock(requestMutex_);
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
    if (alive.expired()) return;
    if (ok) {
      onSendLogRequestDidFinish(status, reply);
    } else {
      onSendLogRequestDidFailed();
    }
  });
}

void DMLogManager::onSendLogRequestDidFinish(int status, const std::string& reply) {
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
  logDB_->deleteLogDBWithLogArray(logesArray_, [this, alive](bool) {
    if (!alive.expired()) canSend_ = true;
  });
}
