#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui::desktop {

// The client as one instance per desktop session, through GApplication on the D-Bus session bus:
// the first start becomes the primary and hears the URLs later starts are given (GApplication's
// "open"), each handed to Application::shared().handleIncomingURL in a later turn of the run
// loop; a later start hands its URLs to the primary and should exit. Without a session bus (or
// when the name cannot be had) every start is alone. This is how the desktop's URL handler
// (xdg-open of a scheme registered in the client's .desktop file) reaches the running client.
//
// A later start also asks the primary to come forward (GApplication's "activate"): the primary
// hears it as `onActivate`, in a turn of the run loop. A room it was given goes over as the
// primary's action "enter-room" (a text), heard as `onRoom` in a turn of the run loop: any
// process of the session may send one, so the listener checks what it gets.
//
// Main thread only; the primary hears the URLs while GLib's default context runs (GlibLoop).
class SingleInstance {
 public:
  enum class Role { kPrimary, kHandedOver, kAlone };

  // What a later start hands to the primary.
  struct Handover {
    std::vector<std::string> urls;
    std::string roomId;  // empty: none
  };
  // What the primary hears, each in a turn of the run loop.
  struct Listeners {
    std::function<void()> onActivate;
    std::function<void(const std::string& roomId)> onRoom;
  };

  // Registers under `applicationId` (a D-Bus name such as "com.kuvkuv.Client"); a later start
  // sends the handover to the primary and asks it forward before answering kHandedOver.
  static std::unique_ptr<SingleInstance> claim(const std::string& applicationId, const Handover& handover,
                                               Listeners listeners = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  [[nodiscard]] Role role() const { return role_; }

  struct Parts;

 private:
  explicit SingleInstance(std::unique_ptr<Parts> parts, Role role);
  std::unique_ptr<Parts> parts_;
  Role role_;
};

}  // namespace platform::ui::desktop
