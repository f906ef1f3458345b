#pragma once

#include <functional>
#include <memory>

#include "platform/Clock.h"

namespace platform {

class Timer;

// Reachability status as the client's monitors report it. (Some callers speak another code,
// 0 Wi-Fi / 1 mobile / 2 none: they map from this enum explicitly.)
enum class NetworkStatus : int {
  NotReachable = 0,
  ReachableViaWiFi = 1,
  ReachableViaWWAN = 2,  // mobile network
};

// Posted on the main thread, with the monitor as sender, when a started monitor's status changes.
inline constexpr char kReachabilityChangedNotification[] = "kNetworkReachabilityChangedNotification";

// A network reachability monitor: "internet" (Wi-Fi, mobile or none) or "local Wi-Fi" (Wi-Fi or
// none). The status is read synchronously from the current source: on Linux a non-loopback
// interface that is up and running with an address counts as Wi-Fi and there is never a mobile
// network; tests install a FakeReachability instead. A source that cannot be read reports
// NotReachable.
//
// A started monitor re-reads its source every kPollInterval on the main run loop, and at once
// when a fake changes, and posts kReachabilityChangedNotification on the main thread whenever
// the status differs from the last one it saw. Every observer of that name hears every change.
class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  enum class Kind { Internet, LocalWiFi };
  using Source = std::function<NetworkStatus(Kind)>;

  static constexpr Duration kPollInterval = std::chrono::seconds(2);

  static std::shared_ptr<Reachability> reachabilityForInternetConnection();
  static std::shared_ptr<Reachability> reachabilityForLocalWiFi();

  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  Kind kind() const { return kind_; }

  // Reads the source now. Any thread.
  NetworkStatus currentReachabilityStatus() const;

  // Starts change notices (the baseline is the status now; starting posts nothing). Stopping, or
  // destroying the monitor, ends them. Main thread.
  bool startNotifier();
  void stopNotifier();

  // Replaces where every monitor reads its status (an empty source restores the Linux one) and
  // has every started monitor re-check on the main loop. FakeReachability uses it.
  static void setSource(Source source);
  // Has every started monitor re-check on the main loop (the source's answers changed).
  static void sourceChanged();

  // Only the factories make monitors (the key type is private).
  struct PassKey {
   private:
    friend class Reachability;
    PassKey() = default;
  };
  Reachability(PassKey, Kind kind);

 private:
  void check();

  const Kind kind_;
  std::shared_ptr<Timer> pollTimer_;  // main thread only, as is lastStatus_
  NetworkStatus lastStatus_ = NetworkStatus::NotReachable;
};

}  // namespace platform
