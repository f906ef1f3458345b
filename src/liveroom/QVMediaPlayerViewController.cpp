// The video area's life, pages and page changes, and the live manager's events.
#include "liveroom/QVMediaPlayerViewController.h"

#include <any>
#include <cstdio>

#include "dataservice/LogCenter.h"
#include "liveroom/LiveRoomDisconnectHandler.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveVideoViewController.h"
#include "liveroom/QVMovieKitView.h"
#include "liveroom/VideoPlacement.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "signalling/CasSessionDelegate.h"

namespace ui = platform::ui;

namespace {

constexpr char kRetryPlayName[] = "retryPlay:";
constexpr char kRecoverPageName[] = "recoverPage";
// The recovery's page move and the arrows' page move take this long (the scroll view's own
// animated move).
constexpr double kPageMoveSeconds = ui::ScrollView::kAnimationSeconds;

// The default usage logger, set by the constructor and called through usageLogger_ by
// didStartUpCheck.
void writeToUsageLog(int32_t code, const LogCenter::Value& v1, const LogCenter::Value& v2, const LogCenter::Value& v3,
                     const LogCenter::Value& v4, const LogCenter::Value& v5, const LogCenter::Value& v6) {
  LogCenter::sharedLogCenter().loggingRoomLiveWithActionCode(code, v1, v2, v3, v4, v5, v6);
}

// Gives nullopt for a missing key or a value of another type: any_cast on a pointer returns null
// where the reference form would throw. A 64-bit value is narrowed to 32 bits.
std::optional<int32_t> intValue(const platform::UserInfo& dict, const char* key) {
  const auto it = dict.find(key);
  if (it == dict.end()) return std::nullopt;
  if (const auto* v = std::any_cast<int>(&it->second)) return *v;
  if (const auto* v = std::any_cast<int32_t>(&it->second)) return *v;
  if (const auto* v = std::any_cast<int64_t>(&it->second)) return static_cast<int32_t>(*v);
  return std::nullopt;
}

// Matches only a stored std::string; a value stored as a plain character pointer gives nullopt,
// like a missing key.
std::optional<std::string> textValue(const platform::UserInfo& dict, const char* key) {
  const auto it = dict.find(key);
  if (it == dict.end()) return std::nullopt;
  if (const auto* v = std::any_cast<std::string>(&it->second)) return *v;
  return std::nullopt;
}

}  // namespace

// Use this rather than the constructor alone: registering as delegate calls shared_from_this,
// which works only once a shared_ptr owns the object, so it cannot be done during construction. A
// null manager is replaced by the one from QVLiveManager::manager().
std::shared_ptr<QVMediaPlayerViewController> QVMediaPlayerViewController::create(std::shared_ptr<QVLiveManager> manager,
                                                                                 std::string nibName) {
  if (!manager) manager = QVLiveManager::manager();
  auto area = std::make_shared<QVMediaPlayerViewController>(std::move(manager), std::move(nibName));
  area->becomeManagerDelegate();
  return area;
}

QVMediaPlayerViewController::QVMediaPlayerViewController(std::shared_ptr<QVLiveManager> manager, std::string nibName)
    : BaseUIViewController(std::move(nibName)), manager_(std::move(manager)), usageLogger_(writeToUsageLog) {}

// shared_from_this no longer works here, so the cleanup must not call helpers that rely on it,
// such as becomeManagerDelegate. The delayed performs are cancelled by address, and
// removeAllGesture does not load a view just to clean it.
QVMediaPlayerViewController::~QVMediaPlayerViewController() {
  platform::RunLoop::main().cancelPerforms(this);
  removeAllGesture();
  // A newer video area may have become the delegate meanwhile: it keeps its events.
  if (manager_ && !manager_->delegate()) manager_->setDelegate({});
}

const ui::LayoutBindings& QVMediaPlayerViewController::layoutBindings() const {
  // One table, built on first use, serves all instances. It ties the layout's "backScrollView"
  // outlet to the member; the methods below check that member for null before using it.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<QVMediaPlayerViewController>().outlet(
      "backScrollView", &QVMediaPlayerViewController::backScrollView_);
  return table;
}

// Called again on page changes and on several manager events, not just at creation, so that this
// area takes the events back if another one became the delegate in between.
void QVMediaPlayerViewController::becomeManagerDelegate() {
  manager_->setDelegate(std::static_pointer_cast<QVMediaPlayerViewController>(shared_from_this()));
}

// ---- Life ----------------------------------------------------------------------------------------

void QVMediaPlayerViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  setVideoHolderViewConfig();
  addGesture();
  // Comes once the area's view exists, because the centred pictures are placed from its bounds.
  initStateViews();
}

void QVMediaPlayerViewController::viewDidUnload() {
  BaseUIViewController::viewDidUnload();
  // The arrows belonged to the view that is gone. Clearing them makes setGuideArrowsShowed build
  // new ones on the next view; the page controllers and the slots' video views are kept.
  buttonLeftArrow_ = nullptr;
  buttonRightArrow_ = nullptr;
}

void QVMediaPlayerViewController::viewDidAppear(bool animated) {
  BaseUIViewController::viewDidAppear(animated);
  // Paired with viewDidDisappear, which passes false under the same condition. Nothing is switched
  // when the current view is not playing.
  if (manager_->currentViewIsPlaying()) manager_->enableShowingViewVideo(true);
}

void QVMediaPlayerViewController::viewDidDisappear(bool animated) {
  BaseUIViewController::viewDidDisappear(animated);
  if (manager_->currentViewIsPlaying()) manager_->enableShowingViewVideo(false);
}

void QVMediaPlayerViewController::setVideoHolderViewConfig() {
  if (!backScrollView_) return;
  backScrollView_->setEnableCircularScroll(true);
  backScrollView_->setControlDelegate(std::static_pointer_cast<QVMediaPlayerViewController>(shared_from_this()));
  // Held weakly because the area owns the scroll view, which keeps this closure; a strong pointer
  // would form a cycle and the area would never be destroyed.
  std::weak_ptr<QVMediaPlayerViewController> weak =
      std::static_pointer_cast<QVMediaPlayerViewController>(shared_from_this());
  backScrollView_->setDataSource([weak](std::size_t page) -> std::shared_ptr<ui::ViewController> {
    if (auto self = weak.lock()) return self->controllerAtIndex(page);
    return nullptr;
  });
  // Set after the data source, so that the source is in place if the scroll view asks for pages.
  backScrollView_->setNumberOfPages(kSlotCount);
  // Drags are measured from the resting offset, the x at which lazyScrollViewDidScroll takes the
  // scroll view to be at rest.
  lastOriginX_ = kRestingOffsetX;
}

void QVMediaPlayerViewController::addGesture() {
  // Without this, a second call would leave two recognizers on the view and one tap would post its
  // notification twice.
  removeAllGesture();
  tapRecognizer_ = std::make_shared<ui::TapGestureRecognizer>();
  tapRecognizer_->addTarget(std::static_pointer_cast<QVMediaPlayerViewController>(shared_from_this()),
                            [](QVMediaPlayerViewController& self, ui::GestureRecognizer&) { self.handleTapGesture(); });
  tapRecognizer_->setDelegate(std::static_pointer_cast<QVMediaPlayerViewController>(shared_from_this()));
  view()->addGestureRecognizer(tapRecognizer_);
}

void QVMediaPlayerViewController::removeAllGesture() {
  const auto loaded = viewIfLoaded();
  if (!loaded) return;
  // A copy of the list, so removing recognizers does not disturb the loop. Every recognizer on the
  // area's view goes, not only tapRecognizer_.
  const auto recognizers = loaded->gestureRecognizers();
  for (const auto& recognizer : recognizers) loaded->removeGestureRecognizer(recognizer.get());
}

std::shared_ptr<QVLiveVideoViewController> QVMediaPlayerViewController::controllerAtIndex(std::size_t page) {
  // The reference binds to the member itself, so the assignment below fills the slot's own field.
  // Any page above 1 picks the third one, so callers must keep to 0 to 2;
  // getVideoBackgroundViewInMicIndex checks this for indexes that come from events.
  auto& controller = page == 0   ? firstVideoViewController_
                     : page == 1 ? secondVideoViewController_
                                 : thirdVideoViewController_;
  if (!controller) {
    controller = std::make_shared<QVLiveVideoViewController>();
    // This tag carries the slot number: showOverlay and showPlayingViewInParentView subtract
    // kPageTagBase from it to know whose status to store.
    controller->view()->setTag(kPageTagBase + static_cast<int>(page));
  }
  return controller;
}

std::shared_ptr<ui::View> QVMediaPlayerViewController::getVideoBackgroundViewInMicIndex(int32_t micIndex) {
  if (!isValidSlot(micIndex)) return nullptr;
  return controllerAtIndex(static_cast<std::size_t>(micIndex))->view();
}

// ---- Called by the room screen ------------------------------------------------------------------

void QVMediaPlayerViewController::showMediaPlayerWithPlayerNumber(int32_t number) {
  // Asking for view() first gets the layout loaded before the outlet is tested.
  if (number < 1 || number > kSlotCount || !view() || !backScrollView_) return;
  // One player keeps three pages but blocks touches on them; two players get two pages and three
  // get three. needShowArrow_ does not touch arrows already on screen: it counts at the next
  // setGuideArrowsShowed.
  backScrollView_->setNumberOfPages(number == 2 ? 2 : 3);
  backScrollView_->setUserInteractionEnabled(number != 1);
  if (number == 1) backScrollView_->setBounces(false);
  needShowArrow_ = number != 1;
}

void QVMediaPlayerViewController::scrollToPage(int64_t page, bool animated) {
  // Remembered before the move, so that when the scroll callbacks report this page
  // dealScrollToNewPage sees nothing new and posts no notification. A negative page moves nothing
  // but is still remembered, so the next page reported counts as new.
  lastPageIndex_ = page;
  if (backScrollView_ && page >= 0) backScrollView_->setPage(static_cast<std::size_t>(page), animated);
}

// Arrows appear only if the caller asks for them and there is more than one player. The duration
// is ignored: they switch at once.
void QVMediaPlayerViewController::setGuideArrowsShowed(bool showed, double /*duration*/) {
  if (!buttonLeftArrow_ || !buttonRightArrow_) makeArrowButtons();
  const bool hidden = !(needShowArrow_ && showed);
  buttonLeftArrow_->setHidden(hidden);
  buttonRightArrow_->setHidden(hidden);
}

// ---- Page changes ------------------------------------------------------------------------------

void QVMediaPlayerViewController::lazyScrollViewDidScroll(ui::LazyScrollView& scrollView, ui::Point visibleOrigin) {
  const auto x = static_cast<int32_t>(visibleOrigin.x);
  // The direction changes only after a move of more than kDirectionStepPoints since the last
  // recorded x, so small jitters do not flip it. A move of exactly that many points still changes
  // nothing.
  if (x - lastOriginX_ > kDirectionStepPoints || lastOriginX_ - x > kDirectionStepPoints) {
    direction_ = x > lastOriginX_ ? Direction::kRight : Direction::kLeft;
    lastOriginX_ = x;
  }
  // At the resting offset a page is settled. The end of deceleration may report the same page
  // again; dealScrollToNewPage drops the repeat.
  if (x == kRestingOffsetX) dealScrollToNewPage(static_cast<int64_t>(scrollView.currentPage()));
}

void QVMediaPlayerViewController::lazyScrollViewDidEndDecelerating(ui::LazyScrollView& /*view*/,
                                                                   std::size_t pageIndex) {
  dealScrollToNewPage(static_cast<int64_t>(pageIndex));
  // The scroll view is back at rest (without telling): the next drag is measured from there.
  lastOriginX_ = kRestingOffsetX;
}

// Turns a finished drag into a change of the current slot. The manager gets the new index before
// the notification goes out, so an observer that asks the manager finds the new slot. The
// direction comes from the last lazyScrollViewDidScroll that passed the step.
void QVMediaPlayerViewController::dealScrollToNewPage(int64_t page) {
  if (page == lastPageIndex_) return;
  lastPageIndex_ = page;
  becomeManagerDelegate();
  manager_->setCurrentMicIndex(static_cast<int32_t>(page));
  platform::NotificationCenter::defaultCenter().post(direction_ == Direction::kRight
                                                         ? ChangeRightMicToCurrentMicNotificationName
                                                         : ChangeLeftMicToCurrentMicNotificationName);
}

void QVMediaPlayerViewController::onClickedLeftArrow() { moveByArrow(true); }
void QVMediaPlayerViewController::onClickedRightArrow() { moveByArrow(false); }

// The arrows step on the ring of three slots whatever the number of pages.
void QVMediaPlayerViewController::moveByArrow(bool left) {
  if (!backScrollView_) return;
  const auto current = static_cast<int64_t>(backScrollView_->currentPage());
  // Adding kSlotCount keeps the left step from going negative: from page 0 it gives (0 + 3 - 1) %
  // 3 = 2, and the right step from page 2 gives 3 % 3 = 0.
  const int64_t page = left ? (current + kSlotCount - 1) % kSlotCount : (current + 1) % kSlotCount;
  // Set before the move, as in scrollToPage: the notification is posted below, and the scroll
  // callbacks must not post another for the same page.
  lastPageIndex_ = page;
  backScrollView_->setPage(static_cast<std::size_t>(page), true,
                           left ? ui::PageTransition::Backward : ui::PageTransition::Forward);
  manager_->setCurrentMicIndex(static_cast<int32_t>(page));
  platform::NotificationCenter::defaultCenter().post(left ? ChangeLeftMicToCurrentMicNotificationName
                                                          : ChangeRightMicToCurrentMicNotificationName);
}

void QVMediaPlayerViewController::handleTapGesture() {
  platform::NotificationCenter::defaultCenter().post(QVTapGestureNotificationName);
}

bool QVMediaPlayerViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& /*recognizer*/,
                                                                      const ui::Touch& touch) {
  // Touches on a button, such as the arrows, are refused, so pressing one does not also count as a
  // tap on the area.
  return !std::dynamic_pointer_cast<ui::Button>(touch.view());
}

// ---- The live manager's events ------------------------------------------------------------------

void QVMediaPlayerViewController::didGotPlayerID(int64_t playerID, bool isShowingMic, uint64_t micIndex, bool isRetry) {
  // Compared at full width before the cast: an index of 2^32 + 1 would otherwise narrow to 1 and
  // pass for a real slot.
  if (micIndex >= static_cast<uint64_t>(kSlotCount)) return;
  const auto slot = static_cast<int32_t>(micIndex);
  becomeManagerDelegate();
  manager_->playWithPlayID(playerID, slot);
  if (isShowingMic) scrollToPage(slot, false);
  // The frame is set here even for a reused view, since kitViewForVideoView places only newly made
  // ones.
  if (auto video = addVideoViewOnTop(manager_->getVideoViewWithIndex(slot), slot)) setVideoViewFrame(*video, slot);
  // The start of the time that didStartUpCheck measures once the player is ready.
  audioInitTime_ = platform::RunLoop::main().now();
  // Raised last, because the video was just added on top. The overlay covers it until
  // didVideoStartToRenderForPlayerID brings the video forward.
  showOverlay(slot, isRetry ? kNoMediaViewTag : kStartingViewTag, std::nullopt);
}

void QVMediaPlayerViewController::didFinishedInitPlayer(int32_t micIndex) {
  if (!isValidSlot(micIndex)) return;
  // Stored without touching the page; with this status a later recovery raises the starting
  // overlay again.
  manager_->setMicPlayStatus(kMicPlayStatusReady, micIndex);
  didStartUpCheck(micIndex);
}

void QVMediaPlayerViewController::didStartUpCheck(int32_t micIndex) {
  const double sinceRequestMs =
      std::chrono::duration<double, std::milli>(platform::RunLoop::main().now() - audioInitTime_).count();
  // Only the excess over the limit is logged, rounded to whole milliseconds: a start 250.4 ms over
  // it logs "250". A start exactly on the limit logs nothing.
  const double beyond = sinceRequestMs - kSlowStartMs;
  if (beyond <= 0 || !usageLogger_) return;
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", beyond);
  usageLogger_(kSlowStartActionCode, manager_->getMicUserPlayIPAndPortWithMicIndex(micIndex), std::string(text),
               manager_->currentRoomID(), std::nullopt, std::nullopt, std::nullopt);
}

void QVMediaPlayerViewController::didVideoStartToRenderForPlayerID(int64_t /*playerID*/, const VideoView& view,
                                                                   int64_t micIndex) {
  if (!isValidSlot(micIndex)) return;
  const auto slot = static_cast<int32_t>(micIndex);
  // Has to come before the next call, which finds the video by searching the page's subviews. With
  // a null view nothing is added, and a video already on the page is shown.
  addVideoViewOnTop(view, slot);
  showPlayingViewInParentView(slot);
  if (backScrollView_) backScrollView_->setScrollEnabled(true);
  becomeManagerDelegate();
  manager_->enableNotShowingViewVideo(false);
}

void QVMediaPlayerViewController::didLostPlayerVideoView(const VideoView& /*view*/, int32_t micIndex) {
  // The video view stays on the page under the overlay. The stored status lets a recovery show the
  // same overlay.
  showOverlay(micIndex, kNoVideoViewTag, kMicPlayStatusNoVideo);
}

void QVMediaPlayerViewController::didNoMedia(int32_t micIndex) {
  if (!isValidSlot(micIndex)) return;
  // No status is stored, so the manager keeps the previous one while the retry is pending.
  showOverlay(micIndex, kNoMediaViewTag, std::nullopt);
  // The retry runs after kNoMediaRetrySeconds, with the slot captured by value. Destroying the
  // area cancels it.
  platform::RunLoop::main().performAfterDelay(
      std::static_pointer_cast<QVMediaPlayerViewController>(shared_from_this()), kRetryPlayName,
      platform::seconds(kNoMediaRetrySeconds),
      [micIndex](QVMediaPlayerViewController& self) { self.retryPlay(micIndex); });
}

void QVMediaPlayerViewController::retryPlay(int32_t micIndex) { manager_->retryPlayWhenNoMediaInMicIndex(micIndex); }

void QVMediaPlayerViewController::didNeedRecoverPlay(int32_t micIndex, const VideoView& view, bool isPlaying) {
  if (!isValidSlot(micIndex)) return;
  hideWaitingHUD();
  becomeManagerDelegate();
  // The stored status is restored first; a playing video is then added above whatever overlay that
  // raised.
  showCurrentViewInParentView(micIndex, manager_->getMicPlayStatusInMicIndex(micIndex));
  if (view && isPlaying) {
    if (auto video = addVideoViewOnTop(view, micIndex)) setVideoViewFrame(*video, micIndex);
  }
  // Other slots are refreshed in place; only the current one moves the scroll view and has its
  // video enabled.
  if (micIndex != manager_->currentMicIndex()) return;
  // Keeps the animated move below from being taken for a user's page change and announced.
  lastPageIndex_ = micIndex;
  if (backScrollView_) backScrollView_->setPage(static_cast<std::size_t>(manager_->currentMicIndex()), true);
  // Waits as long as the page move takes, so the video is enabled when the move is due to have
  // ended.
  platform::RunLoop::main().performAfterDelay(
      std::static_pointer_cast<QVMediaPlayerViewController>(shared_from_this()), kRecoverPageName,
      platform::seconds(kPageMoveSeconds),
      [micIndex](QVMediaPlayerViewController& self) { self.manager_->enablePlayerVideo(true, micIndex); });
}

void QVMediaPlayerViewController::noUserOnMicFor(int32_t micIndex) {
  showOverlay(micIndex, kNoMicUserViewTag, kMicPlayStatusNoPerformer);
}

void QVMediaPlayerViewController::didDisconnectCASSessionWithDict(const platform::UserInfo& dict) {
  // The area does not handle a disconnect itself: it passes it to its parent controller, and drops
  // it if the parent is no LiveRoomDisconnectHandler. A missing type is passed as 0 and a missing
  // message as nullopt.
  auto handler = std::dynamic_pointer_cast<LiveRoomDisconnectHandler>(parentViewController());
  if (!handler) return;
  handler->dealDisconnectFromSrvWithType(intValue(dict, keyCasSessionProtocalDiconnectTypeKey).value_or(0),
                                         textValue(dict, keyCasSessionProtocalMsgKey));
}

void QVMediaPlayerViewController::didEnterBackground(int32_t micIndex) {
  // Same overlay and status as a slot without a performer. Coming back to the foreground raises
  // the retry overlay but leaves this status stored until another event replaces it.
  showOverlay(micIndex, kNoMicUserViewTag, kMicPlayStatusNoPerformer);
}

void QVMediaPlayerViewController::didEnterForeground(int32_t micIndex) {
  showOverlay(micIndex, kRetryViewTag, std::nullopt);
}

void QVMediaPlayerViewController::didEnableVideoPlayer(const VideoView& view, int64_t micIndex) {
  if (!isValidSlot(micIndex)) return;
  const auto slot = static_cast<int32_t>(micIndex);
  // Refreshes the frame only: unlike addVideoViewOnTop, this does not add the view to the page or
  // raise it.
  if (auto video = kitViewForVideoView(view, slot)) setVideoViewFrame(*video, slot);
  if (backScrollView_) backScrollView_->setScrollEnabled(true);
}

// ---- The slot's video view ------------------------------------------------------------------------

std::shared_ptr<QVMovieKitView> QVMediaPlayerViewController::kitViewForVideoView(const VideoView& view,
                                                                                 int32_t micIndex) {
  // Keeps one wrapper per slot and reuses it as long as the engine's view is the same. A null view
  // returns early and leaves the slot's wrapper alone.
  if (!view || !isValidSlot(micIndex)) return nullptr;
  auto& kit = kitViews_[static_cast<std::size_t>(micIndex)];
  if (kit && kit->movieView() == view) return kit;
  // A new engine view (a new engine): the old one's picture is gone for good.
  if (kit) kit->removeFromSuperview();
  kit = QVMovieKitView::create(view);
  // The slot is then left empty, so the next call with an engine view tries again.
  if (!kit) return nullptr;
  // The tag by which showPlayingViewInParentView recognizes the video among the page's subviews.
  kit->setTag(kVideoViewTag);
  // Placed at once: a slot replayed on a new engine shows its new view without a new request.
  setVideoViewFrame(*kit, micIndex);
  return kit;
}

std::shared_ptr<QVMovieKitView> QVMediaPlayerViewController::addVideoViewOnTop(const VideoView& view,
                                                                               int32_t micIndex) {
  auto video = kitViewForVideoView(view, micIndex);
  const auto page = getVideoBackgroundViewInMicIndex(micIndex);
  // The video lands above the overlays, so a caller that wants an overlay seen must raise it
  // afterwards, as didGotPlayerID does.
  if (video && page) page->addSubview(video);
  return video;
}

void QVMediaPlayerViewController::setVideoViewFrame(ui::View& view, int32_t micIndex) {
  // The frame depends on what the manager reports for the slot at this moment, so it has to be set
  // again when the video's size changes. If it does not fill the page, showPlayingViewInParentView
  // puts the black backdrop behind it.
  view.setFrame(VideoPlacement::frameFor(manager_->isStandardSizeInMicIndex(micIndex),
                                         manager_->videoActualSizeInMicIndex(micIndex)));
}
