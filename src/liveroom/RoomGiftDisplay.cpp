/*
 * Turns the room's gift notifications into what is seen over the room. A gift event goes through
 * two look-ups into animateGift, which queues an item on the animation player, flies the user's
 * own icon, or parks the count until the icon is downloaded. Package gift events carry what is
 * needed to choose and go straight to the player or to the flight. The player is made on demand
 * and released when it reports that everything has played, while prompt bars announce its puzzles.
 * Callbacks hold the object weakly, so one that arrives late finds nothing and returns.
 */
#include "liveroom/RoomGiftDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageDownloadOperationItem.h"
#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/RoomEventFields.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Graphics.h"
#include "roomkit/GiftResources.h"
#include "roomkit/RoomContext.h"
#include "roomkit/RoomPanelMaker.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/PresentGoodsItem.h"

namespace ui = platform::ui;

namespace {

// A prompt bar flies in over the public board, from under its top edge up to it.
constexpr ui::Point kPromptBarBegin{160, 98};
// Same x as the start, so the bar moves straight up by 60 points, from y 98 to y 38.
constexpr ui::Point kPromptBarEnd{160, 38};
// The flower send view's place in the video area, lower right.
constexpr ui::Rect kFlowerSendViewFrame{220, 190, 92, 45};
// A sent flower flies from the send view up to the middle of the video.
constexpr double kFlowerSide = 64;
// The flower's centre, in the room view's coordinates, whereas the send view's frame is relative
// to the video area. With side 64 the flower first covers x 268 to 332 and y 218 to 282.
constexpr ui::Point kFlowerStart{300, 250};
// Also a centre: the flight goes 140 points left and 125 up.
constexpr ui::Point kFlowerEnd{160, 125};
constexpr char kFlowerImage[] = "live_flower@2x";

// Matches the exact decimal text, not a threshold: 99 is found through "99", while 100 is not in
// either list.
bool listHoldsCount(const std::vector<std::string>& counts, int32_t count) {
  return std::find(counts.begin(), counts.end(), std::to_string(count)) != counts.end();
}

}  // namespace

const std::vector<std::string>& RoomGiftDisplay::comparedRatedGiftNumber() {
  static const std::vector<std::string> counts = {"33", "66", "99", "188", "521", "999", "1314", "6666", "9999"};
  return counts;
}

// Shorter than the room gift list: 33 and 66 are missing, so a package of 66 is treated as an
// ordinary count although 66 of a room gift draws a shape.
const std::vector<std::string>& RoomGiftDisplay::ratedPackageGiftNumber() {
  static const std::vector<std::string> counts = {"99", "188", "521", "999", "1314", "6666", "9999"};
  return counts;
}

// The object must be owned by a shared_ptr before start() or any delegate is set, because
// weak_from_this() yields an empty pointer otherwise and no callback would reach it.
std::shared_ptr<RoomGiftDisplay> RoomGiftDisplay::make(std::shared_ptr<LiveRoomScreenServices> services,
                                                       std::shared_ptr<RoomContext> context, Hooks hooks) {
  return std::make_shared<RoomGiftDisplay>(Key{}, std::move(services), std::move(context), std::move(hooks));
}

RoomGiftDisplay::RoomGiftDisplay(Key /*key*/, std::shared_ptr<LiveRoomScreenServices> services,
                                 std::shared_ptr<RoomContext> context, Hooks hooks)
    : services_(std::move(services)), context_(std::move(context)), hooks_(std::move(hooks)) {}

// A missing hook reads the same as a view that is not loaded, so callers have to expect null. The
// view is asked for anew each time and not kept here.
std::shared_ptr<ui::View> RoomGiftDisplay::roomView() const { return hooks_.roomView ? hooks_.roomView() : nullptr; }

// The returned token is stored because it carries the observation: clearing observers_ is what
// ends it. The handler is bound weakly, so observing does not keep this object alive.
void RoomGiftDisplay::observe(const char* name, void (RoomGiftDisplay::*handler)(const platform::Notification&)) {
  observers_.push_back(liveroom::center().observe(name, nullptr, platform::bindWeak(weak_from_this(), handler)));
}

void RoomGiftDisplay::start() {
  // Makes a repeated start() harmless; without it each event would be handled twice.
  observers_.clear();
  using G = RoomGiftDisplay;
  observe(QVLivePresentGoodsNotificationName, &G::onReceivePresentGoodsNotification);
  observe(kImageDownloadNotification, &G::onNotifyCacheImageGot);
  observe(AllAnimationPlayCompletedNotification, &G::allAnimationPlayCompletedNotification);
  observe(QVLiveSendDailyVotesGiftSuccessNotificationName, &G::onReceiveSendDailyGiftNotice);
  observe(QVLiveReceiveDailyVotesGiftNotificationName, &G::onReceiveSendDailyGiftNotice);
}

void RoomGiftDisplay::stop() {
  // Goes before the cancelling, so that a completion notice posted meanwhile cannot reset
  // animationPlayManager_ while its own method is still running.
  observers_.clear();
  if (animationPlayManager_) animationPlayManager_->cancelAllAnimation();
}

// ---- Gift events -----------------------------------------------------------------------------------

void RoomGiftDisplay::onReceivePresentGoodsNotification(const platform::Notification& n) {
  const platform::UserInfo dict = liveroom::dictionaryOf(n);
  const std::string giftId = liveroom::textOf(dict, PRESENT_INROOM_GIFT_ID_KEY);
  const std::string sender = liveroom::textOf(dict, PRESENT_INROOM_SRCUSER_ID_KEY);
  const int count = liveroom::intOf(dict, PRESENT_INROOM_GIFT_NUMBER_KEY);
  // Only the sender's own client confirms, logs and refreshes the balance; the animation at the
  // end is for gifts from anybody.
  if (sender == services_->currentUserId()) {
    if (hooks_.ownGiftSent) hooks_.ownGiftSent();
    // Ids compared as numbers ("07" is 7); no toast while either is missing.
    if (const auto songGift = services_->requestSongGiftId();
        songGift && !songGift->empty() && !giftId.empty() &&
        std::atoll(songGift->c_str()) == std::atoll(giftId.c_str()) && hooks_.toast) {
      hooks_.toast("点歌成功");
    }
    if (!giftId.empty()) {
      // A gift that is not found here is not logged, but the animation is still tried below
      // through its own look-up.
      if (const auto gift = services_->getGiftItemWithGiftId(giftId)) {
        const auto& room = context_->viewModel->room.get();
        // The price is text and counts as 0 when absent. With price "50" and count 66 the log gets
        // "66" and then "3300" as the total.
        const int price = std::atoi(gift->gift_Price.value_or("0").c_str());
        // The fields are positional: room id (empty while no room is known), gift id, count, total
        // value, receiver, gift name.
        services_->logRoomLive(
            kGiftLogAction,
            {room ? room->roomId : std::nullopt, giftId, std::to_string(count), std::to_string(count * price),
             liveroom::textOf(dict, PRESENT_INROOM_DSTUSER_ID_KEY), gift->gift_Name});
      }
    }
  }
  playAnimationWithGiftID(giftId, count, sender, liveroom::textOf(dict, PRESENT_INROOM_SRCUSER_NAME_KEY));
}

// The user's own successful package send and a package gift received in the room.
void RoomGiftDisplay::onReceiveSendDailyGiftNotice(const platform::Notification& n) {
  const auto* found = n.value<std::shared_ptr<const PresentGoodsItem>>(kPresentGoodsIDNotificationItemKey);
  if (!found || !*found) return;
  const PresentGoodsItem& event = **found;
  const bool fromMe = event.srcUserItem && event.srcUserItem->userID == services_->currentUserId();
  // A rated count draws a shape whoever sent it; other counts matter only for the user's own send.
  // So 188 from anyone is queued, 5 from this user flies the icon, and 5 from somebody else shows
  // nothing.
  if (listHoldsCount(ratedPackageGiftNumber(), event.goodNumber)) {
    // Without a local icon there is nothing to draw the shape with.
    const auto icon = services_->getGiftIconPathWithItemID(event.baseGoodId);
    if (!icon) return;
    addNeedToPlayGiftWithPlayItem(
        PlayItem{1, *icon, event.goodNumber, *icon, event.srcUserItem ? event.srcUserItem->userName : std::string()});
  } else if (fromMe) {
    playDailyGiftAnimationWithGiftID(event.baseGoodId);
  }
}

// ---- Choosing the animation ------------------------------------------------------------------------

void RoomGiftDisplay::playAnimationWithGiftID(const std::string& giftId, int32_t playCount,
                                              const std::string& srcUserID, const std::string& srcUserName) {
  // Each event keeps the item of its own look-up, also when a later event's look-up answers first.
  services_->selectGiftItemWithGiftId(giftId, [weak = weak_from_this(), giftId, playCount, srcUserID,
                                               srcUserName](const std::optional<GiftItem>& gift) {
    auto self = weak.lock();
    if (!self) return;
    // The gift is copied into the second callback since the reference is good only during this
    // call. The object is locked again there, as it may be gone by the time the second answer
    // comes.
    self->services_->selectSuperGiftList(
        [weak, gift, giftId, playCount, srcUserID, srcUserName](const std::vector<GiftItem>& superGifts) {
          auto self = weak.lock();
          if (!self) return;
          const bool isSuper = std::any_of(superGifts.begin(), superGifts.end(),
                                           [&](const GiftItem& g) { return g.gift_baseGoodId.value_or("") == giftId; });
          self->animateGift(gift, isSuper, playCount, srcUserID, srcUserName);
        });
  });
}

// The kind is decided before the count: a super gift plays its file even for a count of 5. An
// ordinary gift needs a rated count such as 99 for a puzzle; with 5 it flies its icon at most, and
// only for the sender.
void RoomGiftDisplay::animateGift(const std::optional<GiftItem>& gift, bool isSuperGift, int32_t playCount,
                                  const std::string& srcUserID, const std::string& srcUserName) {
  if (!gift) return;  // the catalogue does not hold it
  const std::string icon = gift->gift_Icon.value_or("");
  std::optional<std::string> path;
  if (isSuperGift) {
    path = services_->giftResourcePath(*gift);
    if (!path) {
      // This send is not animated. No count is parked as for icons, so the download only benefits
      // later sends.
      services_->downloadGiftResource(*gift);
      return;
    }
  } else {
    if (!listHoldsCount(comparedRatedGiftNumber(), playCount)) {
      if (srcUserID == services_->currentUserId() && hooks_.giftPanelShown && hooks_.giftPanelShown()) {
        // An icon that is not cached is simply not flown; no download is started for it.
        if (const auto cached = services_->imageCachePath(icon)) flyOwnGiftIcon(*cached);
      }
      return;
    }
    path = services_->imageCachePath(icon);
    if (!services_->imageIsCached(icon)) {
      // The counts wait per URL; one download serves every send of that icon.
      auto& waiting = downldingGiftUrlArr_[icon];
      waiting.push_back(playCount);
      // The count is stored before the request, so even an immediate finish finds it. Do not use
      // `waiting` after this call, because the finish handler erases the entry it refers to.
      if (waiting.size() == 1) services_->downloadImage(icon, this);
      return;
    }
  }
  if (!path) return;
  addNeedToPlayGiftWithPlayItem(PlayItem{isSuperGift ? 0 : 1, *path, playCount, icon, srcUserName});
}

// A finished icon download queues one puzzle per send that waited for it; the URL then leaves
// the list, so a later download of the same icon (another screen's) queues nothing here.
void RoomGiftDisplay::onNotifyCacheImageGot(const platform::Notification& n) {
  const auto* item = n.value<std::shared_ptr<const ImageDownloadOperationItem>>(kImageDownloadItemKey);
  if (!item || !*item) return;
  const auto waiting = downldingGiftUrlArr_.find((*item)->imageUrl);
  if (waiting == downldingGiftUrlArr_.end()) return;
  // Taken out before the erase, which would destroy the list. The entry goes before the error
  // check too, so after a failed download the next send starts a new one instead of waiting for
  // good.
  const std::vector<int32_t> counts = std::move(waiting->second);
  downldingGiftUrlArr_.erase(waiting);
  const int* errorCode = n.value<int>(kImageDownloadErrorCodeKey);
  // A missing error code is treated as a failure, and the waiting sends are dropped.
  if (!errorCode || *errorCode != 0) return;
  for (const int32_t count : counts) addNeedToPlayGiftWithPlayItem(PlayItem{1, (*item)->imagePath, count, {}, {}});
}

// ---- Own gift flights ------------------------------------------------------------------------------

void RoomGiftDisplay::flyOwnGiftIcon(const std::string& path) {
  const auto view = roomView();
  if (!view) return;
  // One view serves flights that overlap; it is made for the first and released when a flight
  // lands.
  if (!userAnimView_) {
    userAnimView_ = makePanel(context_->panels->userGiftAnimationView, view->bounds());
    if (!userAnimView_) return;
    view->addSubview(userAnimView_);
  }
  userAnimView_->playAnimationWithGiftIconPath(path, [weak = weak_from_this()] {
    auto self = weak.lock();
    // With a shared view an earlier landing may already have released it.
    if (!self || !self->userAnimView_) return;
    self->userAnimView_->removeFromSuperview();
    self->userAnimView_.reset();
    // A rated-count icon still downloading now is not animated.
    self->downldingGiftUrlArr_.clear();
  });
}

// The bubble under the flight shows the package's own tip, when it has one.
void RoomGiftDisplay::playDailyGiftAnimationWithGiftID(const std::string& itemId) {
  // Flight and tip are independent: a package without a local icon still shows its text.
  if (const auto path = services_->getGiftIconPathWithItemID(itemId)) flyOwnGiftIcon(*path);
  const auto tips = services_->getGiftToastTipsWithItemID(itemId);
  if (tips && !tips->empty() && hooks_.toast) hooks_.toast(*tips);
}

// ---- Animation player and prompt bars --------------------------------------------------------------

void RoomGiftDisplay::addNeedToPlayGiftWithPlayItem(const PlayItem& item) {
  if (!animationPlayManager_) {
    // A player keeps the two root views it was made with. A video area attached while it is still
    // playing is used only by the next player.
    animationPlayManager_ = makePanel(context_->panels->animationPlayManager, videoArea_.lock(), roomView());
    // The item is lost here, but the next one tries again to make a player.
    if (!animationPlayManager_) return;
    animationPlayManager_->setDelegate(weak_from_this());
    // The first item of a new player is announced only on the public board; the following ones
    // when the puzzle before them ends (puzzlePlayFinished).
    if (context_->viewModel->selectedTab.get() == RoomTab::kPublicBoard) playPromptBarWithItem(item);
  }
  animationPlayManager_->addAnimationWithItem(item);
}

void RoomGiftDisplay::puzzlePlayFinished() {
  // The delegate call alone is not enough: nothing is announced while the puzzle player is still
  // busy.
  if (!animationPlayManager_ || !animationPlayManager_->isPuzzleFinish()) return;
  const auto waiting = animationPlayManager_->puzzleItems();
  if (waiting.empty()) return;
  // The next puzzle stands last, so with {C, B} queued the bar names B.
  playPromptBarWithItem(waiting.back());
}

void RoomGiftDisplay::playPromptBarWithItem(const PlayItem& item) {
  promptBarView_ = makePanel(context_->panels->promptBar);
  if (!promptBarView_) return;
  // The bar is captured weakly because it may hold this callback itself; a strong capture could
  // then keep it alive for good.
  promptBarView_->playPromptAnimationWithSrcUserName(
      item.userName, item.aCount, item.gift_Icon,
      [weak = weak_from_this(), bar = std::weak_ptr<PromptBarView>(promptBarView_)](bool /*filled*/) {
        auto self = weak.lock();
        auto filled = bar.lock();
        if (!self || !filled || !self->animationPlayManager_) return;
        // Asked when the bar is filled, not when it was requested, since the board may have gone
        // in between. The bar is then not flown.
        const auto board = self->hooks_.publicBoardView ? self->hooks_.publicBoardView() : nullptr;
        if (!board) return;
        self->animationPlayManager_->createRootContainerView(board, filled, kPromptBarBegin, kPromptBarEnd);
      });
}

void RoomGiftDisplay::allAnimationPlayCompletedNotification(const platform::Notification& /*n*/) {
  // Releasing the player is what makes the next item count as the first of a new one, with the
  // announcement that goes with it.
  animationPlayManager_.reset();
}

// ---- Flowers ---------------------------------------------------------------------------------------

// Made once per build of the views; every new video area takes it over.
void RoomGiftDisplay::attachVideoArea(const std::shared_ptr<ui::View>& videoArea) {
  // Stored before the early returns, so the next player uses this area even if the flower panel
  // could not be made. Null clears it.
  videoArea_ = videoArea;
  if (!flowerSendViewController_) {
    flowerSendViewController_ = makePanel(context_->panels->flowerSendPanel, context_);
    if (!flowerSendViewController_) return;
    flowerSendViewController_->setDelegate(weak_from_this());
    flowerSendViewController_->view()->setFrame(kFlowerSendViewFrame);
    // Starts hidden, and nothing in this class shows it again.
    flowerSendViewController_->hidenFlowerView();
  }
  if (!videoArea) return;
  videoArea->addSubview(flowerSendViewController_->view());
  videoArea->bringSubviewToFront(flowerSendViewController_->view().get());
}

// Affects the flower send view only; a running player and its queue are left alone. The next
// attachVideoArea() sets up delegate, frame and hidden state afresh.
void RoomGiftDisplay::dropViews() {
  if (flowerSendViewController_) flowerSendViewController_->removeFromParentViewController();
  flowerSendViewController_.reset();
}

bool RoomGiftDisplay::presentAnimationRecieveSendFlower() {
  startSendAnimationWithImage(ui::Image::named(kFlowerImage));
  return true;
}

bool RoomGiftDisplay::sendingflowerNumberInfomationWithTips(const std::string& text) {
  if (hooks_.toast) hooks_.toast(text);
  return true;
}

void RoomGiftDisplay::startSendAnimationWithImage(const ui::ImageRef& image) {
  const auto view = roomView();
  if (!view) return;
  // Kept in no member: the view tree holds the flower during its flight, so several can be in the
  // air together.
  auto flower = makePanel(context_->panels->flowerImageView, image, ui::Size{kFlowerSide, kFlowerSide});
  if (!flower) return;
  // Everything is set before startAnimating(), so the flight has its end points and the landing
  // can be reported.
  flower->setDelegate(weak_from_this());
  flower->setStartPoint(kFlowerStart);
  flower->setEndPoint(kFlowerEnd);
  flower->setCenter(kFlowerStart);
  flower->setAlpha(0);
  view->addSubview(flower);
  flower->startAnimating();
}

void RoomGiftDisplay::flowerAnimationDidFinished() {
  // The send view may have been dropped while the flower was still flying.
  if (flowerSendViewController_) flowerSendViewController_->setIsFlowerAnimating(false);
}
