/*
 * Keeps two send buttons and their badges in step with the user's flowers and package gifts, and
 * runs the checks a tap must pass before anything is sent. Flower counts come from the room's
 * members object and are kept in flowerNumber_, while vote counts are read from the package holder
 * whenever they are needed. A tap handler stops at its first failed check, either silently, with a
 * tip through the delegate or with an alert. The login alert comes back through commandAlert(),
 * which posts the notification that leads to the login screen.
 */
#include "gifts/flowers/FlowerSendPanel.h"

#include "gifts/panel/GiftSendChain.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/WeakCallback.h"
#include "platform/ui/LayoutBindings.h"
#include "roomkit/GiftResources.h"
#include "roomkit/LoginLabels.h"
#include "roomkit/RoomNotifications.h"

namespace ui = platform::ui;

namespace {

// Posted by nobody in the system, observed all the same: a fresh package list.
constexpr char kPackageRequestSucceededNotification[] = "pakagegiftrequestsuccess";

}  // namespace

FlowerSendPanel::FlowerSendPanel(RoomContextPtr context, std::shared_ptr<GiftPanelServices> services)
    : RoomGiftSheet(kLayoutName, std::move(context), std::move(services)) {}

// The table holds member pointers, not objects, so one static copy serves all panels of this
// class.
const ui::LayoutBindings& FlowerSendPanel::layoutBindings() const {
  using C = FlowerSendPanel;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("sendFlowerButton", &C::sendFlowerButton_)
                                              .outlet("sendVotesButton", &C::sendVotesButton_)
                                              .outlet("backgroundHoldView", &C::backgroundHoldView_)
                                              .outlet("tipsImageView", &C::tipsImageView_)
                                              .action("onClickedSendFlowerButton:", &C::onClickedSendFlowerButton)
                                              .action("onClickedSendVotesButton:", &C::onClickedSendVotesButton);
  return table;
}

void FlowerSendPanel::observe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // The callbacks hold the panel weakly, so observing does not keep it alive.
  const std::weak_ptr<FlowerSendPanel> weak = self();
  for (const char* name : {kPackageGiftNumberChangedNotification, kPackageRequestSucceededNotification}) {
    observers_.push_back(center.observe(
        name, nullptr, platform::bindWeak(weak, [](FlowerSendPanel& p, const auto&) { p.refreshVotes(); })));
  }
  if (context_ && context_->members) {
    observers_.push_back(context_->members->observeFlowerNumber(
        platform::bindWeak(weak, [](FlowerSendPanel& p) { p.onNewFlowerCount(); })));
  }
}

void FlowerSendPanel::viewDidLoad() {
  QVFlowerSendViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::clear());
  // The votes button stays hidden until refreshVotes() finds package gifts that may be shown in
  // the room.
  sendVotesButton_->setHidden(true);
  if (tipsImageView_) tipsImageView_->setHidden(true);
  // The badge is made once. The loadFlowerNumberView() call below switches it from spinner to
  // number in the same pass, so a panel without a count yet shows 0.
  if (!liveFlowerNumberView_) {
    liveFlowerNumberView_ = LiveFlowerNumberView::make(kFlowerBadgeFrame);
    liveFlowerNumberView_->setType(0);
    backgroundHoldView_->addSubview(liveFlowerNumberView_);
  }
  loadFlowerNumberView();
}

void FlowerSendPanel::hidenFlowerView() { view()->setHidden(true); }

void FlowerSendPanel::showFlowerView() { view()->setHidden(false); }

// A count can arrive before the view is loaded. It then stays in flowerNumber_, and viewDidLoad()
// shows it by calling this method again.
void FlowerSendPanel::loadFlowerNumberView() {
  if (!isViewLoaded() || !liveFlowerNumberView_) return;
  liveFlowerNumberView_->setType(1);
  liveFlowerNumberView_->setFlowerNumber(services_->isLogin() ? flowerNumber_ : 0);
  flowerImageName_ = flowerNumber_ != 0 ? kFlowersLeftImage : kNoFlowersImage;
  sendFlowerButton_->setBackgroundImage(ui::Image::named(flowerImageName_), ui::ControlStateNormal);
}

// Updates are ignored while the user is logged out, so the stored count keeps its last value;
// without a members object it becomes 0.
void FlowerSendPanel::onNewFlowerCount() {
  if (!services_->isLogin()) return;
  flowerNumber_ = context_ && context_->members ? context_->members->flowerNumber() : 0;
  loadFlowerNumberView();
}

// Empty both when nobody holds the shown microphone and when there is no members object; the tap
// handlers treat the two alike.
std::optional<std::string> FlowerSendPanel::micUser() const {
  return context_ && context_->members ? context_->members->currentMicUserID() : std::nullopt;
}

// False when the delegate is gone, otherwise the delegate's own answer.
bool FlowerSendPanel::tell(const std::string& tip) {
  auto d = delegate_.lock();
  return d && d->sendingflowerNumberInfomationWithTips(tip);
}

// The order of the checks decides what the user is told: a guest gets the login prompt before any
// tip, and an empty microphone is reported before an empty allowance.
void FlowerSendPanel::onClickedSendFlowerButton(ui::Control& /*sender*/) {
  if (!services_->networkReachable()) return;
  if (!services_->isLogin()) {
    showLoginPrompt();
    return;
  }
  const auto mic = micUser();
  if (!mic) {
    tell(kNoMicFlowerTip);
    return;
  }
  if (flowerNumber_ <= 0) {
    tell(kNoFlowersTip);
    return;
  }
  // Set here when a flower goes out; setIsFlowerAnimating() is how the flag is cleared again.
  isFlowerAnimating_ = true;
  if (auto d = delegate_.lock()) d->presentAnimationRecieveSendFlower();
  platform::Analytics::shared().event("sendFlower", {{"label", "送花"}});
  if (context_ && context_->actions) context_->actions->sendFlowers(GiftCounts::integerOf(mic), 1);
  // The count drops at once, without waiting for the server: 5 becomes 4, 1 becomes 0. The next
  // observed count replaces this local figure.
  flowerNumber_ = flowerNumber_ < 2 ? 0 : flowerNumber_ - 1;
  loadFlowerNumberView();
}

// Without showable package gifts the button, the tip and the badge are all hidden. Otherwise they
// are shown again and the badge and button picture follow the current vote count.
void FlowerSendPanel::refreshVotes() {
  if (!isViewLoaded()) return;
  const auto packages = services_->packageGifts();
  if (!packages || !packages->showGiftInLiveRoom()) {
    sendVotesButton_->setHidden(true);
    if (tipsImageView_) tipsImageView_->setHidden(true);
    if (liveVotesNumberView_) liveVotesNumberView_->setHidden(true);
    return;
  }
  sendVotesButton_->setHidden(false);
  if (tipsImageView_) {
    tipsImageView_->setHidden(false);
    // Once the tip has been retired it is dropped, not just hidden, which is why uses of
    // tipsImageView_ test for null.
    if (platform::UserDefaults::standard().hasKey(kTipsSeenKey)) {
      tipsImageView_->removeFromSuperview();
      tipsImageView_.reset();
    }
  }
  // Made on the first refresh that has something to show; until then liveVotesNumberView_ is null.
  if (!liveVotesNumberView_) {
    liveVotesNumberView_ = LiveFlowerNumberView::make(kVotesBadgeFrame);
    liveVotesNumberView_->setType(services_->isLogin() ? 0 : 1);
    backgroundHoldView_->addSubview(liveVotesNumberView_);
  }
  liveVotesNumberView_->setHidden(false);
  const int32_t votes = packages->getOnlyPackageGiftNum();
  liveVotesNumberView_->setType(1);
  liveVotesNumberView_->setFlowerNumber(votes);
  votesImageName_ = votes != 0 ? kVotesLeftImage : kNoVotesImage;
  sendVotesButton_->setBackgroundImage(ui::Image::named(votesImageName_), ui::ControlStateNormal);
}

void FlowerSendPanel::retireTip() {
  if (tipsImageView_) {
    tipsImageView_->removeFromSuperview();
    tipsImageView_.reset();
  }
  // Written at once: the tip stays retired across launches.
  platform::UserDefaults::standard().setString(kTipsSeenKey, "1");
}

void FlowerSendPanel::onClickedSendVotesButton(ui::Control& /*sender*/) {
  const auto packages = services_->packageGifts();
  if (!packages || !packages->canSendDailyGift() || !services_->networkReachable()) return;
  // Comes before the login and microphone checks, so a guest's tap retires the tip too.
  retireTip();
  if (!services_->isLogin()) {
    showLoginPrompt();
    return;
  }
  const auto mic = micUser();
  if (!mic) {
    tell(kNoMicGiftTip);
    return;
  }
  if (packages->getOnlyPackageGiftNum() <= 0) {
    lastAlert_ =
        CommandAlertView::create(kNoVotesTitle, std::string(kNoVotesMessage), self(), CommandAlertView::kOneButtonType);
    if (lastAlert_) lastAlert_->show();
    return;
  }
  // Unlike the flower count, the badge is not lowered here; it changes at the next refreshVotes(),
  // which the package count notification triggers.
  packages->sendGiftWithNumber(1, *mic);
  if (auto d = delegate_.lock()) d->presentAnimationRecievesendPkVote();
}

void FlowerSendPanel::showLoginPrompt() {
  lastAlert_ = CommandAlertView::create("温馨提示", std::string("客官抱歉,您还没有登录帐号哦..."), self(), 0);
  if (!lastAlert_) return;
  // commandAlert() acts on this tag alone, so the tag has to be set for the right button to lead
  // to login.
  lastAlert_->setTag(kLoginAlertTag);
  lastAlert_->setRightButtonTitle(std::string("登录/注册"), std::nullopt, std::nullopt);
  lastAlert_->show();
}

void FlowerSendPanel::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  if (alert.tag() != kLoginAlertTag || clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  platform::Analytics::shared().event("login", {{"label", loginLabelAt(alertViewPosition_)}});
  platform::NotificationCenter::defaultCenter().post(GoToLoginControllerNotificationName);
}
