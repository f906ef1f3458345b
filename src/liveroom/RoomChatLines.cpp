#include "liveroom/RoomChatLines.h"

#include <any>
#include <utility>

#include "dataservice/UserItem.h"
#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/PresentGoodsDictionary.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVRoomMicStatus.h"
#include "liveroom/RoomEventFields.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Button.h"
#include "roomkit/ChatBoard.h"
#include "roomkit/RoomViewModel.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/PresentGoodsItem.h"
#include "signalling/SendMessageItem.h"

namespace ui = platform::ui;
using liveroom::center;
using liveroom::dictionaryOf;
using liveroom::intOf;
using liveroom::textOf;

namespace {

// The public board's welcome line (a system line of this type, its text "1" for a logged-in user).
constexpr int kWelcomeLineType = 8;
// The badge shows counts up to this, then "99+".
constexpr int32_t kMaxBadgeCount = 99;

std::string badgeTitle(int32_t count) { return count > kMaxBadgeCount ? std::string("99+") : std::to_string(count); }

// The user id of a user record in a dictionary, as the session or a test put it there.
std::string userIdUnder(const platform::UserInfo& dict, const char* key) {
  const auto it = dict.find(key);
  if (it == dict.end()) return {};
  if (const auto* u = std::any_cast<std::shared_ptr<UserItem>>(&it->second); u && *u) return (*u)->userID;
  if (const auto* u = std::any_cast<std::shared_ptr<const UserItem>>(&it->second); u && *u) return (*u)->userID;
  return {};
}

}  // namespace

std::shared_ptr<RoomChatLines> RoomChatLines::make(std::shared_ptr<QVLiveManager> liveManager,
                                                   std::shared_ptr<LiveRoomScreenServices> services,
                                                   std::shared_ptr<RoomViewModel> viewModel, Hooks hooks) {
  return std::make_shared<RoomChatLines>(Key{}, std::move(liveManager), std::move(services), std::move(viewModel),
                                         std::move(hooks));
}

RoomChatLines::RoomChatLines(Key /*key*/, std::shared_ptr<QVLiveManager> liveManager,
                             std::shared_ptr<LiveRoomScreenServices> services, std::shared_ptr<RoomViewModel> viewModel,
                             Hooks hooks)
    : liveManager_(std::move(liveManager)),
      services_(std::move(services)),
      viewModel_(std::move(viewModel)),
      hooks_(std::move(hooks)),
      isLogin_(services_->isLogin()) {}

void RoomChatLines::attach(const std::shared_ptr<QVLiveChatWebViewController>& publicBoard,
                           const std::shared_ptr<QVLiveChatWebViewController>& privateBoard,
                           const std::shared_ptr<ui::Button>& badge) {
  publicBoard_ = publicBoard;
  privateBoard_ = privateBoard;
  badge_ = badge;
  if (badge) badge->setHidden(true);
  restoreNewMessageBadge();
}

void RoomChatLines::observe(const char* name, void (RoomChatLines::*handler)(const platform::Notification&)) {
  observers_.push_back(center().observe(name, nullptr, platform::bindWeak(weak_from_this(), handler)));
}

void RoomChatLines::start() {
  observers_.clear();
  using L = RoomChatLines;
  observers_.push_back(center().observe(kNewMsgRecv, nullptr,
                                        platform::bindWeak(weak_from_this(), &L::onReceivedGotNewMessageNotification)));
  observers_.push_back(
      center().observe(kChatLinesSkipped, nullptr, platform::bindWeak(weak_from_this(), &L::onChatLinesSkipped)));
  observe(QVLiveGotSystemMessageNotificationName, &L::onReceiveGotNewSystemMessageNotification);
  observe(QVLivePresentGoodsNotificationName, &L::onReceivePresentGoodsNotification);
  observe(QVLivePresentFlowersNotificationName, &L::onReceivePresentFlowersNotification);
  observe(QVLiveUserEnterNotificationName, &L::onReceiveUserEnterNotification);
  observe(QVLiveSendDailyVotesGiftSuccessNotificationName, &L::onReceiveSendDailyGiftNotice);
  observe(QVLiveReceiveDailyVotesGiftNotificationName, &L::onReceiveSendDailyGiftNotice);
}

void RoomChatLines::stop() {
  observers_.clear();
  if (const auto board = publicBoard_.lock()) board->clearChat();
  if (const auto board = privateBoard_.lock()) board->clearChat();
  loadNewMessageAlertViewWithHidden(true);
}

// ---- Chat lines ------------------------------------------------------------------------------------

// The chat server hands the user's own lines back; the chat input has shown each of them already
// (its local echo), so a line is shown once.
void RoomChatLines::onReceivedGotNewMessageNotification(const std::shared_ptr<const SendMessageItem>& item) {
  if (!item) return;
  const auto& src = item->srcUserItem;
  if (src && !src->userID.empty() && src->userID == services_->currentUserId()) return;
  showChatMessageWithSendMessageItem(item);
}

void RoomChatLines::showChatMessageWithSendMessageItem(const std::shared_ptr<const SendMessageItem>& item) {
  if (!item) return;
  if (item->isPrivate) {
    if (const auto board = privateBoard_.lock()) board->loadJsData({ChatBoardNotice::kChatLine, item});
    loadNewMessageAlertViewWithHidden(false);
  } else if (const auto board = publicBoard_.lock()) {
    board->loadJsData({ChatBoardNotice::kChatLine, item});
  }
}

// Lines dropped unseen in a flood: each board they were for marks the gap with a line of its own.
void RoomChatLines::onChatLinesSkipped(const SkippedChatLines& skipped) {
  const platform::UserInfo mark{{kSystemMsgIDNotificationMsgKey, std::string(kSkippedLinesMark)}};
  if (skipped.publicLines > 0) {
    if (const auto board = publicBoard_.lock()) board->loadJsData({ChatBoardNotice::kSystem, mark});
  }
  if (skipped.privateLines > 0) {
    if (const auto board = privateBoard_.lock()) board->loadJsData({ChatBoardNotice::kSystem, mark});
  }
}

// ---- System messages -------------------------------------------------------------------------------

void RoomChatLines::onReceiveGotNewSystemMessageNotification(const platform::Notification& n) {
  const platform::UserInfo dict = dictionaryOf(n);
  const int type = intOf(dict, kNewSystemMsgIDNotificationTypeKey);
  const int manager = intOf(dict, kManagerSystemMsgIDNotificationTypeKey);
  const std::string text = textOf(dict, kSystemMsgIDNotificationMsgKey);
  bool toPrivate = false;
  if (type == 1 || type == 2 || (manager == 2 && type == 5) || (manager == 3 && type == 4)) {
    toPrivate = true;
  } else if (type == 7) {
    if (hooks_.notice) hooks_.notice(text);
    return;
  } else if (type == 9 || type == 10) {
    if (hooks_.sanctioned) hooks_.sanctioned(type == 9 ? Sanction::kKicked : Sanction::kMuted, text);
    if (type == 10 && hooks_.audienceChanged) hooks_.audienceChanged();
  } else if (type == 11) {
    if (hooks_.toast) hooks_.toast("踢出房间成功");
  } else if (type == 12) {
    if (hooks_.audienceChanged) hooks_.audienceChanged();
  } else if (type == 14) {
    if (hooks_.titledNotice) hooks_.titledNotice(text);
  } else if (type == 4 && manager == 1) {
    toPrivate = appointsCurrentUser(dict);
    if (hooks_.audienceChanged) hooks_.audienceChanged();
  } else {
    writeWelcomeLineIfNeeded();
  }
  const auto board = (toPrivate ? privateBoard_ : publicBoard_).lock();
  if (!board) return;
  const bool took = board->loadJsData({ChatBoardNotice::kSystem, dict});
  if (toPrivate) markUnreadIfHidden(took);
}

bool RoomChatLines::appointsCurrentUser(const platform::UserInfo& dict) {
  const auto it = dict.find(kNewSystemMsgIDNotificationDictKey);
  if (it == dict.end()) return false;
  const auto* inner = std::any_cast<platform::UserInfo>(&it->second);
  if (!inner) return false;
  const std::string currentId = textOf(*inner, kSystemMsg_TemporaryAdmin_CurrentId);
  return !currentId.empty() && currentId == userIdUnder(*inner, kSystemMsg_TemporaryAdmin_UserItemKey);
}

void RoomChatLines::writeWelcomeLineIfNeeded() {
  const auto board = publicBoard_.lock();
  if (!board) return;
  const bool loggedIn = services_->isLogin();
  std::string line;
  if (isLogin_ != loggedIn) {
    isLogin_ = loggedIn;
    line = "1";
  } else if (!isShowCustomWelcomeWord_) {
    isShowCustomWelcomeWord_ = true;
    line = loggedIn ? "1" : "0";
  } else {
    return;
  }
  const platform::UserInfo welcome{{kNewSystemMsgIDNotificationTypeKey, kWelcomeLineType},
                                   {kSystemMsgIDNotificationMsgKey, line}};
  board->loadJsData({ChatBoardNotice::kSystem, welcome});
}

void RoomChatLines::showRoomLine(const platform::UserInfo& line) {
  if (const auto board = publicBoard_.lock()) board->loadJsData({ChatBoardNotice::kSystem, line});
}

// ---- Gifts, flowers, entries ---------------------------------------------------------------------

void RoomChatLines::onReceivePresentGoodsNotification(const platform::Notification& n) {
  if (const auto board = publicBoard_.lock()) board->loadJsData({ChatBoardNotice::kGift, dictionaryOf(n)});
}

void RoomChatLines::onReceivePresentFlowersNotification(const platform::Notification& n) {
  const auto board = publicBoard_.lock();
  if (!board) return;
  const auto* item = std::any_cast<std::shared_ptr<const PresentFlowerItem>>(&n.object);
  board->loadJsData({ChatBoardNotice::kFlower, item ? *item : nullptr});
}

void RoomChatLines::onReceiveUserEnterNotification(const platform::Notification& n) {
  const auto board = publicBoard_.lock();
  if (!board) return;
  const auto* user = std::any_cast<platform::UserInfo>(&n.object);
  board->loadJsData({ChatBoardNotice::kEnter, user ? *user : platform::UserInfo{}});
}

// The user's own successful package send and a package gift received in the room: on the private
// board too when the user gave or got it.
void RoomChatLines::onReceiveSendDailyGiftNotice(const platform::Notification& n) {
  const auto* found = n.value<std::shared_ptr<const PresentGoodsItem>>(kPresentGoodsIDNotificationItemKey);
  if (!found || !*found) return;
  const PresentGoodsItem& event = **found;
  const platform::UserInfo dict = presentGoodsDictionary(event, services_->getPackageGiftItemWithID(event.baseGoodId),
                                                         ReceiverEquipWord::kReceivers);
  const std::string me = services_->currentUserId();
  const bool fromMe = event.srcUserItem && event.srcUserItem->userID == me;
  const bool toMe = event.dstUserItem && event.dstUserItem->userID == me;
  if (fromMe || toMe) {
    if (const auto board = privateBoard_.lock()) {
      const bool took = board->loadJsData({ChatBoardNotice::kGift, dict});
      if (toMe) markUnreadIfHidden(took);
    }
  }
  if (const auto board = publicBoard_.lock()) board->loadJsData({ChatBoardNotice::kGift, dict});
}

// ---- Private board's badge -----------------------------------------------------------------------

void RoomChatLines::markUnreadIfHidden(bool took) {
  if (took && viewModel_->selectedTab.get() != RoomTab::kPrivateBoard) loadNewMessageAlertViewWithHidden(false);
}

void RoomChatLines::loadNewMessageAlertViewWithHidden(bool hidden) {
  const auto& state = liveManager_->roomMicStatus();
  const auto badge = badge_.lock();
  if (badge) badge->setHidden(hidden);
  if (!state) return;
  state->needShowNewMessageAlertView = !hidden;
  if (hidden) {
    state->needShowNewMessageNumber = 0;
    return;
  }
  ++state->needShowNewMessageNumber;
  if (!badge) return;
  badge->setTitle(badgeTitle(state->needShowNewMessageNumber), ui::ControlStateNormal);
  if (auto parent = badge->superview()) parent->bringSubviewToFront(badge.get());
}

void RoomChatLines::restoreNewMessageBadge() {
  const auto& state = liveManager_->roomMicStatus();
  const auto badge = badge_.lock();
  if (!state || !state->needShowNewMessageAlertView || !badge) return;
  badge->setHidden(false);
  badge->setTitle(badgeTitle(state->needShowNewMessageNumber), ui::ControlStateNormal);
}
