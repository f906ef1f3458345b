#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace platform {

// Binds a callable to a weakly held target: the result calls fn(target, args...) while the
// target lives and does nothing once it is gone. The target is kept alive for the length of
// one call, so an object may safely be released from another thread meanwhile.
//
//   timer = Timer::scheduledTimer(10s, true, bindWeak(weak_from_this(), &Session::tick));
template <class T, class F>
auto bindWeak(std::weak_ptr<T> target, F fn) {
  return [target = std::move(target), fn = std::move(fn)](auto&&... args) {
    if (std::shared_ptr<T> strong = target.lock()) {
      std::invoke(fn, *strong, std::forward<decltype(args)>(args)...);
    }
  };
}

template <class T, class F>
auto bindWeak(const std::shared_ptr<T>& target, F fn) {
  return bindWeak(std::weak_ptr<T>(target), std::move(fn));
}

}  // namespace platform
