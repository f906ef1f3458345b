#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "platform/TypedNotification.h"

namespace platform {

// Named notifications from any poster to any number of observers.
//
// Delivery is synchronous on the posting thread, in the order the observers were added; the
// post returns when every handler has returned. Every method is safe from any thread, and from
// inside a handler: an observer removed during a post is not called afterwards (not even later
// in that same post); one added during a post first hears the next one.
//
// A handler running on another thread may still be running when removeObserver() returns. An
// observer that can be destroyed while other threads post to it binds its handler with
// bindWeak(), which keeps it alive for the length of a call.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Calls `handler` for every notification named `name` whose sender is `object`, or from any
  // sender when `object` is null. `observer` is only an identity for removal.
  void addObserver(const void* observer, const std::string& name, const void* object, Handler handler);

  // The same, with the registration owned by the returned token: dropping the token removes it
  // (and only it). A token that outlives the centre does nothing.
  [[nodiscard]] ObserverToken observe(const std::string& name, const void* object, Handler handler);

  // Typed observation: `handler` hears the payload of every `notification` (from `object`, or
  // any sender when null) that carries it with its type; one posted without it is not passed on.
  template <class Payload>
  [[nodiscard]] ObserverToken observe(const TypedNotification<Payload>& notification, const void* object,
                                      std::type_identity_t<std::function<void(const Payload&)>> handler) {
    if (!handler) return {};
    return observe(notification.name, object, [notification, handler = std::move(handler)](const Notification& n) {
      if (const Payload* payload = notification.payloadOf(n)) handler(*payload);
    });
  }

  // Typed posting: the payload goes under the notification's key.
  template <class Payload>
  void post(const TypedNotification<Payload>& notification, std::type_identity_t<Payload> payload,
            const void* sender = nullptr) {
    post(notification.make(std::move(payload), sender));
  }
  template <class Payload>
  void postOnMainThread(const TypedNotification<Payload>& notification, std::type_identity_t<Payload> payload,
                        const void* sender = nullptr) {
    postOnMainThread(notification.make(std::move(payload), sender));
  }

  // Removes every registration of `observer`, or only those for `name`.
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name);

  // Whether `observer` has a registration for `name` (for "register at most once" helpers).
  bool hasObserver(const void* observer, const std::string& name) const;

  void post(const Notification& notification);
  void post(const std::string& name, const void* sender = nullptr, UserInfo userInfo = {});

  // Posts on the main thread in a later turn of the main run loop, never inline.
  void postOnMainThread(Notification notification);
  void postOnMainThread(const std::string& name, const void* sender = nullptr, UserInfo userInfo = {});

 private:
  struct Registry;
  std::shared_ptr<Registry> registry_;
};

}  // namespace platform
