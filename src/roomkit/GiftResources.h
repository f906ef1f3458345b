#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"

// The gift catalogue's sync and the super gifts' animation files (gifts subsystem), as start-up
// and the room use them: `GiftResourceManager` of the gifts. Main thread only.
class GiftResourceManager {
 public:
  virtual ~GiftResourceManager() = default;
  // Brings the catalogue and the animation files up to date (start-up, once per launch).
  virtual void updateGiftResourceData() = 0;
  // The gift's animation file when it is on disk, else nothing.
  [[nodiscard]] virtual std::optional<std::string> giftResourcePathWithGiftItem(const GiftItem& gift) = 0;
  // Fetches one super gift's archive (nothing when it is fetched already or is no super gift).
  virtual void singleGiftDownloadGiftResourceWithGiftItem(const GiftItem& gift) = 0;
  // A catalogue request is out / a sync is under way (the gift panel's waiting indicator).
  [[nodiscard]] virtual bool isLoadingList() const = 0;
  [[nodiscard]] virtual bool isUpdating() const = 0;
};

// The user's package gifts (gifts subsystem): counts and look-ups for the room and its panels,
// and the send of a package gift. "packagegiftnumberchanged" announces every change. Main thread
// only.
class PackageGiftManager {
 public:
  virtual ~PackageGiftManager() = default;
  // Fetches the list; ignored while a request is out.
  virtual void sendPackageGiftInfoRequest() = 0;
  // The gifts of the last answer (nothing when empty) / those with a count above 0.
  [[nodiscard]] virtual std::optional<std::vector<GiftItem>> getPackageItemList() const = 0;
  [[nodiscard]] virtual std::optional<std::vector<GiftItem>> getUseablePackageItemList() const = 0;
  // The first gift of the last answer offered in the live room.
  [[nodiscard]] virtual std::optional<GiftItem> getPackageGiftItem() const = 0;
  [[nodiscard]] virtual bool showGiftInLiveRoom() const = 0;
  // The sum of every count (the chat panel's badge); of the live-room gifts' counts (0 while a
  // request is out); of one goods id (0 while a request is out).
  [[nodiscard]] virtual int64_t getToaleNumOfPackageGift() const = 0;
  [[nodiscard]] virtual int32_t getOnlyPackageGiftNum() const = 0;
  [[nodiscard]] virtual int64_t getPackageNumWithItemID(const std::string& goodsId) const = 0;
  // Look-ups by base goods id (the room protocol's gift id): the gift, the cached icon's path.
  [[nodiscard]] virtual std::optional<GiftItem> getPackageGiftItemWithID(const std::string& baseGoodId) const = 0;
  [[nodiscard]] virtual std::optional<std::string> getGiftIconPathWithItemID(const std::string& baseGoodId) const = 0;
  // The tip shown after a send, by goods id.
  [[nodiscard]] virtual std::optional<std::string> getGiftToastTipsWithItemID(const std::string& goodsId) const = 0;
  // Sends `count` of the first live-room gift that has some left / of the given gift.
  virtual void sendGiftWithNumber(int64_t count, const std::string& userId) = 0;
  virtual void sendGiftWithNumber(int64_t count, const std::string& userId, const std::string& goodsId,
                                  const std::string& baseGoodsId) = 0;
  // NO between a send and its answer.
  [[nodiscard]] virtual bool canSendDailyGift() const = 0;
  // A list request is out.
  [[nodiscard]] virtual bool isLoading() const { return false; }
};

// Posted (no object, no user info) whenever the package counts may have changed.
inline constexpr char kPackageGiftNumberChangedNotification[] = "packagegiftnumberchanged";

// The answers to the user's own package send, posted by the live room: success with the send's
// PresentGoodsItem under "kPresentGoodsIDNotificationItemKey" in the user info; failure.
inline constexpr char QVLiveSendDailyVotesGiftSuccessNotificationName[] =
    "QVLiveSendDailyVotesGiftSuccessNotificationName";
inline constexpr char QVLiveSendDailyVotesGiftFailNotificationName[] = "QVLiveSendDailyVotesGiftFailNotificationName";
