#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Responder.h"

namespace platform::ui {

class LayoutBindings;
class NavigationController;
class View;
class Window;

// Posted (no sender) when the system runs short of memory; every controller alive hears it
// and calls didReceiveMemoryWarning().
inline constexpr char UIApplicationDidReceiveMemoryWarningNotification[] =
    "UIApplicationDidReceiveMemoryWarningNotification";

// Where a controller's view stands in the appear / disappear cycle.
enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// A screen: owns one view tree, loaded on first use, and hears when it appears and disappears.
//
// View loading: view() loads the view on first use: loadView() reads the layout file named at
// construction (LayoutLoader.h, this controller as owner, its first top-level view becomes the
// view) or makes a plain view of the screen's size; then viewDidLoad(). A layout error leaves a
// plain view and logs the message. unloadViewIfNotInWindow() drops a view that is off screen
// (then viewDidUnload()); the next view() loads it again.
//
// Appearance: viewWillAppear / viewDidAppear / viewWillDisappear / viewDidDisappear, with the
// animated flag, come from the containers (NavigationController, modal presentation) and from
// the view entering or leaving a window (not animated). A transition first sends the will-
// callbacks, old screen first, then the did-callbacks in the same order, after the animation.
// A controller forwards its own callbacks to the children whose views are inside its view.
//
// Ownership: controllers are held by shared_ptr (parents and containers hold their children,
// a window its root, a presenter what it presents); parent and presenter links are weak. A
// controller's view knows it weakly. Main thread only.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  // `nibName`: the layout file of the view (resources/layouts/<nibName>.json); empty for none.
  explicit ViewController(std::string nibName = {});
  ~ViewController() override;

  // The class name as the system reports it (the analytics page name): the dynamic type's
  // name, so a screen class answers its own name without writing it.
  virtual std::string className() const;
  const std::string& nibName() const { return nibName_; }

  // ---- The view ----------------------------------------------------------------------------
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  // Replaces the view (null drops it; viewDidUnload is not called).
  void setView(std::shared_ptr<View> view);
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewDidUnload() {}
  // When the view is loaded and in no window: takes it from its superview, drops it and calls
  // viewDidUnload(). Answers whether it did.
  bool unloadViewIfNotInWindow();

  // The outlets and actions the layout file may name; a screen with its own overrides this
  // with one table (LayoutBindings.h).
  virtual const LayoutBindings& layoutBindings() const;

  // ---- Appearance --------------------------------------------------------------------------
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  // For containers: begin sends the will-callback (when the state changes), end the matching
  // did-callback. Both forward to the children whose views are inside this view.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  AppearanceState appearanceState() const { return appearance_; }

  virtual void didReceiveMemoryWarning() {}

  // ---- Children ----------------------------------------------------------------------------
  // Adds `child` (taking it from its old parent) and calls its willMoveToParentViewController
  // (this); the caller puts the child's view where it belongs, then calls the child's
  // didMoveToParentViewController(this).
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  // Calls didMoveToParentViewController(null) after taking this controller from its parent
  // (the caller first calls willMoveToParentViewController(null)).
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
  virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  // The nearest navigation controller among the parents; null once popped.
  std::shared_ptr<NavigationController> navigationController() const;

  // ---- Modal presentation (on the window's root) -------------------------------------------
  // `controller` covers the whole window, presented by the front-most controller of the root
  // chain of this controller's window (the key window when the view is in none). False and
  // nothing done without a window and a root, or when `controller` is already presented.
  // `completion` runs after the did-callbacks.
  bool presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this controller presents, or this controller when it presents nothing and
  // was presented. `completion` runs after the did-callbacks.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

  static constexpr double kModalTransitionSeconds = 0.4;

  // The view's superview (the controller follows its view in the responder chain).
  Responder* nextResponder() const override;

  // ---- Called by View --------------------------------------------------------------------------
  void viewWillMoveToWindow(Window* window);
  void viewDidMoveToWindow();

 private:
  void sendWill(bool appearing, bool animated);
  std::vector<std::shared_ptr<ViewController>> childrenInView() const;
  void onMemoryWarning();

  std::string nibName_;
  std::shared_ptr<View> view_;
  bool loadingView_ = false;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  bool transitionAnimated_ = false;
  bool movingWindow_ = false;  // an appearance change started by the view changing window
  std::vector<std::shared_ptr<ViewController>> children_;
  std::weak_ptr<ViewController> parent_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  std::function<void()> pendingModal_;  // the end of a modal transition now running
};

}  // namespace platform::ui
