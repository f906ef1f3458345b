#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/Mutex.h"

// The platform's push service for a client of the loopback community service: the device token
// it hands out when the application registers (made once per run), and a worker that asks the
// service's push channel ("/push/poll") for waiting notifications once a second and delivers
// each to the application on the main thread (platform::ui::Application::deliverRemoteNotification;
// one the user opened arrives while the application is inactive).
//
// Threads: made, started and destroyed on the main thread; the worker only polls and posts to
// the main loop. The destructor stops and joins it.
class LoopbackPushChannel {
 public:
  static constexpr auto kPollEvery = std::chrono::seconds(1);

  explicit LoopbackPushChannel(std::string serviceBaseUrl);
  ~LoopbackPushChannel();
  LoopbackPushChannel(const LoopbackPushChannel&) = delete;
  LoopbackPushChannel& operator=(const LoopbackPushChannel&) = delete;

  // Installs the registrar that hands out this channel's token, and starts polling.
  void start();
  // The token as the service knows it: lower-case hex.
  [[nodiscard]] const std::string& tokenHex() const { return tokenHex_; }

 private:
  void poll();
  bool stopping();

  const std::string baseUrl_;
  std::vector<uint8_t> token_;
  std::string tokenHex_;
  platform::Mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread worker_;
};
