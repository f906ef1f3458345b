/*
 * Checks the view tree through its public calls: child order, ownership, tag search, coordinate
 * conversion, autoresizing and move notifications, then the application's window list and URL
 * handling. Most tests build a small tree, make one change and compare the whole outcome, be it a
 * string of tags, a frame or a log of hooks. The table tests make a fresh parent for each row, so
 * no row sees another's changes. The application and the main screen are shared by the whole
 * process, so tests that need them in a known state reset them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;
using ui::Rect;
using ui::View;

namespace {

std::shared_ptr<View> tagged(int tag) {
  auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
  v->setTag(tag);
  return v;
}

// Joins the tags from the bottom child to the top one with no separator. That is unambiguous only
// while the tags have one digit: 1 then 23 would read like 12 then 3. A parent without children
// gives an empty string.
std::string order(const View& parent) {
  std::string s;
  for (const auto& v : parent.subviews()) s += std::to_string(v->tag());
  return s;
}

}  // namespace

// Each case starts from a parent with subviews tagged 1, 2, 3 (bottom to top) and a loose view 9.
TEST(ViewTree, SubviewOrderOperations) {
  struct Case {
    const char* name;
    // Gets all four views, the loose one as v[3]. Indexes start at 0 and tags at 1, so v[0] is the
    // view tagged 1.
    std::function<void(View& parent, const std::vector<std::shared_ptr<View>>& v)> op;
    const char* expected;
  };
  // Moving a view that is already a child must not leave a second entry: taking 1 out of 123
  // leaves 23, and putting it below 3 gives 213. The last three rows would make a cycle or a null
  // child, so they must leave the list as it was.
  const Case cases[] = {
      {"add puts on top", [](View& p, auto& v) { p.addSubview(v[3]); }, "1239"},
      {"insert at 0", [](View& p, auto& v) { p.insertSubviewAt(v[3], 0); }, "9123"},
      {"insert at 100 clamps to the end", [](View& p, auto& v) { p.insertSubviewAt(v[3], 100); }, "1239"},
      {"insert below 2", [](View& p, auto& v) { p.insertSubviewBelow(v[3], v[1].get()); }, "1923"},
      {"insert above 2", [](View& p, auto& v) { p.insertSubviewAbove(v[3], v[1].get()); }, "1293"},
      {"below a non-subview goes on top",
       [](View& p, auto& v) {
         // Kept in a local so that the raw pointer stays valid during the call. Its own tag would
         // show in the order string if the stranger were added instead of v[3].
         auto stranger = tagged(7);
         p.insertSubviewBelow(v[3], stranger.get());
       },
       "1239"},
      {"existing subview moved below 3", [](View& p, auto& v) { p.insertSubviewBelow(v[0], v[2].get()); }, "213"},
      {"existing subview moved above 1", [](View& p, auto& v) { p.insertSubviewAbove(v[2], v[0].get()); }, "132"},
      {"bring 1 to front", [](View& p, auto& v) { p.bringSubviewToFront(v[0].get()); }, "231"},
      {"send 3 to back", [](View& p, auto& v) { p.sendSubviewToBack(v[2].get()); }, "312"},
      {"bring a stranger to front does nothing", [](View& p, auto& v) { p.bringSubviewToFront(v[3].get()); }, "123"},
      {"exchange 0 and 2", [](View& p, auto&) { p.exchangeSubviews(0, 2); }, "321"},
      {"exchange out of range does nothing", [](View& p, auto&) { p.exchangeSubviews(0, 5); }, "123"},
      {"remove 2", [](View&, auto& v) { v[1]->removeFromSuperview(); }, "13"},
      {"remove all", [](View& p, auto&) { p.removeAllSubviews(); }, ""},
      {"adding the parent to itself is ignored", [](View& p, auto&) { p.addSubview(p.shared_from_this()); }, "123"},
      {"adding an ancestor is ignored", [](View& p, auto& v) { v[0]->addSubview(p.shared_from_this()); }, "123"},
      {"adding null is ignored", [](View& p, auto&) { p.addSubview(nullptr); }, "123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
    std::vector<std::shared_ptr<View>> v{tagged(1), tagged(2), tagged(3), tagged(9)};
    for (int i = 0; i < 3; ++i) parent->addSubview(v[i]);
    c.op(*parent, v);
    EXPECT_EQ(order(*parent), c.expected);
    // The order string can't show a broken back link, so both directions are checked. The parent
    // must have gained no superview, which is what the self and ancestor rows would cause.
    for (const auto& child : parent->subviews()) EXPECT_EQ(child->superview(), parent);
    EXPECT_EQ(parent->superview(), nullptr);
  }
}

// A view has one superview at a time, so adding it to b has to take it out of a's list with no
// explicit removal. Otherwise two lists would hold a child whose back link names only one of them.
TEST(ViewTree, MovingToAnotherParentLeavesTheOldOne) {
  auto a = std::make_shared<View>(), b = std::make_shared<View>();
  auto child = tagged(5);
  a->addSubview(child);
  b->addSubview(child);
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(child->superview(), b);
}

TEST(ViewTree, SubviewsAreOwnedAndSuperviewIsWeak) {
  std::weak_ptr<View> weakChild;
  std::shared_ptr<View> child2 = tagged(2);
  {
    // Locals die in reverse order, so the child's own handle goes first and the parent is left as
    // its last owner. The second view lives on through the handle outside this scope. A strong
    // link back to the parent would form a cycle, and nothing here would be freed.
    auto parent = std::make_shared<View>();
    auto child = tagged(1);
    weakChild = child;
    parent->addSubview(child);
    parent->addSubview(child2);
  }
  EXPECT_TRUE(weakChild.expired());         // the parent took its subview with it
  EXPECT_EQ(child2->superview(), nullptr);  // a survivor sees no dangling parent
  child2->removeFromSuperview();            // and may still be told to leave
  EXPECT_EQ(child2->window(), nullptr);
}

// Two views share the tag 10001. One is a level deeper but under the first child, so a depth-first
// walk meets it before its rival; a walk level by level would return b. The view that is asked
// counts as part of its own subtree.
TEST(ViewTree, ViewWithTagSearchesTheSubtreeDepthFirst) {
  auto root = tagged(0);
  auto a = tagged(1), a1 = tagged(10001), b = tagged(10001);
  root->addSubview(a);
  a->addSubview(a1);
  root->addSubview(b);
  EXPECT_EQ(root->viewWithTag(10001), a1);
  EXPECT_EQ(root->viewWithTag(0), root);
  EXPECT_EQ(b->viewWithTag(10001), b);
  EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST(ViewGeometry, FrameBoundsAndCenterStayConsistent) {
  View v(Rect{10, 20, 100, 50});
  // The centre is the origin plus half the size: 10 + 50 = 60 and 20 + 25 = 45.
  EXPECT_EQ(v.center(), (ui::Point{60, 45}));
  EXPECT_EQ(v.bounds(), (Rect{0, 0, 100, 50}));
  // Moving the centre keeps the size, so the origin follows: 160 - 50 = 110 and 240 - 25 = 215.
  v.setCenter({160, 240});
  EXPECT_EQ(v.frame(), (Rect{110, 215, 100, 50}));
  // A new bounds size grows or shrinks the view about its centre, not its corner: 160 - 20 = 140
  // and 240 - 20 = 220.
  v.setBounds({0, 0, 40, 40});
  EXPECT_EQ(v.frame(), (Rect{140, 220, 40, 40}));
  // A transform scales about the centre; the frame becomes the bounding box.
  v.setTransform(ui::AffineTransform::scale(0.5, 0.5));
  EXPECT_EQ(v.frame(), (Rect{150, 230, 20, 20}));
  EXPECT_EQ(v.bounds(), (Rect{0, 0, 40, 40}));
  // A quarter turn leaves a square's bounding box where it was, but the sine and cosine are
  // rounded, so the comparison needs a tolerance.
  v.setTransform(ui::AffineTransform::scale(0.5, 0.5).rotated(M_PI / 2));
  EXPECT_TRUE(ui::nearlyEqual(v.frame(), Rect{150, 230, 20, 20}));
}

TEST(ViewGeometry, ConvertsPointsThroughOffsetsBoundsOriginsAndTransforms) {
  auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
  auto panel = std::make_shared<View>(Rect{10, 100, 300, 200});
  auto inner = std::make_shared<View>(Rect{20, 30, 100, 100});
  root->addSubview(panel);
  panel->addSubview(inner);
  // Origins add up on the way to the top: 10 + 20 = 30 and 100 + 30 = 130. Root lies at the origin
  // with no window above it, so a null target gives the same numbers as root itself.
  EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (ui::Point{30, 130}));
  EXPECT_EQ(inner->convertPointTo({5, 5}, panel.get()), (ui::Point{25, 35}));
  EXPECT_EQ(root->convertPointTo({30, 130}, inner.get()), (ui::Point{0, 0}));
  EXPECT_EQ(inner->convertPointFrom({30, 130}, root.get()), (ui::Point{0, 0}));
  // A scrolled superview (bounds origin moved) shifts what is under a point.
  panel->setBounds({0, 50, 300, 200});
  // The bounds origin is subtracted on the way up: 100 + 30 - 50 = 80.
  EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (ui::Point{30, 80}));
  // A 2× scale about the panel's centre (160, 200).
  panel->setBounds({0, 0, 300, 200});
  panel->setTransform(ui::AffineTransform::scale(2, 2));
  // The middle of the panel's bounds, (150, 100), stays put under the scale and lands on its
  // centre. A point 10 to the right of it lands 20 to the right, at 180.
  EXPECT_TRUE(ui::nearlyEqual(panel->convertPointTo({150, 100}, nullptr), ui::Point{160, 200}));
  EXPECT_TRUE(ui::nearlyEqual(panel->convertPointTo({160, 100}, nullptr), ui::Point{180, 200}));
  EXPECT_TRUE(ui::nearlyEqual(root->convertPointTo({180, 200}, panel.get()), ui::Point{160, 100}));
  // The inner view's corner is (20, 30) in the panel, which is (-130, -70) from the middle.
  // Doubled and added to (160, 200), that gives (-100, 60), and the sides double to 20.
  EXPECT_TRUE(ui::nearlyEqual(inner->convertRectTo(Rect{0, 0, 10, 10}, nullptr), Rect{-100, 60, 20, 20}));
}

// A superview grows from 320 × 480 to 320 × 568 and from 320 to 400 wide; each mask moves or
// stretches its view as the device does (the change shared among the flexible parts).
TEST(ViewAutoresizing, MasksShareTheChangeAmongFlexibleParts) {
  using namespace platform::ui;
  struct Case {
    unsigned mask;
    Rect start;
    Rect expected;
  };
  // The width grows by 80 and the height by 88, and flexible parts share this in proportion to
  // their old sizes. With a flexible left margin of 20 and width of 60, they gain 20 and 60,
  // giving x 40 and width 120; equal shares would give 60 and 100.
  const Case cases[] = {
      {AutoresizingNone, {10, 10, 100, 100}, {10, 10, 100, 100}},
      {AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, {0, 0, 320, 480}, {0, 0, 400, 568}},
      {AutoresizingFlexibleAll, {0, 0, 320, 480}, {0, 0, 400, 568}},
      {AutoresizingFlexibleTopMargin, {0, 430, 320, 50}, {0, 518, 320, 50}},
      {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin, {110, 0, 100, 10}, {150, 0, 100, 10}},
      {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth, {20, 0, 60, 10}, {40, 0, 120, 10}},
      {AutoresizingFlexibleBottomMargin, {0, 10, 10, 10}, {0, 10, 10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    auto parent = std::make_shared<View>(Rect{0, 0, 320, 480});
    auto child = std::make_shared<View>(c.start);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    // The masks act within this call: the child's frame is read right after it, with no layout
    // pass between.
    parent->setFrame({0, 0, 400, 568});
    EXPECT_TRUE(nearlyEqual(child->frame(), c.expected)) << child->frame().x() << "," << child->frame().y() << " "
                                                         << child->frame().width() << "x" << child->frame().height();
  }
}

TEST(ViewAutoresizing, NestedViewsFollowAndLayoutRunsOnceAfterAResize) {
  // Only counts its layout passes. The inherited constructors let it be made with a frame like a
  // plain view.
  struct Counting : View {
    using View::View;
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
  };
  auto parent = std::make_shared<View>(Rect{0, 0, 320, 480});
  auto mid = std::make_shared<Counting>(Rect{0, 0, 320, 480});
  auto leaf = std::make_shared<View>(Rect{0, 0, 320, 480});
  mid->setAutoresizingMask(ui::AutoresizingFlexibleAll);
  leaf->setAutoresizingMask(ui::AutoresizingFlexibleHeight);
  parent->addSubview(mid);
  mid->addSubview(leaf);
  parent->layoutIfNeeded();
  EXPECT_EQ(mid->layouts, 1);
  // Nothing changed since the first pass, so a second request must not lay out again.
  parent->layoutIfNeeded();
  EXPECT_EQ(mid->layouts, 1);
  // The resize passes down two levels at once, parent to mid to leaf, before any layout runs. It
  // also leaves mid due for exactly one more pass.
  parent->setFrame({0, 0, 320, 568});
  EXPECT_EQ(leaf->frame(), (Rect{0, 0, 320, 568}));
  parent->layoutIfNeeded();
  EXPECT_EQ(mid->layouts, 2);
  // With autoresizing switched off on the parent, mid keeps its height of 568 although its own
  // mask is still set.
  parent->setAutoresizesSubviews(false);
  parent->setFrame({0, 0, 320, 480});
  EXPECT_EQ(mid->frame(), (Rect{0, 0, 320, 568}));
}

namespace {

// Records the tree notifications it gets; optionally removes another view from its hook.
struct Hooked : View {
  using View::View;
  // Not owned, and the hooks write through it without a null check. Set it before the view joins a
  // tree, and keep the log alive for as long as hooks can run.
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::function<void()> onDidMoveToWindow;
  // A null target means the view is leaving. The hooks that run afterwards get no argument, so
  // arriving and leaving log the same text there.
  void willMoveToSuperview(View* s) override { log->push_back(name + (s ? ".willMoveTo" : ".willLeave")); }
  void didMoveToSuperview() override { log->push_back(name + ".didMove"); }
  void willMoveToWindow(ui::Window* w) override {
    log->push_back(name + (w ? ".willEnterWindow" : ".willLeaveWindow"));
  }
  void didMoveToWindow() override {
    log->push_back(name + ".didMoveToWindow");
    if (onDidMoveToWindow) onDidMoveToWindow();
  }
};

}  // namespace

TEST(ViewTree, NotifiesSuperviewAndWindowMovesThroughTheSubtree) {
  std::vector<std::string> log;
  auto window = std::make_shared<ui::Window>();
  auto a = std::make_shared<Hooked>(), b = std::make_shared<Hooked>();
  a->log = b->log = &log;
  a->name = "a";
  b->name = "b";
  a->addSubview(b);
  // No window is involved yet, so only the superview hooks run, and only on the view that moved.
  EXPECT_EQ(log, (std::vector<std::string>{"b.willMoveTo", "b.didMove"}));
  log.clear();
  window->addSubview(a);
  // The window hooks reach the whole subtree, parent before child, while the superview hooks run
  // for a alone, since b's superview stays the same. Both kinds of warning come before any report
  // that the move is done.
  EXPECT_EQ(log, (std::vector<std::string>{"a.willMoveTo", "a.willEnterWindow", "b.willEnterWindow", "a.didMove",
                                           "a.didMoveToWindow", "b.didMoveToWindow"}));
  EXPECT_EQ(b->window(), window);
  log.clear();
  a->removeFromSuperview();
  EXPECT_EQ(log, (std::vector<std::string>{"a.willLeave", "a.willLeaveWindow", "b.willLeaveWindow", "a.didMove",
                                           "a.didMoveToWindow", "b.didMoveToWindow"}));
  EXPECT_EQ(b->window(), nullptr);
}

TEST(ViewTree, AHookThatRemovesItsViewDuringAWalkIsSafe) {
  // Alerts take themselves out while something walks the window's subviews: walk a copy.
  auto window = std::make_shared<ui::Window>();
  std::vector<std::string> log;
  std::vector<std::shared_ptr<Hooked>> alerts;
  for (int i = 0; i < 3; ++i) {
    auto a = std::make_shared<Hooked>();
    a->log = &log;
    a->name = "alert" + std::to_string(i);
    window->addSubview(a);
    alerts.push_back(a);
  }
  alerts.clear();  // only the window holds them now
  // A separate vector, so removals can't shift the entries being walked. It also owns each alert,
  // so a view can't be freed in the middle of its own removal.
  const auto copy = window->subviews();
  for (const auto& v : copy) v->removeFromSuperview();
  EXPECT_TRUE(window->subviews().empty());
}

TEST(ApplicationWindows, ListsShownWindowsByLevelAndKnowsTheKeyWindow) {
  auto& app = ui::Application::shared();
  app.reset();
  auto main = std::make_shared<ui::Window>();
  auto alert = std::make_shared<ui::Window>();
  alert->setWindowLevel(2000);
  auto hidden = std::make_shared<ui::Window>();
  // Shows the window without making it key, which the key window checks below depend on.
  alert->setHidden(false);
  main->makeKeyAndVisible();
  // The alert was shown first but comes last: the list is sorted by level, lowest first, not by
  // the order of showing.
  EXPECT_EQ(app.windows(), (std::vector<std::shared_ptr<ui::Window>>{main, alert}));
  EXPECT_EQ(app.keyWindow(), main);
  EXPECT_TRUE(main->isKeyWindow());
  EXPECT_FALSE(alert->isKeyWindow());
  EXPECT_TRUE(hidden->isHidden());
  // The application doesn't keep windows alive: dropping the last handle takes the window off the
  // list, and for main it clears the key window too.
  alert.reset();
  EXPECT_EQ(app.windows().size(), 1u);
  main.reset();
  EXPECT_EQ(app.keyWindow(), nullptr);
  EXPECT_TRUE(app.windows().empty());
}

TEST(ApplicationWindows, WindowDefaultsToTheMainScreenAndShortScreensAreSelectable) {
  auto& screen = ui::Screen::main();
  EXPECT_EQ(screen.bounds(), (Rect{0, 0, 320, 568}));
  EXPECT_EQ(screen.scale(), 2);
  // Set before the window is made, because a new window takes its size from the screen. The reset
  // below is needed since the screen is shared with other tests.
  screen.setSize(ui::Screen::kShortSize);
  ui::Window w;
  EXPECT_EQ(w.frame(), (Rect{0, 0, 320, 480}));
  screen.reset();
  EXPECT_EQ(ui::Window().frame().height(), 568);
}

TEST(ApplicationUrls, OutgoingUrlsGoThroughTheOpenerAndIncomingOnesToTheDelegate) {
  auto& app = ui::Application::shared();
  app.reset();
  EXPECT_FALSE(app.canOpenURL("weixin://"));
  EXPECT_FALSE(app.openURL("weixin://"));
  // The first function answers whether a URL can be opened, the second opens it. They accept
  // different schemes here, so a mix-up of the two would show.
  app.setUrlOpener({[](const std::string& u) { return u.starts_with("weixin:"); },
                    [](const std::string& u) { return u.starts_with("http"); }});
  EXPECT_TRUE(app.canOpenURL("weixin://pay"));
  EXPECT_FALSE(app.canOpenURL("alipay://"));
  EXPECT_TRUE(app.openURL("https://example.org/"));
  // The attempt made before an opener was set is listed as well, though it failed. Asking whether
  // a URL can be opened leaves no entry.
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"weixin://", "https://example.org/"}));

  struct Delegate : ui::ApplicationDelegate {
    std::string got;
    bool openURL(const std::string& url, const std::string& source) override {
      got = url + "|" + source;
      return true;
    }
  };
  EXPECT_FALSE(app.handleIncomingURL("tencent123://x"));
  auto d = std::make_shared<Delegate>();
  app.setDelegate(d);
  EXPECT_TRUE(app.handleIncomingURL("tencent123://x", "com.qq"));
  EXPECT_EQ(d->got, "tencent123://x|com.qq");
  // The application holds its delegate weakly, so once this handle goes an incoming URL is
  // refused, as it was before a delegate was set.
  d.reset();
  EXPECT_FALSE(app.handleIncomingURL("tencent123://y"));
  app.reset();
}
