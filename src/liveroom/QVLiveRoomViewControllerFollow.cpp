// The room screen's follow button: the follow and unfollow requests and their answers.
#include "dataservice/QVRoomItem.h"
#include "dataservice/ResponseItem.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/Analytics.h"
#include "platform/WeakCallback.h"

namespace {

// The server's state for a follow refused until the user holds red diamonds.
constexpr int64_t kFollowNeedsRedDiamondState = 202;
// Which entry asked for a login (the analytics label of alert 404's answer).
constexpr int32_t kFollowButtonPosition = 4;
// Follow-button states of loadRoomFollowButtonDisplayWithStatus.
constexpr int32_t kShowsFollow = 0;
constexpr int32_t kShowsUnfollow = 1;
constexpr int32_t kBusy = 2;
// roomFollowedStatus: the user follows the room, or does not.
constexpr int32_t kFollowed = 0;
constexpr int32_t kNotFollowed = 1;

}  // namespace

void QVLiveRoomViewController::onClickedRoomFollowButton() {
  platform::Analytics::shared().event("addFavorite", {{"label", "主播呼出区域收藏"}});
  restartControlTimer();
  alertViewPosition_ = kFollowButtonPosition;
  if (!canContinueForLoginStatus(nullptr)) return;
  loadRoomFollowButtonDisplayWithStatus(kBusy);
  loadLiteRoomControllerFollowRoomBtnType();
  if (roomFollowedStatus_ == kFollowed) {
    sendUnfollowRoomRequest();
  } else {
    sendFollowRoomRequest();
  }
}

void QVLiveRoomViewController::receiveFollowRoomButtonPressedWithButtonType(int32_t /*type*/) {
  onClickedRoomFollowButton();
}

void QVLiveRoomViewController::sendFollowRoomRequest() {
  if (!roomItem_) return;
  services_->followRoom(roomItem_->roomId.value_or(""), weakSelf(),
                        platform::bindWeak(weakSelf(), &QVLiveRoomViewController::requestFollowRoomSuccess),
                        platform::bindWeak(weakSelf(), &QVLiveRoomViewController::requestFollowRoomFail));
}

void QVLiveRoomViewController::sendUnfollowRoomRequest() {
  if (!roomItem_) return;
  services_->unfollowRoom(roomItem_->roomId.value_or(""), weakSelf(),
                          platform::bindWeak(weakSelf(), &QVLiveRoomViewController::requestUnfollowRoomSuccess),
                          platform::bindWeak(weakSelf(), &QVLiveRoomViewController::requestUnfollowRoomFail));
}

void QVLiveRoomViewController::requestFollowRoomSuccess(const ResponsePtr& /*response*/) {
  showAutoDismissTextAlert(std::string("关注房间成功，快去‘我关注的’查看吧~"));
  loadRoomFollowButtonDisplayWithStatus(kShowsUnfollow);
  roomFollowedStatus_ = kFollowed;
  loadLiteRoomControllerFollowRoomBtnType();
}

void QVLiveRoomViewController::requestFollowRoomFail(const ResponsePtr& response) {
  loadRoomFollowButtonDisplayWithStatus(kShowsFollow);
  loadLiteRoomControllerFollowRoomBtnType();
  const std::string errorInfo = response ? response->errorInfo : std::string();
  if (!errorInfo.empty()) showAutoDismissTextAlert(errorInfo);
  if (response && response->state == kFollowNeedsRedDiamondState) {
    showAlert(errorInfo, std::nullopt, 0, kRedDiamondAlert, "稍后再说", "充值红钻");
  }
}

void QVLiveRoomViewController::requestUnfollowRoomSuccess(const ResponsePtr& /*response*/) {
  showAutoDismissTextAlert(std::string("您已成功取消关注该房间!"));
  loadRoomFollowButtonDisplayWithStatus(kShowsFollow);
  roomFollowedStatus_ = kNotFollowed;
  loadLiteRoomControllerFollowRoomBtnType();
}

void QVLiveRoomViewController::requestUnfollowRoomFail(const ResponsePtr& /*response*/) {
  showAutoDismissTextAlert(std::string("取消关注房间失败了，再试一次吧!"));
  loadRoomFollowButtonDisplayWithStatus(kShowsUnfollow);
  loadLiteRoomControllerFollowRoomBtnType();
}
