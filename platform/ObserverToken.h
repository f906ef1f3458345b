#pragma once

#include <functional>
#include <utility>

namespace platform {

// Owns one observation: dropping the token (or reset()) removes the observer, so a screen that
// keeps its tokens as members stops observing when it goes. Move-only.
//
//   class RoomScreen {
//     platform::ObserverToken membersChanged_;
//     ...
//     membersChanged_ = center.observe(kUserListChanged, nullptr, bindWeak(weak_from_this(), &RoomScreen::onMembers));
//   };
//
// A token is used on the thread that observes (the main thread for screens). Removing an
// observation that is already gone (its centre or property destroyed) does nothing.
class ObserverToken {
 public:
  ObserverToken() = default;
  explicit ObserverToken(std::function<void()> remove) : remove_(std::move(remove)) {}
  ~ObserverToken() { reset(); }
  ObserverToken(ObserverToken&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
  ObserverToken& operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
      reset();
      remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
  }
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;

  // Removes the observation now.
  void reset() {
    if (auto remove = std::exchange(remove_, nullptr)) remove();
  }
  bool isActive() const { return static_cast<bool>(remove_); }

 private:
  std::function<void()> remove_;
};

}  // namespace platform
