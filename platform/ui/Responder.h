#pragma once

#include <memory>
#include <vector>

namespace platform::ui {

class Event;
class Touch;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

// An object in the chain that touches travel along: a view, then its controller (when it is
// that controller's view), then its superview, up to the window.
//
// The default handlers hand the touches on to the next responder, so a touch that begins on a
// plain subview reaches the first ancestor (or controller) that handles it. Main thread only.
class Responder {
 public:
  Responder() = default;
  virtual ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  // The next object in the chain, or null at its end. Valid only for the length of the call
  // that asked: touch delivery holds the chain alive meanwhile.
  virtual Responder* nextResponder() const { return nullptr; }

  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);

  // ---- First responder (one at a time, application-wide) ------------------------------------
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // Answers whether this object is the first responder afterwards.
  bool becomeFirstResponder();
  // Answers false only when this object is the first responder and refuses to resign.
  bool resignFirstResponder();
  bool isFirstResponder() const;
  static Responder* currentFirstResponder();

 protected:
  // After this object became, or stopped being, the first responder (text inputs start and
  // end editing here).
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
};

}  // namespace platform::ui
