#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BackCommand.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"

class QVRoomItem;
namespace platform::ui {
class Control;
}  // namespace platform::ui

// The base of the application's screens. It gives every screen the same behaviour:
// - portrait only; the screen is first responder while it is shown;
// - page views: every will-appear and will-disappear is reported to the usage-analytics client
//   (platform::Analytics) as the begin and end of the page named by the class name;
// - the text bubble: a short message in a dark rounded panel that fades in (0.5 s), stays 2 s
//   from the start of the fade-in and fades out (0.3 s); a new bubble replaces the old at once;
// - navigation through the one root stack (ScreenHooks::rootNavigationController), every open
//   CommandAlertView dismissed first (without button callbacks), the stack change never skipped;
// - the common entry into a room (through the room-screen hook the live room installs), the
//   network check, an empty-text test and a millisecond clock.
//
// - the waiting indicator: at most one progress overlay per screen (HUD()), in its plain, text,
//   timed and auto-dismissing forms; a show while one exists reuses it (no new show, no new
//   centre); it is forgotten at once by hideWaitingHUD, or when it reports that it hid itself.
//
// Main thread only. Held by std::shared_ptr like every controller.
class BaseUIViewController : public platform::ui::ViewController,
                             public platform::ui::ProgressHUDDelegate,
                             public platform::ui::BackHandler {
 public:
  // Bubble timings.
  static constexpr double kBubbleFadeInSeconds = 0.5;
  static constexpr double kBubbleShowSeconds = 2.0;  // from the start of the fade-in to the fade-out
  static constexpr double kBubbleFadeOutSeconds = 0.3;
  static constexpr double kBubblePanelAlpha = 0.5;
  static constexpr double kBubbleCornerRadius = 10;
  static constexpr char kShowViewAnimationName[] = "showViewAnimation";
  static constexpr char kHideViewAnimationName[] = "hideViewAnimation";
  // The waiting indicator's panel opacity, and the delay of its auto-dismissing form (also of
  // that form's finishing call).
  static constexpr double kHUDOpacity = 0.6;
  static constexpr double kHUDAutoDismissSeconds = 2.0;
  // The layout file of the room screen.
  static constexpr char kLiveRoomLayoutName[] = "QVLiveRoomViewController";

  // `nibName`: the screen's layout file (resources/layouts/<nibName>.json), empty for none.
  explicit BaseUIViewController(std::string nibName = {});

  // ---- Appearance and lifecycle ----------------------------------------------------------------
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool canBecomeFirstResponder() const override { return true; }
  unsigned supportedInterfaceOrientations() const;
  // A view that is loaded and in no window is dropped (viewDidUnload follows).
  void didReceiveMemoryWarning() override;
  // For screens that override didReceiveMemoryWarning without chaining here: the kit's
  // handling, then viewDidUnload under the same condition, the view kept.
  void customDidReceiveMemoryWarning();

  // ---- The waiting indicator ---------------------------------------------------------------------
  // The overlay shown now; null whenever none shows.
  std::shared_ptr<platform::ui::ProgressHUD> HUD() const { return HUD_; }
  // Over the screen's view, or `view`; made without its grey panel. Placed directly below
  // `belowView` when that is a direct subview of `view`, otherwise on top.
  void showWaitingHUD();
  void showWaitingHUDInView(const std::shared_ptr<platform::ui::View>& view,
                            const std::shared_ptr<platform::ui::View>& belowView = nullptr);
  // Over the screen's view, with its panel, on top, with `text`; with `seconds` it hides itself
  // (animated) that long after.
  void showWaitingHUDWithText(const std::string& text);
  void showWaitingHUDWithText(const std::string& text, float seconds);
  // In `view` (the screen's view by default), on top, with `text`; it hides itself 2 s later, and
  // `finished` (when given) runs 2 s later too, the screen kept alive until it has.
  void showWaitingAutoDismissHUDWithText(const std::string& text);
  void showWaitingAutoDismissHUDWithText(const std::string& text, const std::shared_ptr<platform::ui::View>& view,
                                         std::function<void()> finished);
  // Hides (animated), removes and forgets the overlay; nothing without one.
  void hideWaitingHUD();
  // The overlay hid itself: it leaves its view and, when it is HUD(), is forgotten.
  void hudWasHidden(platform::ui::ProgressHUD& hud) override;

  // ---- The text bubble ---------------------------------------------------------------------------
  // Nothing for nil (std::nullopt).
  void showAutoDismissTextAlert(const std::optional<std::string>& text);
  void showAutoDismissTextAlert(const std::optional<std::string>& text,
                                const std::shared_ptr<platform::ui::View>& view);
  std::shared_ptr<platform::ui::View> textAlertView() const { return textAlertView_; }

  // Every view's alpha to 0, then to 1 over `duration` in one block "showViewAnimation";
  // `finished` (when given) runs when it stops.
  static void showViewWithSimpleAnimation(const std::vector<std::shared_ptr<platform::ui::View>>& views,
                                          double duration, std::function<void()> finished = {});
  // Every view's alpha to 1, then to 0 in one block "hideViewAnimation". The fade always lasts
  // 0.3 s; `duration` is accepted and not used.
  static void hideViewWithSimpleAnimation(const std::vector<std::shared_ptr<platform::ui::View>>& views,
                                          double duration, std::function<void()> finished = {});

  // ---- Navigation --------------------------------------------------------------------------------
  // The screen's own way back that a user can press: the front-most visible, enabled control
  // in `view` wired to a back, close or skip action of the layouts ("backButtonEvent:", …);
  // null when there is none.
  static std::shared_ptr<platform::ui::Control> wayBackControl(const std::shared_ptr<platform::ui::View>& view);
  // The back command (Escape, a mouse's back button) presses the screen's way back; false
  // without one (the navigation stack pops the screen then).
  platform::ui::BackAnswer backAnswer() override;
  bool handleBack() override;
  // A popup of the screen's own over its controls (no control of its own closes it): the back
  // command closes it before the screen goes. None by default.
  virtual bool showsBackOverlay() const { return false; }
  virtual void closeBackOverlay() {}
  void customPushViewController(const std::shared_ptr<platform::ui::ViewController>& screen, bool animated = true);
  // Pushes, then runs `completed` at once (not after the slide).
  void customPushViewController(const std::shared_ptr<platform::ui::ViewController>& screen,
                                const std::function<void()>& completed);
  void customPopViewController();
  void customPopViewControllerWithLevel(int64_t level, bool animated);
  void customPopViewControllerCompleted(const std::function<void()>& completed);
  void setNavigationControllerDragEnabled(bool enabled);
  // Dismisses every open CommandAlertView of every window without animation: their delegates
  // hear only commandAlertDidDismissWithAlert.
  static void alertViewExist();

  // ---- Room entry and small utilities ----------------------------------------------------------
  // Makes the room screen through the live room's hook and pushes it; nothing without a hook.
  void enterLiveRoomWithRoomItem(const std::shared_ptr<QVRoomItem>& roomItem,
                                 const std::optional<std::string>& targetMicUserID);
  static bool checkNetIsEnable();
  // Nil, or nothing left after trimming spaces and tabs at both ends (line breaks stay).
  static bool checkIsEmptyText(const std::optional<std::string>& text);
  // Milliseconds since 1970, the fraction cut off.
  static int64_t getCurrTimeInterval();
  static int64_t millisecondsSince1970(std::chrono::system_clock::time_point time);

 private:
  void hideTextAlert();
  // The screen's overlay, made (and shown) in `host` when there is none; `drawsPanel` only
  // applies to a new one.
  platform::ui::ProgressHUD& ensureHUD(const std::shared_ptr<platform::ui::View>& host, bool drawsPanel);

  std::shared_ptr<platform::ui::ProgressHUD> HUD_;

  std::shared_ptr<platform::ui::View> textAlertView_;
};
