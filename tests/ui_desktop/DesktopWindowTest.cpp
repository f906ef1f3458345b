#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/desktop/Desktop.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/desktop/WebKitWebEngine.h"
#include "ui_desktop/DesktopTestEnvironment.h"

namespace ui = platform::ui;
using ui::Color;
using ui::Rect;

namespace {

// A responder that takes keys and writes down what it got.
class KeyLog : public ui::View, public ui::KeyInput {
 public:
  std::vector<std::string> log;
  bool canBecomeFirstResponder() const override { return true; }
  bool hasText() const override { return !log.empty(); }
  void insertText(std::string_view utf8) override { log.push_back("text:" + std::string(utf8)); }
  void deleteBackward() override { log.push_back("backspace"); }
  void returnKey() override { log.push_back("return"); }
};

struct Screen {
  int clicks = 0;
  void buttonClicked(ui::Control&) { ++clicks; }
};

bool near(Color a, Color b) {
  return std::abs(a.r - b.r) < 0.05 && std::abs(a.g - b.g) < 0.05 && std::abs(a.b - b.b) < 0.05;
}

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

struct DesktopWindowFixture : ::testing::Test {
  DesktopTestEnvironment env;
  std::shared_ptr<ui::Window> window;
  std::unique_ptr<ui::desktop::DesktopWindow> desktop;

  void SetUp() override {
    ASSERT_TRUE(env.hasDisplay) << "needs a display: run under xvfb-run";
    ui::Application::shared().reset();
    ui::Screen::main().reset();
    ui::TouchInput::shared().reset();
    window = std::make_shared<ui::Window>();
    window->setBackgroundColor(kRed);
    window->makeKeyAndVisible();
    desktop =
        std::make_unique<ui::desktop::DesktopWindow>(env.glib, ui::desktop::DesktopWindow::Options{1, "test", {}});
  }
  void TearDown() override {
    desktop.reset();
    ui::TouchInput::shared().reset();
    ui::Application::shared().reset();
  }

  // Waits until GTK has drawn a frame after this call and answers the window's picture.
  ui::ImageRef freshScreenshot() {
    const int before = desktop->drawnFrames();
    EXPECT_TRUE(env.loop.runUntil([&] { return desktop->drawnFrames() > before; }, kPageWait));
    // One more turn of GLib so the frame reaches the X server before it is read back.
    env.loop.runUntil([] { return false; }, std::chrono::milliseconds(100));
    return desktop->screenshot();
  }

  // Waits for the first frame and answers the window's picture.
  ui::ImageRef firstScreenshot() {
    EXPECT_TRUE(env.loop.runUntil([&] { return desktop->drawnFrames() > 0; }, kPageWait));
    env.loop.runUntil([] { return false; }, std::chrono::milliseconds(100));
    return desktop->screenshot();
  }

  void click(ui::Point at) {
    GdkWindow* canvas = gtk_widget_get_window(desktop->canvas());
    gdk_test_simulate_button(canvas, int(at.x), int(at.y), 1, GdkModifierType(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(canvas, int(at.x), int(at.y), 1, GDK_BUTTON1_MASK, GDK_BUTTON_RELEASE);
  }
};

}  // namespace

TEST_F(DesktopWindowFixture, AClickAtAButtonsPlaceRunsItsActionAndTheWindowShowsTheChange) {
  auto button = std::make_shared<ui::Button>(Rect{100, 200, 120, 44});
  button->setBackgroundColor(kBlue);
  auto screen = std::make_shared<Screen>();
  button->addTarget(screen, "buttonClicked:", &Screen::buttonClicked, ui::ControlEventTouchUpInside);
  window->addSubview(button);
  desktop->show();
  auto before = firstScreenshot();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->pixelWidth(), 320);
  EXPECT_EQ(before->pixelHeight(), 568);
  EXPECT_TRUE(near(before->pixelAt(160, 222), kBlue));  // the button
  EXPECT_TRUE(near(before->pixelAt(20, 20), kRed));     // the window

  click({160, 222});
  ASSERT_TRUE(env.loop.runUntil([&] { return screen->clicks > 0; }, kPageWait));
  EXPECT_EQ(screen->clicks, 1);

  // The action's effect reaches the screen: only the changed area is drawn again.
  window->setBackgroundColor(kGreen);
  auto after = freshScreenshot();
  ASSERT_TRUE(after);
  EXPECT_TRUE(near(after->pixelAt(20, 20), kGreen));
  EXPECT_TRUE(near(after->pixelAt(160, 222), kBlue));
}

TEST_F(DesktopWindowFixture, AClickBesideTheButtonRunsNothing) {
  auto button = std::make_shared<ui::Button>(Rect{100, 200, 120, 44});
  auto sentinel = std::make_shared<ui::Button>(Rect{100, 400, 120, 44});
  auto screen = std::make_shared<Screen>();
  auto later = std::make_shared<Screen>();
  button->addTarget(screen, "buttonClicked:", &Screen::buttonClicked, ui::ControlEventTouchUpInside);
  sentinel->addTarget(later, "buttonClicked:", &Screen::buttonClicked, ui::ControlEventTouchUpInside);
  window->addSubview(button);
  window->addSubview(sentinel);
  desktop->show();
  ASSERT_TRUE(env.loop.runUntil([&] { return desktop->drawnFrames() > 0; }, kPageWait));
  click({20, 300});
  click({160, 422});  // events arrive in order: once this one ran, the first was delivered
  ASSERT_TRUE(env.loop.runUntil([&] { return later->clicks > 0; }, kPageWait));
  EXPECT_EQ(screen->clicks, 0);
}

TEST_F(DesktopWindowFixture, KeysReachTheFirstResponderThatTakesThem) {
  auto field = std::make_shared<KeyLog>();
  field->setFrame(Rect{10, 10, 200, 30});
  window->addSubview(field);
  desktop->show();
  ASSERT_TRUE(env.loop.runUntil([&] { return desktop->drawnFrames() > 0; }, kPageWait));
  ASSERT_TRUE(field->becomeFirstResponder());
  GdkWindow* canvas = gtk_widget_get_window(desktop->canvas());
  for (guint key : {guint(GDK_KEY_a), guint(GDK_KEY_BackSpace), guint(GDK_KEY_Return)}) {
    gdk_test_simulate_key(canvas, 5, 5, key, GdkModifierType(0), GDK_KEY_PRESS);
  }
  ASSERT_TRUE(env.loop.runUntil([&] { return field->log.size() >= 3; }, kPageWait));
  EXPECT_EQ(field->log, (std::vector<std::string>{"text:a", "backspace", "return"}));
}

// GTK's own input method composes a character from its code (Ctrl+Shift+U, the hex digits,
// space): the character arrives whole, as a Chinese phrase from any input method does.
TEST_F(DesktopWindowFixture, TextComposedByTheInputMethodReachesTheFirstResponder) {
  setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);  // GTK's own, whatever the machine's locale
  auto field = std::make_shared<KeyLog>();
  field->setFrame(Rect{10, 10, 200, 30});
  window->addSubview(field);
  desktop->show();
  ASSERT_TRUE(env.loop.runUntil([&] { return desktop->drawnFrames() > 0; }, kPageWait));
  ASSERT_TRUE(field->becomeFirstResponder());
  GdkWindow* canvas = gtk_widget_get_window(desktop->canvas());
  const auto none = GdkModifierType(0);
  gdk_test_simulate_key(canvas, 5, 5, GDK_KEY_Control_L, none, GDK_KEY_PRESS);
  gdk_test_simulate_key(canvas, 5, 5, GDK_KEY_Shift_L, GDK_CONTROL_MASK, GDK_KEY_PRESS);
  const auto both = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  gdk_test_simulate_key(canvas, 5, 5, GDK_KEY_U, both, GDK_KEY_PRESS);
  gdk_test_simulate_key(canvas, 5, 5, GDK_KEY_U, both, GDK_KEY_RELEASE);
  gdk_test_simulate_key(canvas, 5, 5, GDK_KEY_Shift_L, both, GDK_KEY_RELEASE);
  gdk_test_simulate_key(canvas, 5, 5, GDK_KEY_Control_L, GDK_CONTROL_MASK, GDK_KEY_RELEASE);
  for (guint key : {guint(GDK_KEY_4), guint(GDK_KEY_e), guint(GDK_KEY_2), guint(GDK_KEY_d), guint(GDK_KEY_space),
                    guint(GDK_KEY_Return)}) {
    gdk_test_simulate_key(canvas, 5, 5, key, GdkModifierType(0), GDK_KEY_PRESS);
    gdk_test_simulate_key(canvas, 5, 5, key, GdkModifierType(0), GDK_KEY_RELEASE);
  }
  ASSERT_TRUE(env.loop.runUntil([&] { return field->log.size() >= 2; }, kPageWait));
  EXPECT_EQ(field->log, (std::vector<std::string>{"text:中", "return"}));
}

TEST_F(DesktopWindowFixture, ViewsInFrontOfAWebViewStayInFrontOfItsPage) {
  struct Finish : ui::WebViewDelegate {
    bool done = false;
    void webViewDidFinishLoad(ui::WebView&) override { done = true; }
  };
  auto finish = std::make_shared<Finish>();
  auto web = std::make_shared<ui::WebView>(ui::desktop::WebKitWebEngine::make(), Rect{0, 100, 320, 300});
  web->setDelegate(finish);
  web->loadHTMLString("<html><body style='margin:0;background:#0000ff'></body></html>", "http://kuv.test/");
  window->addSubview(web);
  // A panel in front: a clear holder whose bar (green) covers the page's lower part (the page
  // is shortened), and a narrow badge (green) over its middle (the page has a hole there).
  auto panel = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
  auto bar = std::make_shared<ui::View>(Rect{0, 330, 320, 76});
  bar->setBackgroundColor(kGreen);
  auto badge = std::make_shared<ui::View>(Rect{150, 150, 20, 20});
  badge->setBackgroundColor(kGreen);
  panel->addSubview(bar);
  panel->addSubview(badge);
  window->addSubview(panel);
  desktop->show();
  ASSERT_TRUE(env.loop.runUntil([&] { return finish->done; }, kPageWait));
  ui::ImageRef shot;
  env.loop.runUntil(
      [&] {
        shot = desktop->screenshot();
        return shot && near(shot->pixelAt(160, 200), kBlue) && near(shot->pixelAt(160, 360), kGreen) &&
               near(shot->pixelAt(160, 160), kGreen);
      },
      kPageWait);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(near(shot->pixelAt(160, 200), kBlue));   // the page above the bar
  EXPECT_TRUE(near(shot->pixelAt(160, 360), kGreen));  // the bar, no longer under the page
  EXPECT_TRUE(near(shot->pixelAt(160, 160), kGreen));  // the badge, in front of the page
  EXPECT_TRUE(near(shot->pixelAt(145, 160), kBlue));   // the page beside the badge
  // A click on the badge's place reaches the window, not the page.
  auto screen = std::make_shared<Screen>();
  auto button = std::make_shared<ui::Button>(Rect{150, 150, 20, 20});
  button->addTarget(screen, "buttonClicked:", &Screen::buttonClicked, ui::ControlEventTouchUpInside);
  panel->addSubview(button);
  click({160, 160});
  EXPECT_TRUE(env.loop.runUntil([&] { return screen->clicks == 1; }, kPageWait));
}

TEST_F(DesktopWindowFixture, AWebViewIsPlacedAtItsFrameAndClippedByItsContainer) {
  auto container = std::make_shared<ui::View>(Rect{40, 100, 200, 100});
  container->setClipsToBounds(true);
  auto web = std::make_shared<ui::WebView>(ui::desktop::WebKitWebEngine::make(), Rect{20, 20, 300, 200});
  container->addSubview(web);
  window->addSubview(container);
  struct Finish : ui::WebViewDelegate {
    bool done = false;
    void webViewDidFinishLoad(ui::WebView&) override { done = true; }
  };
  auto finish = std::make_shared<Finish>();
  web->setDelegate(finish);
  web->loadHTMLString("<html><body style='margin:0;background:#0000ff'></body></html>", "http://kuv.test/");
  desktop->show();
  ASSERT_TRUE(env.loop.runUntil([&] { return finish->done; }, kPageWait));
  // WebKit draws the page on its own time: look until it shows (a generous bound, not asserted).
  ui::ImageRef shot;
  env.loop.runUntil(
      [&] {
        shot = desktop->screenshot();
        return shot && near(shot->pixelAt(150, 180), kBlue);
      },
      kPageWait);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(near(shot->pixelAt(150, 180), kBlue));  // inside the web view and the container
  EXPECT_TRUE(near(shot->pixelAt(65, 125), kBlue));   // the web view's top left corner
  EXPECT_TRUE(near(shot->pixelAt(55, 115), kRed));    // the container, left of the web view
  EXPECT_TRUE(near(shot->pixelAt(250, 150), kRed));   // the web view beyond the container: clipped
  EXPECT_TRUE(near(shot->pixelAt(150, 210), kRed));
}

TEST_F(DesktopWindowFixture, ANonOpaqueWebViewShowsWhatLiesBehindIt) {
  struct Finish : ui::WebViewDelegate {
    int done = 0;
    void webViewDidFinishLoad(ui::WebView&) override { ++done; }
  };
  auto finish = std::make_shared<Finish>();
  auto opaque = std::make_shared<ui::WebView>(ui::desktop::WebKitWebEngine::make(), Rect{20, 100, 120, 100});
  auto clear = std::make_shared<ui::WebView>(ui::desktop::WebKitWebEngine::make(), Rect{180, 100, 120, 100});
  clear->setOpaque(false);
  for (const auto& web : {opaque, clear}) {
    web->setDelegate(finish);
    window->addSubview(web);
    web->loadHTMLString("<html><body></body></html>", "http://kuv.test/");
  }
  desktop->show();
  ASSERT_TRUE(env.loop.runUntil([&] { return finish->done == 2; }, kPageWait));
  ui::ImageRef shot;
  env.loop.runUntil(
      [&] {
        shot = desktop->screenshot();
        return shot && near(shot->pixelAt(80, 150), Color::white()) && near(shot->pixelAt(240, 150), kRed);
      },
      kPageWait);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(near(shot->pixelAt(80, 150), Color::white()));  // the page's own white
  EXPECT_TRUE(near(shot->pixelAt(240, 150), kRed));           // the colour behind the page
}

TEST_F(DesktopWindowFixture, AWindowAboveTheKeyScreenLetsTheScreenShowThrough) {
  desktop->show();
  ASSERT_TRUE(firstScreenshot());
  // An alert's window: a half-dark backdrop over the whole screen and a panel in its middle.
  auto alert = std::make_shared<ui::Window>();
  alert->setWindowLevel(2000);
  alert->setBackgroundColor(Color{0, 0, 0, 0.5});
  auto panel = std::make_shared<ui::View>(Rect{60, 234, 200, 100});
  panel->setBackgroundColor(kBlue);
  alert->addSubview(panel);
  alert->makeKeyAndVisible();
  auto shot = freshScreenshot();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(near(shot->pixelAt(20, 20), Color{0.5, 0, 0, 1}));  // the screen, dimmed
  EXPECT_TRUE(near(shot->pixelAt(160, 284), kBlue));              // the alert's panel
  // Once the alert's window is gone the screen shows alone again.
  alert.reset();
  window->makeKeyAndVisible();
  shot = freshScreenshot();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(near(shot->pixelAt(20, 20), kRed));
  EXPECT_TRUE(near(shot->pixelAt(160, 284), kRed));
}

TEST_F(DesktopWindowFixture, AResizedWindowFitsTheScreenInItAndTakesClicksWhereItIsDrawn) {
  auto button = std::make_shared<ui::Button>(Rect{100, 200, 120, 44});
  button->setBackgroundColor(kBlue);
  auto screen = std::make_shared<Screen>();
  button->addTarget(screen, "buttonClicked:", &Screen::buttonClicked, ui::ControlEventTouchUpInside);
  window->addSubview(button);
  desktop->show();
  ASSERT_TRUE(firstScreenshot());
  // Wide and low: the screen is drawn at half size, centred, with black on both sides.
  gtk_window_resize(GTK_WINDOW(gtk_widget_get_toplevel(desktop->canvas())), 480, 284);
  ASSERT_TRUE(env.loop.runUntil([&] { return desktop->scale() == 0.5; }, kPageWait));
  auto shot = freshScreenshot();
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->pixelWidth(), 480);
  EXPECT_TRUE(near(shot->pixelAt(240, 111), kBlue));  // the button: (160 + 80, 111)
  EXPECT_TRUE(near(shot->pixelAt(170, 20), kRed));    // the screen's left edge
  EXPECT_TRUE(near(shot->pixelAt(80, 142), Color::black()));
  EXPECT_TRUE(near(shot->pixelAt(400, 142), Color::black()));
  click({240, 111});
  ASSERT_TRUE(env.loop.runUntil([&] { return screen->clicks > 0; }, kPageWait));
}

TEST_F(DesktopWindowFixture, AWheelTurnScrollsTheListUnderThePointer) {
  auto outer = std::make_shared<ui::ScrollView>(Rect{0, 0, 320, 568});
  outer->setContentSize({320, 2000});
  auto inner = std::make_shared<ui::ScrollView>(Rect{0, 100, 320, 200});
  inner->setContentSize({320, 200});  // nothing to scroll: the turn goes to the outer list
  outer->addSubview(inner);
  window->addSubview(outer);
  desktop->show();
  ASSERT_TRUE(firstScreenshot());
  GdkWindow* canvas = gtk_widget_get_window(desktop->canvas());
  auto turn = [&](GdkScrollDirection direction) {
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(canvas));
    event->scroll.direction = direction;
    event->scroll.x = 160;
    event->scroll.y = 200;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
  };
  turn(GDK_SCROLL_DOWN);
  turn(GDK_SCROLL_DOWN);
  ASSERT_TRUE(env.loop.runUntil([&] { return outer->contentOffset().y >= 80; }, kPageWait));
  turn(GDK_SCROLL_UP);
  ASSERT_TRUE(env.loop.runUntil([&] { return outer->contentOffset().y == 40; }, kPageWait));
  EXPECT_EQ(inner->contentOffset().y, 0);
}

// The keys a desktop field takes: caret keys with Shift selecting, Delete, select all, and copy
// and paste through the display's real clipboard.
TEST_F(DesktopWindowFixture, EditingKeysAndTheClipboardWorkInAFieldAsOnADesktop) {
  auto field = std::make_shared<ui::TextField>(Rect{10, 10, 300, 40});
  window->addSubview(field);
  desktop->show();
  ASSERT_TRUE(env.loop.runUntil([&] { return desktop->drawnFrames() > 0; }, kPageWait));
  field->setText("hello world");
  ASSERT_TRUE(field->becomeFirstResponder());
  GdkWindow* canvas = gtk_widget_get_window(desktop->canvas());
  const auto none = GdkModifierType(0);
  auto press = [&](guint key, GdkModifierType modifiers) {
    gdk_test_simulate_key(canvas, 5, 5, key, modifiers, GDK_KEY_PRESS);
    gdk_test_simulate_key(canvas, 5, 5, key, modifiers, GDK_KEY_RELEASE);
  };
  // Five to the left, then Shift+End: "world" is selected and copied.
  for (int i = 0; i < 5; ++i) press(GDK_KEY_Left, none);
  press(GDK_KEY_End, GDK_SHIFT_MASK);
  ASSERT_TRUE(env.loop.runUntil([&] { return field->selectedRange() == ui::Utf16Range{6, 5}; }, kPageWait));
  press(GDK_KEY_c, GDK_CONTROL_MASK);
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  std::string copied;
  ASSERT_TRUE(env.loop.runUntil(
      [&] {
        gchar* text = gtk_clipboard_wait_for_text(clipboard);
        copied = text ? text : "";
        g_free(text);
        return copied == "world";
      },
      kPageWait))
      << copied;
  // Home, Delete, then a paste at the caret.
  press(GDK_KEY_Home, none);
  press(GDK_KEY_Delete, none);
  press(GDK_KEY_v, GDK_CONTROL_MASK);
  ASSERT_TRUE(env.loop.runUntil([&] { return field->text() == "worldello world"; }, kPageWait)) << field->text();
  // Select all and type over it.
  press(GDK_KEY_a, GDK_CONTROL_MASK);
  press(GDK_KEY_x, none);
  ASSERT_TRUE(env.loop.runUntil([&] { return field->text() == "x"; }, kPageWait)) << field->text();

  // A password never reaches the clipboard.
  field->setSecureTextEntry(true);
  field->setText("secret");
  press(GDK_KEY_a, GDK_CONTROL_MASK);
  press(GDK_KEY_c, GDK_CONTROL_MASK);
  press(GDK_KEY_x, GDK_CONTROL_MASK);
  press(GDK_KEY_End, none);  // a mark that the keys before it were handled
  ASSERT_TRUE(env.loop.runUntil([&] { return field->selectedRange() == ui::Utf16Range{6, 0}; }, kPageWait));
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  EXPECT_STREQ(text, "world");
  g_free(text);
  EXPECT_EQ(field->text(), "secret");
}

// A click puts the caret under the pointer; a double click takes the word.
TEST_F(DesktopWindowFixture, ClicksPlaceTheCaretAndADoubleClickSelectsAWord) {
  auto field = std::make_shared<ui::TextField>(Rect{10, 10, 300, 40});
  field->setText("hello world");
  window->addSubview(field);
  desktop->show();
  ASSERT_TRUE(firstScreenshot());
  click({12, 30});  // before the first letter
  ASSERT_TRUE(env.loop.runUntil([&] { return field->isEditing(); }, kPageWait));
  EXPECT_EQ(field->selectedRange(), (ui::Utf16Range{0, 0}));
  const double worldX = 10 + ui::TextMeasurer::current().lineSize("hello wo", field->font()).width;
  GdkWindow* canvas = gtk_widget_get_window(desktop->canvas());
  gdk_test_simulate_button(canvas, int(worldX), 30, 1, GdkModifierType(0), GDK_BUTTON_PRESS);
  gdk_test_simulate_button(canvas, int(worldX), 30, 1, GDK_BUTTON1_MASK, GDK_BUTTON_RELEASE);
  gdk_test_simulate_button(canvas, int(worldX), 30, 1, GdkModifierType(0), GDK_BUTTON_PRESS);
  gdk_test_simulate_button(canvas, int(worldX), 30, 1, GDK_BUTTON1_MASK, GDK_BUTTON_RELEASE);
  ASSERT_TRUE(env.loop.runUntil([&] { return field->selectedRange().length > 0; }, kPageWait));
  EXPECT_EQ(field->selectedRange(), (ui::Utf16Range{6, 5}));
}

// Escape and the mouse's back button: the alert on top goes first (by its cancel button), then
// the top screen is popped; a root screen stays.
TEST_F(DesktopWindowFixture, EscapeAndTheMousesBackButtonGoBack) {
  auto navigation = std::make_shared<ui::NavigationController>();
  window->setRootViewController(navigation);
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  desktop->show();
  ASSERT_TRUE(firstScreenshot());
  auto alert = std::make_shared<ui::AlertView>("title", "message", std::weak_ptr<ui::AlertViewDelegate>{}, "取消",
                                               std::vector<std::string>{"好"});
  alert->show();
  env.loop.runUntil([] { return false; }, std::chrono::milliseconds(300));
  ASSERT_TRUE(alert->isVisible());
  GdkWindow* canvas = gtk_widget_get_window(desktop->canvas());
  gdk_test_simulate_key(canvas, 5, 5, GDK_KEY_Escape, GdkModifierType(0), GDK_KEY_PRESS);
  ASSERT_TRUE(env.loop.runUntil([&] { return !alert->isVisible(); }, kPageWait));
  EXPECT_EQ(navigation->viewControllers().size(), 2U) << "the screen under the alert stays";
  alert.reset();
  window->makeKeyAndVisible();
  gdk_test_simulate_button(canvas, 100, 100, 8, GdkModifierType(0), GDK_BUTTON_PRESS);
  gdk_test_simulate_button(canvas, 100, 100, 8, GdkModifierType(0), GDK_BUTTON_RELEASE);
  ASSERT_TRUE(env.loop.runUntil([&] { return navigation->viewControllers().size() == 1; }, kPageWait));
  gdk_test_simulate_key(canvas, 5, 5, GDK_KEY_Escape, GdkModifierType(0), GDK_KEY_PRESS);
  env.loop.runUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(navigation->viewControllers().size(), 1U) << "the root screen stays";
}

TEST_F(DesktopWindowFixture, TheWindowHasTheAppsNameAndItsIcon) {
  desktop.reset();
  ui::desktop::DesktopWindow::Options options;
  const auto icon = platform::Bundle::mainBundle().pathForResource("AppIcon", "png");
  ASSERT_TRUE(icon);
  options.iconPath = icon->string();
  desktop = std::make_unique<ui::desktop::DesktopWindow>(env.glib, options);
  GtkWindow* toplevel = GTK_WINDOW(gtk_widget_get_toplevel(desktop->canvas()));
  EXPECT_STREQ(gtk_window_get_title(toplevel), "KuvKuv");
  GdkPixbuf* picture = gtk_window_get_icon(toplevel);
  ASSERT_NE(picture, nullptr);
  EXPECT_GE(gdk_pixbuf_get_width(picture), 128);
}

// Ctrl+Q ends the run as closing the window does.
TEST_F(DesktopWindowFixture, ControlQEndsTheRun) {
  desktop->show();
  ASSERT_TRUE(env.loop.runUntil([&] { return desktop->drawnFrames() > 0; }, kPageWait));
  GdkWindow* canvas = gtk_widget_get_window(desktop->canvas());
  gdk_test_simulate_key(canvas, 5, 5, GDK_KEY_q, GDK_CONTROL_MASK, GDK_KEY_PRESS);
  bool boundReached = false;
  platform::RunLoop::main().performAfterDelay(&boundReached, "bound", kPageWait, [&] {
    boundReached = true;
    platform::RunLoop::main().stop();
  });
  platform::RunLoop::main().run();
  platform::RunLoop::main().cancelPerforms(&boundReached);
  EXPECT_FALSE(boundReached) << "the run ended by itself";
}

TEST(DesktopScale, TheWindowTakesTheLargestScaleThatFitsTheWorkArea) {
  struct Case {
    ui::Size workArea;
    double scale;
  };
  const ui::Size phone{320, 568};
  for (const Case& c : {
           Case{{1920, 1053}, 1.74},  // a 1080p screen with a panel: fractional
           Case{{1280, 1024}, 1.69}, Case{{2560, 1400}, 2.35}, Case{{3840, 2160}, 3.69}, Case{{800, 400}, 0.59},
           Case{{200, 200}, 0.5},  // never below the window's smallest size
       }) {
    EXPECT_DOUBLE_EQ(ui::desktop::fittingScale(phone, c.workArea, 60), c.scale) << c.workArea.width;
  }
}
