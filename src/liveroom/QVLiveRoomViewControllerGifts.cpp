// The room screen's choice, preparation and queuing of gift animations.
#include <algorithm>

#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageDownloadOperationItem.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "platform/Log.h"

namespace {

// A prompt bar flies in over the public board, from under its top edge up to it.
constexpr platform::ui::Point kPromptBarBegin{160, 98};
constexpr platform::ui::Point kPromptBarEnd{160, 38};

}  // namespace

const std::vector<std::string>& QVLiveRoomViewController::comparedRatedGiftNumber() {
  static const std::vector<std::string> counts = {"33", "66", "99", "188", "521", "999", "1314", "6666", "9999"};
  return counts;
}

void QVLiveRoomViewController::playAnimationWithGiftID(const std::string& giftId, int32_t playCount,
                                                       const std::string& srcUserID, const std::string& srcUserName) {
  // Each event keeps the item of its own look-up, also when a later event's look-up answers first.
  services_->selectGiftItemWithGiftId(
      giftId, [weak = weakSelf(), giftId, playCount, srcUserID, srcUserName](const std::optional<GiftItem>& gift) {
        auto self = weak.lock();
        if (!self) return;
        self->services_->selectSuperGiftList([weak, gift, giftId, playCount, srcUserID,
                                              srcUserName](const std::vector<GiftItem>& superGifts) {
          auto self = weak.lock();
          if (!self) return;
          const bool isSuper = std::any_of(superGifts.begin(), superGifts.end(),
                                           [&](const GiftItem& g) { return g.gift_baseGoodId.value_or("") == giftId; });
          self->animateGift(gift, isSuper, playCount, srcUserID, srcUserName);
        });
      });
}

void QVLiveRoomViewController::animateGift(const std::optional<GiftItem>& gift, bool isSuperGift, int32_t playCount,
                                           const std::string& srcUserID, const std::string& srcUserName) {
  if (!gift) return;  // the catalogue does not hold it
  const std::string icon = gift->gift_Icon.value_or("");
  std::optional<std::string> path;
  if (isSuperGift) {
    path = services_->giftResourcePath(*gift);
    if (!path) {
      services_->downloadGiftResource(*gift);
      return;
    }
  } else {
    const auto& rated = comparedRatedGiftNumber();
    const bool isRated = std::find(rated.begin(), rated.end(), std::to_string(playCount)) != rated.end();
    if (!isRated) {
      if (srcUserID == services_->currentUserId() && isShowingGiftView_) {
        if (const auto cached = services_->imageCachePath(icon)) flyOwnGiftIcon(*cached);
      }
      return;
    }
    path = services_->imageCachePath(icon);
    if (!services_->imageIsCached(icon)) {
      // The counts wait per URL; one download serves every send of that icon.
      auto& waiting = downldingGiftUrlArr_[icon];
      waiting.push_back(playCount);
      if (waiting.size() == 1) services_->downloadImage(icon, this);
      return;
    }
  }
  if (!path) return;
  addNeedToPlayGiftWithPlayItem(PlayItem{isSuperGift ? 0 : 1, *path, playCount, icon, srcUserName});
}

void QVLiveRoomViewController::flyOwnGiftIcon(const std::string& path) {
  if (!isViewLoaded()) return;
  if (!userAnimView_) {
    userAnimView_ = makePanel(context_->panels->userGiftAnimationView, view()->bounds());
    if (!userAnimView_) return;
    view()->addSubview(userAnimView_);
  }
  userAnimView_->playAnimationWithGiftIconPath(path, [weak = weakSelf()] {
    auto self = weak.lock();
    if (!self || !self->userAnimView_) return;
    self->userAnimView_->removeFromSuperview();
    self->userAnimView_.reset();
    // A rated-count icon still downloading now is not animated.
    self->downldingGiftUrlArr_.clear();
  });
}

void QVLiveRoomViewController::addNeedToPlayGiftWithPlayItem(const PlayItem& item) {
  if (!animationPlayManager_) {
    std::shared_ptr<platform::ui::View> puzzleRoot;
    if (mediaViewController_) puzzleRoot = mediaViewController_->view();
    animationPlayManager_ =
        makePanel(context_->panels->animationPlayManager, puzzleRoot, isViewLoaded() ? view() : nullptr);
    if (!animationPlayManager_) return;
    animationPlayManager_->setDelegate(weakSelf());
    // The first item of a new player is announced only on the public board; the following ones
    // when the puzzle before them ends (puzzlePlayFinished).
    if (isVisiblePublicChatView_) playPromptBarWithItem(item);
  }
  animationPlayManager_->addAnimationWithItem(item);
}

void QVLiveRoomViewController::puzzlePlayFinished() {
  if (!animationPlayManager_ || !animationPlayManager_->isPuzzleFinish()) return;
  const auto waiting = animationPlayManager_->puzzleItems();
  if (waiting.empty()) return;
  playPromptBarWithItem(waiting.back());
}

void QVLiveRoomViewController::playPromptBarWithItem(const PlayItem& item) {
  promptBarView_ = makePanel(context_->panels->promptBar);
  if (!promptBarView_) return;
  promptBarView_->playPromptAnimationWithSrcUserName(
      item.userName, item.aCount, item.gift_Icon,
      [weak = weakSelf(), bar = std::weak_ptr<PromptBarView>(promptBarView_)](bool /*filled*/) {
        auto self = weak.lock();
        auto filled = bar.lock();
        if (!self || !filled || !self->animationPlayManager_ || !self->publicChatWebViewController_) return;
        self->animationPlayManager_->createRootContainerView(self->publicChatWebViewController_->view(), filled,
                                                             kPromptBarBegin, kPromptBarEnd);
      });
}

// The bubble under the flight shows the package's own tip, when it has one.
void QVLiveRoomViewController::playDailyGiftAnimationWithGiftID(const std::string& itemId) {
  if (const auto path = services_->getGiftIconPathWithItemID(itemId)) flyOwnGiftIcon(*path);
  const auto tips = services_->getGiftToastTipsWithItemID(itemId);
  if (tips && !tips->empty()) showAutoDismissTextAlert(*tips);
}

// A finished icon download queues one puzzle per send that waited for it; the URL then leaves
// the list, so a later download of the same icon (another screen's) queues nothing here.
void QVLiveRoomViewController::onNotifyCacheImageGot(const platform::Notification& n) {
  const auto* item = n.value<std::shared_ptr<const ImageDownloadOperationItem>>(kImageDownloadItemKey);
  if (!item || !*item) return;
  const auto waiting = downldingGiftUrlArr_.find((*item)->imageUrl);
  if (waiting == downldingGiftUrlArr_.end()) return;
  const std::vector<int32_t> counts = std::move(waiting->second);
  downldingGiftUrlArr_.erase(waiting);
  const int* errorCode = n.value<int>(kImageDownloadErrorCodeKey);
  if (!errorCode || *errorCode != 0) return;
  for (const int32_t count : counts) addNeedToPlayGiftWithPlayItem(PlayItem{1, (*item)->imagePath, count, {}, {}});
}

void QVLiveRoomViewController::allAnimationPlayCompletedNotification(const platform::Notification& /*n*/) {
  animationPlayManager_.reset();
}
