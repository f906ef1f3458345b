/*
 * Reports whether the machine has a usable network and posts a notification when that changes. A
 * started monitor compares the current status with the last one it saw, on each timer tick and
 * whenever the status source is replaced. The source and the list of started monitors live in one
 * mutex-guarded registry, and are copied out before use so that no source runs under the lock.
 */
#include "platform/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/Mutex.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"

namespace platform {

namespace {

// Linux has no mobile network: an interface other than loopback that is up, running and has an
// IPv4 or IPv6 address counts as Wi-Fi, for both monitors.
NetworkStatus linuxStatus(Reachability::Kind) {
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return NetworkStatus::NotReachable;
  // Frees the interface list on every return path, including the early one inside the loop.
  std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, &freeifaddrs);
  for (const ifaddrs* p = list.get(); p; p = p->ifa_next) {
    // getifaddrs() may list an interface without an address.
    if (!p->ifa_addr) continue;
    const int family = p->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = p->ifa_flags;
    if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
    return NetworkStatus::ReachableViaWiFi;
  }
  return NetworkStatus::NotReachable;
}

struct Registry {
  platform::Mutex m;
  Reachability::Source source GUARDED_BY(m);                       // empty: linuxStatus
  std::vector<std::weak_ptr<Reachability>> started GUARDED_BY(m);  // monitors with notices on
};

Registry& registry() {
  // Statics are destroyed in reverse order of construction, so touching these two first makes them
  // outlive the registry.
  RunLoop::main();  // constructed first, destroyed last
  NotificationCenter::defaultCenter();
  static Registry r;
  return r;
}

}  // namespace

Reachability::Reachability(PassKey, Kind kind) : kind_(kind) {
  registry();  // outlives every monitor, including those held by other singletons
}

Reachability::~Reachability() {
  if (pollTimer_) pollTimer_->invalidate();
  auto& r = registry();
  platform::MutexLock lk(r.m);
  // Weak pointers to this monitor have already expired by now, so this drops its own entry as
  // well.
  std::erase_if(r.started, [](const auto& w) { return w.expired(); });
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
  return std::make_shared<Reachability>(PassKey{}, Kind::Internet);
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
  return std::make_shared<Reachability>(PassKey{}, Kind::LocalWiFi);
}

NetworkStatus Reachability::currentReachabilityStatus() const {
  Source source;
  {
    auto& r = registry();
    platform::MutexLock lk(r.m);
    source = r.source;
  }
  return source ? source(kind_) : linuxStatus(kind_);
}

bool Reachability::startNotifier() {
  // A second start keeps the running timer and adds no duplicate entry to the registry.
  if (pollTimer_ && pollTimer_->isValid()) return true;
  // The baseline: only a status that differs from the one at start posts a notification.
  lastStatus_ = currentReachabilityStatus();
  pollTimer_ = Timer::scheduledTimer(kPollInterval, true, bindWeak(weak_from_this(), &Reachability::check));
  auto& r = registry();
  platform::MutexLock lk(r.m);
  r.started.push_back(weak_from_this());
  return true;
}

void Reachability::stopNotifier() {
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
  auto& r = registry();
  platform::MutexLock lk(r.m);
  std::erase_if(r.started, [this](const auto& w) {
    auto m = w.lock();
    return !m || m.get() == this;
  });
}

void Reachability::check() {
  // A check posted by sourceChanged() can arrive after stopNotifier() has dropped the timer.
  if (!pollTimer_ || !pollTimer_->isValid()) return;  // stopped meanwhile
  const NetworkStatus status = currentReachabilityStatus();
  if (status == lastStatus_) return;
  lastStatus_ = status;
  NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, this);
}

void Reachability::setSource(Source source) {
  {
    auto& r = registry();
    platform::MutexLock lk(r.m);
    r.source = std::move(source);
  }
  // Called after the block ends because it takes the registry's mutex itself.
  sourceChanged();
}

void Reachability::sourceChanged() {
  std::vector<std::weak_ptr<Reachability>> started;
  {
    auto& r = registry();
    platform::MutexLock lk(r.m);
    started = r.started;
  }
  // Checks run on the main loop whichever thread set the source, and the weak binding skips
  // monitors destroyed before their turn.
  for (auto& m : started) RunLoop::main().postAsync(bindWeak(m, &Reachability::check));
}

}  // namespace platform
