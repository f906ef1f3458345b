/*
 * Keeps a control's list of actions and its three state flags, and runs the actions when events
 * are sent. An entry carries a mask of event bits: adding appends an entry, removing clears bits,
 * and sending walks the bits. Queries pass over entries whose target has died; the next send
 * erases them.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/MainThread.h"

namespace platform::ui {

namespace {

// Compares through lock(), so a dead target never matches a new object at the same address.
bool targetIs(const std::weak_ptr<void>& weak, const void* target) {
  auto t = weak.lock();
  return t && t.get() == target;
}

}  // namespace

void Control::addTarget(std::weak_ptr<void> target, std::string name, Action action, unsigned events) {
  KUV_ASSERT_MAIN_THREAD();
  if (!action || events == 0 || target.expired()) return;
  actions_.push_back({std::move(target), true, std::move(name), std::move(action), events});
}

void Control::addAction(std::string name, Action action, unsigned events) {
  if (!action || events == 0) return;
  actions_.push_back({{}, false, std::move(name), std::move(action), events});
}

// An entry for touch down and touch up inside (0x41) that loses 0x40 stays with 0x01; it goes once
// its mask is 0. A null target also matches actions added without one.
void Control::removeTarget(const void* target, const std::string& name, unsigned events) {
  for (auto& e : actions_) {
    const bool targetMatches = !target || (e.hasTarget && targetIs(e.target, target));
    if (targetMatches && (name.empty() || e.name == name)) e.events &= ~events;
  }
  std::erase_if(actions_, [](const Entry& e) { return e.events == 0; });
}

std::vector<std::string> Control::actionsForTarget(const void* target, ControlEvent event) const {
  std::vector<std::string> names;
  for (const auto& e : actions_) {
    if (!(e.events & event)) continue;
    if (target ? (e.hasTarget && targetIs(e.target, target)) : !e.hasTarget) names.push_back(e.name);
  }
  return names;
}

bool Control::hasActionNamed(std::string_view name, ControlEvent event) const {
  for (const auto& e : actions_) {
    if ((e.events & event) && e.name == name && (!e.hasTarget || !e.target.expired())) return true;
  }
  return false;
}

unsigned Control::allControlEvents() const {
  unsigned all = 0;
  for (const auto& e : actions_) {
    if (!e.hasTarget || !e.target.expired()) all |= e.events;
  }
  return all;
}

void Control::sendActionsForControlEvents(unsigned events) {
  KUV_ASSERT_MAIN_THREAD();
  // An action may drop the last outside reference to this control.
  const auto keep = weak_from_this().lock();
  std::erase_if(actions_, [](const Entry& e) { return e.hasTarget && e.target.expired(); });
  // The test for 0 ends the loop when the top bit is set in events and the shift runs out.
  for (unsigned bit = 1; bit != 0 && bit <= events; bit <<= 1) {
    if (!(events & bit)) continue;
    // Added bits must be higher than this one to be reached in the same pass: 0x40 plus value
    // changed (0x1000) works.
    if (bit == ControlEventTouchUpInside) events |= willSendTouchUpInside();
    const auto snapshot = actions_;
    for (const auto& e : snapshot) {
      if (!(e.events & bit)) continue;
      // An earlier action in this round may have released the target.
      if (e.hasTarget && e.target.expired()) continue;
      e.action(*this);
    }
  }
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
}

unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

}  // namespace platform::ui
