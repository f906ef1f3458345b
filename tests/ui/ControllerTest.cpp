/*
 * Checks the lifecycle of screens: when a view loads and unloads, and which appearance callbacks
 * run when screens are pushed, popped, presented or nested. The screens of a test write into one
 * shared log, so the order between different screens can be compared as a single list. The "will"
 * callbacks come inside the call that starts a transition; the "did" callbacks come when it ends,
 * which for an animated one means after the test has advanced the loop. Most tests start from a
 * stack with one root screen already visible and its log entries cleared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

using Log = std::vector<std::string>;

// A screen that writes its lifecycle into a shared log as "<name>.<callback>[(animated)]".
class LoggingScreen : public ui::ViewController {
 public:
  LoggingScreen(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { log_.push_back(name_ + ".load"); }
  void viewDidUnload() override { log_.push_back(name_ + ".unload"); }
  void viewWillAppear(bool a) override { log_.push_back(name_ + ".willAppear" + flag(a)); }
  void viewDidAppear(bool a) override { log_.push_back(name_ + ".didAppear" + flag(a)); }
  void viewWillDisappear(bool a) override { log_.push_back(name_ + ".willDisappear" + flag(a)); }
  void viewDidDisappear(bool a) override { log_.push_back(name_ + ".didDisappear" + flag(a)); }
  void didReceiveMemoryWarning() override {
    // An entry is written just when the view was really dropped. viewDidUnload logs "unload"
    // during that call, so "unloaded" follows it.
    if (unloadViewIfNotInWindow()) log_.push_back(name_ + ".unloaded");
  }

 private:
  static std::string flag(bool animated) { return animated ? "(1)" : "(0)"; }
  std::string name_;
  // A reference, so the log has to outlive the screen.
  Log& log_;
};

// A navigation stack shown as the window's root, with `root` at the bottom.
struct Stack {
  // The order of the members matters: the root screen keeps a reference to the log, so the log has
  // to be built before it and destroyed after it.
  UiTestEnvironment env;
  Log log;
  std::shared_ptr<ui::NavigationController> nav = std::make_shared<ui::NavigationController>();
  std::shared_ptr<LoggingScreen> root = std::make_shared<LoggingScreen>("root", log);

  Stack() {
    nav->setViewControllers({root});
    env.window->setRootViewController(nav);
    // Putting the root on screen has already logged its load and appearance; tests start after
    // that.
    log.clear();
  }
  std::shared_ptr<LoggingScreen> screen(const char* name) { return std::make_shared<LoggingScreen>(name, log); }
};

}  // namespace

TEST(ViewController, LoadsItsViewOnceOnFirstUse) {
  UiTestEnvironment env;
  Log log;
  auto screen = std::make_shared<LoggingScreen>("a", log);
  EXPECT_FALSE(screen->isViewLoaded());
  // Asking for the view is what loads it; isViewLoaded above asks without loading.
  auto view = screen->view();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->frame(), ui::Screen::main().bounds());
  EXPECT_EQ(screen->view(), view);
  // A second call to view() returned the same view and did not load again, so there is one entry.
  EXPECT_EQ(log, Log{"a.load"});
  EXPECT_EQ(view->viewController(), screen);
  // Responder events that the view leaves unhandled go on to its controller.
  EXPECT_EQ(view->nextResponder(), screen.get());
}

TEST(ViewController, ClassNameIsTheScreensOwnClass) {
  // The class is local to the test body, and className still gives the bare name without the
  // enclosing scope. The framework's own classes report their UIKit names instead.
  class QVSampleViewController : public ui::ViewController {};
  EXPECT_EQ(std::make_shared<QVSampleViewController>()->className(), "QVSampleViewController");
  EXPECT_EQ(std::make_shared<ui::ViewController>()->className(), "UIViewController");
  EXPECT_EQ(std::make_shared<ui::NavigationController>()->className(), "UINavigationController");
}

TEST(ViewController, RootOfTheWindowAppearsWhenItsViewEntersTheWindow) {
  UiTestEnvironment env;
  Log log;
  auto screen = std::make_shared<LoggingScreen>("root", log);
  env.window->setRootViewController(screen);
  // Setting the root involves no animation, so both appearance callbacks have come by the time the
  // call returns.
  EXPECT_EQ(log, (Log{"root.load", "root.willAppear(0)", "root.didAppear(0)"}));
  EXPECT_EQ(screen->view()->superview(), env.window);
  EXPECT_EQ(screen->appearanceState(), ui::AppearanceState::Appeared);
}

TEST(NavigationController, AnimatedPushAndPopSendTheCallbacksInOrderOnTheClock) {
  Stack s;
  auto a = s.screen("a");
  s.nav->pushViewController(a, true);
  // The new view loads before any "will" callback, and the screen that leaves is told before the
  // one that comes.
  EXPECT_EQ(s.log, (Log{"a.load", "root.willDisappear(1)", "a.willAppear(1)"}));
  // One millisecond short of the end nothing more may have been logged; the next millisecond
  // completes the transition.
  s.env.loop.advance(platform::seconds(ui::NavigationController::kTransitionSeconds) - 1ms);
  EXPECT_EQ(s.log.size(), 3u);
  s.env.loop.advance(1ms);
  EXPECT_EQ(s.log,
            (Log{"a.load", "root.willDisappear(1)", "a.willAppear(1)", "root.didDisappear(1)", "a.didAppear(1)"}));
  EXPECT_EQ(s.nav->topViewController(), a);
  EXPECT_EQ(s.root->view()->superview(), nullptr);  // the covered screen left the window
  EXPECT_EQ(a->view()->window(), s.env.window);

  s.log.clear();
  auto popped = s.nav->popViewControllerAnimated(true);
  // The popped screen is returned immediately, while its view leaves the hierarchy when the
  // transition ends.
  EXPECT_EQ(popped, a);
  EXPECT_EQ(a->navigationController(), nullptr);  // at once
  EXPECT_EQ(s.log, (Log{"a.willDisappear(1)", "root.willAppear(1)"}));
  s.env.loop.advance(1s);
  EXPECT_EQ(s.log, (Log{"a.willDisappear(1)", "root.willAppear(1)", "a.didDisappear(1)", "root.didAppear(1)"}));
  EXPECT_EQ(a->view()->superview(), nullptr);
  EXPECT_EQ(s.nav->viewControllers().size(), 1u);
}

TEST(NavigationController, PushWithoutAnimationFinishesAtOnce) {
  Stack s;
  auto a = s.screen("a");
  s.nav->pushViewController(a, false);
  // The same order as with animation, but the flag is 0 and the loop is never advanced.
  EXPECT_EQ(s.log,
            (Log{"a.load", "root.willDisappear(0)", "a.willAppear(0)", "root.didDisappear(0)", "a.didAppear(0)"}));
  EXPECT_EQ(a->navigationController(), s.nav);
  EXPECT_EQ(a->parentViewController(), s.nav);
}

TEST(NavigationController, PushDuringATransitionFinishesTheRunningOneFirst) {
  Stack s;
  auto a = s.screen("a");
  auto b = s.screen("b");
  s.nav->pushViewController(a, true);
  // Long enough to be inside the first transition, too short to end it.
  s.env.loop.advance(100ms);
  s.nav->pushViewController(b, true);
  s.env.loop.advance(1s);
  // The second push first completes the running one: root and a get their "did" callbacks before b
  // even loads. They keep the flag 1, although that animation was cut short.
  EXPECT_EQ(s.log, (Log{"a.load", "root.willDisappear(1)", "a.willAppear(1)", "root.didDisappear(1)", "a.didAppear(1)",
                        "b.load", "a.willDisappear(1)", "b.willAppear(1)", "a.didDisappear(1)", "b.didAppear(1)"}));
  // Nothing of the interrupted transition is left in the container: just the view of the top
  // screen remains.
  EXPECT_EQ(s.nav->view()->subviews().size(), 1u);
}

TEST(NavigationController, PopToAControllerReturnsThePoppedListAndOnlyTheTopHearsIt) {
  Stack s;
  auto a = s.screen("a");
  auto b = s.screen("b");
  auto c = s.screen("c");
  for (const auto& x : {a, b, c}) s.nav->pushViewController(x, false);
  s.log.clear();

  auto popped = s.nav->popToViewController(a.get(), false);
  // The list runs from the bottom up and leaves out the target, which stays on the stack.
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<ui::ViewController>>{b, c}));
  // The screen b was covered by c and had disappeared long before, so it leaves the stack without
  // a callback.
  EXPECT_EQ(s.log, (Log{"c.willDisappear(0)", "a.willAppear(0)", "c.didDisappear(0)", "a.didAppear(0)"}));
  EXPECT_EQ(b->navigationController(), nullptr);
  EXPECT_EQ(c->navigationController(), nullptr);
  EXPECT_EQ(s.nav->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{s.root, a}));

  s.log.clear();
  EXPECT_TRUE(s.nav->popToViewController(b.get(), false).empty());  // not on the stack
  EXPECT_TRUE(s.nav->popToViewController(a.get(), false).empty());  // already the top
  // Just a was above the root, so the list has one entry.
  EXPECT_EQ(s.nav->popToRootViewControllerAnimated(false).size(), 1u);
  EXPECT_EQ(s.nav->popViewControllerAnimated(false), nullptr);  // the root stays
  EXPECT_EQ(s.nav->viewControllers().size(), 1u);
}

// A popped screen stays alive until its did-disappear even when nobody else holds it.
TEST(NavigationController, PoppedScreenLivesUntilItsTransitionEnds) {
  Stack s;
  std::weak_ptr<LoggingScreen> weak;
  {
    // The local reference ends with the block, so from there on the test itself holds nothing but
    // a weak pointer.
    auto a = s.screen("a");
    weak = a;
    s.nav->pushViewController(a, false);
  }
  s.log.clear();
  (void)s.nav->popViewControllerAnimated(true);
  // The screen is off the stack, but the running transition still owns it, so its remaining
  // callback has an object to run on.
  EXPECT_FALSE(weak.expired());
  s.env.loop.advance(1s);
  EXPECT_EQ(s.log.back(), "root.didAppear(1)");
  EXPECT_TRUE(weak.expired());
}

TEST(NavigationController, DelegateHearsEachNewTop) {
  struct Recorder : ui::NavigationControllerDelegate {
    Log log;
    void willShowViewController(ui::NavigationController&, ui::ViewController& c, bool) override {
      log.push_back("will " + c.className());
    }
    void didShowViewController(ui::NavigationController&, ui::ViewController& c, bool) override {
      log.push_back("did " + c.className());
    }
  };
  class Detail : public ui::ViewController {};
  Stack s;
  auto delegate = std::make_shared<Recorder>();
  s.nav->setDelegate(delegate);
  s.nav->pushViewController(std::make_shared<Detail>(), true);
  // The delegate hears "will" inside the push and "did" when the transition ends. The root was
  // shown before the delegate was set, so it is not in the log.
  EXPECT_EQ(delegate->log, Log{"will Detail"});
  s.env.loop.advance(1s);
  EXPECT_EQ(delegate->log, (Log{"will Detail", "did Detail"}));
}

TEST(ModalPresentation, PresentAndDismissOnTheRootInOrder) {
  Stack s;
  auto terms = s.screen("terms");
  bool presented = false;
  EXPECT_TRUE(s.root->presentViewController(terms, true, [&] { presented = true; }));
  // The navigation controller passes the appearance on to its top screen, which is why the root
  // screen logs it although the whole stack is being covered.
  EXPECT_EQ(s.log, (Log{"terms.load", "root.willDisappear(1)", "terms.willAppear(1)"}));
  EXPECT_EQ(s.nav->presentedViewController(), terms);  // presented by the window's root
  EXPECT_EQ(terms->presentingViewController(), s.nav);
  s.env.loop.advance(1s);
  EXPECT_TRUE(presented);
  EXPECT_EQ(s.log, (Log{"terms.load", "root.willDisappear(1)", "terms.willAppear(1)", "root.didDisappear(1)",
                        "terms.didAppear(1)"}));
  EXPECT_EQ(terms->view()->frame(), s.env.window->bounds());
  // Once covered, the presenter's view is taken out of the window, not just hidden behind.
  EXPECT_EQ(s.nav->view()->superview(), nullptr);

  s.log.clear();
  bool dismissed = false;
  // The presented screen may dismiss itself; it does not have to go through its presenter.
  terms->dismissViewController(true, [&] { dismissed = true; });
  EXPECT_EQ(s.log, (Log{"terms.willDisappear(1)", "root.willAppear(1)"}));
  s.env.loop.advance(1s);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(s.log, (Log{"terms.willDisappear(1)", "root.willAppear(1)", "terms.didDisappear(1)", "root.didAppear(1)"}));
  EXPECT_EQ(s.nav->presentedViewController(), nullptr);
  EXPECT_EQ(s.nav->view()->superview(), s.env.window);
  // viewIfLoaded is used because view() would load a new view if there were none.
  EXPECT_EQ(terms->viewIfLoaded()->superview(), nullptr);
}

TEST(ModalPresentation, NeedsAWindowWithARoot) {
  UiTestEnvironment env;
  Log log;
  auto a = std::make_shared<LoggingScreen>("a", log);
  // Without a root there is nothing to present from: the call returns false and neither screen's
  // view is loaded.
  EXPECT_FALSE(a->presentViewController(std::make_shared<LoggingScreen>("b", log), false));
  EXPECT_TRUE(log.empty());
}

// Children whose views are inside the parent's view hear the parent's appearance; a child
// whose view is added to a parent already on screen appears by itself.
TEST(ChildControllers, AppearanceIsForwardedToChildrenInTheView) {
  Stack s;
  auto room = s.screen("room");
  auto video = s.screen("video");
  auto hiddenTab = s.screen("tab");
  room->addChildViewController(video);
  // This child's view is never added to the room's view, so it should hear nothing below.
  room->addChildViewController(hiddenTab);
  room->view()->addSubview(video->view());
  video->didMoveToParentViewController(room.get());
  s.log.clear();

  s.nav->pushViewController(room, false);
  // In each phase the parent hears the callback before its child. The tab is missing, as being a
  // child controller is not enough: its view has to be inside.
  EXPECT_EQ(s.log, (Log{"root.willDisappear(0)", "room.willAppear(0)", "video.willAppear(0)", "root.didDisappear(0)",
                        "room.didAppear(0)", "video.didAppear(0)"}));

  s.log.clear();
  auto replacement = s.screen("video2");
  room->addChildViewController(replacement);
  // The argument loads the view first. The room is already on screen, so adding the view sends
  // both appearance callbacks at once, without animation.
  room->view()->addSubview(replacement->view());
  EXPECT_EQ(s.log, (Log{"video2.load", "video2.willAppear(0)", "video2.didAppear(0)"}));

  s.log.clear();
  // The order of leaving: announce it with a null parent, take the view out, which sends both
  // disappearance callbacks, and then cut the tie to the parent.
  video->willMoveToParentViewController(nullptr);
  video->view()->removeFromSuperview();
  video->removeFromParentViewController();
  EXPECT_EQ(s.log, (Log{"video.willDisappear(0)", "video.didDisappear(0)"}));
  // Left are the tab, which never showed, and the replacement.
  EXPECT_EQ(room->childViewControllers().size(), 2u);
}

TEST(MemoryWarning, UnloadsOnlyViewsOutsideAWindowAndReloadsOnNextUse) {
  Stack s;
  auto a = s.screen("a");
  s.nav->pushViewController(a, false);
  s.log.clear();
  // The notification reaches both screens inside this call. The top one finds its view in the
  // window, keeps it and logs nothing.
  platform::NotificationCenter::defaultCenter().post(ui::UIApplicationDidReceiveMemoryWarningNotification);
  EXPECT_EQ(s.log, (Log{"root.unload", "root.unloaded"}));  // the covered root; the top stays
  EXPECT_FALSE(s.root->isViewLoaded());
  EXPECT_TRUE(a->isViewLoaded());

  s.log.clear();
  (void)s.nav->popViewControllerAnimated(false);
  // The new top's view loads before any callback of the transition, as on a push.
  EXPECT_EQ(s.log,
            (Log{"root.load", "a.willDisappear(0)", "root.willAppear(0)", "a.didDisappear(0)", "root.didAppear(0)"}));
}
