/*
 * Buys the first product of a room's coin list and reports each step as a printed line and two
 * snapshots. start() opens the recharge page and polls it; once the list is there, waitForList()
 * leads to buy(), and the success notification leads to answered(), which reads the balance,
 * cleans up through stop() and calls the back callback. Timers and delayed steps refer to this
 * object, so it must be owned by a shared_ptr. The screen is held weakly and looked up again at
 * each step, since it can close in between.
 */
#include "CoinPurchaseWalk.h"

#include <cstdio>

#include "dataservice/ResponseItem.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/WealthItem.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "recharge/RechargeIAPViewController.h"
#include "recharge/RechargeNotifications.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVNavigationController.h"

namespace {

// How often the walk looks whether the list came, and how long a pushed screen or an alert
// takes to settle before its snapshot.
constexpr double kCoinPollSeconds = 0.25;
// Used both before the purchase, for the list, and after it, for the alert.
constexpr double kCoinSettleSeconds = 0.6;

void coinLine(const std::string& text) {
  std::printf("kuvkuv: %s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace

CoinPurchaseWalk::CoinPurchaseWalk(std::shared_ptr<QVNavigationController> navigation, Snapshot snapshot)
    : navigation_(std::move(navigation)), snapshot_(std::move(snapshot)) {}

// The repeating timer and the delayed steps queued for this object are ended with it.
CoinPurchaseWalk::~CoinPurchaseWalk() {
  if (poll_) poll_->invalidate();
  platform::RunLoop::main().cancelPerforms(this);
}

void CoinPurchaseWalk::start(const std::shared_ptr<QVLiveRoomViewController>& room) {
  // Without a room or a navigation controller nothing is opened and no state changes.
  if (!room || !navigation_) return;
  coinLine("coins: opening the room's recharge page");
  room->enterRechargePage();
  // The room chooses which recharge page opens. Any other than the coin list ends the walk here,
  // before the timer and the observer exist.
  const auto screen = std::dynamic_pointer_cast<RechargeIAPViewController>(navigation_->topViewController());
  if (!screen) {
    coinLine("coins: the recharge page is not the coin list; nothing bought");
    return;
  }
  screen_ = screen;
  covers_ = true;
  // Observed before the purchase starts, so its answer cannot be missed. Notifications that come
  // before buy(), or that carry no value, are ignored.
  success_ = platform::NotificationCenter::defaultCenter().observe(
      IAPSuccessNotification, nullptr,
      platform::bindWeak(weak_from_this(), [](CoinPurchaseWalk& self, const std::optional<bool>& accepted) {
        if (self.bought_ && accepted) self.answered(*accepted);
      }));
  poll_ = platform::Timer::scheduledTimer(platform::seconds(kCoinPollSeconds), true,
                                          platform::bindWeak(weak_from_this(), &CoinPurchaseWalk::waitForList));
}

void CoinPurchaseWalk::waitForList() {
  const auto screen = screen_.lock();
  // The page was closed while waiting, so there is nothing left to poll for.
  if (!screen) {
    if (poll_) poll_->invalidate();
    return;
  }
  // The products and the balance must both be there; otherwise the next tick looks again. A list
  // complete after 0.6 seconds is seen at the tick of 0.75.
  if (screen->viewModel().rowCount() == 0 || screen->viewModel().wealthText.empty()) return;
  // The timer repeats, so it is ended before the next step is scheduled; otherwise each further
  // tick would schedule another purchase.
  if (poll_) poll_->invalidate();
  coinLine("coins: the coin list shows " + std::to_string(screen->viewModel().rowCount()) + " products; balance " +
           screen->viewModel().wealthText + " coins");
  // The snapshot comes before the purchase, so it shows the list and not an alert over it.
  platform::RunLoop::main().performAfterDelay(shared_from_this(), "coinList", platform::seconds(kCoinSettleSeconds),
                                              [](CoinPurchaseWalk& self) {
                                                self.snapshot_("coinlist", "of the coin list");
                                                self.buy();
                                              });
}

void CoinPurchaseWalk::buy() {
  // The page can have closed during the delay, so it is looked up again.
  const auto screen = screen_.lock();
  if (!screen || !screen->viewModel().rechargeItem) return;
  const auto item = screen->viewModel().rechargeItem->rechargeIAPItems.front();
  coinLine("coins: buying " + item.kuvCoins + " coins for " + item.rmb + " yuan (" + item.iapId + ")");
  // Set before the click, because the observer drops answers while it is false and an answer could
  // come during the click itself.
  bought_ = true;
  screen->clickRechargeBtnWithItem(item);
}

// Either answer continues the same way; only the printed line and the stored result differ.
void CoinPurchaseWalk::answered(bool accepted) {
  accepted_ = accepted;
  coinLine(accepted ? "coins: paid; the service accepted the receipt"
                    : "coins: paid; the receipt check did not go through, the purchase stays stored for a resend");
  platform::RunLoop::main().performAfterDelay(shared_from_this(), "recharged", platform::seconds(kCoinSettleSeconds),
                                              [](CoinPurchaseWalk& self) {
                                                // The snapshot has to precede stop(), which closes
                                                // the alert it shows. The back callback comes last,
                                                // when the recharge page has been left.
                                                self.snapshot_("recharged", "with the recharge success alert");
                                                self.printBalance("after");
                                                self.stop();
                                                if (self.onBack_) self.onBack_();
                                              });
}

// The text passed in is kept as a bare pointer until the answer comes, so it must outlive the
// request; a string literal does.
void CoinPurchaseWalk::printBalance(const char* when) {
  const auto self = shared_from_this();
  UserCenterRequests::getUserWealthRequestWithTarget(
      self,
      [when](const ResponsePtr& r) {
        if (!r->returnDataArray || r->returnDataArray->empty()) return;
        // The pointer form of any_cast gives null for another type instead of throwing, and then
        // nothing is printed.
        if (const auto* wealth = std::any_cast<WealthItem>(&r->returnDataArray->front())) {
          coinLine(std::string("coins: balance ") + when + ": " + wealth->kuvCoin + " coins");
        }
      },
      [](const ResponsePtr&) { coinLine("coins: the balance could not be read"); });
}

// Ends the polling, the queued steps and the observation first, so none of them acts on a page
// being closed. That part runs even when the page is already gone.
void CoinPurchaseWalk::stop() {
  if (poll_) poll_->invalidate();
  platform::RunLoop::main().cancelPerforms(this);
  success_.reset();
  covers_ = false;
  const auto screen = screen_.lock();
  if (!screen || !navigation_) return;
  BaseUIViewController::alertViewExist();
  // Popped only while the recharge page is on top, so that a screen opened over it, or the room
  // below it, is not removed by mistake.
  if (navigation_->topViewController() == screen) navigation_->popViewControllerAnimated(false);
}
