/*
 * Shows the performer on the selected microphone from a cache, keyed by user id, of what is known
 * about the users on the microphones. The seats come from the room context's members; placeholders
 * and server records fill the cache, and the labels and portrait are drawn from it. A tap on the
 * follow button stores the request's id in the user's entry, and settleFollowAnswer later updates
 * that entry and redraws the button only if the user is still shown. Request callbacks hold the
 * strip weakly, so an answer after its end does nothing.
 */
#include "roomchat/anchor/QVAnchorInfoStrip.h"

#include <any>
#include <vector>

#include "dataservice/LiveRoomRequests.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/LayoutBindings.h"
#include "roomchat/common/LoginPrompt.h"
#include "roomchat/roominfo/PackagePictures.h"
#include "roomkit/LoginLabels.h"
#include "roomkit/NewbieTasks.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomNotifications.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

namespace {

// The microphone badges by the shown microphone's index.
std::string micBadgeFor(int32_t micIndex) {
  // The index counts from zero, so 1 gives the picture named two and 2 the one named three; 0 and
  // values outside the range fall through to one.
  if (micIndex == 1) return "live_micOrder_two.png";
  if (micIndex == 2) return "live_micOrder_three.png";
  return "live_micOrder_one.png";
}

// The login label of the follow button.
constexpr int32_t kFollowLoginPosition = 5;

void post(const char* name, std::any object = {}) {
  platform::Notification notification;
  notification.name = name;
  notification.object = std::move(object);
  platform::NotificationCenter::defaultCenter().post(notification);
}

}  // namespace

// The strip must be owned by a shared_ptr, because self() calls shared_from_this() for the weak
// callbacks and the alert's delegate.
std::shared_ptr<QVAnchorInfoStrip> QVAnchorInfoStrip::make(RoomContextPtr context,
                                                           std::shared_ptr<QVRoomItem> roomItem) {
  return std::make_shared<QVAnchorInfoStrip>(std::move(context), std::move(roomItem));
}

QVAnchorInfoStrip::QVAnchorInfoStrip(RoomContextPtr context, std::shared_ptr<QVRoomItem> roomItem)
    : QVAnchorInfoDispalyViewController(kLayoutName), context_(std::move(context)), roomItem_(std::move(roomItem)) {}

const ui::LayoutBindings& QVAnchorInfoStrip::layoutBindings() const {
  using C = QVAnchorInfoStrip;
  // Built once on the first call and shared by all strips, which works because it holds member
  // pointers, not views.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("imageViewHeader", &C::imageViewHeader_)
                                              .outlet("labelMicUserName", &C::labelMicUserName_)
                                              .outlet("userIDLabel", &C::userIDLabel_)
                                              .outlet("micIndexImageView", &C::micIndexImageView_)
                                              .outlet("buttonFollow", &C::buttonFollow_)
                                              .outlet("followUserIndicatorView", &C::followUserIndicatorView_)
                                              .outlet("viewUserinfoOnMicBackground", &C::viewUserinfoOnMicBackground_)
                                              .action("onClickedUserFollowButton:", &C::onClickedUserFollowButton);
  return table;
}

void QVAnchorInfoStrip::viewDidLoad() {
  QVAnchorInfoDispalyViewController::viewDidLoad();
  if (imageViewHeader_) {
    imageViewHeader_->setBorderWidth(1.0);
    imageViewHeader_->setBorderColor(ui::Color::white());
    imageViewHeader_->setCornerRadius(30.0);
    imageViewHeader_->setClipsToBounds(true);
  }
}

void QVAnchorInfoStrip::viewDidUnload() {
  labelMicUserName_.reset();
  userIDLabel_.reset();
  buttonFollow_.reset();
  QVAnchorInfoDispalyViewController::viewDidUnload();
}

std::optional<std::string> QVAnchorInfoStrip::currentMicUserID() const {
  return context_ && context_->members ? context_->members->currentMicUserID() : std::nullopt;
}

// The pointer goes into the map itself, so changes through it reach the cache. Map nodes do not
// move on insertion, so it stays usable while other users are added; null means an unknown id.
QVAnchorInfoStrip::Entry* QVAnchorInfoStrip::entryFor(const std::string& userId) {
  auto it = infoDict_.find(userId);
  return it == infoDict_.end() ? nullptr : &it->second;
}

QVAnchorInfoStrip::Entry* QVAnchorInfoStrip::entryWithRequest(int32_t requestId) {
  for (auto& [id, entry] : infoDict_) {
    if (entry.requestID == requestId) return &entry;
  }
  return nullptr;
}

int32_t QVAnchorInfoStrip::requestIdOf(const ResponsePtr& response) {
  return response && response->requestItem ? static_cast<int32_t>(response->requestItem->requestId.load()) : 0;
}

// ---- The cache --------------------------------------------------------------------------------------

void QVAnchorInfoStrip::updateInfoDictUserId() {
  if (!context_ || !context_->members) return;
  const auto& members = *context_->members;
  // A user who comes up twice here is added once. A placeholder counts as known: afterwards
  // updateFollowButtonTitleNeedRefreshUserInfo(false) does not ask for that user, and the real
  // name and follow state come with a refresh.
  for (const auto& id : {members.currentMicUserID(), members.leftMicUserID(), members.rightMicUserID()}) {
    if (!id) continue;
    auto placeholder = std::make_shared<UserItem>();
    placeholder->userID = *id;
    updateInfoDictWithUserItem(placeholder);
  }
}

void QVAnchorInfoStrip::updateInfoDictWithUserItem(const std::shared_ptr<UserItem>& user) {
  if (!user || user->userID.empty() || infoDict_.count(user->userID) != 0) return;
  // Writes to the caller's own item: the id serves as name until a server record replaces the
  // entry. Users already cached returned above, so their follow state and request id are kept.
  user->userName = user->userID;
  infoDict_[user->userID] = Entry{user, false, 0};
}

// ---- Follow state ---------------------------------------------------------------------------------------

void QVAnchorInfoStrip::updateFollowButtonTitleNeedRefreshUserInfo(bool refresh) {
  // With the shown user cached and no refresh, this ends at the button without asking for the side
  // microphones. Otherwise it collects ids and asks for them in one request, whose answer lands in
  // requestFollowStateSuccess.
  const auto current = currentMicUserID();
  const Entry* shown = current ? entryFor(*current) : nullptr;
  if (shown && !refresh) {
    // A running request outranks the stored state: 2 while one runs, else 1 for followed and 0 for
    // not followed.
    loadUserFollowButtonDisplayWithStatus(shown->isSubscripting ? 2 : shown->user->isSubscription ? 1 : 0);
    return;
  }
  if (refresh) loadUserFollowButtonDisplayWithStatus(2);
  if (!context_ || !context_->members) return;
  const auto& members = *context_->members;
  std::string ids;
  for (const auto& id : {current, members.leftMicUserID(), members.rightMicUserID()}) {
    // An empty seat ("0") is never asked for.
    if (!id || *id == "0" || (!refresh && infoDict_.count(*id) != 0)) continue;
    // With 11 shown, 12 on the left and 0 on the right, a refresh asks for 11,12. Without a
    // refresh cached ids drop out as well, and an empty list sends nothing.
    if (!ids.empty()) ids += ",";
    ids += *id;
  }
  if (ids.empty()) return;
  const auto own = UserManager::shareUserManager().userItem();
  const std::weak_ptr<QVAnchorInfoStrip> weak = self();
  UserCenterRequests::sendUserInfoAndRelationRequestWithUserId(
      own ? own->userID : std::string(), ids, weak,
      [weak](const ResponsePtr& r) {
        if (auto s = weak.lock()) s->requestFollowStateSuccess(r);
      },
      [weak](const ResponsePtr& r) {
        if (auto s = weak.lock()) s->requestFollowStateFail(r);
      });
}

void QVAnchorInfoStrip::requestFollowStateSuccess(const ResponsePtr& response) {
  std::vector<std::shared_ptr<UserItem>> records;
  if (response && response->returnDataArray) {
    for (const auto& element : *response->returnDataArray) {
      // The pointer form of any_cast gives null for an element of another type instead of
      // throwing, so such elements and null users are skipped.
      if (const auto* user = std::any_cast<std::shared_ptr<UserItem>>(&element); user && *user)
        records.push_back(*user);
    }
  }
  if (records.empty()) return;
  const auto current = currentMicUserID();
  for (const auto& record : records) {
    // A user no longer on the shown microphone updates only the cache.
    if (current && record->userID == *current) loadUserFollowButtonDisplayWithStatus(record->isSubscription ? 1 : 0);
    // The cache gets its own copy, because settleFollowAnswer later writes isSubscription into the
    // cached item and the response's record would otherwise change with it.
    auto copy = std::make_shared<UserItem>(*record);
    infoDict_[copy->userID] = Entry{copy, false, 0};
    if (context_ && context_->members) context_->members->updateMicUserItem(*copy);
    AsyncImageView::preloadImageWithUrl(copy->userIcon, true, false);
    if (auto d = delegate()) d->refreshUserRankPkStateWithItem(copy);
  }
  updateMicUserInfo();
  if (auto d = delegate()) d->updateUserSelecteInfoIfNeed();
}

void QVAnchorInfoStrip::requestFollowStateFail(const ResponsePtr& /*response*/) {
  if (auto d = delegate()) d->refreshUserRankPkStateWithItem(nullptr);
}

// ---- The strip's contents ---------------------------------------------------------------------------------

void QVAnchorInfoStrip::updateMicUserInfo() {
  const auto current = currentMicUserID();
  const Entry* entry = current ? entryFor(*current) : nullptr;
  // An uncached user empties both labels, while the portrait keeps its last picture, since it
  // loads only with an entry.
  if (labelMicUserName_) labelMicUserName_->setText(entry ? entry->user->userName : std::string());
  if (userIDLabel_) {
    userIDLabel_->setText(entry ? entry->user->userID : std::string());
    if (labelMicUserName_) userIDLabel_->setFont(labelMicUserName_->font());
    if (micIndexImageView_) {
      const auto idSize = platform::graphics::measureConstrained(
          userIDLabel_->text(), userIDLabel_->font(), kIdTextBounds, platform::graphics::LineBreakMode::WordWrap);
      auto frame = micIndexImageView_->frame();
      // The badge follows the id's text, not the label's full width: a label at x 60 with text 45
      // wide puts it at 60 + 45 + 3 = 108.
      frame.origin.x = userIDLabel_->frame().origin.x + idSize.width + kBadgeGap;
      micIndexImageView_->setFrame(frame);
    }
  }
  if (imageViewHeader_ && entry) imageViewHeader_->loadImageByImageViewWithUrl(entry->user->userIcon, true, true);
  micBadgeName_ = micBadgeFor(context_ && context_->members ? context_->members->currentMicIndex() : 0);
  if (micIndexImageView_) micIndexImageView_->setImage(packagePicture(micBadgeName_));
}

void QVAnchorInfoStrip::setMicIndexImageViewStatusIsShow(bool show) {
  if (micIndexImageView_) micIndexImageView_->setHidden(!show);
}

// ---- Following ---------------------------------------------------------------------------------------------

bool QVAnchorInfoStrip::canContinueForLoginStatus(const std::shared_ptr<const UserItem>& user) {
  if (!UserManager::shareUserManager().isLogin()) {
    // The strip is handed over as the alert's delegate, so commandAlert gets the choice and knows
    // the alert by this tag. loginAlert_ is weak and does not keep the alert alive.
    loginAlert_ = showLoginPrompt(std::static_pointer_cast<CommandAlertViewDelegate>(self()), kLoginAlertTag);
    return false;
  }
  const auto own = UserManager::shareUserManager().userItem();
  // A null user skips this check and leaves login as the sole condition, which is how the follow
  // button uses it; the bubble's text is about giving a gift to oneself.
  if (user && own && user->userID == own->userID) {
    showAutoDismissTextAlert("不能送自己礼物哦,把这个礼物送给其他麦上用户吧", view());
    return false;
  }
  return true;
}

// The order matters: the tap is recorded before the login check, so taps by logged-out users count
// too, and alertViewPosition_ is set before it, since commandAlert reads it to pick the analytics
// label.
void QVAnchorInfoStrip::onClickedUserFollowButton() {
  if (auto d = delegate()) d->needStartTimer();
  platform::Analytics::shared().event("subscribe", {{"label", "订阅用户"}});
  alertViewPosition_ = kFollowLoginPosition;
  if (!canContinueForLoginStatus(nullptr)) return;
  const auto current = currentMicUserID();
  Entry* entry = current ? entryFor(*current) : nullptr;
  // Nobody known on the shown microphone: nothing to follow, and no spinner left behind.
  if (!entry) return;
  loadUserFollowButtonDisplayWithStatus(2);
  const std::weak_ptr<QVAnchorInfoStrip> weak = self();
  const bool followed = entry->user->isSubscription;
  // The id is kept so that a failure can be traced back to this entry through entryWithRequest,
  // even when another microphone is shown by then.
  entry->requestID = followed ? LiveRoomRequests::sendUnfollowRequestWithUserID(
                                    *current, weak,
                                    [weak](const ResponsePtr& r) {
                                      if (auto s = weak.lock()) s->requestUnfollowSuccess(r);
                                    },
                                    [weak](const ResponsePtr& r) {
                                      if (auto s = weak.lock()) s->requestUnfollowFail(r);
                                    })
                              : LiveRoomRequests::sendFollowRequestWithUserID(
                                    *current, weak,
                                    [weak](const ResponsePtr& r) {
                                      if (auto s = weak.lock()) s->requestFollowSuccess(r);
                                    },
                                    [weak](const ResponsePtr& r) {
                                      if (auto s = weak.lock()) s->requestFollowFail(r);
                                    });
  // While this is set, a redraw without refresh shows the spinner again, even if another
  // microphone was shown in between.
  entry->isSubscripting = true;
}

// Status 0 is not followed, 1 followed, 2 busy, as in FollowDisplay; other values change nothing.
// Button and spinner take turns in the same background view, and without that view the call has no
// effect.
void QVAnchorInfoStrip::loadUserFollowButtonDisplayWithStatus(int32_t status) {
  if (!viewUserinfoOnMicBackground_) return;
  if (status == 2) {
    if (buttonFollow_) {
      buttonFollow_->setHidden(true);
      buttonFollow_->removeFromSuperview();
    }
    if (followUserIndicatorView_) {
      viewUserinfoOnMicBackground_->addSubview(followUserIndicatorView_);
      followUserIndicatorView_->startAnimating();
    }
    return;
  }
  if (status != 0 && status != 1) return;
  if (followUserIndicatorView_) {
    followUserIndicatorView_->stopAnimating();
    followUserIndicatorView_->removeFromSuperview();
  }
  if (!buttonFollow_) return;
  const bool followed = status == 1;
  const std::string normal = followed ? "live_cancleSubscribeBtn_normal.png" : "live_cancenSubscibebtn_normal.png";
  const std::string highlight =
      followed ? "live_cancleSubscribeBtn_highlight.png" : "live_cancenSubscibebtn_highlight.png";
  buttonFollow_->setBackgroundImage(packagePicture(normal), ui::ControlStateNormal);
  buttonFollow_->setBackgroundImage(packagePicture(highlight), ui::ControlStateHighlighted);
  buttonFollow_->setBackgroundImage(packagePicture(highlight), ui::ControlStateSelected);
  buttonFollow_->setHidden(false);
  // The busy state took the button out of this view, so showing it needs both the hidden flag
  // cleared and this call.
  viewUserinfoOnMicBackground_->addSubview(buttonFollow_);
}

// ---- Follow answers -----------------------------------------------------------------------------------------

void QVAnchorInfoStrip::tip(const std::string& text) {
  if (auto d = delegate()) d->needShowfocusOrCancelFollowAnchorSuccessInfomationWithTips(text);
}

void QVAnchorInfoStrip::requestFollowSuccess(const ResponsePtr& response) {
  tip("关注主播成功");
  const auto& tasks = NewbieTasks::shared();
  const auto& anchorTask = RoomActivities::shared().newTaskManager;
  if (tasks && tasks->isMeetTaskConditions() && anchorTask && !anchorTask->isReceiveAnchorTaskReward()) {
    post(TaskReveiceNotification);
    post(TaskReveiceLiteralNotification);
  }
  settleFollowAnswer(response, true, true);
}

void QVAnchorInfoStrip::requestFollowFail(const ResponsePtr& response) {
  tip("关注主播失败，再试一次吧~");
  settleFollowAnswer(response, true, false);
}

void QVAnchorInfoStrip::requestUnfollowSuccess(const ResponsePtr& response) {
  tip("您已成功取消关注主播");
  settleFollowAnswer(response, false, true);
}

void QVAnchorInfoStrip::requestUnfollowFail(const ResponsePtr& response) {
  tip("取消关注主播失败，再试一次吧~");
  settleFollowAnswer(response, false, false);
}

// A success is settled by the user id in the answer's first element; anything else falls through
// to the request id and a return to the earlier state.
void QVAnchorInfoStrip::settleFollowAnswer(const ResponsePtr& response, bool follow, bool ok) {
  const auto current = currentMicUserID();
  if (ok) {
    // The server names the user whose relation changed.
    const std::string* changed = nullptr;
    if (response && response->returnDataArray && !response->returnDataArray->empty()) {
      // Null when the first element is not a string, which then counts as an answer naming nobody.
      changed = std::any_cast<std::string>(&response->returnDataArray->front());
    }
    if (Entry* entry = changed ? entryFor(*changed) : nullptr) {
      post(UserSubscribedListChangedNotification);
      // This one carries the user id as a std::string; the list notification above carries no
      // object.
      post(follow ? UserAddSubscribedNotification : UserDeleteSubscribedNotification, *changed);
      entry->user->isSubscription = follow;
      entry->isSubscripting = false;
      if (current && *changed == *current) loadUserFollowButtonDisplayWithStatus(follow ? 1 : 0);
      return;
    }
  }
  // A failure, or an answer that names nobody the strip knows: the user of the request gets
  // back the state it had before the tap.
  if (Entry* entry = entryWithRequest(requestIdOf(response))) {
    entry->isSubscripting = false;
    // A failed follow (follow true) stores false and shows 0; a failed unfollow stores true and
    // shows 1.
    entry->user->isSubscription = !follow;
    if (current && entry->user->userID == *current) loadUserFollowButtonDisplayWithStatus(follow ? 0 : 1);
  }
}

// Another button, or an alert with another tag, does nothing. The label comes from the position
// set before the prompt, 5 after a tap on the follow button.
void QVAnchorInfoStrip::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  if (alert.tag() != kLoginAlertTag || clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  platform::Analytics::shared().event("login", {{"label", loginLabelAt(alertViewPosition_)}});
  platform::NotificationCenter::defaultCenter().post(GoToLoginControllerNotificationName);
}
