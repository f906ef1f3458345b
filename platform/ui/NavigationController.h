#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform::ui {

class NavigationController;

// Told before and after a controller becomes the top one. Held weakly.
class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController& /*nav*/, ViewController& /*controller*/,
                                      bool /*animated*/) {}
  virtual void didShowViewController(NavigationController& /*nav*/, ViewController& /*controller*/, bool /*animated*/) {
  }
};

// A stack of screens: the top one's view fills the navigation controller's own view.
//
// Push and pop change the list at once (a popped controller is no longer a child: its
// navigationController() reads null as soon as the pop returns) and run the transition: while
// the navigation controller is on screen, the covered or removed top gets its will-disappear
// and the new top its will-appear, then — after kTransitionSeconds when animated, at once
// otherwise — did-disappear and did-appear in the same order. A transition still running when
// the next one starts is finished first. Controllers in the middle of the stack hear nothing.
// A pop that would remove the root, or targets a controller not on the stack, changes nothing.
class NavigationController : public ViewController {
 public:
  static constexpr double kTransitionSeconds = 0.35;

  // Empty; give it its root with setViewControllers (or push) once it is held by a shared_ptr.
  NavigationController() = default;
  ~NavigationController() override;

  std::string className() const override { return "UINavigationController"; }

  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // The popped controller, null when only the root is left.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  // Pops every controller above `target`; answers them in stack order (lowest first), empty
  // when `target` is not on the stack or is the top.
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* target, bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);

  // Replaces the whole stack without animation (the old top disappears, the new one appears
  // while on screen).
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
  // Bottom (root) first.
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const;

  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

  // Recorded only: the kit draws no navigation bar.
  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden, bool /*animated*/ = false) { navigationBarHidden_ = hidden; }

  // Finishes a running transition now (the did-callbacks run).
  void finishTransition();

 protected:
  void loadView() override;
  void viewDidLoad() override;

 private:
  void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool push,
                  bool animated);
  bool isOnScreen() const;

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  bool navigationBarHidden_ = false;
  std::function<void()> pendingFinish_;
};

}  // namespace platform::ui
