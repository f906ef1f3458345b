/*
 * Appends four stops that play one visit to the lottery: open it, start a draw, finish the draw,
 * leave. Each stop pairs an action with a check of the state it should lead to, and the order
 * matters, since each action works on what the stop before left on screen. Nothing is kept between
 * them: every step looks the lottery screen up again on top of the navigation stack.
 */
#include "LotteryWalk.h"

#include <memory>

#include "account/AccountScreens.h"
#include "activities/lottery/LotteryScreen.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "recharge/result/ResultAlert.h"
#include "screens/CommandAlertView.h"
#include "screens/QVNavigationController.h"
#include "shell/start/AppDelegate.h"

namespace {

// Null when there is no application or stack, or when another screen is on top; the last stop
// takes that null as its sign of success.
std::shared_ptr<LotteryScreen> lotteryOnTop(const WalkContext& c) {
  const auto stack = c.app ? c.app->qvNavigationController() : nullptr;
  return stack ? std::dynamic_pointer_cast<LotteryScreen>(stack->topViewController()) : nullptr;
}

// The lottery's first-visit prompt, when it shows.
std::shared_ptr<CommandAlertView> lotteryAlert(const WalkContext& c) {
  for (const auto& v : c.app->window()->subviews()) {
    auto alert = std::dynamic_pointer_cast<CommandAlertView>(v);
    if (alert && alert->isVisible() && alert->tag() == LotteryScreen::kEntryPromptTag) return alert;
  }
  return nullptr;
}

}  // namespace

void addLotteryStops(std::vector<WalkStop>& stops) {
  stops.push_back({"lottery", "the lottery: the prize board, the latest wins and the first visit's prompt",
                   [](WalkContext& c) {
                     // From the home, whatever the stops before left open closed.
                     const auto stack = c.app ? c.app->qvNavigationController() : nullptr;
                     BaseUIViewController::alertViewExist();
                     if (const auto window = platform::ui::Application::shared().keyWindow()) {
                       // A copy of the list, because removing a view changes the window's own list
                       // during the loop.
                       const auto overlays = window->subviews();
                       for (const auto& v : overlays) {
                         if (std::dynamic_pointer_cast<ResultAlert>(v)) v->removeFromSuperview();
                       }
                     }
                     if (!stack) return;
                     // Popped without animation, so that the animated push below starts from the
                     // root screen.
                     stack->popToRootViewControllerAnimated(false);
                     stack->customPushViewController(AccountScreens::shared().drawForPrize(), true);
                   },
                   [](WalkContext& c) {
                     const auto screen = lotteryOnTop(c);
                     // The stop is reached once the progress display is gone, the latest wins have
                     // at least one row and the prompt is visible; the screen is tested first
                     // because the later terms dereference it.
                     return screen && !screen->HUD() && screen->winBroadcastVC() &&
                            !screen->winBroadcastVC()->dataArray().empty() && lotteryAlert(c);
                   }});
  stops.push_back({"lottery-draw", "the prize board in the middle of a draw, the cursor running",
                   [](WalkContext& c) {
                     const auto screen = lotteryOnTop(c);
                     const auto alert = lotteryAlert(c);
                     if (!screen || !alert) return;
                     // "立即抽奖", as a finger presses it.
                     alert->dismissWithClickedButtonIndex(CommandAlertView::kRightButtonIndex, false);
                     // The screen is told of the button directly, with the same index as the
                     // dismissal, and this call is what the draw follows from.
                     screen->commandAlert(*alert, CommandAlertView::kRightButtonIndex);
                   },
                   [](WalkContext& c) {
                     const auto screen = lotteryOnTop(c);
                     const auto board = screen ? screen->prizeView() : nullptr;
                     // A count of 4 or more shows the cursor has moved, for example 3 is still too
                     // early. The completed request means the draw has its answer, while
                     // isRunning() keeps out a board that has already stopped.
                     return board && board->isRunning() && board->run().isRequestComplete() &&
                            board->run().count() >= 4;
                   },
                   std::chrono::seconds(15), 0});
  stops.push_back({"lottery-win", "the win view over the lottery: the prize won",
                   [](WalkContext& c) {
                     if (const auto screen = lotteryOnTop(c); screen && screen->prizeView()) {
                       // Takes the steps left in the draw at once, so the stop need not wait for
                       // the cursor to run them out.
                       screen->prizeView()->runRemainingStepsNow();
                     }
                   },
                   [](WalkContext& c) {
                     const auto screen = lotteryOnTop(c);
                     // Having a win view is not enough; it must also be in a window, or it would
                     // not be on display yet.
                     return screen && screen->winPrizeView() && screen->winPrizeView()->window();
                   }});
  stops.push_back({"lottery-left", "home again after the lottery",
                   [](WalkContext& c) {
                     if (const auto screen = lotteryOnTop(c)) {
                       // The win view, if there is one, is closed before its screen is left.
                       if (screen->winPrizeView()) screen->winPrizeView()->closeBtnClick();
                       screen->goback();
                     }
                   },
                   [](WalkContext& c) { return lotteryOnTop(c) == nullptr; }});
}
