#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"
#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "roomkit/FlowerPanel.h"
#include "roomkit/GiftAnimations.h"

namespace platform::ui {
class View;
}
class LiveRoomScreenServices;
struct RoomContext;

// The gifts shown over the room: for each gift sent in the room the animation its count and kind
// call for — a super gift's animation file, a rated count's puzzle (its icon drawn as a shape,
// announced by a prompt bar over the public board), the user's own ordinary gift flying its icon —
// queued on one animation player; the user's own package gifts; the flower send view in the video
// area and the flight of each flower sent. For the user's own gift it also confirms a song request
// and logs the gift's value. It observes the room's gift events itself; the room screen hands it
// the video area of each build of its views and answers its hooks. Main thread only; made with
// make() (look-ups, notifications and animations hold it weakly).
class RoomGiftDisplay : public AnimationPlayManagerDelegate,
                        public QVFlowerSendViewControllerDelegate,
                        public QVFlowerViewDelegate,
                        public std::enable_shared_from_this<RoomGiftDisplay> {
 public:
  // Usage-log action of the user's own gift.
  static constexpr int32_t kGiftLogAction = 30000002;
  // The counts of an ordinary gift, and of a package gift, that are drawn as a shape of icons.
  static const std::vector<std::string>& comparedRatedGiftNumber();
  static const std::vector<std::string>& ratedPackageGiftNumber();

  // What it asks of its screen.
  struct Hooks {
    // The room screen's view while it is loaded (own gifts and flowers fly over it), else null.
    std::function<std::shared_ptr<platform::ui::View>()> roomView;
    // The public board's view (prompt bars fly in over it), null without the board.
    std::function<std::shared_ptr<platform::ui::View>()> publicBoardView;
    // The gift panel is open (only then the user's own ordinary gift flies its icon).
    std::function<bool()> giftPanelShown;
    // The user's own gift went out: the gift panel's balance is asked anew.
    std::function<void()> ownGiftSent;
    // A short text that goes by itself.
    std::function<void(const std::string&)> toast;
  };

  static std::shared_ptr<RoomGiftDisplay> make(std::shared_ptr<LiveRoomScreenServices> services,
                                               std::shared_ptr<RoomContext> context, Hooks hooks);

  // The video area of a build of the views: the flower send view moves into it, and a new
  // animation player plays its puzzles over it.
  void attachVideoArea(const std::shared_ptr<platform::ui::View>& videoArea);
  // The views were dropped: the next build makes a new flower send view.
  void dropViews();
  // The room's gift events it shows, from the room's start until stop().
  void start();
  // Drops its observations and cancels the animations playing or queued.
  void stop();

  // Looks the gift up (catalogue, super gifts), then animates it as its kind and count call for.
  void playAnimationWithGiftID(const std::string& giftId, int32_t playCount, const std::string& srcUserID,
                               const std::string& srcUserName);
  // Queues an animation; a new player announces its first puzzle while the public board shows.
  void addNeedToPlayGiftWithPlayItem(const PlayItem& item);
  // The user's own package gift of an ordinary count flies its icon and shows its tip.
  void playDailyGiftAnimationWithGiftID(const std::string& itemId);
  // A flower flies from the send view up to the middle of the video.
  void startSendAnimationWithImage(const platform::ui::ImageRef& image);

  // The animation player's, the flower send view's and a flower's delegate.
  void puzzlePlayFinished() override;
  bool presentAnimationRecieveSendFlower() override;
  bool sendingflowerNumberInfomationWithTips(const std::string& text) override;
  void flowerAnimationDidFinished() override;

  [[nodiscard]] const std::shared_ptr<AnimationPlayManager>& animationPlayManager() const {
    return animationPlayManager_;
  }
  [[nodiscard]] const std::shared_ptr<PromptBarView>& promptBarView() const { return promptBarView_; }
  [[nodiscard]] const std::shared_ptr<QVFlowerSendViewController>& flowerSendViewController() const {
    return flowerSendViewController_;
  }

  struct Key {
   private:
    friend class RoomGiftDisplay;
    Key() = default;
  };
  RoomGiftDisplay(Key, std::shared_ptr<LiveRoomScreenServices> services, std::shared_ptr<RoomContext> context,
                  Hooks hooks);

 private:
  void observe(const char* name, void (RoomGiftDisplay::*handler)(const platform::Notification&));
  void onReceivePresentGoodsNotification(const platform::Notification& n);
  void onReceiveSendDailyGiftNotice(const platform::Notification& n);
  void onNotifyCacheImageGot(const platform::Notification& n);
  void allAnimationPlayCompletedNotification(const platform::Notification& n);
  void animateGift(const std::optional<GiftItem>& gift, bool isSuperGift, int32_t playCount,
                   const std::string& srcUserID, const std::string& srcUserName);
  void flyOwnGiftIcon(const std::string& path);
  // A new prompt bar names the item's sender, count and gift over the public board.
  void playPromptBarWithItem(const PlayItem& item);
  [[nodiscard]] std::shared_ptr<platform::ui::View> roomView() const;

  const std::shared_ptr<LiveRoomScreenServices> services_;
  const std::shared_ptr<RoomContext> context_;
  const Hooks hooks_;
  std::vector<platform::ObserverToken> observers_;
  std::weak_ptr<platform::ui::View> videoArea_;
  std::shared_ptr<AnimationPlayManager> animationPlayManager_;
  std::shared_ptr<QVLiveUserGiftAnimationView> userAnimView_;
  std::shared_ptr<PromptBarView> promptBarView_;
  std::shared_ptr<QVFlowerSendViewController> flowerSendViewController_;
  // Per icon URL being downloaded for a puzzle: the counts of the sends that wait for it.
  std::map<std::string, std::vector<int32_t>> downldingGiftUrlArr_;
};
