// The room screen's song requests: the room line and the "more" tab's button of a song-request
// room, and the song-request sheet with what it reports.
#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/RoomChatLines.h"
#include "screens/QVSlideSwitchView.h"
#include "signalling/CasSessionNotifications.h"

namespace {

// The tabs a song request leads to.
constexpr int kPrivateBoardTab = 1;
constexpr int kMoreTab = 3;
// The text of the song-request room line: the board's page draws it from this number.
constexpr int32_t kRequestSongLineText = 2;

}  // namespace

// Run with each room information the server sends.
void QVLiveRoomViewController::loadRequestSongLayoutWithRoomItem(const QVRoomItem& item) {
  if (item.isInRequestSongType) {
    chatLines_->showRoomLine({{kNewSystemMsgIDNotificationTypeKey, kRequestSongLineType},
                              {kSystemMsgIDNotificationMsgKey, kRequestSongLineText}});
  }
  if (roomTabMoreInfoViewController_) {
    roomTabMoreInfoViewController_->loadLayoutWithEnableRqSongButton(item.isInRequestSongType);
  }
}

// The tab strip moves to the tab and tells the screen, as a tap on its title would.
void QVLiveRoomViewController::selectTabShowingIt(int index) {
  if (slideSwitchView_) {
    slideSwitchView_->setCurrentIndex(static_cast<std::size_t>(index));
  } else {
    tabSelectedWithIndex(index);
  }
}

void QVLiveRoomViewController::onRequestSongBtnClicked() {
  if (!services_->isLogin()) {
    showLoginAlert();
    return;
  }
  if (!requestSongViewController_) {
    requestSongViewController_ = makePanel(context_->panels->requestSongSheet, context_);
    if (!requestSongViewController_) return;
    requestSongViewController_->setDelegate(weakSelf());
  }
  if (isViewLoaded()) requestSongViewController_->attachWithAnimationToHolderView(view());
}

void QVLiveRoomViewController::webChatPageRequestSongBtnClicked() {
  selectTabShowingIt(kMoreTab);
  onRequestSongBtnClicked();
}

void QVLiveRoomViewController::onRechargeButtonPressedWithRequestSongViewController() { enterRechargePage(); }

void QVLiveRoomViewController::onLackOfChargeWithRequestSongViewController() { enterRechargePage(); }

void QVLiveRoomViewController::onRequestSongFinishedWithRequestSongViewController() {
  selectTabShowingIt(kPrivateBoardTab);
}
