/*
 * Drives buttons, switches, image views, labels and the activity indicator by direct calls instead
 * of real touches, then reads back what they report or show. For controls, actions are registered
 * under event bits and sendActionsForControlEvents runs the matching ones, which write into logs
 * or counters owned by the test. The animated views take their time from a test loop that is
 * created first and advanced by hand, so a frame or an angle can be checked at an exact moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TestMainLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace ui = platform::ui;
using platform::seconds;
using ui::Rect;

namespace {

struct Screen {
  std::vector<std::string> calls;
  // The tag in the entry proves that the sending control was passed along: tag 701 gives
  // "left:701".
  void leftButtonOnClick(ui::Control& sender) { calls.push_back("left:" + std::to_string(sender.tag())); }
  void refresh() { calls.push_back("refresh"); }
};

// Builds a plain one-colour image with four bytes for each pixel, so the default 2 by 2 image
// takes 16 bytes.
ui::ImageRef solid(ui::Color c, int w = 2, int h = 2) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) {
    // Channels have to lie between 0 and 1. The cast cuts the fraction off: a red of 0.5 becomes
    // 127.5 and is stored as 127.
    for (double v : {c.r, c.g, c.b, c.a}) rgba.push_back(uint8_t(v * 255));
  }
  return ui::Image::fromRGBA(w, h, rgba, 1);
}

}  // namespace

TEST(ControlActions, TargetsAreWeakAndActionsRunInOrderPerEvent) {
  auto button = std::make_shared<ui::Button>(Rect{0, 0, 50, 30});
  button->setTag(701);
  auto screen = std::make_shared<Screen>();
  std::vector<std::string> plain;
  // The name is passed beside the method pointer because lookup and removal go by name.
  button->addTarget(screen, "leftButtonOnClick:", &Screen::leftButtonOnClick, ui::ControlEventTouchUpInside);
  // Two bits in one registration: the action runs once for each of the two events.
  button->addTarget(screen, "refresh", &Screen::refresh, ui::ControlEventTouchDown | ui::ControlEventTouchUpInside);
  button->addAction(
      "log", [&](ui::Control&) { plain.push_back("log"); }, ui::ControlEventTouchUpInside);

  EXPECT_EQ(button->actionsForTarget(screen.get(), ui::ControlEventTouchUpInside),
            (std::vector<std::string>{"leftButtonOnClick:", "refresh"}));
  // Actions added without a target are listed under null.
  EXPECT_EQ(button->actionsForTarget(nullptr, ui::ControlEventTouchUpInside), std::vector<std::string>{"log"});

  // The mask is taken apart and handled event by event, not action by action. Touch down runs
  // "refresh"; touch up inside then runs "left:701" and "refresh" again, in the order they were
  // added.
  button->sendActionsForControlEvents(ui::ControlEventTouchDown | ui::ControlEventTouchUpInside);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"refresh", "left:701", "refresh"}));
  EXPECT_EQ(plain, std::vector<std::string>{"log"});

  button->sendActionsForControlEvents(ui::ControlEventValueChanged);  // nothing listens
  EXPECT_EQ(screen->calls.size(), 3u);

  screen.reset();  // the screen went away: its actions are skipped, the plain one stays
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(plain.size(), 2u);
  // Touch down was listened to by the screen's "refresh" alone, so its bit disappears together
  // with the screen.
  EXPECT_EQ(button->allControlEvents(), unsigned(ui::ControlEventTouchUpInside));
}

TEST(ControlActions, RemovingTargetsByNameAndEvent) {
  auto button = std::make_shared<ui::Button>();
  auto screen = std::make_shared<Screen>();
  button->addTarget(screen, "leftButtonOnClick:", &Screen::leftButtonOnClick, ui::ControlEventTouchUpInside);
  button->addTarget(screen, "refresh", &Screen::refresh, ui::ControlEventTouchDown | ui::ControlEventTouchUpInside);
  // Takes one bit away from a registration made for two, so "refresh" still answers touch down.
  // The other action is untouched and logs the default tag 0.
  button->removeTarget(screen.get(), "refresh", ui::ControlEventTouchUpInside);
  button->sendActionsForControlEvents(ui::ControlEventTouchDown | ui::ControlEventTouchUpInside);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"refresh", "left:0"}));
  // Null matches any target here, so the screen's remaining actions go too. In actionsForTarget
  // null picks just the actions without a target.
  button->removeTarget(nullptr, "", ui::ControlEventAllEvents);
  button->sendActionsForControlEvents(ui::ControlEventAllEvents);
  EXPECT_EQ(screen->calls.size(), 2u);
}

TEST(ControlActions, AnActionMayRemoveTheControlAndDropTheLastReference) {
  auto parent = std::make_shared<ui::View>();
  std::weak_ptr<ui::Button> weak;
  int later = 0;
  {
    // The local reference ends with this block; after that the parent alone holds the button.
    auto button = std::make_shared<ui::Button>();
    weak = button;
    parent->addSubview(button);
    button->addAction(
        "close", [&](ui::Control& c) { c.removeFromSuperview(); }, ui::ControlEventTouchUpInside);
    button->addAction(
        "after", [&](ui::Control&) { ++later; }, ui::ControlEventTouchUpInside);
  }
  // The temporary from lock() keeps the button alive until this statement ends. Once the first
  // action has taken it out of the parent, that temporary is the last owner, so the weak pointer
  // has expired by the next line.
  weak.lock()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(later, 1);  // the rest of the snapshot still ran
  EXPECT_TRUE(weak.expired());
}

TEST(ControlState, ButtonValuesFollowTheExactStateElseNormal) {
  ui::Button b;
  auto red = solid(ui::Color::red()), blue = solid(ui::Color::blue());
  b.setTitle("99+", ui::ControlStateNormal);
  b.setTitle("selected", ui::ControlStateSelected);
  b.setTitle("both", ui::ControlStateSelected | ui::ControlStateHighlighted);
  b.setTitleColor(ui::Color::black(), ui::ControlStateNormal);
  b.setTitleColor(ui::Color::red(), ui::ControlStateHighlighted);
  b.setBackgroundImage(red, ui::ControlStateNormal);
  b.setBackgroundImage(blue, ui::ControlStateHighlighted);
  // No normal font is set, so the other states fall back to the button's default font, which is
  // not bold.
  b.setTitleFont(ui::Font::boldSystemFont(15), ui::ControlStateSelected);

  // Each row sets the three flags and lists the values that should result. Title, colour,
  // background and font are looked up independently: with selected and highlighted both set, the
  // title has a value of its own while the colour falls back to the normal black, not to the red
  // of highlighted alone.
  struct Case {
    bool selected, highlighted, enabled;
    const char* title;
    ui::Color color;
    ui::ImageRef background;
    bool bold;
  };
  const Case cases[] = {
      {false, false, true, "99+", ui::Color::black(), red, false},
      {false, true, true, "99+", ui::Color::red(), blue, false},
      {true, false, true, "selected", ui::Color::black(), red, true},
      {true, true, true, "both", ui::Color::black(), red, false},  // no value for the exact pair
      {false, false, false, "99+", ui::Color::black(), red, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    b.setSelected(c.selected);
    b.setHighlighted(c.highlighted);
    b.setEnabled(c.enabled);
    EXPECT_EQ(b.currentTitle(), std::optional<std::string>(c.title));
    EXPECT_EQ(b.currentTitleColor(), c.color);
    EXPECT_EQ(b.currentBackgroundImage(), c.background);
    EXPECT_EQ(b.currentTitleFont().isBold(), c.bold);
  }
  // Without a value the title is removed, and since normal is the last fallback there is none left
  // to show, even though other states still have theirs.
  b.setTitle(std::nullopt, ui::ControlStateNormal);
  b.setSelected(false);
  b.setHighlighted(false);
  EXPECT_EQ(b.currentTitle(), std::nullopt);
  EXPECT_EQ(b.className(), "UIButton");
}

TEST(ControlState, SwitchFlipsOnATouchAndReportsValueChangedAfterIt) {
  // A switch keeps the given origin but has a fixed size: the 100 by 100 asked for becomes 51 by
  // 31.
  auto sw = std::make_shared<ui::Switch>(Rect{10, 10, 100, 100});
  EXPECT_EQ(sw->frame(), (Rect{10, 10, 51, 31}));
  std::vector<std::string> events;
  sw->addAction(
      "up", [&](ui::Control&) { events.push_back("up"); }, ui::ControlEventTouchUpInside);
  // The state is read inside the action, which shows that the switch has already flipped when the
  // value change is reported. The touch's own actions run before that.
  sw->addAction(
      "changed", [&](ui::Control& c) { events.push_back(static_cast<ui::Switch&>(c).isOn() ? "on" : "off"); },
      ui::ControlEventValueChanged);
  sw->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  sw->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // The last logged entry stays "off" although the switch is on afterwards.
  sw->setOn(true);  // code sets it silently
  EXPECT_EQ(events, (std::vector<std::string>{"up", "on", "up", "off"}));
  EXPECT_TRUE(sw->isOn());
}

TEST(ImageViewFrames, SixFramesPerSecondCycleOnTheClock) {
  platform::TestMainLoop loop;
  auto view = std::make_shared<ui::ImageView>(Rect{0, 0, 81, 55});
  auto still = solid(ui::Color::white());
  view->setImage(still);
  std::vector<ui::ImageRef> frames;
  // Six different shades of red, so every frame is an image of its own.
  for (int i = 0; i < 6; ++i) frames.push_back(solid(ui::Color{i / 6.0, 0, 0, 1}));
  view->setAnimationImages(frames);
  view->setAnimationDuration(1.0);
  view->setAnimationRepeatCount(-1);
  view->startAnimating();
  EXPECT_TRUE(view->isAnimating());
  const auto start = loop.now();
  // Takes times counted from the start and advances the loop by what is missing, so calls have to
  // come in ascending order.
  auto at = [&](double t) {
    loop.advance(seconds(t) - (loop.now() - start));
    return view->displayedImage();
  };
  EXPECT_EQ(at(0.0), frames[0]);
  // A frame lasts a sixth of a second, about 0.167, so at 0.17 the second one is just showing.
  EXPECT_EQ(at(0.17), frames[1]);
  EXPECT_EQ(at(0.99), frames[5]);
  EXPECT_EQ(at(1.01), frames[0]);  // for ever
  // 25 whole cycles drop out, and the remaining 0.5 times six frames gives index 3.
  EXPECT_EQ(at(25.5), frames[3]);
  // Stopping brings the still image back, whatever frame was showing.
  view->stopAnimating();
  EXPECT_EQ(view->displayedImage(), still);
  EXPECT_FALSE(view->isAnimating());
}

TEST(ImageViewFrames, AFiniteRepeatCountStopsByItself) {
  platform::TestMainLoop loop;
  auto view = std::make_shared<ui::ImageView>(Rect{0, 0, 10, 10});
  std::vector<ui::ImageRef> frames{solid(ui::Color::red()), solid(ui::Color::blue())};
  view->setAnimationImages(frames);
  view->setAnimationDuration(0.85);
  view->setAnimationRepeatCount(2);
  view->startAnimating();
  // Each frame lasts 0.425 s. At 1.2 s the second cycle is 0.35 s old, so the first frame is still
  // showing.
  loop.advance(seconds(1.2));
  EXPECT_EQ(view->displayedImage(), frames[0]);  // second cycle, first half
  // The clock is now at 1.8 s, past the two cycles of 0.85 s that end at 1.7 s.
  loop.advance(seconds(0.6));
  EXPECT_FALSE(view->isAnimating());
  EXPECT_EQ(view->displayedImage(), nullptr);  // no still image was set
}

TEST(LabelText, ViewsThatShowOnlyLetTouchesThrough) {
  EXPECT_FALSE(ui::Label().isUserInteractionEnabled());
  EXPECT_FALSE(ui::ImageView().isUserInteractionEnabled());
  EXPECT_TRUE(ui::Button().isUserInteractionEnabled());
  ui::Label label;
  ui::AttributedString s("剩余 5 次");
  // The position counts UTF-8 bytes, not characters: two characters of three bytes and a space
  // come first, so the digit is at 7.
  s.setColor(7, 1, ui::Color::red());
  label.setAttributedText(s);
  EXPECT_EQ(label.text(), "剩余 5 次");
  // Plain text replaces the attributed one, so the label never holds two texts that disagree.
  label.setText("plain");
  EXPECT_FALSE(label.attributedText());
}

TEST(ActivityIndicator, HiddenWhileStoppedAndTurningInTwelfthsWhileRunning) {
  platform::TestMainLoop loop;
  ui::ActivityIndicatorView spinner(ui::ActivityIndicatorView::Style::WhiteLarge);
  // No frame was given: the size comes from the style.
  EXPECT_EQ(spinner.bounds().size, (ui::Size{37, 37}));
  EXPECT_TRUE(spinner.isHidden());
  spinner.startAnimating();
  EXPECT_FALSE(spinner.isHidden());
  loop.advance(seconds(0.25));  // three twelfths of a turn
  // A turn takes one second in steps of 30 degrees, so three steps make 90 degrees.
  EXPECT_NEAR(spinner.presentedTransform().rotationAngle(), M_PI / 2, 1e-9);
  spinner.stopAnimating();
  EXPECT_TRUE(spinner.isHidden());
  // Stopping also takes the rotation back, so a spinner that stays visible stands upright.
  EXPECT_EQ(spinner.presentedTransform(), ui::AffineTransform::identity());
  // The setting acts at once on a spinner that is already stopped, with no new start or stop.
  spinner.setHidesWhenStopped(false);
  EXPECT_FALSE(spinner.isHidden());
}
