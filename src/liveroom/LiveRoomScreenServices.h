#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"
#include "dataservice/RequestItem.h"
#include "dataservice/UserItem.h"

// What the room screen takes from the rest of the application besides the live manager: its
// HTTP requests (through DataCenter), the room-query manager's chat-server look-up, the
// network kind, the login state, the usage log and the wall clock. DefaultLiveRoomScreenServices
// answers with the real subsystems; unit tests with a recording double. Main thread only.
class LiveRoomScreenServices {
 public:
  using Target = std::weak_ptr<void>;
  // The network kind of `reachabilityStatus`.
  enum NetworkKind : int { kWifi = 0, kMobile = 1, kNone = 2 };

  virtual ~LiveRoomScreenServices() = default;

  virtual void searchRoom(const std::string& keyword, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  virtual void roomInfo(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  virtual void followRoomState(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  virtual void followRoom(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  virtual void unfollowRoom(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  // Drops every request made for `target`: its answers never arrive.
  virtual void cancelRequests(const std::shared_ptr<void>& target) = 0;
  // The room-query manager's chat-server look-up; answered by its notifications.
  virtual void requestCasAddr(const std::string& roomId) = 0;
  // The user's package gifts are fetched again (the gift panel reads them).
  virtual void sendPackageGiftInfoRequest() = 0;
  [[nodiscard]] virtual int reachabilityStatus() = 0;
  [[nodiscard]] virtual bool checkNetIsEnable() = 0;
  [[nodiscard]] virtual bool isLogin() = 0;
  [[nodiscard]] virtual std::string currentUserId() = 0;
  // The guest identity or the logged-in user; never null.
  [[nodiscard]] virtual std::shared_ptr<const UserItem> currentUser() = 0;
  // Usage log of the live room (LogCenter): values 1 to 6, missing ones nil.
  using LogValues = std::vector<std::optional<std::string>>;
  virtual void logRoomLive(int32_t code, const LogValues& values) = 0;
  // Milliseconds since 1970.
  [[nodiscard]] virtual int64_t nowMs() = 0;

  // ---- Gift catalogue and pictures (for the gift animations) ----------------------------------
  using GiftCompletion = std::function<void(std::optional<GiftItem>)>;
  using GiftListCompletion = std::function<void(std::vector<GiftItem>)>;
  // The catalogue gift of that base goods id; the answer comes later on the main thread.
  virtual void selectGiftItemWithGiftId(const std::string& baseGoodId, GiftCompletion completed) = 0;
  [[nodiscard]] virtual std::optional<GiftItem> getGiftItemWithGiftId(const std::string& baseGoodId) = 0;
  virtual void selectSuperGiftList(GiftListCompletion completed) = 0;
  // Where a super gift's animation file lies once downloaded (none while no resource store exists).
  [[nodiscard]] virtual std::optional<std::string> giftResourcePath(const GiftItem& gift) = 0;
  virtual void downloadGiftResource(const GiftItem& gift) = 0;
  // The picture cache's file of a URL, and whether it holds the picture.
  [[nodiscard]] virtual std::optional<std::string> imageCachePath(const std::string& url) = 0;
  [[nodiscard]] virtual bool imageIsCached(const std::string& url) = 0;
  // Downloads a picture into the cache; "ImageDownloadNotification" tells when it is there.
  virtual void downloadImage(const std::string& url, const void* owner) = 0;

  // ---- Package gifts (PackageGiftManager) ---------------------------------------------------------
  // The package gift of that base goods id, its local icon file and its tip text.
  [[nodiscard]] virtual std::optional<GiftItem> getPackageGiftItemWithID(const std::string& baseGoodId) = 0;
  [[nodiscard]] virtual std::optional<std::string> getGiftIconPathWithItemID(const std::string& itemId) = 0;
  [[nodiscard]] virtual std::optional<std::string> getGiftToastTipsWithItemID(const std::string& itemId) = 0;

  // The base goods id of the song-request gift, from the start-up configuration.
  [[nodiscard]] virtual std::optional<std::string> requestSongGiftId() = 0;
};

// The real subsystems.
std::shared_ptr<LiveRoomScreenServices> makeDefaultLiveRoomScreenServices();
