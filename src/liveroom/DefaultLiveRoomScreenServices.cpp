#include "dataservice/DataCenter.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/LogCenter.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvDevice.h"
#include "liveroom/LiveRoomScreenServices.h"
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
  void cancelRequests(const std::shared_ptr<void>& target) override {
    DataCenter::sharedDataCenter().cancelDataRequest(target);
  }
  void requestCasAddr(const std::string& roomId) override {
    CqsSessionManager::sharedManager()->requestCasAddrWithRoomId(roomId);
  }
  void sendPackageGiftInfoRequest() override {}
  int reachabilityStatus() override { return KuvDevice::getReachabilityStatus(); }
  bool checkNetIsEnable() override { return NetConfiguration::sharedNetConfig().checkNetIsEnable(); }
  bool isLogin() override { return UserManager::shareUserManager().isLogin(); }
  std::string currentUserId() override {
    const auto user = UserManager::shareUserManager().userItem();
    return user ? user->userID : std::string();
  }
  void logRoomLive(int32_t code, const std::optional<std::string>& v1, const std::optional<std::string>& v2,
                   const std::optional<std::string>& v3) override {
    LogCenter::sharedLogCenter().loggingRoomLiveWithActionCode(code, v1, v2, v3, std::nullopt, std::nullopt,
                                                               std::nullopt);
  }
  int64_t nowMs() override { return BaseUIViewController::getCurrTimeInterval(); }
};

}  // namespace

std::shared_ptr<LiveRoomScreenServices> makeDefaultLiveRoomScreenServices() {
  return std::make_shared<DefaultLiveRoomScreenServices>();
}
