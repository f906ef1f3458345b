/*
 * Answers the room screen's service calls from the app's shared subsystems. Room queries and
 * follow changes go out as requests whose replies come back through the ok and fail handlers,
 * while login, network and image cache questions are answered directly from singletons or static
 * helpers. Gift questions go to RoomStores, where the package gift and gift resource stores are
 * optional and are looked up again on each call, so one installed later is picked up. The class
 * has no fields, and the code outside reaches it through the factory at the end.
 */
#include "dataservice/DataCenter.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageFileManager.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/LogCenter.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvDevice.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "roomkit/RoomStores.h"
#include "screens/BaseUIViewController.h"
#include "signalling/CqsSessionManager.h"

namespace {

class DefaultLiveRoomScreenServices : public LiveRoomScreenServices {
 public:
  void searchRoom(const std::string& keyword, Target target, ResponseHandler ok, ResponseHandler fail) override {
    HomeIndexRequests::sendSearchRoomRequestWithKeyword(keyword, "0", std::move(target), std::move(ok),
                                                        std::move(fail));
  }
  void roomInfo(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) override {
    LiveRoomRequests::sendGetRoomInfoRequestWithRoomID(roomId, std::move(target), std::move(ok), std::move(fail));
  }
  void followRoomState(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) override {
    LiveRoomRequests::sendCollectionRoomStateRequestWithRoomId(roomId, std::move(target), std::move(ok),
                                                               std::move(fail));
  }
  void followRoom(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) override {
    LiveRoomRequests::sendAddCollectionRoomRequestWithRoomId(roomId, std::move(target), std::move(ok), std::move(fail));
  }
  void unfollowRoom(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) override {
    LiveRoomRequests::sendCancelCollectionRoomRequestWithRoomId(roomId, std::move(target), std::move(ok),
                                                                std::move(fail));
  }
  // Nothing about running requests is recorded here: the target alone tells DataCenter what to
  // cancel, so pass the same object the requests were started with.
  void cancelRequests(const std::shared_ptr<void>& target) override {
    DataCenter::sharedDataCenter().cancelDataRequest(target);
  }
  void requestCasAddr(const std::string& roomId) override {
    CqsSessionManager::sharedManager()->requestCasAddrWithRoomId(roomId);
  }
  void sendPackageGiftInfoRequest() override {
    // Without the package store the request is dropped and the caller hears nothing about it,
    // since this method returns no result.
    if (const auto& packages = RoomStores::shared().packageGifts) packages->sendPackageGiftInfoRequest();
  }
  int reachabilityStatus() override { return KuvDevice::getReachabilityStatus(); }
  bool checkNetIsEnable() override { return NetConfiguration::sharedNetConfig().checkNetIsEnable(); }
  bool isLogin() override { return UserManager::shareUserManager().isLogin(); }
  std::string currentUserId() override {
    const auto user = UserManager::shareUserManager().userItem();
    // With no user item the id is an empty string, so callers must test for empty before using it
    // as an id.
    return user ? user->userID : std::string();
  }
  std::shared_ptr<const UserItem> currentUser() override {
    auto user = UserManager::shareUserManager().userItem();
    return user ? std::shared_ptr<const UserItem>(user) : std::make_shared<const UserItem>();
  }
  std::optional<std::string> requestSongGiftId() override {
    return NetConfiguration::sharedNetConfig().configItem().requestSongGiftId;
  }
  void logRoomLive(int32_t code, const LogValues& values) override {
    // Pads a short list, because the log call takes exactly six values. With two entries, at(0)
    // and at(1) give them and at(2) to at(5) give nullopt instead of reading past the end. A
    // seventh entry or later is ignored.
    const auto at = [&](size_t i) { return i < values.size() ? values[i] : std::nullopt; };
    LogCenter::sharedLogCenter().loggingRoomLiveWithActionCode(code, at(0), at(1), at(2), at(3), at(4), at(5));
  }
  int64_t nowMs() override { return BaseUIViewController::getCurrTimeInterval(); }
  // The answer arrives through the completion, unlike getGiftItemWithGiftId() below, which returns
  // its result directly and uses nullopt for no gift.
  void selectGiftItemWithGiftId(const std::string& baseGoodId, GiftCompletion completed) override {
    RoomStores::selectGiftItemWithGiftId(baseGoodId, std::move(completed));
  }
  std::optional<GiftItem> getGiftItemWithGiftId(const std::string& baseGoodId) override {
    return RoomStores::getGiftItemWithGiftId(baseGoodId);
  }
  void selectSuperGiftList(GiftListCompletion completed) override {
    RoomStores::selectSuperGiftList(std::move(completed));
  }
  // Without the gift resources installed no super gift has its animation file.
  std::optional<std::string> giftResourcePath(const GiftItem& gift) override {
    const auto& resources = RoomStores::shared().giftResources;
    return resources ? resources->giftResourcePathWithGiftItem(gift) : std::nullopt;
  }
  void downloadGiftResource(const GiftItem& gift) override {
    // Does nothing when the gift resources are not installed, matching giftResourcePath(), which
    // then reports no path.
    if (const auto& resources = RoomStores::shared().giftResources) {
      resources->singleGiftDownloadGiftResourceWithGiftItem(gift);
    }
  }
  std::optional<std::string> imageCachePath(const std::string& url) override {
    return ImageFileManager::getImageStoragePathWithUrl(url);
  }
  bool imageIsCached(const std::string& url) override { return ImageFileManager::fileExistsForResourceAtURL(url); }
  // The owner is passed on as a raw pointer, which does not keep the object behind it alive.
  void downloadImage(const std::string& url, const void* owner) override {
    ImageDownLoadManager::shareImageDownLoadManager().addToWaitQueueWithUrl(url, {}, owner, true, true);
  }
  // Without the package gifts installed no package gift is known.
  std::optional<GiftItem> getPackageGiftItemWithID(const std::string& baseGoodId) override {
    const auto& packages = RoomStores::shared().packageGifts;
    return packages ? packages->getPackageGiftItemWithID(baseGoodId) : std::nullopt;
  }
  std::optional<std::string> getGiftIconPathWithItemID(const std::string& itemId) override {
    const auto& packages = RoomStores::shared().packageGifts;
    // The result is nullopt both when the store is absent and when the store itself returns
    // nullopt, so callers cannot tell the two apart. The toast tips below behave the same way.
    return packages ? packages->getGiftIconPathWithItemID(itemId) : std::nullopt;
  }
  std::optional<std::string> getGiftToastTipsWithItemID(const std::string& itemId) override {
    const auto& packages = RoomStores::shared().packageGifts;
    return packages ? packages->getGiftToastTipsWithItemID(itemId) : std::nullopt;
  }
};

}  // namespace

// Each call makes a new object, but as it holds no state, all instances answer from the same
// shared subsystems.
std::shared_ptr<LiveRoomScreenServices> makeDefaultLiveRoomScreenServices() {
  return std::make_shared<DefaultLiveRoomScreenServices>();
}
