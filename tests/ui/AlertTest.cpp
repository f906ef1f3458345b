/*
 * Tests three kinds of overlay: the custom-content alert, the plain alert and the action sheet.
 * Each test shows one or more, presses buttons by simulated touch or by code, and advances the
 * loop to let fades and slides finish. Recording delegates append strings to the fixture's event
 * list, so one comparison checks both which callbacks ran and their order. The drawing tests also
 * render a window and look at single pixels or frames.
 */
#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CustomAlertView.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/OverlayWindows.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchSimulator.h"
#include "ui/OverlaySnapshot.h"
#include "ui/UiTestEnvironment.h"

namespace ui = platform::ui;
using platform::seconds;
using ui::Color;
using ui::Rect;

namespace {

// The fixture owns the event list and puts back the process-wide state that a test may change,
// also when a failed ASSERT ends the test early.
struct AlertTest : ::testing::Test {
  UiTestEnvironment env;
  // A copy taken before the test body runs; the destructor writes it back through the reference
  // that defaultAppearance returns.
  ui::CustomAlertView::Appearance savedAppearance = ui::CustomAlertView::defaultAppearance();
  std::vector<std::string> events;

  AlertTest() { env.window->setBackgroundColor(Color::white()); }
  ~AlertTest() override {
    ui::CustomAlertView::defaultAppearance() = savedAppearance;
    ui::OverlayWindows::reset();
  }
  // The tests count on one second of loop time being longer than any entrance, fade or slide they
  // start.
  void settle() { env.loop.advance(seconds(1)); }
};

// ---- The custom-content alert ------------------------------------------------------------------

struct DismissRecorder : ui::CustomAlertViewDelegate {
  // Points into the fixture, which outlives the delegates because they are locals of the test
  // bodies.
  std::vector<std::string>* events;
  explicit DismissRecorder(std::vector<std::string>* e) : events(e) {}
  // The title goes into the entry so that the comparison also shows which alert was reported.
  void customAlertViewDidDismiss(ui::CustomAlertView& alert) override {
    events->push_back("dismissed " + alert.title());
  }
};

// The flat colour lets the drawing test recognise the content by one pixel, and the 240 pt width
// is what its expected panel width is worked out from.
std::shared_ptr<ui::View> rechargePicture() {
  auto content = std::make_shared<ui::View>(Rect{0, 0, 240, 120});
  content->setBackgroundColor(Color::rgb255(255, 200, 60));
  return content;
}

TEST_F(AlertTest, CustomAlertShowsInItsOwnKeyWindowAboveLevel1996AndGivesTheKeyBack) {
  // The alert takes its delegate as a weak pointer, so this local must stay alive until the
  // dismissal has been reported.
  auto delegate = std::make_shared<DismissRecorder>(&events);
  {
    auto alert = std::make_shared<ui::CustomAlertView>("温馨提示", rechargePicture(), "稍后再说", delegate);
    alert->show();
  }  // the window keeps the alert while it shows
  // An ASSERT, because front() on an empty list is undefined.
  ASSERT_EQ(ui::CustomAlertView::visible().size(), 1u);
  auto alert = ui::CustomAlertView::visible().front();
  const auto key = ui::Application::shared().keyWindow();
  ASSERT_NE(key, env.window);
  EXPECT_EQ(alert->window(), key);
  EXPECT_GE(key->windowLevel(), 1996);
  EXPECT_EQ(ui::Application::shared().windows().back(), key);  // in front of the app's window

  settle();
  // The tap lands at once but the dismissal is reported after the fade: the event list is still
  // empty here and holds its entry after the next settle.
  ASSERT_TRUE(ui::TouchSimulator::tapView(alert->buttonAtIndex(alert->cancelButtonIndex())));
  EXPECT_TRUE(events.empty());  // fading out
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed 温馨提示"}));
  EXPECT_TRUE(ui::CustomAlertView::visible().empty());
  EXPECT_EQ(ui::Application::shared().keyWindow(), env.window);
  // The local `key` still holds the window, so its hidden state can be read after the alert has
  // closed.
  EXPECT_TRUE(key->isHidden());
}

TEST_F(AlertTest, AddedButtonsRunTheirHandlersAndDismissOnlyWhenTheHandlerSays) {
  auto delegate = std::make_shared<DismissRecorder>(&events);
  auto alert = std::make_shared<ui::CustomAlertView>("温馨提示", rechargePicture(), "稍后再说", delegate);
  // This handler just records. Nothing in it dismisses the alert, and the test expects the alert
  // to stay up after the tap.
  const int later = alert->addButton("再看看", 0, [&](ui::CustomAlertView&) { events.push_back("later"); });
  const int recharge = alert->addButton("立即充值", 1, [&](ui::CustomAlertView& a) {
    events.push_back("recharge");
    a.dismiss(true);
  });
  // The cancel button takes index 0, so the added buttons are numbered 1 and 2 in the order they
  // were added.
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(recharge, 2);
  EXPECT_EQ(alert->buttonTypeAtIndex(recharge), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(recharge), "立即充值");
  alert->show();
  settle();

  ui::TouchSimulator::tapView(alert->buttonAtIndex(later));
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"later"}));
  EXPECT_TRUE(alert->isVisible());

  ui::TouchSimulator::tapView(alert->buttonAtIndex(recharge));
  alert->pressButton(recharge);  // a second press while it fades out does nothing
  settle();
  // One "recharge" entry and one dismissal, although the button was pressed twice.
  EXPECT_EQ(events, (std::vector<std::string>{"later", "recharge", "dismissed 温馨提示"}));
  EXPECT_FALSE(alert->isVisible());
}

TEST_F(AlertTest, CustomAlertTakesItsFontsFromTheDefaultAppearanceAndItsOwnColours) {
  // The reference matters: a copy would leave the shared defaults, and so the alert built below,
  // unchanged.
  auto& look = ui::CustomAlertView::defaultAppearance();
  // Only the title font is bold, so a cancel button that wrongly took the title's font would fail
  // the isBold check even though the sizes are equal.
  look.titleFont = ui::Font::boldSystemFont(18);
  look.cancelButtonFont = ui::Font::systemFont(18);
  look.buttonFont = ui::Font::systemFont(18);
  auto alert = std::make_shared<ui::CustomAlertView>("温馨提示", rechargePicture(), "稍后再说",
                                                     std::weak_ptr<ui::CustomAlertViewDelegate>());
  const int added = alert->addButton("立即充值", 1, {});
  alert->setButtonColor(Color::blue());
  EXPECT_EQ(alert->buttonAtIndex(0)->currentTitleFont().pointSize(), 18);
  EXPECT_FALSE(alert->buttonAtIndex(0)->currentTitleFont().isBold());
  EXPECT_EQ(alert->buttonAtIndex(added)->currentTitleColor(), Color::blue());
  // setButtonColor reaches the added button and leaves the cancel button's colour alone.
  EXPECT_NE(alert->buttonAtIndex(0)->currentTitleColor(), Color::blue());
}

TEST_F(AlertTest, DrawsTheCustomAlertOverADimmedScreen) {
  ui::ScopedTextMeasurer measurer{nullptr};
  auto label = std::make_shared<ui::Label>(Rect{0, 0, 20, 20});
  label->setText("背景");
  env.window->addSubview(label);
  auto alert = std::make_shared<ui::CustomAlertView>("温馨提示", rechargePicture(), "稍后再说",
                                                     std::weak_ptr<ui::CustomAlertViewDelegate>());
  alert->addButton("立即充值", 1, {});
  alert->show();
  settle();
  const Rect panel = alert->panelFrame();
  // The 240 pt content plus the padding on both sides gives the panel's width.
  EXPECT_DOUBLE_EQ(panel.size.width, 240 + 2 * ui::ModalAlertView::kPadding);  // widened for the content
  // Half of the 320 pt screen width, so the panel is centred.
  EXPECT_DOUBLE_EQ(panel.midX(), 160);
  // Drawn at scale 2, so pixel positions are twice the point positions: pixel (4, 1000) below is
  // point (2, 500), at the left edge and outside the panel.
  auto picture = ui::renderView(*alert->window(), 2);
  saveOverlaySnapshot(picture, "custom_alert");
  // Just the alert's own window is rendered, so the veil reads as black at 0.4 alpha and is not
  // blended with the white app window behind it.
  EXPECT_TRUE(colorNear(picture->pixelAt(4, 1000), Color{0, 0, 0, 0.4}, 0.02));  // the dimming veil
  // The content sits inside the panel, below the title.
  const Rect content = alert->contentView()->convertRectTo(alert->contentView()->bounds(), nullptr);
  EXPECT_TRUE(
      colorNear(picture->pixelAt(int(content.midX() * 2), int(content.midY() * 2)), Color::rgb255(255, 200, 60)));
  // The gap must be larger than the padding alone, which leaves room for the title above the
  // content.
  EXPECT_GT(content.minY(), panel.minY() + ui::ModalAlertView::kPadding);
}

// ---- The plain alert ----------------------------------------------------------------------------

struct AlertRecorder : ui::AlertViewDelegate {
  // The three callbacks use different words, so the list shows the phase as well as the button's
  // index.
  std::vector<std::string>* events;
  explicit AlertRecorder(std::vector<std::string>* e) : events(e) {}
  void alertViewClickedButtonAtIndex(ui::AlertView&, int i) override {
    events->push_back("click " + std::to_string(i));
  }
  void alertViewWillDismissWithButtonIndex(ui::AlertView&, int i) override {
    events->push_back("will " + std::to_string(i));
  }
  void alertViewDidDismissWithButtonIndex(ui::AlertView&, int i) override {
    events->push_back("did " + std::to_string(i));
  }
};

TEST_F(AlertTest, PlainAlertReportsTheTappedButtonThenItsDismissal) {
  auto delegate = std::make_shared<AlertRecorder>(&events);
  auto alert = std::make_shared<ui::AlertView>("温馨提示", "您需要同意此协议才能继续使用该软件提供的服务，谢谢！",
                                               delegate, "取消", std::vector<std::string>{"确定"});
  alert->setTag(402);
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  // Cancel is 0 and the button given to the constructor is 1, so a button added later gets 2.
  EXPECT_EQ(alert->addButtonWithTitle("更多"), 2);
  alert->show();
  settle();
  ASSERT_EQ(ui::AlertView::visible().size(), 1u);
  EXPECT_EQ(ui::AlertView::visible().front()->tag(), 402);
  EXPECT_GE(alert->window()->windowLevel(), 1996);
  EXPECT_TRUE(ui::CustomAlertView::visible().empty());  // the lists are by kind

  ui::TouchSimulator::tapView(alert->buttonAtIndex(1));
  // Checked before the loop moves: the click and the "will" callback arrive during the tap itself,
  // while "did" has to wait for the fade.
  EXPECT_EQ(events, (std::vector<std::string>{"click 1", "will 1"}));
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"click 1", "will 1", "did 1"}));
  EXPECT_TRUE(ui::AlertView::visible().empty());
  EXPECT_EQ(ui::Application::shared().keyWindow(), env.window);
}

TEST_F(AlertTest, PlainAlertWithoutADelegateOrDismissedByCodeSkipsTheClick) {
  // With no cancel title there is no cancel button: its index is -1 and the first other button
  // becomes 0.
  auto lone = std::make_shared<ui::AlertView>("温馨提示", "", std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt,
                                              std::vector<std::string>{"确定"});
  EXPECT_EQ(lone->cancelButtonIndex(), -1);
  lone->show();
  // Pressing with an empty delegate must still close the alert, though there is nobody to tell.
  lone->pressButton(0);
  settle();
  EXPECT_FALSE(lone->isVisible());

  auto delegate = std::make_shared<AlertRecorder>(&events);
  auto alert = std::make_shared<ui::AlertView>("标题", "消息", delegate, "取消");
  alert->show();
  // Without animation both callbacks arrive inside the call, so no settle is needed before the
  // comparison. There is no "click" entry because no button was pressed.
  alert->dismissWithClickedButtonIndex(0, false);
  // The second dismissal must add nothing; the list below still has one "will" and one "did".
  alert->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(events, (std::vector<std::string>{"will 0", "did 0"}));
}

TEST_F(AlertTest, TwoAlertsCloseInAnyOrderAndTheKeyEndsWithTheAppWindow) {
  auto first = std::make_shared<ui::AlertView>("一", "", std::weak_ptr<ui::AlertViewDelegate>(), "好");
  auto second = std::make_shared<ui::AlertView>("二", "", std::weak_ptr<ui::AlertViewDelegate>(), "好");
  first->show();
  second->show();
  EXPECT_EQ(ui::Application::shared().keyWindow(), second->window());
  // Closes the alert that does not hold the key, so the key must stay with the second one.
  first->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(ui::Application::shared().keyWindow(), second->window());
  second->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(ui::Application::shared().keyWindow(), env.window);  // the first's window is gone
}

// ---- The action sheet ---------------------------------------------------------------------------

struct SheetRecorder : ui::ActionSheetDelegate {
  // Shared with the fixture in the same way as in the alert recorders.
  std::vector<std::string>* events;
  explicit SheetRecorder(std::vector<std::string>* e) : events(e) {}
  void actionSheetClickedButtonAtIndex(ui::ActionSheet& s, int i) override {
    // Records the title looked up by index, which checks that the reported number belongs to the
    // button that was tapped.
    events->push_back("click " + s.buttonTitleAtIndex(i));
  }
  void actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int i) override {
    events->push_back("did " + std::to_string(i));
  }
};

// The order is destructive, others, cancel. With all three kinds that gives 0 for the destructive
// button, 1 for the other and 2 for cancel; without a destructive one the others start at 0 and
// its index is -1.
TEST_F(AlertTest, ActionSheetNumbersItsButtonsAsTheSystemDoes) {
  auto report = std::make_shared<ui::ActionSheet>("举报信息", std::weak_ptr<ui::ActionSheetDelegate>(), "取消",
                                                  std::nullopt, std::vector<std::string>{"法律擦边", "色情"});
  EXPECT_EQ(report->buttonTitleAtIndex(0), "法律擦边");
  EXPECT_EQ(report->buttonTitleAtIndex(1), "色情");
  EXPECT_EQ(report->cancelButtonIndex(), 2);
  EXPECT_EQ(report->destructiveButtonIndex(), -1);

  auto withDestructive = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(), "取消", "删除",
                                                           std::vector<std::string>{"保存"});
  EXPECT_EQ(withDestructive->destructiveButtonIndex(), 0);
  EXPECT_EQ(withDestructive->buttonTitleAtIndex(1), "保存");
  EXPECT_EQ(withDestructive->cancelButtonIndex(), 2);
}

TEST_F(AlertTest, ActionSheetSlidesUpInTheKeyWindowAndReportsTheChoice) {
  ui::ScopedTextMeasurer measurer{nullptr};
  auto delegate = std::make_shared<SheetRecorder>(&events);
  {
    auto sheet = std::make_shared<ui::ActionSheet>("举报信息", delegate, "取消", std::nullopt,
                                                   std::vector<std::string>{"法律擦边", "色情"});
    // The sheet gets no window of its own, unlike the alerts: it becomes a subview of the key
    // window, which keeps it alive after this scope.
    sheet->showInView(ui::Application::shared().keyWindow());
  }
  ASSERT_EQ(ui::ActionSheet::visible().size(), 1u);
  auto sheet = ui::ActionSheet::visible().front();
  EXPECT_EQ(sheet->superview(), env.window);
  // Read before the loop moves: the panel's frame already has its final place, 568 being the
  // window's height, while the slide is still to run.
  EXPECT_GE(sheet->panelFrame().minY(), 568 - sheet->panelFrame().size.height);  // the model: up
  // Three buttons and the gap above cancel do not account for the whole height, because the title
  // needs room too.
  EXPECT_GT(sheet->panelFrame().size.height, 3 * ui::ActionSheet::kButtonHeight + ui::ActionSheet::kCancelGap);
  settle();
  auto picture = ui::renderView(*env.window, 2);
  saveOverlaySnapshot(picture, "action_sheet");
  const Rect cancel = sheet->buttonAtIndex(2)->convertRectTo(sheet->buttonAtIndex(2)->bounds(), nullptr);
  // The cancel button is the lowest, so its bottom edge meets the window's.
  EXPECT_DOUBLE_EQ(cancel.maxY(), 568);

  ui::TouchSimulator::tap({160, 100});  // the dimmed part: nothing
  EXPECT_TRUE(events.empty());
  ui::TouchSimulator::tapView(sheet->buttonAtIndex(1));
  settle();
  EXPECT_EQ(events, (std::vector<std::string>{"click 色情", "did 1"}));
  EXPECT_TRUE(ui::ActionSheet::visible().empty());
  // The local pointer keeps the sheet alive past its dismissal, so its missing superview can be
  // checked.
  EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(AlertTest, ActionSheetOutsideAnyWindowShowsNothing) {
  auto sheet =
      std::make_shared<ui::ActionSheet>("标题", std::weak_ptr<ui::ActionSheetDelegate>(), "取消", std::nullopt);
  // The view belongs to no window, so the sheet must refuse to show and must not enter the visible
  // list either.
  sheet->showInView(std::make_shared<ui::View>());
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_TRUE(ui::ActionSheet::visible().empty());
}

}  // namespace
