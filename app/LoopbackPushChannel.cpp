/*
 * Draws a random device token, gives it to the application through a registrar, and runs one
 * worker that polls the service under the token's hex form and posts what it finds to the main
 * loop. The mutex guards only the stop flag, which the destructor raises before it joins the
 * worker.
 */
#include "LoopbackPushChannel.h"

#include <nlohmann/json.hpp>
#include <random>

#include "dataservice/CustomFormRequest.h"
#include "dataservice/TokenManager.h"
#include "foundation/PercentEncoding.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Application.h"

namespace {
constexpr size_t kTokenBytes = 16;
// The destructor joins the worker and does not cancel a request under way, so a longer time-out
// can also lengthen the wait there.
constexpr int64_t kPollTimeOutMs = 5000;
}  // namespace

LoopbackPushChannel::LoopbackPushChannel(std::string serviceBaseUrl) : baseUrl_(std::move(serviceBaseUrl)) {
  std::random_device random;
  for (size_t i = 0; i < kTokenBytes; ++i) token_.push_back(static_cast<uint8_t>(random() & 0xFF));
  tokenHex_ = TokenManager::hexOfDeviceToken(token_);
}

LoopbackPushChannel::~LoopbackPushChannel() {
  {
    platform::MutexLock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void LoopbackPushChannel::start() {
  // The token is captured by value, so the registrar stays usable after this channel is gone.
  platform::ui::Application::shared().setRemoteNotificationRegistrar([token = token_] {
    return platform::ui::RemoteNotificationRegistration{token, {}};
  });
  // A second start() keeps the running worker; assigning over a joinable std::thread would
  // terminate the process.
  if (!worker_.joinable()) worker_ = std::thread([this] { poll(); });
}

bool LoopbackPushChannel::stopping() {
  platform::MutexLock lock(mutex_);
  return stopping_;
}

void LoopbackPushChannel::poll() {
  const std::string url = baseUrl_ + "/push/poll?token=" + percentEncodeComponent(tokenHex_);
  while (!stopping()) {
    CustomFormRequest request(url, 0, kPollTimeOutMs);
    request.startSynchronous();
    // With exceptions off, an empty or broken reply parses to a discarded value, and the round
    // ends in the usual wait.
    const auto reply = nlohmann::ordered_json::parse(request.responseData(), nullptr, false);
    if (!reply.is_discarded() && reply.contains("content") && reply["content"].contains("list") &&
        reply["content"]["list"].is_array()) {
      for (const auto& notification : reply["content"]["list"]) {
        if (!notification.is_object() || !notification.contains("payload")) continue;
        const std::string payload = notification["payload"].dump();
        const bool opened = notification.value("opened", false);
        platform::RunLoop::main().postAsync(
            [payload, opened] { platform::ui::Application::shared().deliverRemoteNotification(payload, opened); });
      }
    }
    platform::MutexLock lock(mutex_);
    // The predicate catches a stop raised during the request, when its notify found nobody
    // waiting.
    lock.waitFor(wake_, kPollEvery, [this]() REQUIRES(mutex_) { return stopping_; });
  }
}
