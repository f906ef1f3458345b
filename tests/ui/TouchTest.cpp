/*
 * Sends simulated touches through a window and checks who receives them: the hit view, a control's
 * actions, a view's raw touch methods, or a gesture recognizer. Tests build a UiTestEnvironment,
 * put views into env.window, and then play a whole gesture with TouchSimulator or single steps
 * with TouchInput::shared(). Where timing matters, env.loop.advance moves time forward, so limits
 * can be checked to the millisecond. The outcome is read from counters, logs and state lists that
 * the actions fill by reference. A view has to be in the window before touches can reach it, so
 * the set-up comes first in each scenario.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/View.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;
using ui::Point;
using ui::Rect;
using ui::TouchSimulator;
using ui::View;

namespace {

// A view that records the raw touches it handles (and hands nothing on).
class RecordingView : public View {
 public:
  using View::View;
  // One entry per call, in order of arrival, so a test can compare the whole sequence and notice a
  // missing or extra call.
  std::vector<std::string> log;
  void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { record("began", t); }
  void touchesMoved(const ui::TouchSet& t, const ui::Event&) override { record("moved", t); }
  void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { record("ended", t); }
  void touchesCancelled(const ui::TouchSet& t, const ui::Event&) override { record("cancelled", t); }

 private:
  // Logs the phase with the tag of the view that was hit, which need not be this one: a touch
  // handed up from a subview tagged 2 is logged as "began@2". A touch without a view gives -1. The
  // set must not be empty, because its front element is read unchecked.
  void record(const char* what, const ui::TouchSet& t) {
    const auto hit = t.front()->view();
    log.push_back(std::string(what) + "@" + std::to_string(hit ? hit->tag() : -1));
  }
};

// Counts the actions of recognizers and controls, keeping the states seen.
struct Recorder {
  std::vector<ui::GestureState> states;
  std::vector<Point> locations;
  int taps = 0;
};

// Makes a plain view that the tests recognize by its tag. It overrides no touch method, so raw
// touches on it go on to an ancestor.
std::shared_ptr<View> box(const Rect& frame, int tag) {
  auto v = std::make_shared<View>(frame);
  v->setTag(tag);
  return v;
}

}  // namespace

// Hit testing skips hidden, nearly transparent and non-interactive views (with their subtrees),
// prefers the front-most sibling and the deepest view, and ignores points outside a parent.
TEST(HitTest, SkipsWhatTheDeviceSkips) {
  // setup changes the finished view tree for one row; the window is then hit-tested at point,
  // which is in window coordinates.
  struct Case {
    const char* name;
    std::function<void(View& back, View& front, View& child)> setup;
    Point point;
    int expectedTag;  // -1: nothing
  };
  // back (1) at 0,0 100x100; front (2) at 50,50 100x100 over it; child (3) inside front at 10,10 20x20.
  const Case cases[] = {
      {"deepest view wins", [](View&, View&, View&) {}, {65, 65}, 3},
      {"front sibling covers back", [](View&, View&, View&) {}, {80, 80}, 2},
      {"back shows where front is absent", [](View&, View&, View&) {}, {20, 20}, 1},
      {"hidden front lets back through", [](View&, View& f, View&) { f.setHidden(true); }, {80, 80}, 1},
      {"alpha below 0.01 is skipped", [](View&, View& f, View&) { f.setAlpha(0.009); }, {80, 80}, 1},
      {"alpha 0.01 is hit", [](View&, View& f, View&) { f.setAlpha(0.01); }, {80, 80}, 2},
      {"interaction off skips the subtree",
       [](View&, View& f, View&) { f.setUserInteractionEnabled(false); },
       {65, 65},
       1},
      {"child interaction off: the parent is hit",
       [](View&, View&, View& c) { c.setUserInteractionEnabled(false); },
       {65, 65},
       2},
      {"outside every view: the window's root", [](View&, View&, View&) {}, {300, 300}, 0},
      {"a child outside its parent's bounds is not hit",
       [](View&, View&, View& c) {
         // The frame is in front's coordinates, so in the window the child covers 170 to 220 on
         // both axes. The point 200,200 is inside that but outside front, which ends at 150, so
         // the search never gets down to the child and root (0) is hit.
         c.setFrame({120, 120, 50, 50});
       },
       {200, 200},
       0},
      {"a scaled view is hit through its transform",
       [](View&, View& f, View&) { f.setTransform(ui::AffineTransform::scale(2, 2)); },
       {190, 190},
       2},
  };
  // In window coordinates the child covers 60 to 80, so 65,65 hits it, while 80,80 lies on its far
  // edge and counts as outside, leaving front. Back covers 0 to 100 and therefore also contains
  // 80,80, which is why it shows up once front is skipped. In the scaled row 190,190 is outside
  // front's untransformed 50 to 150 square, so a hit proves that the transform is taken into
  // account.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh environment for each row keeps one row's hidden flags, alpha or transforms out of
    // the next.
    UiTestEnvironment env;
    auto root = box({0, 0, 320, 568}, 0);
    auto back = box({0, 0, 100, 100}, 1);
    auto front = box({50, 50, 100, 100}, 2);
    auto child = box({10, 10, 20, 20}, 3);
    front->addSubview(child);
    // The order matters: the subview added later lies in front, so back has to be added before
    // front.
    root->addSubview(back);
    root->addSubview(front);
    env.window->addSubview(root);
    c.setup(*back, *front, *child);
    auto hit = env.window->hitTest(c.point);
    // Stops here on a null result, since the next line dereferences it.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag(), c.expectedTag);
  }
}

// A hidden window gives null, not itself or one of its subviews.
TEST(HitTest, HiddenWindowTakesNoTouch) {
  UiTestEnvironment env;
  env.window->setHidden(true);
  EXPECT_EQ(env.window->hitTest({10, 10}), nullptr);
}

// A tap on a button reaches its touch-up-inside action; a hidden, non-interactive or disabled
// button sends nothing.
TEST(ControlTouches, TapReachesTheActionOnlyWhenTheButtonTakesTouches) {
  struct Case {
    const char* name;
    std::function<void(ui::Control&)> setup;
    // Also the expected number of touch-downs: a button that takes the touch gets one of each, and
    // one that doesn't gets neither.
    int expectedUps;
  };
  const Case cases[] = {
      {"plain", [](ui::Control&) {}, 1},
      {"hidden", [](ui::Control& c) { c.setHidden(true); }, 0},
      {"interaction off", [](ui::Control& c) { c.setUserInteractionEnabled(false); }, 0},
      {"disabled", [](ui::Control& c) { c.setEnabled(false); }, 0},
      {"transparent", [](ui::Control& c) { c.setAlpha(0); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiTestEnvironment env;
    auto button = std::make_shared<ui::Control>(Rect{100, 100, 80, 40});
    int downs = 0;
    int ups = 0;
    button->addAction(
        "down", [&](ui::Control&) { ++downs; }, ui::ControlEventTouchDown);
    button->addAction(
        "up", [&](ui::Control&) { ++ups; }, ui::ControlEventTouchUpInside);
    env.window->addSubview(button);
    c.setup(*button);
    // The middle of the button, which covers 100 to 180 by 100 to 140, so a miss can only come
    // from the button's state.
    TouchSimulator::tap({140, 120});
    EXPECT_EQ(ups, c.expectedUps);
    EXPECT_EQ(downs, c.expectedUps);
    // Holds for every row: the highlight is gone after the finger lifts, and a button that took no
    // touch never keeps one.
    EXPECT_FALSE(button->isHighlighted());
  }
}

// Plays the touch step by step, because the highlight has to be checked while the finger is still
// down.
TEST(ControlTouches, HighlightFollowsTheFingerAndUpOutsideSendsNoTouchUpInside) {
  UiTestEnvironment env;
  auto button = std::make_shared<ui::Control>(Rect{100, 100, 80, 40});
  std::vector<std::string> events;
  button->addAction(
      "in", [&](ui::Control&) { events.push_back("upInside"); }, ui::ControlEventTouchUpInside);
  button->addAction(
      "out", [&](ui::Control&) { events.push_back("upOutside"); }, ui::ControlEventTouchUpOutside);
  button->addAction(
      "exit", [&](ui::Control&) { events.push_back("exit"); }, ui::ControlEventTouchDragExit);
  env.window->addSubview(button);
  auto& input = ui::TouchInput::shared();
  const auto id = input.touchDown({140, 120});
  EXPECT_TRUE(button->isHighlighted());
  input.touchMove(id, {140, 205});  // 65 points below the bottom edge is still inside
  EXPECT_TRUE(button->isHighlighted());
  // The button's bottom edge is at 140, so this is 160 points below it and beyond the margin that
  // the previous move stayed within. The highlight drops and the exit event is sent.
  input.touchMove(id, {140, 300});
  EXPECT_FALSE(button->isHighlighted());
  input.touchUp(id, {140, 300});
  // A single exit shows that the move to 205 did not count as leaving. The release outside sends
  // upOutside in place of upInside.
  EXPECT_EQ(events, (std::vector<std::string>{"exit", "upOutside"}));
}

// An action that removes its own button (a dismissing alert) runs safely to the end.
TEST(ControlTouches, ActionMayRemoveItsOwnButton) {
  UiTestEnvironment env;
  int ups = 0;
  {
    // The inner block ends this pointer's life before the tap, so the test itself no longer keeps
    // the button alive when the action removes it.
    auto button = std::make_shared<ui::Control>(Rect{0, 0, 50, 50});
    std::weak_ptr<ui::Control> weak = button;
    button->addAction(
        "close",
        [&, weak](ui::Control& sender) {
          sender.removeFromSuperview();
          // Comes after the removal on purpose: it uses a captured reference, so the action and
          // its captures must outlive the button's removal from the window.
          ++ups;
        },
        ui::ControlEventTouchUpInside);
    env.window->addSubview(button);
  }
  TouchSimulator::tap({25, 25});
  EXPECT_EQ(ups, 1);
  EXPECT_TRUE(env.window->subviews().empty());
}

// Raw touches go to the hit view; a plain subview hands them up to the first ancestor that
// handles them.
TEST(RawTouches, BeganMovedEndedReachTheHandlingAncestor) {
  UiTestEnvironment env;
  auto handler = std::make_shared<RecordingView>(Rect{0, 0, 200, 200});
  handler->setTag(1);
  auto plain = box({10, 10, 50, 50}, 2);
  handler->addSubview(plain);
  env.window->addSubview(handler);
  // The first point is the touch-down and each further point is a move, with the release at the
  // last one. Three points therefore give one began, two moved and one ended. The tag is 2
  // throughout, since the touch still belongs to the plain view it hit although the ancestor
  // handles it.
  TouchSimulator::pan({{20, 20}, {22, 22}, {24, 24}}, 100ms);
  EXPECT_EQ(handler->log, (std::vector<std::string>{"began@2", "moved@2", "moved@2", "ended@2"}));
}

// A pan recognizer that begins takes the touch: the view gets touchesCancelled and nothing after.
TEST(RawTouches, RecognizedPanCancelsTheViewsTouch) {
  UiTestEnvironment env;
  auto view = std::make_shared<RecordingView>(Rect{0, 0, 300, 300});
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  view->addGestureRecognizer(pan);
  env.window->addSubview(view);
  // The move to 53 is 3 points from the start, too little for a pan, so the view still gets it. At
  // 70 the distance is 20 and the pan begins, so that move arrives as cancelled; the move to 90
  // and the release no longer reach the view. The tag is 0 because none was set.
  TouchSimulator::pan({{50, 50}, {53, 50}, {70, 50}, {90, 50}}, 300ms);
  EXPECT_EQ(view->log, (std::vector<std::string>{"began@0", "moved@0", "cancelled@0"}));

  // Now the pan may begin without taking the touch away: the 20-point move and the release both
  // reach the view.
  pan->setCancelsTouchesInView(false);
  view->log.clear();
  TouchSimulator::pan({{50, 50}, {70, 50}}, 100ms);
  EXPECT_EQ(view->log, (std::vector<std::string>{"began@0", "moved@0", "ended@0"}));
}

TEST(PanGesture, StatesLocationAndTranslation) {
  UiTestEnvironment env;
  auto host = box({20, 40, 280, 400}, 1);
  env.window->addSubview(host);
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  host->addGestureRecognizer(pan);
  Recorder rec;
  std::vector<Point> translations;
  pan->addAction(&rec, [&](ui::GestureRecognizer& g) {
    rec.states.push_back(g.state());
    // A null view asks for window coordinates. The host's origin is at 20,40, so the same point in
    // the host's own coordinates would be 110,60 and not 130,100.
    rec.locations.push_back(g.locationInView(nullptr));
    // The cast is valid because this action is attached to a pan recognizer only.
    translations.push_back(static_cast<ui::PanGestureRecognizer&>(g).translationInView(host.get()));
  });
  // 5 points is within the hysteresis; 30 and 60 points move the gesture.
  TouchSimulator::pan({{100, 100}, {105, 100}, {130, 100}, {160, 110}}, 300ms);
  using S = ui::GestureState;
  EXPECT_EQ(rec.states, (std::vector<S>{S::Began, S::Changed, S::Ended}));
  EXPECT_EQ(rec.locations.front(), (Point{130, 100}));
  EXPECT_EQ(rec.locations.back(), (Point{160, 110}));
  // Counted from the touch-down at 100,100 and not from where the pan began: 160 - 100 = 60 and
  // 110 - 100 = 10. Starting at 130 would give 30.
  EXPECT_EQ(translations.back(), (Point{60, 10}));
  EXPECT_EQ(pan->state(), S::Possible);  // ready for the next gesture

  rec.states.clear();
  // 4 across and 3 down is a straight distance of 5, the same as the first move above, which did
  // not start the pan either.
  TouchSimulator::pan({{100, 100}, {104, 103}}, 100ms);  // never beyond the hysteresis
  EXPECT_TRUE(rec.states.empty());
}

// The delegate refuses touches by the touched view's kind; a refused touch leaves the
// recognizer out entirely.
TEST(GestureDelegate, RefusesTouchesByTheTouchedViewsKind) {
  class ByKind : public ui::GestureRecognizerDelegate {
   public:
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override {
      auto v = touch.view();
      // Refuses a touch whose view, or that view's direct superview, reports exactly this class
      // name. It looks just one level up, so a view nested deeper in a control would be accepted,
      // as is a touch without a view.
      return !(v && (v->className() == "UIControl" || (v->superview() && v->superview()->className() == "UIControl")));
    }
  };
  UiTestEnvironment env;
  auto host = box({0, 0, 320, 400}, 1);
  auto control = std::make_shared<ui::Control>(Rect{10, 10, 100, 100});
  auto inner = box({10, 10, 20, 20}, 3);
  control->addSubview(inner);
  // The inner view has to be hittable itself, so that the second pan tests the superview check and
  // not the control directly. It covers 20 to 40 in the window, which contains that pan's start at
  // 25,25.
  inner->setUserInteractionEnabled(true);
  host->addSubview(control);
  env.window->addSubview(host);
  auto delegate = std::make_shared<ByKind>();
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  pan->setDelegate(delegate);
  host->addGestureRecognizer(pan);
  int actions = 0;
  pan->addAction(&actions, [&](ui::GestureRecognizer&) { ++actions; });

  TouchSimulator::pan({{50, 50}, {100, 50}}, 100ms);  // on the control
  // The 50-point move would be enough for a pan, so zero actions means that the delegate kept the
  // touch from the recognizer.
  EXPECT_EQ(actions, 0);
  TouchSimulator::pan({{25, 25}, {80, 25}}, 100ms);  // on a plain view inside the control
  EXPECT_EQ(actions, 0);
  TouchSimulator::pan({{200, 200}, {230, 200}, {250, 200}}, 100ms);  // on the host
  EXPECT_EQ(actions, 3);                                             // began, changed, ended
}

// A tap recognizer on a container does not take a single tap that lands on a button, so the
// button's action runs; elsewhere in the container the tap is recognized.
TEST(TapGesture, ButtonInsideATappableContainerKeepsItsAction) {
  UiTestEnvironment env;
  auto container = box({0, 0, 320, 300}, 1);
  auto button = std::make_shared<ui::Control>(Rect{10, 10, 60, 40});
  container->addSubview(button);
  env.window->addSubview(container);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  container->addGestureRecognizer(tap);
  int taps = 0;
  int ups = 0;
  tap->addAction(&taps, [&](ui::GestureRecognizer&) { ++taps; });
  button->addAction(
      "up", [&](ui::Control&) { ++ups; }, ui::ControlEventTouchUpInside);
  // Inside the button, which covers 10 to 70 by 10 to 50; the later tap at 200,200 hits the
  // container alone.
  TouchSimulator::tap({30, 30});
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(taps, 0);
  TouchSimulator::tap({200, 200});
  EXPECT_EQ(taps, 1);
}

// Single and double tap on one view, the single tap requiring the double to fail: a double
// tap gives only the double; a single tap gives the single once the wait for a second tap ends.
TEST(TapGesture, SingleWaitsForDoubleToFail) {
  UiTestEnvironment env;
  auto view = box({0, 0, 320, 300}, 1);
  env.window->addSubview(view);
  auto single = std::make_shared<ui::TapGestureRecognizer>();
  auto twice = std::make_shared<ui::TapGestureRecognizer>();
  twice->setNumberOfTapsRequired(2);
  // Makes the single tap hold back its action until the double tap has failed. Without it the
  // first tap of a double could already report a single.
  single->requireGestureRecognizerToFail(twice);
  view->addGestureRecognizer(single);
  view->addGestureRecognizer(twice);
  std::vector<std::string> log;
  single->addAction(&log, [&](ui::GestureRecognizer&) { log.push_back("single"); });
  twice->addAction(&log, [&](ui::GestureRecognizer&) { log.push_back("double"); });

  TouchSimulator::tap({100, 100}, 2);
  // Runs well past the double tap, so that a single tap reported late would still show up in the
  // log.
  env.loop.advance(1s);
  EXPECT_EQ(log, std::vector<std::string>{"double"});

  log.clear();
  auto& input = ui::TouchInput::shared();
  // Down and up are sent by hand so that the test controls the time after the release, when the
  // wait for a second tap runs.
  const auto id = input.touchDown({100, 100});
  env.loop.advance(50ms);
  input.touchUp(id, {100, 100});
  EXPECT_TRUE(log.empty());  // still waiting for a second tap
  // Stops 1 ms short of the limit, where a second tap could still come; the next 2 ms end 1 ms
  // past it, so the double fails and the single is released.
  env.loop.advance(ui::TapGestureRecognizer::kMaximumTapInterval - 1ms);
  EXPECT_TRUE(log.empty());
  env.loop.advance(2ms);
  EXPECT_EQ(log, std::vector<std::string>{"single"});
}

TEST(TapGesture, MovingTheFingerIsNoTap) {
  UiTestEnvironment env;
  auto view = box({0, 0, 320, 300}, 1);
  env.window->addSubview(view);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  view->addGestureRecognizer(tap);
  int taps = 0;
  tap->addAction(&taps, [&](ui::GestureRecognizer&) { ++taps; });
  // The finger returns to its starting point, so comparing only the first and last positions would
  // wrongly accept this as a tap. The farthest distance on the way is what counts.
  TouchSimulator::pan({{100, 100}, {115, 100}, {100, 100}}, 100ms);  // strays 15 points
  EXPECT_EQ(taps, 0);
  TouchSimulator::pan({{100, 100}, {108, 100}}, 100ms);  // within 10 points
  EXPECT_EQ(taps, 1);
}

TEST(SwipeGesture, DirectionDistanceAndTime) {
  struct Case {
    const char* name;
    Point from, to;
    std::chrono::milliseconds duration;
    bool recognized;
  };
  // Each failing row breaks one condition and meets the others. The accepted one goes 100 points
  // left with 10 points of drift; the short one covers 40 points; the steep one goes 70 left but
  // also 60 down.
  const Case cases[] = {
      {"left, far and quick", {250, 100}, {150, 110}, 150ms, true},
      {"right is the wrong way", {150, 100}, {250, 100}, 150ms, false},
      {"too short", {250, 100}, {210, 100}, 150ms, false},
      {"too slow: 50 points only after 600 ms", {250, 100}, {150, 100}, 1200ms, false},
      {"too steep", {250, 100}, {180, 160}, 150ms, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiTestEnvironment env;
    auto view = box({0, 0, 320, 300}, 1);
    env.window->addSubview(view);
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->setDirection(ui::SwipeDirectionLeft);
    view->addGestureRecognizer(swipe);
    int swipes = 0;
    swipe->addAction(&swipes, [&](ui::GestureRecognizer&) { ++swipes; });
    // The outcome is a single action or none: a recognized swipe reports once, not for each move.
    TouchSimulator::swipe(c.from, c.to, c.duration, 10);
    EXPECT_EQ(swipes, c.recognized ? 1 : 0);
  }
}

// The press begins through the passing of time alone; no move or release is needed to trigger it.
TEST(LongPressGesture, BeginsAfterTheMinimumDuration) {
  UiTestEnvironment env;
  auto view = box({0, 0, 320, 300}, 1);
  env.window->addSubview(view);
  auto press = std::make_shared<ui::LongPressGestureRecognizer>();
  view->addGestureRecognizer(press);
  std::vector<ui::GestureState> states;
  press->addAction(&states, [&](ui::GestureRecognizer& g) { states.push_back(g.state()); });

  // Released 100 ms before the minimum of 500 ms, so the attempt fails and its failure is not
  // reported to the action.
  TouchSimulator::press({50, 50}, 400ms);
  EXPECT_TRUE(states.empty());

  auto& input = ui::TouchInput::shared();
  const auto id = input.touchDown({50, 50});
  env.loop.advance(499ms);
  EXPECT_TRUE(states.empty());
  // Brings the total to exactly 500 ms, which is already enough: the limit is inclusive.
  env.loop.advance(1ms);
  EXPECT_EQ(states, std::vector<ui::GestureState>{ui::GestureState::Began});
  input.touchUp(id, {50, 50});
  EXPECT_EQ(states, (std::vector<ui::GestureState>{ui::GestureState::Began, ui::GestureState::Ended}));
}

// Disabling or detaching a recognizer mid-gesture cancels it; a disabled one sees no touch.
TEST(GestureRecognizer, DisableAndDetachCancelAGestureInProgress) {
  UiTestEnvironment env;
  auto view = box({0, 0, 320, 300}, 1);
  env.window->addSubview(view);
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  view->addGestureRecognizer(pan);
  std::vector<ui::GestureState> states;
  pan->addAction(&states, [&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
  auto& input = ui::TouchInput::shared();
  using S = ui::GestureState;

  auto id = input.touchDown({50, 50});
  input.touchMove(id, {80, 50});
  // The 30-point move has begun the pan, so disabling it here reports Cancelled at once. The move
  // and release that follow must add nothing to the list.
  pan->setEnabled(false);
  input.touchMove(id, {100, 50});
  input.touchUp(id, {100, 50});
  EXPECT_EQ(states, (std::vector<S>{S::Began, S::Cancelled}));

  states.clear();
  TouchSimulator::pan({{50, 50}, {100, 50}}, 100ms);
  EXPECT_TRUE(states.empty());

  // Enabling it again makes it usable for a new touch, and states is still empty from the check
  // above, so the second half starts clean.
  pan->setEnabled(true);
  id = input.touchDown({50, 50});
  input.touchMove(id, {80, 50});
  // Detaching has to report Cancelled to the action although the recognizer is losing its view,
  // whose pointer is null afterwards. The local pan pointer keeps the recognizer alive for that
  // check.
  view->removeGestureRecognizer(pan.get());
  EXPECT_EQ(pan->view(), nullptr);
  input.touchMove(id, {100, 50});
  input.touchUp(id, {100, 50});
  EXPECT_EQ(states, (std::vector<S>{S::Began, S::Cancelled}));
  EXPECT_TRUE(view->gestureRecognizers().empty());
}

// A gesture action may remove the view that carries the recognizer.
TEST(GestureRecognizer, ActionMayRemoveItsView) {
  UiTestEnvironment env;
  int taps = 0;
  {
    auto view = box({0, 0, 100, 100}, 1);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    view->addGestureRecognizer(tap);
    tap->addAction(&taps, [&](ui::GestureRecognizer& g) {
      ++taps;
      // The view can be null, as it is for a detached recognizer, so it is checked before use. The
      // removal happens while the recognizer is still delivering its action.
      if (auto v = g.view()) v->removeFromSuperview();
    });
    env.window->addSubview(view);
  }
  TouchSimulator::tap({50, 50});
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(env.window->subviews().empty());
  // The same spot is now empty, so a count that stays at 1 shows that the removed view's
  // recognizer gets no further touches.
  TouchSimulator::tap({50, 50});
  EXPECT_EQ(taps, 1);
}

TEST(TouchSimulator, TapViewAimsAtItsMiddleAndNeedsAWindow) {
  UiTestEnvironment env;
  auto view = std::make_shared<RecordingView>(Rect{40, 60, 100, 50});
  view->setTag(5);
  std::vector<Point> points;
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  view->addGestureRecognizer(tap);
  tap->addAction(&points, [&](ui::GestureRecognizer& g) { points.push_back(g.locationInView(nullptr)); });
  // Outside a window tapView returns false and sends no touch, which is why the list below holds
  // one point and not two.
  EXPECT_FALSE(TouchSimulator::tapView(view));
  env.window->addSubview(view);
  EXPECT_TRUE(TouchSimulator::tapView(view));
  // The middle in window coordinates: 40 + 100 / 2 = 90 and 60 + 50 / 2 = 85.
  EXPECT_EQ(points, std::vector<Point>{(Point{90, 85})});
}

// A recognizer keeps its last touch for its location; the finished touch must not keep the
// recognizer (nor its view) alive in return.
TEST(GestureRecognizer, IsFreedWithItsViewAfterATouch) {
  UiTestEnvironment env;
  std::weak_ptr<ui::GestureRecognizer> weakRecognizer;
  std::weak_ptr<View> weakView;
  {
    auto view = box({0, 0, 100, 100}, 1);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    view->addGestureRecognizer(pan);
    env.window->addSubview(view);
    // Only weak pointers leave this block. From here on the window keeps the view alive and the
    // view keeps the recognizer, so removing the view should free both.
    weakRecognizer = pan;
    weakView = view;
  }
  TouchSimulator::pan({{50, 50}, {80, 50}, {90, 60}}, 100ms);
  // Checks that the view is still there after the pan, because the next line dereferences the
  // locked pointer.
  ASSERT_FALSE(weakView.expired());
  // The temporary pointer from lock() keeps the view alive during the call and is gone at the end
  // of the statement, so it does not affect the two checks that follow.
  weakView.lock()->removeFromSuperview();
  EXPECT_TRUE(weakView.expired());
  EXPECT_TRUE(weakRecognizer.expired());
}
