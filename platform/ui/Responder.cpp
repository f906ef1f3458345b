/*
 * Passes touches up a chain of objects and tracks one current first responder. A touch handler
 * that is not overridden calls the same handler on nextResponder(), so a touch climbs until an
 * override keeps it or the chain ends. Becoming, resigning and destruction all go through one
 * shared pointer.
 */
#include "platform/ui/Responder.h"

namespace platform::ui {

namespace {
// Main thread only; a responder that goes away clears it in its destructor.
Responder* gFirstResponder = nullptr;
}  // namespace

Responder::~Responder() {
  if (gFirstResponder == this) gFirstResponder = nullptr;
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
  if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
  if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
  if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
}

bool Responder::becomeFirstResponder() {
  if (gFirstResponder == this) return true;
  if (!canBecomeFirstResponder()) return false;
  // The old holder must give up first: its didResignFirstResponder() runs while the pointer is
  // null. If it refuses, it stays first responder and no hook is called.
  if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
  gFirstResponder = this;
  didBecomeFirstResponder();
  return true;
}

bool Responder::resignFirstResponder() {
  if (gFirstResponder != this) return true;
  if (!canResignFirstResponder()) return false;
  gFirstResponder = nullptr;
  didResignFirstResponder();
  return true;
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

Responder* Responder::currentFirstResponder() { return gFirstResponder; }

}  // namespace platform::ui
