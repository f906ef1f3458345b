// What the room screen does when its panels and the user pop-up report, the login check of its
// actions and the performer's week rank list.
#include "dataservice/RankItem.h"
#include "dataservice/UserItem.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/ui/Control.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "screens/AsyncImageView.h"
#include "signalling/SendMessageItem.h"

namespace ui = platform::ui;

namespace {

// A week-rank row: the badge picture, with the gift icon centred in it.
constexpr double kRankRowWidth = 27;
// The distance from one row to the next. The picture is 28 high, which leaves a gap of 2 under
// each row.
constexpr double kRankRowHeight = 30;
constexpr double kRankImageHeight = 28;
// Centred across the row only: (27 - 16) / 2 puts the icon 5.5 from the left, while kRankIconTop
// fixes its height in the row.
constexpr double kRankIconSide = 16;
constexpr double kRankIconTop = 3;

}  // namespace

// ---- Login check --------------------------------------------------------------------------------------

bool QVLiveRoomViewController::canContinueForLoginStatus(const std::shared_ptr<const UserItem>& target) {
  // Login is tested first, so a guest sees the login alert whoever the target is. A null target
  // means that only the login counts.
  if (!services_->isLogin()) {
    showLoginAlert();
    return false;
  }
  if (target && target->userID == services_->currentUserId()) {
    // The caller must set alertViewPosition_ before the check, since it picks the wording: 7, set
    // by didClickedSendGiftButton, gives the gift text, and other values give the message text.
    showAutoDismissTextAlert(alertViewPosition_ == 7 ? std::string("不能送自己礼物哦,把这个礼物送给其他麦上用户吧")
                                                     : std::string("不能对自己发送消息哦，快去搭讪其他麦上用户吧"));
    return false;
  }
  return true;
}

// ---- Own buttons -----------------------------------------------------------------------------------------

void QVLiveRoomViewController::onClickedInputButton() {
  platform::Analytics::shared().event("sendMsg", {{"label", "底部按钮"}});
  alertViewPosition_ = 1;
  if (!canContinueForLoginStatus(nullptr)) return;
  loadChatViewController();
  // The button toggles: an open panel docks, and a docked or hidden one opens for typing.
  if (isShowingChatView_) {
    hideChatPannelWithDisplayType(ChatPanelDisplay::kDocked);
  } else {
    showChatPannelWithDisplayType(ChatPanelDisplay::kOpenedForTyping, ReceiverSource::kChosenFromList);
  }
}

// Makes the panel on the first call and keeps it for later ones. It can still be missing
// afterwards when makePanel returns null, so callers test giftViewController_ again.
void QVLiveRoomViewController::loadGiftViewController() {
  if (!giftViewController_) {
    giftViewController_ = makePanel(context_->panels->giftPanel, context_);
    if (!giftViewController_) return;
    giftViewController_->setDelegate(weakSelf());
    addChildViewController(giftViewController_);
    RoomActivities::shared().activityManager->dealActivityDataRequestType(0, "room");
  }
  // Set on every call, not only the first: loadGiftViewControllerForNimbleGift leaves the panel
  // with an empty frame at the screen's bottom edge, and a normal opening needs the full size
  // back.
  if (viewMainBackground_) giftViewController_->view()->setFrame(viewMainBackground_->bounds());
}

void QVLiveRoomViewController::onClickedGiftButton() {
  // After a quick gift the panel lies out of sight: this press opens it normally.
  if (isNimbleGiftDidClick_) {
    // The quick gift left isShowingGiftView_ true although the panel is out of sight. Without this
    // reset the press would count as a close and the user would see nothing open.
    isNimbleGiftDidClick_ = false;
    isShowingGiftView_ = false;
  }
  alertViewPosition_ = 2;
  // A press while the number field is being edited only closes the keyboard.
  if (giftViewController_ && giftViewController_->inputGiftNumberResignFirstResponder()) return;
  loadGiftViewController();
  if (!giftViewController_) return;
  giftViewController_->setNeedStoreToLocalDB(true);
  if (isShowingGiftView_) {
    isShowingGiftView_ = false;
  } else {
    // The view is added before the slide starts, since giftViewAnimationDifFinished takes it off
    // the screen after each close.
    if (viewMainBackground_) viewMainBackground_->addSubview(giftViewController_->view());
    isShowingGiftView_ = true;
    giftViewController_->setControllerType(ReceiverSource::kChosenFromList);
  }
  // Closing: the panel leaves the screen once it has slid out (giftViewAnimationDifFinished).
  giftViewController_->animationContentViewWithVisibility(isShowingGiftView_);
}

// The tag only chooses the analytics label. A sender with another tag opens or closes the panel
// all the same, without an event.
void QVLiveRoomViewController::onClickedGiftButton(ui::Control& sender) {
  if (sender.tag() == kBottomGiftButtonTag) {
    platform::Analytics::shared().event("sendGift", {{"label", "底部按钮"}});
  } else if (sender.tag() == kAnchorGiftButtonTag) {
    platform::Analytics::shared().event("sendGift", {{"label", "主播呼出"}});
  }
  onClickedGiftButton();
}

// Opens and never toggles: if the panel is already up it stays up and changes to kFixedByRoom, so
// a second call cannot close it.
void QVLiveRoomViewController::onClickedGiftButtonOnUserPannel() {
  alertViewPosition_ = 3;
  isShowingGiftView_ = true;
  loadGiftViewController();
  if (!giftViewController_) return;
  giftViewController_->setNeedStoreToLocalDB(true);
  if (viewMainBackground_) viewMainBackground_->addSubview(giftViewController_->view());
  giftViewController_->setControllerType(ReceiverSource::kFixedByRoom);
  giftViewController_->animationContentViewWithVisibility(true);
}

// ---- Chat boards and chat panel -------------------------------------------------------------------------

void QVLiveRoomViewController::webChatPageWithTipsMessage(const std::string& text) { showAutoDismissTextAlert(text); }

void QVLiveRoomViewController::webChatPageLoginNeeded() { showLoginAlert(); }

void QVLiveRoomViewController::webChatPageClickToShowGiftBroad() { onClickedGiftButtonOnUserPannel(); }

void QVLiveRoomViewController::chatPannelAnimationFinished() {
  if (chatViewController_ && chatViewController_->isViewLoaded()) chatViewController_->view()->removeFromSuperview();
}

void QVLiveRoomViewController::giftPannelDidSelected() { onClickedGiftButton(); }

void QVLiveRoomViewController::needLoginFirstWithChatController() { showLoginAlert(); }

// A guest touched the chat input: the login reminder comes at once.
void QVLiveRoomViewController::shadowTextFieldDidSelected() {
  // The timer is stopped first, so the countdown cannot bring up a second reminder after this one.
  cleanAlertLoginView();
  showAlertLoginView();
}

// ---- Week rank list --------------------------------------------------------------------------------------

void QVLiveRoomViewController::refreshUserRankPkStateWithItem(const std::shared_ptr<const UserItem>& user) {
  if (!roomWeekRankListView_) return;
  // Hidden first, so a null user leaves no ranks of the previous performer on screen.
  roomWeekRankListView_->setHidden(true);
  if (!user) return;
  roomWeekRankListView_->setHidden(false);
  configRankViewWithList(user->rankList);
}

// The badge's picture name is made from server data: it is loaded only when the kit's bundle
// rule accepts it (letters, digits and a few marks, inside the bundle); otherwise the row shows
// no badge.
void QVLiveRoomViewController::configRankViewWithList(const std::vector<RankItem>& list) {
  if (list.empty()) return;
  // Walks a copy of the child list, because removeFromSuperview changes the list it would
  // otherwise be stepping through.
  for (const auto& child : std::vector<std::shared_ptr<ui::View>>(roomWeekRankListView_->subviews())) {
    child->removeFromSuperview();
  }
  const auto frame = roomWeekRankListView_->frame();
  // The origin stays and the height follows the number of entries: three ranks give 3 * 30 = 90,
  // with rows at 0, 30 and 60.
  roomWeekRankListView_->setFrame(
      ui::Rect{frame.x(), frame.y(), kRankRowWidth, kRankRowHeight * static_cast<double>(list.size())});
  for (size_t i = 0; i < list.size(); ++i) {
    auto row = std::make_shared<ui::ImageView>(
        ui::Rect{0, kRankRowHeight * static_cast<double>(i), kRankRowWidth, kRankImageHeight});
    if (ui::Image::isAcceptableName(list[i].roomRankImgString)) {
      row->setImage(ui::Image::named(list[i].roomRankImgString));
    } else {
      platform::Log::warn("week rank: refused picture name");
    }
    // Added even when the picture name was refused, so the gift icon still shows and the later
    // rows keep their places.
    roomWeekRankListView_->addSubview(row);
    auto icon = std::make_shared<AsyncImageView>(
        ui::Rect{(kRankRowWidth - kRankIconSide) / 2, kRankIconTop, kRankIconSide, kRankIconSide});
    row->addSubview(icon);
    icon->loadImageWithUrl(list[i].rankGiftUrl, true, true, std::nullopt);
  }
}

// ---- Own lines, user pop-up and the "more" tab ---------------------------------------------------------

void QVLiveRoomViewController::chatMessageDidSent(const std::shared_ptr<SendMessageItem>& item) {
  showChatMessageWithSendMessageItem(item);
}

void QVLiveRoomViewController::onClickedChatButtonOnUserPannel() {
  // No target is passed, so only the login is checked here; a guest gets the login alert and the
  // panel does not open.
  if (!canContinueForLoginStatus(nullptr)) return;
  showChatPannelWithDisplayType(ChatPanelDisplay::kOpenedForTyping, ReceiverSource::kFixedByRoom);
}

void QVLiveRoomViewController::showGiftViewWith(const std::shared_ptr<const UserItem>& user) {
  // Opening comes first because it makes the panel when there is none; the user can only be
  // selected in a panel that exists.
  onClickedGiftButtonOnUserPannel();
  if (giftViewController_) giftViewController_->loadSelectedUserItem(user);
}

void QVLiveRoomViewController::showTextViewWith(const std::shared_ptr<const UserItem>& user) {
  onClickedChatButtonOnUserPannel();
  if (chatViewController_) chatViewController_->loadSelectedUserItem(user);
}

// No login check is made on this path. The gift panel reports a guest itself, through
// needLoginFirstWithGiftController or giftItemDidClicked.
void QVLiveRoomViewController::receiveSendGiftActionToUser(const std::shared_ptr<const UserItem>& user) {
  liveManager_->addUserItemToContractUserlist(user);
  showGiftViewWith(user);
}

// The login check for this path sits in onClickedChatButtonOnUserPannel, reached through
// showTextViewWith, so the user has joined the contact list before it runs.
void QVLiveRoomViewController::receiveSendTxtActionToUser(const std::shared_ptr<const UserItem>& user) {
  liveManager_->addUserItemToContractUserlist(user);
  showTextViewWith(user);
}

void QVLiveRoomViewController::clickToshowLoginPage() { showLoginPage(); }

// ---- Performer strip ------------------------------------------------------------------------------------

void QVLiveRoomViewController::didClickedSendGiftButton(const std::shared_ptr<const UserItem>& user) {
  // Counted before the tests below, so the event covers taps by guests and taps with no user as
  // well.
  platform::Analytics::shared().event("sendGift", {{"label", "内容区"}});
  if (!user) return;
  // Must come before the check: with 7, a performer who taps their own gift button is told that
  // gifts cannot go to oneself.
  alertViewPosition_ = 7;
  if (!canContinueForLoginStatus(user)) return;
  liveManager_->addUserItemToContractUserlist(user);
  showGiftViewWith(user);
}

void QVLiveRoomViewController::didClickedSendTextButton(const std::shared_ptr<const UserItem>& user) {
  platform::Analytics::shared().event("sendMsg", {{"label", "内容区"}});
  if (!user) return;
  // With 6 the check uses the message wording when the performer taps their own entry.
  alertViewPosition_ = 6;
  if (!canContinueForLoginStatus(user)) return;
  liveManager_->addUserItemToContractUserlist(user);
  showTextViewWith(user);
}

// The strip's first performer information shows the overlay once.
bool QVLiveRoomViewController::updateUserSelecteInfoIfNeed() {
  // The flag lets the overlay switch on the first report only. Later reports just refresh the
  // receiver choice in the panels that exist, and the chat panel is told to keep its current one.
  if (isFirstShowingOnMicInfoPannel_) {
    switchUserOnMicInfoPannel();
    isFirstShowingOnMicInfoPannel_ = false;
  }
  if (giftViewController_) giftViewController_->loadUserSelectInfo();
  if (chatViewController_) chatViewController_->loadUserSelectInfoWithRefreshMode(ReceiverRefresh::kKeepCurrent);
  return true;
}

bool QVLiveRoomViewController::needStartTimer() {
  restartControlTimer();
  return true;
}

bool QVLiveRoomViewController::needShowfocusOrCancelFollowAnchorSuccessInfomationWithTips(const std::string& text) {
  showAutoDismissTextAlert(text);
  return true;
}
