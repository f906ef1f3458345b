/*
 * Drives screens derived from BaseUIViewController inside a simulated app, where a test loop moves
 * time by hand and results are read back from the navigation stack, the analytics records and the
 * animation log. The fixture puts an IndexViewController at the root of the stack before a test
 * body runs, so pushes, pops, bubbles, alerts and the back command start from one visible screen.
 * Tests advance the loop between an animated action and its check, because the end state is
 * reached only when that simulated time has passed.
 */
#include <gtest/gtest.h>

#include "dataservice/QVRoomItem.h"
#include "platform/FakeReachability.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/BackCommand.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"
#include "screens/InterfaceOrientation.h"
#include "screens/ScreensTestEnvironment.h"
#include "screens/TextBubbleLayout.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

// Counts unloads before handing the call on to the base class, so a test can tell a hook that ran
// from a view that was really released.
class IndexViewController : public BaseUIViewController {
 public:
  void viewDidUnload() override {
    ++unloads;
    BaseUIViewController::viewDidUnload();
  }
  int unloads = 0;
};

class RoomScreen : public BaseUIViewController {
 public:
  std::shared_ptr<QVRoomItem> room;
  std::optional<std::string> targetMicUserID;
};

// Members are built in declaration order and destroyed in reverse, so the environment exists
// before the first screen is made and outlives the screens these members hold. SetUp shows index
// as the root, which already gives it one page view.
struct BaseScreenFixture : ::testing::Test {
  ScreensTestEnvironment env;
  std::shared_ptr<IndexViewController> index = std::make_shared<IndexViewController>();
  std::shared_ptr<QVNavigationController> nav;
  void SetUp() override { nav = env.showRootStack(index); }
};

using Kind = platform::Analytics::Record::Kind;
std::vector<std::pair<Kind, std::string>> pageRecords() {
  std::vector<std::pair<Kind, std::string>> out;
  // Keeps just the kind and name of a record, so that a whole sequence, order included, can be
  // compared in one expectation.
  for (const auto& r : platform::Analytics::shared().records()) out.emplace_back(r.kind, r.name);
  return out;
}

TEST_F(BaseScreenFixture, EveryAppearanceIsAPageViewUnderTheClassName) {
  EXPECT_EQ(pageRecords(), (std::vector<std::pair<Kind, std::string>>{{Kind::PageBegin, "IndexViewController"}}));
  EXPECT_TRUE(index->isFirstResponder());
  const auto room = std::make_shared<RoomScreen>();
  index->customPushViewController(room, true);
  env.loop.advance(seconds(0.4));
  EXPECT_EQ(pageRecords(), (std::vector<std::pair<Kind, std::string>>{{Kind::PageBegin, "IndexViewController"},
                                                                      {Kind::PageEnd, "IndexViewController"},
                                                                      {Kind::PageBegin, "RoomScreen"}}));
  EXPECT_TRUE(room->isFirstResponder());
  EXPECT_FALSE(index->isFirstResponder());
  EXPECT_EQ(room->supportedInterfaceOrientations(), unsigned(InterfaceOrientationMaskPortrait));
}

TEST_F(BaseScreenFixture, AMemoryWarningDropsOnlyAViewThatIsOffScreen) {
  platform::NotificationCenter::defaultCenter().post(std::string(ui::UIApplicationDidReceiveMemoryWarningNotification));
  EXPECT_TRUE(index->isViewLoaded());
  EXPECT_EQ(index->unloads, 0);

  const auto covered = std::make_shared<IndexViewController>();
  index->customPushViewController(covered, false);
  index->customPushViewController(std::make_shared<RoomScreen>(), false);
  env.loop.runUntilIdle();
  ASSERT_FALSE(covered->view()->window());
  covered->customDidReceiveMemoryWarning();  // keeps the view
  EXPECT_TRUE(covered->isViewLoaded());
  // The hook ran once although the view is still there. The posted warning below runs it a second
  // time, and this time the view goes, so the count reaches 2.
  EXPECT_EQ(covered->unloads, 1);
  platform::NotificationCenter::defaultCenter().post(std::string(ui::UIApplicationDidReceiveMemoryWarningNotification));
  EXPECT_FALSE(covered->isViewLoaded());
  EXPECT_EQ(covered->unloads, 2);
}

struct BubbleCase {
  double measured;
  int lines;
  double textViewWidth;
  double containerWidth;
};

TEST(TextBubbleLayout, WidthsFollowTheLineCount) {
  platform::TestMainLoop loop;
  const auto scripted = std::make_shared<ui::ScriptedTextMeasurer>();
  ui::ScopedTextMeasurer installed(scripted);
  // The text view is the whole part of the measured width plus 10, held between 100 and 200: 40
  // gives 100, 120.7 gives 120 + 10 = 130, and 191 stays at 200 but needs a second line, since a
  // line holds 190. 500 / 190 is about 2.6, hence 3 lines. The container adds 10 on either side.
  for (const BubbleCase c :
       {BubbleCase{40, 1, 100, 120}, BubbleCase{90.9, 1, 100, 120}, BubbleCase{120.7, 1, 130, 150},
        BubbleCase{190, 1, 200, 220}, BubbleCase{191, 2, 200, 220}, BubbleCase{500, 3, 200, 220}}) {
    SCOPED_TRACE(c.measured);
    scripted->setWidth("text", c.measured);
    const auto layout = TextBubbleLayout::measure("text", {320, 568});
    EXPECT_EQ(layout.lines, c.lines);
    EXPECT_EQ(layout.textViewFrame.x(), 10);
    EXPECT_EQ(layout.textViewFrame.width(), c.textViewWidth);
    EXPECT_EQ(layout.containerFrame.width(), c.containerWidth);
    EXPECT_EQ(layout.containerFrame.x(), (320 - c.containerWidth) / 2);
    EXPECT_EQ(layout.containerFrame.height(), layout.textViewFrame.height() + 20);
    EXPECT_EQ(layout.containerFrame.y(), (568 - layout.containerFrame.height()) / 2);
  }
  // Empty text: no lines, the full 190 pt width; one line more than the text (the line break
  // and the space) in height.
  const auto empty = TextBubbleLayout::measure("", {320, 568});
  EXPECT_EQ(empty.lines, 0);
  EXPECT_EQ(empty.textWidth, 190);
  EXPECT_NEAR(empty.textViewFrame.height(), 2 * 16 * 1.2, 1e-9);
}

TEST_F(BaseScreenFixture, ABubbleFadesInStaysAndFadesOutAndASecondReplacesTheFirstAtOnce) {
  const auto scripted = std::make_shared<ui::ScriptedTextMeasurer>();
  ui::ScopedTextMeasurer installed(scripted);
  // A width of 40 leads to the smallest bubble, 120 wide, and centring it on a 320 wide screen
  // gives x = (320 - 120) / 2 = 100.
  scripted->setWidth("已关注", 40);
  index->showAutoDismissTextAlert(std::string("已关注"));
  const auto first = index->textAlertView();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->superview(), index->view());
  EXPECT_EQ(first->frame().width(), 120);
  EXPECT_EQ(first->frame().x(), 100);
  // The half transparent view at index 0 lies behind the label at index 1. They are siblings, so
  // the 0.5 alpha does not dim the text.
  ASSERT_EQ(first->subviews().size(), 2u);
  const auto text = std::dynamic_pointer_cast<ui::Label>(first->subviews()[1]);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->frame().width(), 100);
  EXPECT_EQ(text->text(), "已关注");
  EXPECT_EQ(first->subviews()[0]->alpha(), 0.5);
  // The fade-in takes 0.5 s, so 0.25 s is its middle. presentedAlpha gives the value on the way,
  // while the animation is still running.
  env.loop.advance(seconds(0.25));
  EXPECT_NEAR(first->presentedAlpha(), 0.5, 1e-6);  // half way, eased symmetrically

  env.loop.advance(seconds(0.75));  // t = 1 s
  // The first bubble is still up at this point. It has to leave the view within this call, before
  // the loop moves again, otherwise two bubbles would overlap.
  index->showAutoDismissTextAlert(std::string("第二条"));
  const auto second = index->textAlertView();
  EXPECT_FALSE(first->superview());
  EXPECT_EQ(second->superview(), index->view());
  // Shown at t = 1 s, the second bubble begins to fade at 3 s, so the first one's hide would have
  // fallen at 2 s. Full opacity at 2.9 s shows that the older hide did not reach the second
  // bubble.
  env.loop.advance(seconds(1.9));  // t = 2.9 s: the first one's hide was cancelled
  EXPECT_EQ(second->presentedAlpha(), 1);
  env.loop.advance(seconds(0.15));         // t = 3.05 s: fading out since 3 s
  EXPECT_LT(second->presentedAlpha(), 1);  // eased: slow at first
  EXPECT_GT(second->presentedAlpha(), 0.5);
  EXPECT_EQ(second->superview(), index->view());
  // The fade-out takes 0.3 s from t = 3 s, so it ends at 3.3 s and the bubble is off the view just
  // after that.
  env.loop.advance(seconds(0.26));  // t = 3.31 s
  EXPECT_FALSE(second->superview());
  const auto& log = ui::AnimationLog::shared().entries();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].name, "showViewAnimation");
  EXPECT_EQ(log.back().name, "hideViewAnimation");
  EXPECT_EQ(log.back().duration, 0.3);
}

TEST_F(BaseScreenFixture, ANilBubbleShowsNothing) {
  index->showAutoDismissTextAlert(std::nullopt);
  EXPECT_FALSE(index->textAlertView());
  EXPECT_TRUE(index->view()->subviews().empty());
}

// Records the callbacks in the order they arrive, so one comparison covers both which ones came
// and how often.
struct AlertDelegate : CommandAlertViewDelegate {
  std::vector<std::string> calls;
  void commandAlert(CommandAlertView&, int64_t) override { calls.push_back("clicked"); }
  void commandAlertView(CommandAlertView&, int64_t) override { calls.push_back("willDismiss"); }
  void commandAlertDidDismissWithAlert(CommandAlertView&) override { calls.push_back("didDismiss"); }
};

TEST_F(BaseScreenFixture, PushingWhileAnAlertIsOpenDismissesItWithOnlyDidDismiss) {
  const auto delegate = std::make_shared<AlertDelegate>();
  const auto alert = CommandAlertView::create("温馨提示", "进入房间?", delegate, 0);
  ASSERT_TRUE(alert);
  alert->show();
  const auto room = std::make_shared<RoomScreen>();
  index->customPushViewController(room, false);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didDismiss"}));
  EXPECT_FALSE(alert->superview());
  EXPECT_EQ(nav->topViewController(), room);
  env.loop.advance(seconds(1));
  EXPECT_EQ(delegate->calls.size(), 1u);

  // A pop of at least the stack's height still dismisses the alerts and changes nothing else.
  alert->show();
  // The stack holds index and room, so level 2 equals its height and would leave no screen. The
  // stack therefore stays at 2 while the alert still goes.
  room->customPopViewControllerWithLevel(2, true);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didDismiss", "didDismiss"}));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  room->customPopViewController();
  env.loop.advance(seconds(0.4));
  EXPECT_EQ(nav->topViewController(), index);
}

TEST_F(BaseScreenFixture, CompletionBlocksRunAtOnceNotAfterTheSlide) {
  const auto room = std::make_shared<RoomScreen>();
  bool pushedSeen = false;
  // The block looks at the stack while it runs, which proves that the top screen had already
  // changed by then.
  index->customPushViewController(room, [&] { pushedSeen = nav->topViewController() == room; });
  EXPECT_TRUE(pushedSeen);
  EXPECT_EQ(room->appearanceState(), ui::AppearanceState::Appearing);
  env.loop.advance(seconds(0.4));
  bool popSeen = false;
  room->customPopViewControllerCompleted([&] { popSeen = nav->topViewController() == index; });
  EXPECT_TRUE(popSeen);
  room->customPopViewControllerCompleted(nullptr);  // no block, no stack left to pop from
}

TEST_F(BaseScreenFixture, TheRoomEntryGoesThroughTheLiveRoomsHook) {
  auto item = std::make_shared<QVRoomItem>();
  item->roomId = "205811";
  index->enterLiveRoomWithRoomItem(item, "1001");  // no hook yet: nothing
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // The maker gets the room item and the microphone user id and returns the screen to push.
  // Storing both on the RoomScreen lets the checks below see that they arrived unchanged.
  ScreenHooks::setLiveRoomScreenMaker(
      [](const std::shared_ptr<QVRoomItem>& room, const std::optional<std::string>& mic) {
        auto screen = std::make_shared<RoomScreen>();
        screen->room = room;
        screen->targetMicUserID = mic;
        return screen;
      });
  index->enterLiveRoomWithRoomItem(item, "1001");
  const auto room = std::dynamic_pointer_cast<RoomScreen>(nav->topViewController());
  ASSERT_TRUE(room);
  EXPECT_EQ(room->room, item);
  EXPECT_EQ(room->targetMicUserID, "1001");
  EXPECT_EQ(nav->screenShotsList().size(), 1u);
}

TEST_F(BaseScreenFixture, DragBackIsSwitchedOnTheRootStack) {
  index->setNavigationControllerDragEnabled(true);
  EXPECT_TRUE(nav->canDragBack());
  index->setNavigationControllerDragEnabled(false);
  EXPECT_FALSE(nav->canDragBack());
}

TEST(BaseUtilities, EmptyTextIsNilOrOnlySpacesAndTabs) {
  struct Case {
    std::optional<std::string> text;
    bool empty;
  };
  // A newline counts as text, unlike spaces and tabs, and one visible character, ASCII or not, is
  // enough to make the text non-empty.
  for (const Case& c : {Case{std::nullopt, true}, Case{"", true}, Case{"  ", true}, Case{" \t ", true},
                        Case{"\n", false}, Case{" a ", false}, Case{"空", false}}) {
    EXPECT_EQ(BaseUIViewController::checkIsEmptyText(c.text), c.empty) << c.text.value_or("(nil)");
  }
}

TEST(BaseUtilities, TheMillisecondClockCutsTheFractionOff) {
  using namespace std::chrono;
  // The value is 1,700,000,000,123.999 ms, so cutting gives a last digit of 3 where rounding would
  // give 4. The cast to the clock's own duration is needed because its tick length differs between
  // platforms.
  const system_clock::time_point t{duration_cast<system_clock::duration>(microseconds(1'700'000'000'123'999))};
  EXPECT_EQ(BaseUIViewController::millisecondsSince1970(t), 1'700'000'000'123);
  const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const auto now = BaseUIViewController::getCurrTimeInterval();
  EXPECT_GE(now, before);
}

TEST(BaseUtilities, TheNetworkCheckFollowsReachability) {
  platform::TestMainLoop loop;
  platform::FakeReachability reachability(platform::NetworkStatus::NotReachable);
  EXPECT_FALSE(BaseUIViewController::checkNetIsEnable());
  reachability.setStatus(platform::NetworkStatus::ReachableViaWWAN);
  EXPECT_TRUE(BaseUIViewController::checkNetIsEnable());
}

}  // namespace

// The back command presses a screen's own way back: its back, close or skip control, a dialog's
// cancel or the catcher around a panel over it, the one way on of a page that ends a road; other
// controls are no way back.
TEST_F(BaseScreenFixture, TheBackCommandPressesTheScreensOwnBackCloseOrSkipControl) {
  struct Case {
    const char* action;
    bool wayBack;
  };
  for (const Case& c :
       {Case{"backButtonEvent:", true}, Case{"closeViewClick:", true}, Case{"closeButtonEvent:", true},
        Case{"close:", true}, Case{"closeBtnClick:", true}, Case{"clickToClose:", true},
        Case{"enterKuvKuvButton:", true}, Case{"onClickCancelExchangeKuvCoins:", true},
        Case{"onTapToHideGiftView:", true}, Case{"cancelAdvertisement:", false}, Case{"againBtnClick:", false}}) {
    const auto screen = std::make_shared<RoomScreen>();
    index->customPushViewController(screen, false);
    env.loop.runUntilIdle();
    int presses = 0;
    const auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame({10, 10, 44, 44});
    button->addAction(
        c.action, [&presses](ui::Control&) { ++presses; }, ui::ControlEventTouchUpInside);
    screen->view()->addSubview(button);
    // The screen's own answer and the search through its view have to agree. For an action that is
    // no way back, the search must not return the button.
    EXPECT_EQ(screen->backAnswer() == ui::BackAnswer::kGoes, c.wayBack) << c.action;
    EXPECT_EQ(BaseUIViewController::wayBackControl(screen->view()) == button, c.wayBack) << c.action;
    EXPECT_TRUE(ui::goBack()) << c.action;
    env.loop.advance(seconds(1));
    // The button merely counts, so a pressed one leaves the screen on the stack. That is why the
    // loop pops it by hand below and asserts a bare root before the next round pushes again.
    EXPECT_EQ(presses, c.wayBack ? 1 : 0) << c.action;
    // Without a way of its own the stack pops the screen; with one, the control decides.
    if (c.wayBack) screen->customPopViewController();
    env.loop.advance(seconds(1));
    ASSERT_EQ(nav->viewControllers().size(), 1U) << c.action;
  }
}

// A popup of the screen's own (no control of its own closes it) goes before the screen does.
TEST_F(BaseScreenFixture, TheBackCommandClosesTheScreensOwnPopupFirst) {
  struct WithPopup : BaseUIViewController {
    bool popup = true;
    bool showsBackOverlay() const override { return popup; }
    void closeBackOverlay() override { popup = false; }
  };
  const auto screen = std::make_shared<WithPopup>();
  index->customPushViewController(screen, false);
  env.loop.runUntilIdle();
  // The first command clears the popup flag and stops there, leaving two screens. With
  // showsBackOverlay now false, the second command reaches the stack and pops the screen.
  EXPECT_TRUE(ui::goBack());
  env.loop.advance(seconds(1));
  EXPECT_FALSE(screen->popup);
  EXPECT_EQ(nav->viewControllers().size(), 2U) << "the popup went, the screen stays";
  EXPECT_TRUE(ui::goBack());
  env.loop.advance(seconds(1));
  EXPECT_EQ(nav->viewControllers().size(), 1U);
}
