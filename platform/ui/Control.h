#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

class Touch;
enum class TouchPhase;

// States combine as bits; a value set for a combined state applies to exactly that combination.
enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1u << 0,
  ControlStateDisabled = 1u << 1,
  ControlStateSelected = 1u << 2,
};

enum ControlEvent : unsigned {
  ControlEventTouchDown = 1u << 0,
  ControlEventTouchDownRepeat = 1u << 1,
  ControlEventTouchDragInside = 1u << 2,
  ControlEventTouchDragOutside = 1u << 3,
  ControlEventTouchDragEnter = 1u << 4,
  ControlEventTouchDragExit = 1u << 5,
  ControlEventTouchUpInside = 1u << 6,
  ControlEventTouchUpOutside = 1u << 7,
  ControlEventTouchCancel = 1u << 8,
  ControlEventValueChanged = 1u << 12,
  ControlEventEditingDidBegin = 1u << 16,
  ControlEventEditingChanged = 1u << 17,
  ControlEventEditingDidEnd = 1u << 18,
  ControlEventEditingDidEndOnExit = 1u << 19,
  ControlEventAllTouchEvents = 0x00000FFFu,
  ControlEventAllEditingEvents = 0x000F0000u,
  ControlEventAllEvents = 0xFFFFFFFFu,
};

// A view that turns touches into actions: states (enabled, highlighted, selected) and
// target-action per event.
//
// Targets are held weakly: an action whose target is gone is skipped (and forgotten). An action
// added without a target (a plain callable) is held as long as the control. Actions run in the
// order they were added; the list is copied before sending, so an action may add or remove
// actions, or remove the control from its superview, safely. Main thread only.
class Control : public View {
 public:
  using View::View;
  std::string className() const override { return "UIControl"; }

  using Action = std::function<void(Control& sender)>;

  // Adds `action` for `events`, named `name` (the selector; layout files and tests find actions
  // by it). A target that is already gone is ignored.
  void addTarget(std::weak_ptr<void> target, std::string name, Action action, unsigned events);
  // The common form for a member function of the target, e.g.
  //   button->addTarget(self, "leftButtonOnClick:", &CommandAlertView::leftButtonOnClick, ControlEventTouchUpInside);
  template <class T, class M>
  void addTarget(const std::shared_ptr<T>& target, std::string name, M method, unsigned events) {
    std::weak_ptr<T> weak = target;
    addTarget(
        std::weak_ptr<void>(target), std::move(name),
        [weak, method](Control& sender) {
          if (auto t = weak.lock()) invokeAction(*t, method, sender);
        },
        events);
  }
  // An action with no target (held strongly).
  void addAction(std::string name, Action action, unsigned events);
  // Removes the actions of `target` (all targets when null) for any of `events`, only those
  // named `name` when it is not empty.
  void removeTarget(const void* target, const std::string& name, unsigned events);
  // The names of the live actions of `target` (null: of actions without a target) for `event`.
  std::vector<std::string> actionsForTarget(const void* target, ControlEvent event) const;
  // Every event with at least one live action.
  unsigned allControlEvents() const;
  // Whether a live action named `name` (any target) is sent for `event`.
  bool hasActionNamed(std::string_view name, ControlEvent event) const;

  // Sends the actions of every given event, events in ascending bit order. The touch layer
  // calls this (it sends nothing to a disabled control); so may any code. A switch flips on a
  // touch up inside first and then also sends value changed.
  void sendActionsForControlEvents(unsigned events);

  // Every touch the control tracks, after the events of its phase were sent (an enabled control
  // only): a text field places its caret here.
  virtual void didTrackTouch(TouchPhase /*phase*/, const Touch& /*touch*/) {}

  // ---- State -------------------------------------------------------------------------------
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // The combined state bits.
  unsigned state() const;

 protected:
  // After enabled, selected or highlighted changed.
  virtual void stateDidChange() { setNeedsDisplay(); }
  // Before the actions of a touch up inside are sent; answers further events to send after
  // it (a switch flips here and answers value changed).
  virtual unsigned willSendTouchUpInside() { return 0; }

 private:
  template <class T, class M>
  static void invokeAction(T& target, M method, Control& sender) {
    if constexpr (std::is_invocable_v<M, T&, Control&>) {
      std::invoke(method, target, sender);
    } else {
      std::invoke(method, target);
    }
  }

  struct Entry {
    std::weak_ptr<void> target;
    bool hasTarget = false;
    std::string name;
    Action action;
    unsigned events = 0;
  };
  std::vector<Entry> actions_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace platform::ui
