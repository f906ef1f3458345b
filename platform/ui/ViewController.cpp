/*
 * Runs a controller's life: it loads the view on demand, tracks appearance, links parents to
 * children and presents controllers modally over a window. Appearance changes come in two halves,
 * a begin that sends the will-callbacks and an end that sends the did-callbacks. A modal
 * transition parks its second half in pendingModal_, which runs at once, after the animation, or
 * early when another transition needs a settled state. The View and Window hooks at the end report
 * window changes back to the controller, which starts its own transition just when no container
 * has already begun one.
 */
#include "platform/ui/ViewController.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// Names the delayed end of both presenting and dismissing, so either can be cancelled before it is
// run early.
constexpr char kModalTransition[] = "modalTransition";

// The unqualified name of an object's dynamic type ("QVLiveRoomViewController").
std::string typeNameOf(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns malloc memory, hence the release with free. If demangling fails, the
  // raw type name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop namespaces (an anonymous one included), keep template arguments out of the search.
  const auto angle = name.find('<');
  // Searching backwards from the first '<' ignores colons inside template arguments:
  // "a::b::Foo<c::Bar>" gives "Foo<c::Bar>". Without a '<' the search covers the whole name.
  const auto colons = name.rfind("::", angle);
  if (colons != std::string::npos) name = name.substr(colons + 2);
  return name;
}

}  // namespace

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {
  // The observer is this object; the destructor removes it before the object goes.
  NotificationCenter::defaultCenter().addObserver(this, UIApplicationDidReceiveMemoryWarningNotification, nullptr,
                                                  [this](const Notification&) { onMemoryWarning(); });
}

ViewController::~ViewController() {
  NotificationCenter::defaultCenter().removeObserver(this);
  RunLoop::main().cancelPerforms(this);
  if (view_) view_->setViewController({});
}

std::string ViewController::className() const {
  if (typeid(*this) == typeid(ViewController)) return "UIViewController";
  return typeNameOf(typeid(*this));
}

const LayoutBindings& ViewController::layoutBindings() const {
  static const LayoutBindings none;
  return none;
}

// ---- The view --------------------------------------------------------------------------------

std::shared_ptr<View> ViewController::view() {
  // While loadView() runs, a nested call gets the current view, possibly null, instead of starting
  // a second load.
  if (view_ || loadingView_) return view_;
  loadingView_ = true;
  loadView();
  // Reached with no view when there is no layout name, the layout failed, or it held no usable
  // top-level object.
  if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
  // Cleared before viewDidLoad(); by then view_ is set, so that callback can call view() freely.
  loadingView_ = false;
  viewDidLoad();
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ == view) return;
  // The old view may live on elsewhere, so its link is cut before the new view receives one.
  // Otherwise its window changes would still be reported to this controller.
  if (view_) view_->setViewController({});
  view_ = std::move(view);
  if (view_) view_->setViewController(weak_from_this());
}

void ViewController::loadView() {
  if (nibName_.empty()) return;  // view() makes the plain view
  // The loader's owner is a shared_ptr, so a controller created on the stack, or one still in its
  // constructor, cannot load a layout.
  auto self = weak_from_this().lock();
  if (!self) {
    Log::error("layout %s: the controller is not held by a shared_ptr, outlets cannot be bound", nibName_.c_str());
    return;
  }
  LayoutResult result = LayoutLoader::load(nibName_, LayoutOwner{self, nullptr}, layoutBindings());
  if (!result.ok()) {
    Log::error("%s", result.error.c_str());
    return;
  }
  for (const auto& object : result.topLevelObjects) {
    if (object) {
      setView(object);
      return;
    }
  }
}

bool ViewController::unloadViewIfNotInWindow() {
  if (!view_ || view_->window()) return false;
  // Holds the view through its removal and the reset of view_. By the time viewDidUnload() runs,
  // isViewLoaded() already answers false.
  const auto keep = view_;
  keep->removeFromSuperview();
  setView(nullptr);
  viewDidUnload();
  return true;
}

void ViewController::onMemoryWarning() {
  const auto keep = weak_from_this().lock();  // the handler may release the last other holder
  didReceiveMemoryWarning();
}

// ---- Appearance ------------------------------------------------------------------------------

std::vector<std::shared_ptr<ViewController>> ViewController::childrenInView() const {
  std::vector<std::shared_ptr<ViewController>> result;
  if (!view_) return result;
  for (const auto& child : children_) {
    // Reads view_ directly, because calling view() would load the views of children that have not
    // been shown.
    if (child->view_ && child->view_->isDescendantOf(view_.get())) result.push_back(child);
  }
  return result;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  const auto keep = weak_from_this().lock();
  if (appearing) {
    // A repeated request in the same direction does nothing, so callbacks are not doubled. A
    // reversal is accepted midway: from Appearing, a request to disappear sends
    // viewWillDisappear() without a viewDidAppear() in between.
    if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) return;
    appearance_ = AppearanceState::Appearing;
    transitionAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::Disappearing || appearance_ == AppearanceState::Disappeared) return;
    appearance_ = AppearanceState::Disappearing;
    // Remembered so that the did-callback reports the same flag as its will-callback.
    transitionAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // The children are collected after this controller's own callback, so a child view inserted
  // during viewWillAppear() is included.
  for (const auto& child : childrenInView()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  const auto keep = weak_from_this().lock();
  const AppearanceState was = appearance_;
  if (was == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    viewDidAppear(transitionAnimated_);
  } else if (was == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    viewDidDisappear(transitionAnimated_);
  } else {
    return;
  }
  // Copied because callbacks may add or remove children. The full list is used, not
  // childrenInView(), since a child's view may have left the tree since the begin.
  const auto children = children_;
  for (const auto& child : children) {
    // Just the children that were in the same half-finished state are ended; one added later and
    // still Disappeared is left alone.
    if (child->appearance_ == was) child->endAppearanceTransition();
  }
}

void ViewController::viewWillMoveToWindow(Window* window) {
  // Acts from a settled state alone. If a container has already moved the controller to Appearing,
  // movingWindow_ stays false and the container sends the end itself.
  if (window && appearance_ == AppearanceState::Disappeared) {
    movingWindow_ = true;
    beginAppearanceTransition(true, false);
  } else if (!window && appearance_ == AppearanceState::Appeared) {
    movingWindow_ = true;
    beginAppearanceTransition(false, false);
  }
}

void ViewController::viewDidMoveToWindow() {
  if (!movingWindow_) return;
  // Cleared before the callbacks, so a window change made inside one of them can start its own
  // transition.
  movingWindow_ = false;
  endAppearanceTransition();
}

Responder* ViewController::nextResponder() const { return view_ ? view_->superview().get() : nullptr; }

// ---- Children --------------------------------------------------------------------------------

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parent_.lock().get() == this) return;
  // A child has one parent at a time, so the old one lets go, with its own will and did calls,
  // before the new link is made.
  if (auto old = child->parent_.lock()) {
    child->willMoveToParentViewController(nullptr);
    child->removeFromParentViewController();
  }
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may hold the last reference; without this one, the erase could destroy the
  // object before parent_ is reset.
  const auto keep = weak_from_this().lock();
  std::erase_if(parent->children_, [&](const auto& c) { return c.get() == this; });
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // The walk starts at the parent, so a navigation controller does not find itself.
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  }
  return nullptr;
}

// ---- Modal presentation ----------------------------------------------------------------------

bool ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller || controller.get() == this || controller->presenting_.lock()) return false;
  std::shared_ptr<Window> window = view_ ? view_->window() : nullptr;
  if (!window) window = Application::shared().keyWindow();
  // The presenter is found from the root, whichever controller was asked: if the root presents A
  // and A presents B, the new controller is presented by B.
  std::shared_ptr<ViewController> presenter = window ? window->rootViewController() : nullptr;
  if (!presenter) {
    Log::warn("present %s: no window with a root controller", controller->className().c_str());
    return false;
  }
  while (presenter->presented_) presenter = presenter->presented_;
  if (presenter == controller) return false;
  if (presenter->pendingModal_) {  // finish the presenter's own arrival first
    RunLoop::main().cancelPerforms(presenter.get(), kModalTransition);
    // The exchange empties the member before the call, so a callback can store a new pending end
    // without replacing the function being run.
    std::exchange(presenter->pendingModal_, nullptr)();
  }

  // Linked before view() is called, so viewDidLoad() can already see the presenting controller.
  // The presenter owns the presented one; the way back is weak.
  presenter->presented_ = controller;
  controller->presenting_ = presenter;
  const auto view = controller->view();
  // Both begins come before the view enters the window. The window hooks then find Appearing or
  // Disappearing and send no second set of callbacks.
  presenter->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  const Rect bounds = window->bounds();
  view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  if (animated) {
    // Starts one window height down and slides up: with a height of 480 and an origin of zero, y
    // goes from 480 to 0.
    view->setFrame(bounds.offsetBy(0, bounds.height()));
    window->addSubview(view);
    animate(kModalTransitionSeconds, [&] { view->setFrame(bounds); });
  } else {
    view->setFrame(bounds);
    window->addSubview(view);
  }
  std::weak_ptr<Window> weakWindow = window;
  // Held by the presented controller itself: weak links only, so nothing forms a cycle.
  std::weak_ptr<ViewController> weakPresenter = presenter;
  std::weak_ptr<ViewController> weakController = controller;
  controller->pendingModal_ = [weakPresenter, weakController, weakWindow, completion = std::move(completion)] {
    const auto presenter = weakPresenter.lock();
    const auto controller = weakController.lock();
    if (presenter) {
      // The covered view is taken out just when it sits directly in the window; one nested in a
      // container's view stays where it is.
      if (auto covered = presenter->viewIfLoaded(); covered && covered->superview() == weakWindow.lock()) {
        covered->removeFromSuperview();
      }
      presenter->endAppearanceTransition();
    }
    if (controller) controller->endAppearanceTransition();
    if (completion) completion();
  };
  if (!animated) {
    // Without animation the did-callbacks and the completion run before this method returns.
    std::exchange(controller->pendingModal_, nullptr)();
  } else {
    RunLoop::main().performAfterDelay(controller, kModalTransition, seconds(kModalTransitionSeconds),
                                      [](ViewController& c) {
                                        if (c.pendingModal_) std::exchange(c.pendingModal_, nullptr)();
                                      });
  }
  return true;
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  const auto self = weak_from_this().lock();
  // With the root presenting A, calling this on the root or on A dismisses A alike, as long as A
  // presents nothing itself.
  std::shared_ptr<ViewController> target = presented_ ? presented_ : (presenting_.lock() ? self : nullptr);
  if (!target) return;
  auto presenter = target->presenting_.lock();
  if (!presenter) return;
  // Recursion unwinds the chain from the front, without animation: for root, A and B, dismissing A
  // from the root first removes B.
  if (target->presented_) target->dismissViewController(false);  // what it presents goes first
  // A presentation still sliding in is completed first, so its did-callbacks and completion come
  // before the will-callbacks of the dismissal.
  if (target->pendingModal_) {
    RunLoop::main().cancelPerforms(target.get(), kModalTransition);
    std::exchange(target->pendingModal_, nullptr)();
  }

  const auto targetView = target->viewIfLoaded();
  std::shared_ptr<Window> window = targetView ? targetView->window() : nullptr;
  target->beginAppearanceTransition(false, animated);
  presenter->beginAppearanceTransition(true, animated);
  if (window) {
    // Calls view(), not viewIfLoaded(), because the covered view may have been unloaded while off
    // screen and has to be loaded again to be revealed.
    const auto covered = presenter->view();
    if (!covered->superview()) {
      covered->setFrame(window->bounds());
      // Goes beneath the leaving view, so it is uncovered as that one slides down.
      window->insertSubviewBelow(covered, targetView.get());
    }
    if (animated) {
      const Rect off = window->bounds().offsetBy(0, window->bounds().height());
      animate(kModalTransitionSeconds, [&] { targetView->setFrame(off); });
    }
  }
  std::weak_ptr<ViewController> weakTarget = target;
  std::weak_ptr<ViewController> weakPresenter = presenter;
  target->pendingModal_ = [weakTarget, weakPresenter, completion = std::move(completion)] {
    const auto target = weakTarget.lock();
    const auto presenter = weakPresenter.lock();
    if (target) {
      if (auto v = target->viewIfLoaded()) v->removeFromSuperview();
      target->endAppearanceTransition();
      target->presenting_.reset();
    }
    if (presenter) {
      presenter->endAppearanceTransition();
      // Until here presented_ keeps the target owned through the animation. The comparison spares
      // a different controller presented by one of the callbacks just sent.
      if (presenter->presented_ == target) presenter->presented_.reset();
    }
    if (completion) completion();
  };
  if (!animated) {
    std::exchange(target->pendingModal_, nullptr)();
  } else {
    RunLoop::main().performAfterDelay(target, kModalTransition, seconds(kModalTransitionSeconds),
                                      [](ViewController& c) {
                                        if (c.pendingModal_) std::exchange(c.pendingModal_, nullptr)();
                                      });
  }
}

// ---- Hooks in View and Window ----------------------------------------------------------------

void View::controllerWillMoveToWindow(Window* window) {
  // The link is weak, so a view that has outlived its controller, or had none, reports to nobody.
  if (auto controller = controller_.lock()) controller->viewWillMoveToWindow(window);
}

void View::controllerDidMoveToWindow() {
  if (auto controller = controller_.lock()) controller->viewDidMoveToWindow();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (root_ == controller) return;
  // root_ already names the new controller when the old view leaves, and `old` keeps the previous
  // one alive through its disappearance callbacks.
  const auto old = std::exchange(root_, controller);
  if (old) {
    if (auto v = old->viewIfLoaded(); v && v->superview().get() == this) v->removeFromSuperview();
  }
  if (!controller) return;
  const auto view = controller->view();
  // Sized before it is added, so the view enters the window, and its controller's appearance
  // callbacks run, with the final frame.
  view->setFrame(bounds());
  view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  addSubview(view);
}

}  // namespace platform::ui
