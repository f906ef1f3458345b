/*
 * Keeps registrations in per-name lists behind one mutex and delivers each post from a snapshot
 * taken under it. Handlers run after the mutex is released, so they may add, remove or post
 * themselves. Removal both unlinks a registration and sets its flag, which is how a post already
 * working through its snapshot learns to skip it. The lists live in a shared registry, which
 * observer tokens hold weakly and posts queued for the main thread hold strongly.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Mutex.h"
#include "platform/RunLoop.h"

namespace platform {

namespace {

// Shared by the registry's list and the snapshots of running posts. The flag is atomic because a
// post reads it without the mutex while another thread may be setting it.
struct Registration {
  const void* observer;
  const void* object;
  NotificationCenter::Handler handler;
  std::atomic<bool> removed{false};
};

using RegistrationList = std::vector<std::shared_ptr<Registration>>;

}  // namespace

struct NotificationCenter::Registry {
  mutable platform::Mutex m;
  std::unordered_map<std::string, RegistrationList> byName GUARDED_BY(m);

  // Marks and unlinks the matching registrations. The handlers themselves are released by
  // whoever holds the last reference (a post in progress keeps its snapshot alive).
  template <class Match>
  void removeIf(RegistrationList& list, Match match, RegistrationList& dropped) {
    // Runs with m held. The stable partition preserves delivery order among the rest: removing B
    // from A, B, C leaves A, C.
    auto keep = std::stable_partition(list.begin(), list.end(), [&](const auto& r) { return !match(*r); });
    for (auto it = keep; it != list.end(); ++it) {
      (*it)->removed.store(true);
      // Moved out rather than destroyed here, because destroying a handler can run destructors of
      // its captures, and one that called back into the centre would deadlock on the non-recursive
      // mutex.
      dropped.push_back(std::move(*it));
    }
    list.erase(keep, list.end());
  }

  void post(const Notification& n) {
    RegistrationList snapshot;
    {
      platform::MutexLock lk(m);
      auto it = byName.find(n.name);
      if (it == byName.end()) return;
      // A null filter accepts any sender. Copying the shared pointers keeps the handlers alive
      // even if they are removed during the post.
      for (const auto& r : it->second)
        if (!r->object || r->object == n.sender) snapshot.push_back(r);
    }
    // The flag is read just before each call, so a handler that removes a later observer stops it
    // from hearing this same notification.
    for (const auto& r : snapshot)
      if (!r->removed.load()) r->handler(n);
  }
};

NotificationCenter& NotificationCenter::defaultCenter() {
  RunLoop::main();  // constructed first, so destroyed after the centre that posts to it
  static NotificationCenter center;
  return center;
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::addObserver(const void* observer, const std::string& name, const void* object,
                                     Handler handler) {
  // An empty handler is never registered, since calling an empty std::function throws.
  if (!handler) return;
  auto r = std::make_shared<Registration>();
  r->observer = observer;
  r->object = object;
  r->handler = std::move(handler);
  platform::MutexLock lk(registry_->m);
  registry_->byName[name].push_back(std::move(r));
}

void NotificationCenter::removeObserver(const void* observer) {
  // Locals are destroyed in reverse order, so this must stay declared before the lock.
  RegistrationList dropped;  // released after the lock
  platform::MutexLock lk(registry_->m);
  for (auto it = registry_->byName.begin(); it != registry_->byName.end();) {
    registry_->removeIf(
        it->second, [&](const Registration& r) { return r.observer == observer; }, dropped);
    // Names left without observers are erased, so the map does not grow with names no longer in
    // use. Erasing yields the next iterator, as the old one is invalid.
    it = it->second.empty() ? registry_->byName.erase(it) : std::next(it);
  }
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  RegistrationList dropped;
  platform::MutexLock lk(registry_->m);
  auto it = registry_->byName.find(name);
  if (it == registry_->byName.end()) return;
  registry_->removeIf(
      it->second, [&](const Registration& r) { return r.observer == observer; }, dropped);
  if (it->second.empty()) registry_->byName.erase(it);
}

ObserverToken NotificationCenter::observe(const std::string& name, const void* object, Handler handler) {
  if (!handler) return {};
  auto r = std::make_shared<Registration>();
  r->observer = r.get();  // an identity nobody else holds
  r->object = object;
  r->handler = std::move(handler);
  // Copied out before r is moved into the list, since the token needs it afterwards.
  const void* identity = r->observer;
  {
    platform::MutexLock lk(registry_->m);
    registry_->byName[name].push_back(std::move(r));
  }
  // The weak reference lets a token outlive the centre: once the registry is gone, dropping the
  // token does nothing.
  return ObserverToken([weak = std::weak_ptr<Registry>(registry_), name, identity] {
    const auto registry = weak.lock();
    if (!registry) return;
    RegistrationList dropped;  // released after the lock
    platform::MutexLock lk(registry->m);
    auto it = registry->byName.find(name);
    if (it == registry->byName.end()) return;
    registry->removeIf(
        it->second, [&](const Registration& reg) { return reg.observer == identity; }, dropped);
    if (it->second.empty()) registry->byName.erase(it);
  });
}

bool NotificationCenter::hasObserver(const void* observer, const std::string& name) const {
  platform::MutexLock lk(registry_->m);
  auto it = registry_->byName.find(name);
  if (it == registry_->byName.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const auto& r) { return r->observer == observer; });
}

void NotificationCenter::post(const Notification& notification) { registry_->post(notification); }

void NotificationCenter::post(const std::string& name, const void* sender, UserInfo userInfo) {
  registry_->post(Notification{name, sender, {}, std::move(userInfo)});
}

void NotificationCenter::postOnMainThread(Notification notification) {
  // The queued job owns the registry and the notification, so it does not depend on the centre
  // still existing when it runs. Observers are looked up at that time, not when the job is queued.
  RunLoop::main().postAsync([registry = registry_, n = std::move(notification)] { registry->post(n); });
}

void NotificationCenter::postOnMainThread(const std::string& name, const void* sender, UserInfo userInfo) {
  postOnMainThread(Notification{name, sender, {}, std::move(userInfo)});
}

}  // namespace platform
