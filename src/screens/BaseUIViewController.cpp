/*
 * Supplies the behaviour that screens share: page logging, a waiting overlay, a fading text
 * bubble, stack navigation and the answer to a back request. At most one overlay is held in HUD_;
 * the showing methods get it from ensureHUD, and it leaves through hideWaitingHUD or the
 * hudWasHidden callback. The bubble is held in textAlertView_ and hidden by a named run-loop
 * timer, which has to be cancelled before a new bubble is shown. Pushes go to the root navigation
 * stack, pops to the screen's own stack, and both dismiss open alerts first. Overlay and bubble
 * call shared_from_this, so the screen must be owned by a shared_ptr when they are used.
 */
#include "screens/BaseUIViewController.h"

#include "dataservice/NetConfiguration.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "screens/CommandAlertView.h"
#include "screens/InterfaceOrientation.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"
#include "screens/ScreenViewKinds.h"
#include "screens/TextBubbleLayout.h"
#include "screens/WaitingAnimationView.h"

namespace ui = platform::ui;

namespace {
// This name ties the bubble's timer to its cancellation: showAutoDismissTextAlert must cancel
// under the same name it schedules with, or an old timer would hide a newer bubble.
constexpr char kHideTextAlert[] = "hideTextAlert";
constexpr char kWaitingHUDFinished[] = "waitingHUDFinished";

// The kit lays views out on demand only: the overlay places its label at once.
void setHUDText(ui::ProgressHUD& hud, const std::string& text) {
  hud.setLabelText(text);
  hud.layoutIfNeeded();
}
}  // namespace

BaseUIViewController::BaseUIViewController(std::string nibName) : ViewController(std::move(nibName)) {
  // Layout files of screens may name the base screens' own views.
  registerScreenViewKinds();
}

// ---- Appearance and lifecycle ------------------------------------------------------------------

void BaseUIViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // The page is logged under className(), and viewWillDisappear ends it under the same name, so
  // the result must not change while the screen is showing or the two entries would not pair up.
  platform::Analytics::shared().beginLogPageView(className());
}

void BaseUIViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  platform::Analytics::shared().endLogPageView(className());
}

void BaseUIViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // First responder status is taken once the screen has appeared and given up in viewDidDisappear.
  // An override that skips the base call breaks this pairing.
  becomeFirstResponder();
}

void BaseUIViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  resignFirstResponder();
}

unsigned BaseUIViewController::supportedInterfaceOrientations() const { return InterfaceOrientationMaskPortrait; }

void BaseUIViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  // viewIfLoaded is asked instead of view() because a memory warning must not cause a view to be
  // loaded. A view that is still in a window is kept.
  const auto loaded = viewIfLoaded();
  if (!loaded || loaded->window()) return;
  platform::Log::info("[%s]", "didReceiveMemoryWarning");
  unloadViewIfNotInWindow();
}

void BaseUIViewController::customDidReceiveMemoryWarning() {
  // Calls the ViewController version directly, so the unloading in this class's own
  // didReceiveMemoryWarning does not run. For a loaded view outside any window only the
  // viewDidUnload hook is called here.
  ViewController::didReceiveMemoryWarning();
  const auto loaded = viewIfLoaded();
  if (!loaded || loaded->window()) return;
  platform::Log::info("[%s]", "customDidReceiveMemoryWarning");
  viewDidUnload();
}

// ---- The waiting indicator ---------------------------------------------------------------------

ui::ProgressHUD& BaseUIViewController::ensureHUD(const std::shared_ptr<ui::View>& host, bool drawsPanel) {
  // An existing overlay is returned unchanged, so host and drawsPanel matter only at creation.
  // Text put on an overlay made by showWaitingHUD therefore gets no panel, and the frame stays
  // that of the first host even when a caller adds the overlay to another view.
  if (HUD_) return *HUD_;
  auto hud = std::make_shared<ui::ProgressHUD>(host->bounds());
  const ui::Size hostSize = host->frame().size;
  // The centre is in the host's own coordinates, so only the size counts: a 320 by 480 host placed
  // at (0, 64) gives (160, 240), wherever the host itself sits.
  hud->setCenter({hostSize.width / 2, hostSize.height / 2});
  // Indeterminate: the busy animation, started, in the overlay's middle.
  const auto busy = WaitingAnimationView::withFrame({});
  busy->startAnimating();
  hud->setIndicator(busy);
  hud->setOpacity(kHUDOpacity);
  hud->setDrawsPanel(drawsPanel);
  // The delegate link brings hudWasHidden back to this screen, which is how an overlay that hides
  // after a delay gets detached and HUD_ cleared.
  hud->setDelegate(std::static_pointer_cast<BaseUIViewController>(shared_from_this()));
  hud->show(true);
  HUD_ = std::move(hud);
  return *HUD_;
}

void BaseUIViewController::showWaitingHUD() { showWaitingHUDInView(view()); }

void BaseUIViewController::showWaitingHUDInView(const std::shared_ptr<ui::View>& host,
                                                const std::shared_ptr<ui::View>& belowView) {
  if (!host) return;
  ensureHUD(host, false);
  // The overlay goes beneath belowView only if that view is a direct child of host and not the
  // overlay itself. Otherwise it is added to host in the ordinary way.
  if (belowView && belowView != HUD_ && belowView->superview() == host) {
    host->insertSubviewBelow(HUD_, belowView.get());
  } else {
    host->addSubview(HUD_);
  }
}

void BaseUIViewController::showWaitingHUDWithText(const std::string& text) {
  const auto host = view();
  auto& hud = ensureHUD(host, true);
  host->addSubview(HUD_);
  setHUDText(hud, text);
}

void BaseUIViewController::showWaitingHUDWithText(const std::string& text, float seconds) {
  showWaitingHUDWithText(text);
  // HUD_ is set at this point because the call above created or reused it. The hide is only
  // scheduled, and the overlay stays up for the given seconds.
  HUD_->hide(true, seconds);
}

void BaseUIViewController::showWaitingAutoDismissHUDWithText(const std::string& text) {
  showWaitingAutoDismissHUDWithText(text, view(), {});
}

void BaseUIViewController::showWaitingAutoDismissHUDWithText(const std::string& text,
                                                             const std::shared_ptr<ui::View>& host,
                                                             std::function<void()> finished) {
  if (!host) return;
  auto& hud = ensureHUD(host, true);
  host->addSubview(HUD_);
  // The hide and the finished call below are two separate timers of equal length. Taking the
  // overlay away early with hideWaitingHUD does not stop finished from running.
  hud.hide(true, kHUDAutoDismissSeconds);
  if (finished) {
    // Holds the screen until the call has run; never cancelled.
    platform::RunLoop::main().performAfterDelay(
        this, kWaitingHUDFinished, platform::seconds(kHUDAutoDismissSeconds),
        [self = shared_from_this(), finished = std::move(finished)] { finished(); });
  }
  setHUDText(hud, text);
}

void BaseUIViewController::hideWaitingHUD() {
  if (!HUD_) return;
  // The member is emptied before hide, so a callback arriving during that call finds HUD_ no
  // longer pointing at this overlay. The local pointer keeps the overlay alive until it is
  // detached, and a show that follows builds a fresh one.
  const auto hud = std::move(HUD_);
  HUD_ = nullptr;
  hud->hide(true);
  hud->setDelegate({});
  hud->removeFromSuperview();
}

void BaseUIViewController::hudWasHidden(ui::ProgressHUD& hud) {
  // Detaching the overlay and clearing HUD_ may drop its last owners, so this reference keeps it
  // alive until the method returns.
  const auto keep = std::static_pointer_cast<ui::ProgressHUD>(hud.shared_from_this());
  hud.removeFromSuperview();
  hud.setDelegate({});
  // Cleared only when it is the same overlay, so a late callback from an older one cannot make the
  // screen lose track of its successor.
  if (HUD_.get() == &hud) HUD_ = nullptr;
}

// ---- The text bubble -----------------------------------------------------------------------------

void BaseUIViewController::showAutoDismissTextAlert(const std::optional<std::string>& text) {
  showAutoDismissTextAlert(text, view());
}

void BaseUIViewController::showAutoDismissTextAlert(const std::optional<std::string>& text,
                                                    const std::shared_ptr<ui::View>& host) {
  // Only a missing text or host is turned away. An empty string passes and still replaces the
  // current bubble.
  if (!text || !host) return;
  if (textAlertView_) {
    textAlertView_->removeFromSuperview();
    textAlertView_ = nullptr;
  }
  // The previous bubble's timer may still be pending. Left running, it would fade the new bubble
  // before its time was up.
  platform::RunLoop::main().cancelPerforms(this, kHideTextAlert);

  const TextBubbleLayout layout = TextBubbleLayout::measure(*text, host->frame().size);
  auto container = std::make_shared<ui::View>(layout.containerFrame);
  container->setBackgroundColor(ui::Color::clear());
  container->setOpaque(true);
  auto panel = std::make_shared<ui::View>(container->bounds());
  panel->setBackgroundColor(ui::Color::black());
  // The alpha is set on the panel and not on the container, so the white text stays at full
  // strength. The fades change the container's alpha, which takes panel and text together.
  panel->setAlpha(kBubblePanelAlpha);
  // The text view of the bubble: read-only, untouchable, centred white text.
  auto textView = std::make_shared<ui::Label>(layout.textViewFrame);
  textView->setUserInteractionEnabled(false);
  textView->setBackgroundColor(ui::Color::clear());
  textView->setTextColor(ui::Color::white());
  textView->setTextAlignment(ui::TextAlignment::Center);
  textView->setFont(TextBubbleLayout::font());
  textView->setNumberOfLines(0);
  textView->setLineBreakMode(ui::LineBreakMode::WordWrap);
  textView->setText(*text);
  container->addSubview(panel);
  container->addSubview(textView);
  container->setCornerRadius(kBubbleCornerRadius);
  // The rounded corners belong to the container while the black fill is a child, so without
  // clipping the panel would show square corners.
  container->setClipsToBounds(true);

  host->addSubview(container);
  textAlertView_ = container;
  showViewWithSimpleAnimation({container}, kBubbleFadeInSeconds);
  // The delay counts from now, while the fade-in is starting, so kBubbleShowSeconds includes
  // kBubbleFadeInSeconds.
  platform::RunLoop::main().performAfterDelay(std::static_pointer_cast<BaseUIViewController>(shared_from_this()),
                                              kHideTextAlert, platform::seconds(kBubbleShowSeconds),
                                              [](BaseUIViewController& self) { self.hideTextAlert(); });
}

void BaseUIViewController::hideTextAlert() {
  // textAlertView_ is left set after the fade. The next showAutoDismissTextAlert removes that
  // bubble, finished or not, and replaces the pointer.
  const auto faded = textAlertView_;
  if (!faded) return;
  // Only this bubble leaves when its fade ends, whatever replaced it meanwhile.
  // Held weakly: the bubble's own animation keeps this completion.
  hideViewWithSimpleAnimation({faded}, kBubbleFadeOutSeconds, [weakFaded = std::weak_ptr<ui::View>(faded)] {
    if (const auto bubble = weakFaded.lock()) bubble->removeFromSuperview();
  });
}

namespace {
// Every view's alpha to `from` at once, then to `to` over `seconds` in one named block.
void fadeViews(const std::vector<std::shared_ptr<ui::View>>& views, double from, double to, const char* name,
               double seconds, std::function<void()> finished) {
  // Done outside the animation block so that the start value applies without a transition. A view
  // caught halfway through another fade jumps to it: hiding one at alpha 0.4 first sets it to 1.
  for (const auto& v : views) v->setAlpha(from);
  ui::AnimationParams params;
  params.name = name;
  params.duration = seconds;
  // The completion's flag is ignored, so finished runs whichever value the animation reports.
  if (finished) params.completion = [finished = std::move(finished)](bool) { finished(); };
  ui::animate(params, [&] {
    for (const auto& v : views) v->setAlpha(to);
  });
}
}  // namespace

void BaseUIViewController::showViewWithSimpleAnimation(const std::vector<std::shared_ptr<ui::View>>& views,
                                                       double duration, std::function<void()> finished) {
  fadeViews(views, 0, 1, kShowViewAnimationName, duration, std::move(finished));
}

// The duration argument has no effect here: each hide lasts kBubbleFadeOutSeconds.
void BaseUIViewController::hideViewWithSimpleAnimation(const std::vector<std::shared_ptr<ui::View>>& views,
                                                       double /*duration*/, std::function<void()> finished) {
  fadeViews(views, 1, 0, kHideViewAnimationName, kBubbleFadeOutSeconds, std::move(finished));
}

// ---- Navigation ----------------------------------------------------------------------------------

void BaseUIViewController::alertViewExist() {
  // Despite the name this reports nothing; it dismisses alerts with button index 0. Only direct
  // subviews of each window are looked at, so an alert nested deeper stays.
  for (const auto& window : ui::Application::shared().windows()) {
    // A copy: each dismissal takes an alert out of the window.
    for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(window->subviews())) {
      if (const auto alert = std::dynamic_pointer_cast<CommandAlertView>(subview)) {
        alert->dismissWithClickedButtonIndex(0, false);
      }
    }
  }
}

void BaseUIViewController::customPushViewController(const std::shared_ptr<ui::ViewController>& screen, bool animated) {
  alertViewExist();
  // The push goes to the root stack, whichever stack this screen is in. Without a root the screen
  // is not shown and only a warning is logged, though the alerts are already gone.
  if (const auto root = ScreenHooks::rootNavigationController()) {
    root->customPushViewController(screen, animated);
  } else {
    platform::Log::warn("push of %s without a root navigation stack", screen ? screen->className().c_str() : "nothing");
  }
}

void BaseUIViewController::customPushViewController(const std::shared_ptr<ui::ViewController>& screen,
                                                    const std::function<void()>& completed) {
  customPushViewController(screen, true);
  // Runs as soon as the push call returns, without waiting for the animation, and also when there
  // was no root stack to push on.
  if (completed) completed();
}

namespace {

// The layouts' actions that leave a screen: back, close and skip buttons, and the registration
// success page's one way on (it enters the app; a pop would lead back to the finished registration).
constexpr std::string_view kWayBackActions[] = {
    "backButtonEvent:", "clickToBack:", "onClickedBackButton:", "onBack:", "goback:", "onClickedSkipButton:",
    "closeViewClick:", "closeButtonEvent:", "closeBtnClick:", "clickToClose:", "close:", "clickToQuit:",
    "exitFromParentView:", "enterKuvKuvButton:",
    // Panels and dialogs over a screen close before the screen goes: their cancel, or the
    // catcher of taps around them.
    "onClickCancelExchangeKuvCoins:", "onTapToHideChatPannel:", "onTapToHideGiftView:"};

std::shared_ptr<platform::ui::Control> findWayBack(const std::shared_ptr<platform::ui::View>& view) {
  // A hidden, nearly transparent or untouchable view rules out its whole subtree, so a control the
  // user could not tap is not picked.
  if (view->isHidden() || view->alpha() < 0.01 || !view->isUserInteractionEnabled()) return nullptr;
  const auto subviews = view->subviews();
  // Subviews are drawn in order with the last on top, so searching backwards finds the front one
  // first. With children [back button, panel with a cancel button], the first back request finds
  // the cancel; once the panel is hidden, the next finds the back button.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (auto found = findWayBack(*it)) return found;
  }
  auto control = std::dynamic_pointer_cast<platform::ui::Control>(view);
  // Checked after the children, so a disabled control is not chosen itself but a matching control
  // inside it still can be.
  if (!control || !control->isEnabled()) return nullptr;
  // The order of the names carries no priority: one match is enough, and the position in the view
  // tree decides which control wins.
  for (std::string_view name : kWayBackActions) {
    if (control->hasActionNamed(name, platform::ui::ControlEventTouchUpInside)) return control;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<platform::ui::Control> BaseUIViewController::wayBackControl(
    const std::shared_ptr<platform::ui::View>& view) {
  return view ? findWayBack(view) : nullptr;
}

// Predicts what handleBack would do without doing it. Both must test the same conditions in the
// same order, or a back request would be announced as handled and then not be. The isViewLoaded
// test comes first so that asking does not load the view.
platform::ui::BackAnswer BaseUIViewController::backAnswer() {
  if (showsBackOverlay()) return platform::ui::BackAnswer::kGoes;
  return isViewLoaded() && wayBackControl(view()) ? platform::ui::BackAnswer::kGoes : platform::ui::BackAnswer::kPass;
}

bool BaseUIViewController::handleBack() {
  if (showsBackOverlay()) {
    closeBackOverlay();
    return true;
  }
  if (!isViewLoaded()) return false;
  const auto control = wayBackControl(view());
  if (!control) return false;
  // Fires the control's own touch-up action, so the screen leaves through the same code as a real
  // tap, including any cleanup done there.
  control->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
  return true;
}

void BaseUIViewController::customPopViewController() { customPopViewControllerWithLevel(1, true); }

void BaseUIViewController::customPopViewControllerWithLevel(int64_t level, bool animated) {
  alertViewExist();
  // Pops use the stack this screen is in. If that is missing or of another type, nothing is
  // popped, but open alerts have still been dismissed.
  if (const auto stack = std::dynamic_pointer_cast<QVNavigationController>(navigationController())) {
    stack->customPopViewControllerWithLevel(level, animated);
  }
}

void BaseUIViewController::customPopViewControllerCompleted(const std::function<void()>& completed) {
  customPopViewController();
  // Called right after the pop is requested, even if no stack was there to pop, so it must not
  // assume that the transition has ended.
  if (completed) completed();
}

void BaseUIViewController::setNavigationControllerDragEnabled(bool enabled) {
  // The setting is stored on the shared root stack, not on this screen, so it stays in force for
  // other screens until it is changed again.
  if (const auto root = ScreenHooks::rootNavigationController()) root->setCanDragBack(enabled);
}

// ---- Room entry and small utilities ------------------------------------------------------------

void BaseUIViewController::enterLiveRoomWithRoomItem(const std::shared_ptr<QVRoomItem>& roomItem,
                                                     const std::optional<std::string>& targetMicUserID) {
  const auto room = ScreenHooks::makeLiveRoomScreen(roomItem, targetMicUserID);
  // Without a room screen the user stays where they are. The alerts also remain, since they are
  // dismissed only in the push below.
  if (!room) {
    platform::Log::warn("room entry without a room screen");
    return;
  }
  customPushViewController(room, true);
}

bool BaseUIViewController::checkNetIsEnable() { return NetConfiguration::sharedNetConfig().checkNetIsEnable(); }

bool BaseUIViewController::checkIsEmptyText(const std::optional<std::string>& text) {
  if (!text) return true;
  // Only spaces and tabs count as blank: a missing text, "" and " \t" are empty, while "\n" is
  // not.
  return text->find_first_not_of(" \t") == std::string::npos;
}

int64_t BaseUIViewController::millisecondsSince1970(std::chrono::system_clock::time_point time) {
  // Times before 1970 are negative, and there floor differs from a plain cast: -1.5 ms becomes -2,
  // where duration_cast would give -1.
  const auto sinceEpoch = time.time_since_epoch();
  // Cut towards the past, never rounded up (also before 1970).
  return std::chrono::floor<std::chrono::milliseconds>(sinceEpoch).count();
}

int64_t BaseUIViewController::getCurrTimeInterval() { return millisecondsSince1970(std::chrono::system_clock::now()); }
