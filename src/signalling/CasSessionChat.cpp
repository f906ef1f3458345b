// Chat-server session: the user's actions with their privilege rules, and the room's chat,
// gift, flower, notice and management messages.
#include <algorithm>
#include <cstring>

#include "dataservice/QVRoomItem.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasManagerMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasRoomMessages.h"
#include "signalling/CasSession.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/SessionText.h"

namespace {

// Bit of roomStatus_ that sendMessage tests: a status of 16 has bit 4 set and lets public lines
// through, a status of 15 does not.
constexpr int kPublicChatOpenBit = 4;
// The longest chat text whose line still fits one frame (1948-byte bodies).
constexpr size_t kMaxChatTextBytes = 1898;
// Byte limit passed to toWire for the reason of a manager request. It counts encoded bytes, not
// characters.
constexpr size_t kMaxReasonBytes = 512;
const char* const kFontName = "宋体";
const char* const kSixPerEmSpace = "\xE2\x80\x86";  // U+2006
const char* const kInsufficientFund = "账号余额不足";

// Builds "name(id)" for the system messages. A user who is not in the member list arrives as null,
// and the id then stands in for the name: null with 1001 gives "1001(1001)".
std::string nameAndId(const std::shared_ptr<const UserItem>& user, int64_t id) {
  return (user ? user->userName : std::to_string(id)) + "(" + std::to_string(id) + ")";
}

// Judges the own user against `userId` with both records from one snapshot of the room's users;
// false when either is not in the room.
bool judgeInOneSnapshot(const CasSession::RoomPicture& current, const std::string& ownId, const std::string& userId,
                        bool (*rule)(const UserItem& own, const UserItem& target)) {
  // Both searches run over the same list, so a picture published meanwhile cannot pair an old
  // record of one user with a new record of the other.
  const auto& users = current.userList;
  const auto own = std::find_if(users.begin(), users.end(), [&](const auto& u) { return u->userID == ownId; });
  const auto target = std::find_if(users.begin(), users.end(), [&](const auto& u) { return u->userID == userId; });
  if (own == users.end() || target == users.end()) return false;
  return rule(**own, **target);
}

// Erases each occurrence and resumes at the same position, because the text behind it has moved
// up. `what` must not be empty: an empty string is found at every position and erasing it shortens
// nothing, so the loop would not end.
std::string removeAll(std::string text, const std::string& what) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
  return text;
}

}  // namespace

// ---- Privileges --------------------------------------------------------------------------------

bool CasSession::hasPrivilegeToKickOutUserWithUserId(const std::string& userId) const {
  // The pointer returned by picture() lives until the end of this full expression, which keeps the
  // dereferenced snapshot alive during the whole judgement even if a newer one is published.
  return judgeInOneSnapshot(*picture(), ownUserId(), userId, &CasSession::mayKickOut);
}

// The own role picks a row, and the row limits the target's role and nobility together. An own
// role 4 may remove a target with role 3 and nobility 1, but not one with role 3 and nobility 2.
bool CasSession::mayKickOut(const UserItem& own, const UserItem& target) {
  const int r = own.rule;
  // Admits roles 3 to 8, or nobility 6 with whatever role. Without this gate a role of 0 to 2
  // would reach the default row below, which is meant for nobility 6 alone.
  if (own.nobility != 6 && (r < 3 || r > 8)) return false;
  const int tr = target.rule;
  const int tn = target.nobility;
  // The role is looked at before the nobility: an own user with role 3 and nobility 6 is judged by
  // the row for role 3, so the wider default row does not apply to them.
  switch (r) {
    case 3:
      return tr <= 3 && tn == 0;
    case 4:
      return tr <= 3 && tn <= 1;
    case 5:
      return tr <= 4 && tn <= 2;
    case 6:
    case 7:
      return tr <= 5 && tn <= 4;
    case 8:
      // The target's nobility plays no part in this row; only another role 8 is out of reach.
      return tr != 8;
    default:
      return tr <= 3 && tn <= 3;  // nobility 6 without a manager's role
  }
}

bool CasSession::hasPrivilegeToForbidSendTextWithUserId(const std::string& userId) const {
  return judgeInOneSnapshot(*picture(), ownUserId(), userId, &CasSession::mayForbidText);
}

// Works like mayKickOut but with its own limits, so the two must be changed separately. Here role
// 2 already has a row, and the own nobility gives no right: nobility 6 with role 0 ends in the
// default and gets false.
bool CasSession::mayForbidText(const UserItem& own, const UserItem& target) {
  const int tr = target.rule;
  const int tn = target.nobility;
  switch (own.rule) {
    case 2:
      return tr == 0 && tn == 0;
    case 3:
      return tr <= 2 && tn <= 2;
    case 4:
      return tr <= 3 && tn <= 4;
    case 5:
      // From this row on the nobility limit is a single exclusion: values 0 to 5 pass and 6 does
      // not, whatever the own role is.
      return tr <= 4 && tn != 6;
    case 6:
    case 7:
      return tr <= 5 && tn != 6;
    case 8:
      return tr != 8 && tn != 6;
    default:
      return false;
  }
}

bool CasSession::hasPrivilegeToActionWithActionType(int32_t type, const std::string& withTargetUserId) const {
  if (type == 0) return hasPrivilegeToForbidSendTextWithUserId(withTargetUserId);
  if (type == 1) return hasPrivilegeToKickOutUserWithUserId(withTargetUserId);
  // An unknown type is refused, so a new action needs its own line here before it can be allowed.
  return false;
}

// ---- Actions ----------------------------------------------------------------------------------

void CasSession::sendMessage(const std::string& text, int64_t toUserWithId, bool isPrivate) {
  // The own record comes from the published picture, so until the own user appears in the member
  // list a message is dropped without a notice.
  const auto own = getUserItemFromUserListWithUserId(ownUserId());
  if (!own) return;
  // Tested before the room's state and for private lines too: a user barred from text chat can
  // send neither kind. The flag is the one forbidTextManagerOnUserNotification changes on the
  // published member.
  if (!own->canSendTextMessage()) {
    pushSystemMsgNotificationWithMsg(std::string("消息发送失败,您已被管理员禁止了文字发言的权利!"), 7);
    return;
  }
  const bool publicChatOpen = (roomStatus_ >> kPublicChatOpenBit) & 1;
  // A closed public channel stops public lines only; private ones still go out.
  if (!publicChatOpen && !isPrivate) {
    pushSystemMsgNotificationWithMsg(std::string("消息发送失败,房间的公聊频道已经关闭!"), 7);
    return;
  }
  pushTextMessageToSendList(text, toUserWithId, isPrivate);
}

void CasSession::pushTextMessageToSendList(const std::string& text, int64_t toUserWithId, bool isPrivate) {
  STRU_CL_CAS_MESSAGE_DATA_ID line;
  line.roomId = ownRoomId();
  line.srcUserId = ownUserId64();
  line.sessionKey = sessionKey_;
  line.isPrivate = isPrivate ? 1 : 0;
  line.dstUserId = toUserWithId;
  line.styleValue1 = 0;
  line.styleValue2 = 0;
  line.styleValue3 = STRU_CL_CAS_MESSAGE_DATA_ID::kDefaultStyleValue3;
  line.styleValue4 = 0;
  line.fontName = session_text::toWire(kFontName, 32);
  // A text longer than one line can carry is cut at a character boundary.
  line.text = session_text::toWire(removeAll(text, kSixPerEmSpace), kMaxChatTextBytes);
  line.trailingFlag = 0;
  // Packs the variable-length content from the fields set above, so it has to run after all of
  // them and before queue(). A result of 0 means there is no content to send, and the line is
  // dropped without a notice.
  if (line.packDataBuff() == 0) return;
  queue(line);
}

void CasSession::presentGoodsWithGoodId(int32_t goodId, int32_t withBaseGoodId, int32_t withNumber,
                                        int64_t toUserWithId, bool isPrivate) {
  STRU_CL_CAS_PRESENT_GOODS_RQ rq;
  rq.roomId = ownRoomId();
  rq.userId = ownUserId64();
  rq.sessionKey = sessionKey_;
  rq.targetUserId = toUserWithId;
  rq.isPrivate = isPrivate ? 1 : 0;
  rq.giftId = goodId;
  rq.baseGiftId = withBaseGoodId;
  rq.number = withNumber;
  queue(rq);
}

void CasSession::presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t withBaseGoodId, int32_t withNumber,
                                                  int64_t toUserWithId) {
  STRU_CAS_CL_PACKAGE_PRESENT_RQ rq;
  rq.roomId = ownRoomId();
  rq.userId = ownUserId64();
  rq.targetUserId = toUserWithId;
  rq.giftId = goodId;
  rq.baseGiftId = withBaseGoodId;
  rq.number = withNumber;
  queue(rq);
}

void CasSession::presentFlowersWithNumber(int32_t number, int64_t toUserWithId) {
  // The dispatch queue may store a fresh count from a server reply at the same time, so the
  // decrement is a compare-and-exchange. When it fails, `left` is reloaded and tested again, which
  // keeps the count from going below zero. With 1 left, the first call stores 0 and sends; the
  // next one returns without sending.
  int32_t left = flowerNumber_;
  do {
    if (left < 1) return;
  } while (!flowerNumber_.compare_exchange_weak(left, left - 1));
  sendAskActionRqWithType(STRU_CL_CAS_ASK_ACTION_RQ::kPresentFlowers, toUserWithId, static_cast<uint32_t>(number));
}

bool CasSession::enable(bool on, const std::string& userSendMessageWithUserId) {
  if (!hasPrivilegeToForbidSendTextWithUserId(userSendMessageWithUserId)) return false;
  // Only the request is queued here. The member's own flag stays as it is until the server's
  // notice reaches forbidTextManagerOnUserNotification, where parameter 0 again means forbidden
  // and 1 allowed.
  sendManageOnUserRqWithTargetUserId(userSendMessageWithUserId, STRU_CL_CAS_MANAGER_ON_USER_RQ::kTextChat, on ? 0 : 1,
                                     std::string());
  return true;
}

// A true result means that the request was handed on, not that the user has left; the member list
// is not touched here.
bool CasSession::kickUserOutWithUserId(const std::string& userId, const std::string& opReason) {
  if (!hasPrivilegeToKickOutUserWithUserId(userId)) return false;
  sendManageOnUserRqWithTargetUserId(userId, STRU_CL_CAS_MANAGER_ON_USER_RQ::kKickOut,
                                     STRU_CL_CAS_MANAGER_ON_USER_RQ::kKickParameter, opReason);
  return true;
}

void CasSession::switchAudio(bool on, int32_t withIndex) {
  STRU_CL_CAS_RES_REQUEST_RQ rq;
  rq.roomId = ownRoomId();
  rq.userId = ownUserId64();
  rq.sessionKey = sessionKey_;
  rq.resType = on ? STRU_CL_CAS_RES_REQUEST_RQ::kAudioOn : STRU_CL_CAS_RES_REQUEST_RQ::kAudioOff;
  // Keeps the low 16 bits of the index, so a negative value wraps: -1 becomes 65535.
  rq.micIndex = withIndex & 0xFFFF;
  queue(rq);
}

void CasSession::switchVideo(bool on, int32_t withIndex) {
  STRU_CL_CAS_RES_REQUEST_RQ rq;
  rq.roomId = ownRoomId();
  rq.userId = ownUserId64();
  rq.sessionKey = sessionKey_;
  rq.resType = on ? STRU_CL_CAS_RES_REQUEST_RQ::kVideoOn : STRU_CL_CAS_RES_REQUEST_RQ::kVideoOff;
  rq.micIndex = withIndex & 0xFFFF;
  queue(rq);
}

void CasSession::sendAskActionRqWithType(uint8_t type, int64_t withTargetUserId, uint32_t otherParam) {
  STRU_CL_CAS_ASK_ACTION_RQ rq;
  rq.roomId = ownRoomId();
  rq.srcUserId = ownUserId64();
  rq.sessionKey = sessionKey_;
  rq.targetUserId = withTargetUserId;
  rq.actionType = type;
  rq.parameter = otherParam;
  queue(rq);
}

void CasSession::sendManageOnUserRqWithTargetUserId(const std::string& targetUserId, uint8_t withManageType,
                                                    uint32_t withOtherParam, const std::string& optReason) {
  STRU_CL_CAS_MANAGER_ON_USER_RQ rq;
  rq.roomId = ownRoomId();
  rq.userId = ownUserId64();
  rq.sessionKey = sessionKey_;
  rq.manageType = withManageType;
  rq.targetUserId = session_text::longLongValue(targetUserId);
  rq.parameter = withOtherParam;
  // The conversion applies the byte limit first, so the text is already bounded when it is copied
  // into the record's field.
  StruRecord::SetText(rq.reason, session_text::toWire(optReason, kMaxReasonBytes));
  queue(rq);
}

void CasSession::sendGetJobGiftRq() { sendAskActionRqWithType(STRU_CL_CAS_ASK_ACTION_RQ::kAskFlowerNumber, 0, 0); }

void CasSession::sendEnableOnlineStatus(const UserItem& user) {
  STRU_CL_CAS_USER_STATE_CHG_ID rq;
  rq.roomId = ownRoomId();
  // The id is taken from the record passed in, while the room id and session key are the session's
  // own. The caller must therefore pass the user whose state is to be sent.
  rq.userId = session_text::longLongValue(user.userID);
  rq.sessionKey = sessionKey_;
  rq.userState = user.userState();
  queue(rq);
}

// ---- System messages ------------------------------------------------------------------------------

void CasSession::pushSystemMsgNotificationWithMsg(const std::optional<std::string>& msg, int32_t type) {
  platform::Notification notice;
  notice.name = kSystemMsgIDNotification;
  // Without a text the notice still goes out, but with an empty userInfo. A receiver must be
  // prepared to find neither the message key nor the type key.
  if (msg) {
    notice.userInfo = {{kSystemMsgIDNotificationMsgKey, *msg},
                       {kNewSystemMsgIDNotificationTypeKey, static_cast<int>(type)}};
  }
  postRoomEvent(std::move(notice));
}

// The dictionary is nested under its own key, next to two numbers. Both are needed to tell the
// cases apart: a temporary-manager change is posted as 4 and 1, a notice from a sender as 4 and 3,
// a room action as 5 and 2.
void CasSession::pushSystemMsgNotificationWithDic(platform::UserInfo dic, int32_t type, int32_t messageType) {
  platform::Notification notice;
  notice.name = kSystemMsgIDNotification;
  notice.userInfo = {{kNewSystemMsgIDNotificationDictKey, std::move(dic)},
                     {kNewSystemMsgIDNotificationTypeKey, static_cast<int>(type)},
                     {kManagerSystemMsgIDNotificationTypeKey, static_cast<int>(messageType)}};
  postRoomEvent(std::move(notice));
}

// ---- Chat lines, gifts and flowers -----------------------------------------------------------------

void CasSession::postChatLine(std::shared_ptr<const SendMessageItem> item) { chatLines_->push(std::move(item)); }

void CasSession::postRoomEvent(platform::Notification notice) { roomEvents_->push(std::move(notice)); }

void CasSession::dealMessageNotifyWithBuffer(const Bytes& body) {
  STRU_CL_CAS_MESSAGE_DATA_ID line;
  // A line whose content counts reach past its block is not a line.
  if (!unpackBody(line, body) || !line.unpackDataBuff()) return;
  // This form of the line is built with the session as its data source, so that members can be
  // looked up by id; the V2 form below is built from the record alone.
  auto item = SendMessageItem::initWithCasMsgDataIDStru(line, self());
  postChatLine(std::move(item));
}

void CasSession::dealMessageV2NotifyWithBuffer(const Bytes& body) {
  STRU_CL_CAS_MESSAGE_DATA_ID_V2 line;
  if (!unpackBody(line, body) || !line.unpackDataBuff()) return;
  auto item = SendMessageItem::initWithCasMsgDataIDStruV2(line);
  postChatLine(std::move(item));
}

void CasSession::dealPresentGoodsRsWithBuffer(const Bytes& body) {
  STRU_CL_CAS_PRESENT_GOODS_RS reply;
  if (!unpackBody(reply, body)) return;
  const std::optional<std::string> message = session_text::fromWireField(reply.message);
  // The case is recognised by the exact wording of the server's text. Any other wording, even a
  // slightly different one, is passed on as a plain system message, and so is an absent text.
  if (message && *message == kInsufficientFund) {
    postNotificationOnMainThread(kInsufficientFundNotification);
    return;
  }
  pushSystemMsgNotificationWithMsg(message, 1);
}

void CasSession::dealPresentGoodsIDWithBuffer(const Bytes& body) {
  STRU_CL_CAS_PRESENT_GOODS_ID notice;
  if (!unpackBody(notice, body)) return;
  auto item = PresentGoodsItem::initWithCasPresentGoodsID(notice, self());
  postRoomEvent(kPresentGoodsID.make(std::move(item)));
}

void CasSession::dealPresentGoodsIDV4WithBuffer(const Bytes& body) {
  STRU_CL_CAS_PRESENT_GOODS_ID_V4 notice;
  if (!unpackBody(notice, body)) return;
  auto item = PresentGoodsItem::initWithCasPresentGoodsIDV4(notice);
  postRoomEvent(kPresentGoodsID.make(std::move(item)));
}

void CasSession::dealPresentGoodsIDV5WithBuffer(const Bytes& body) {
  STRU_CL_CAS_PRESENT_GOODS_ID_V5 notice;
  if (!unpackBody(notice, body)) return;
  auto item = PresentGoodsItem::initWithCasPresentGoodsIDV5(notice);
  postRoomEvent(kPresentGoodsID.make(std::move(item)));
}

void CasSession::dealDailyVoteGiftWithBuffer(const Bytes& body) {
  STRU_SVR_ACS_PACKAGE_PRESENT_RS reply;
  if (!unpackBody(reply, body)) return;
  std::shared_ptr<const PresentGoodsItem> item = PresentGoodsItem::initWithCasDailyVotesGiftGoodsID(reply, self());
  // The sender decides the branch first, and the result code is read only for gifts the own user
  // sent.
  if (reply.srcUserId != ownUserId64()) {
    postRoomEvent(kIReceiveDailyVotesGift.make(std::move(item)));
  } else if (reply.result == STRU_SVR_ACS_PACKAGE_PRESENT_RS::kSucceeded) {
    postRoomEvent(kISendDailyVotesGiftSuccess.make(std::move(item)));
  } else {
    platform::Notification failed;
    failed.name = kISendDailyVotesGiftFailNotification;
    // The server's text travels as the notification's object, as an empty string when there is
    // none, so a receiver finds a string there in either case. The gift itself goes into userInfo.
    failed.object = session_text::fromWireField(reply.message).value_or(std::string());
    failed.userInfo[kPresentGoodsIDNotificationItemKey] = std::move(item);
    postRoomEvent(std::move(failed));
  }
}

void CasSession::dealAskActionRQWithBuffer(const Bytes& body) {
  STRU_CL_CAS_ASK_ACTION_RQ rq;
  // Other action types are left alone here. The V2 and V3 handlers below compare with the same
  // constant of the first record version.
  if (!unpackBody(rq, body) || rq.actionType != STRU_CL_CAS_ASK_ACTION_RQ::kPresentFlowers) return;
  auto item = PresentFlowerItem::initWithCasAskActionRQ(rq, self());
  postRoomEvent(kPresentFlowersID.make(std::move(item)));
}

void CasSession::dealAskActionRQV2WithBuffer(const Bytes& body) {
  STRU_CL_CAS_ASK_ACTION_RQ_V2 rq;
  if (!unpackBody(rq, body) || rq.actionType != STRU_CL_CAS_ASK_ACTION_RQ::kPresentFlowers) return;
  auto item = PresentFlowerItem::initWithCasAskActionRQV2(rq);
  postRoomEvent(kPresentFlowersID.make(std::move(item)));
}

void CasSession::dealAskActionRQV3WithBuffer(const Bytes& body) {
  STRU_CL_CAS_ASK_ACTION_RQ_V3 rq;
  if (!unpackBody(rq, body) || rq.actionType != STRU_CL_CAS_ASK_ACTION_RQ::kPresentFlowers) return;
  auto item = PresentFlowerItem::initWithCasAskActionRQV3(rq);
  postRoomEvent(kPresentFlowersID.make(std::move(item)));
}

// One body serves the three reply versions. Only the flower case depends on the version, and it is
// chosen at compile time because the short reply has no member records to read.
template <class Reply>
void CasSession::dealAskActRs(const Bytes& body) {
  Reply reply;
  if (!unpackBody(reply, body)) return;
  switch (reply.actionType) {
    case STRU_CL_CAS_ASK_ACTION_RS::kPresentFlowers: {
      std::shared_ptr<PresentFlowerItem> item;
      // True for the V2 record itself and for types derived from it, so those replies are built
      // from the records they carry.
      if constexpr (std::is_base_of_v<STRU_CL_CAS_ASK_ACTION_RS_V2, Reply>) {
        item = PresentFlowerItem::initWithCasAskActionRSV3(reply);
      } else {
        // The short reply carries no member records: find the members by id instead.
        STRU_CL_CAS_ASK_ACTION_RQ asked;
        asked.srcUserId = reply.srcUserId;
        asked.targetUserId = reply.targetUserId;
        asked.actionType = reply.actionType;
        asked.parameter = static_cast<uint32_t>(reply.value);
        item = PresentFlowerItem::initWithCasAskActionRQ(asked, self());
      }
      postRoomEvent(kPresentFlowersID.make(std::move(item)));
      break;
    }
    case STRU_CL_CAS_ASK_ACTION_RS::kFlowerNumber:
      // Stored before the notification is posted, so a receiver that reads flowerNumber() finds
      // the new count. This overwrites whatever presentFlowersWithNumber has subtracted locally.
      flowerNumber_ = reply.value;
      postNotificationOnMainThread(kGetNewFlowerNumberNotification);
      break;
    case STRU_CL_CAS_ASK_ACTION_RS::kTextReply: {
      const int64_t own = ownUserId64();
      // The sender is tested first: a reply to the own user's line is reported as a failed
      // message, and one aimed at the own user is shown as a chat line. Replies that concern two
      // other users are ignored.
      if (reply.srcUserId == own) {
        pushSystemMsgNotificationWithMsg(
            "消息发送失败，" + session_text::fromWireField(reply.message).value_or(std::string()), 7);
      } else if (reply.targetUserId == own) {
        auto item = SendMessageItem::initWithAskActionRsStru(reply, self());
        postChatLine(std::move(item));
      }
      break;
    }
    default:
      break;
  }
}

// The template's body is in this source file, so other source files can link only to the versions
// instantiated here. A new reply type needs another line.
template void CasSession::dealAskActRs<STRU_CL_CAS_ASK_ACTION_RS>(const Bytes&);
template void CasSession::dealAskActRs<STRU_CL_CAS_ASK_ACTION_RS_V2>(const Bytes&);
template void CasSession::dealAskActRs<STRU_CL_CAS_ASK_ACTION_RS_V3>(const Bytes&);

// ---- Management --------------------------------------------------------------------------------

void CasSession::dealManagerOnUserIDWithBuffer(const Bytes& body) {
  STRU_CL_CAS_MANAGER_ON_USER_ID notice;
  if (!unpackBody(notice, body)) return;
  // The first record version is converted to the second, so both share one path. The 1 passed
  // along tells the text-chat handler to look members up in the room instead of using the
  // converted record's member fields.
  dealManagerOnUserIDWithManagerStru(STRU_CL_CAS_MANAGER_ON_USER_ID_V2(notice), 1);
}

void CasSession::dealManagerOnUserIDV2WithBuffer(const Bytes& body) {
  STRU_CL_CAS_MANAGER_ON_USER_ID_V2 notice;
  if (!unpackBody(notice, body)) return;
  dealManagerOnUserIDWithManagerStru(notice, 2);
}

void CasSession::dealManagerOnUserIDWithManagerStru(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru, int withStruVer) {
  switch (stru.manageType) {
    case STRU_CL_CAS_MANAGER_ON_USER_ID::kKickOut:
    case STRU_CL_CAS_MANAGER_ON_USER_ID::kKickOut2:
      forbidIpOrKickManagerOnUserNotification(stru, withStruVer);
      break;
    case STRU_CL_CAS_MANAGER_ON_USER_ID::kMicChange:
    case STRU_CL_CAS_MANAGER_ON_USER_ID::kMicChange2:
      micChangeManagerOnUserNotification(stru);
      break;
    case STRU_CL_CAS_MANAGER_ON_USER_ID::kTempManager:
      makeTopManagerOnUserNotification(stru);
      break;
    case STRU_CL_CAS_MANAGER_ON_USER_ID::kTextChat:
      forbidTextManagerOnUserNotification(stru, withStruVer);
      break;
    case STRU_CL_CAS_MANAGER_ON_USER_ID::kRoleChange:
      managerUserRoleChangeNotification(stru);
      break;
    case STRU_CL_CAS_MANAGER_ON_USER_ID::kNoticeAndRoleChange:
      watchTalkManagerOnUserNotification(stru);
      break;
    default:
      break;
  }
}

void CasSession::forbidIpOrKickManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru, int) {
  const std::string own = ownUserId();
  // Both users are looked up before the disconnect below is started. Either may be null, and
  // nameAndId then falls back to the id.
  const auto manager = getUserItemFromUserListWithUserId(std::to_string(stru.managerUserId));
  const auto target = getUserItemFromUserListWithUserId(std::to_string(stru.targetUserId));
  const std::string content = session_text::fromWireField(stru.content).value_or(std::string());
  if (std::to_string(stru.targetUserId) == own) {
    pushSystemMsgNotificationWithMsg(
        "您因如下原因被管理员" + nameAndId(manager, stru.managerUserId) + "请出了房间：" + content, 9);
    // Set before the disconnect is handled, so the reason is already in place for whoever reads
    // disconnectType() as a consequence.
    disconnectType_ = kDisconnectOther;
    dealCasDisconnectWithNoticeNeeded(false);
  }
  // Not an else: the tests for target and manager are independent, and a notice about two other
  // users passes both without a message.
  if (std::to_string(stru.managerUserId) == own) {
    pushSystemMsgNotificationWithMsg("您因如下原因把" + nameAndId(target, stru.targetUserId) + "请出了房间：" + content,
                                     11);
  }
}

void CasSession::micChangeManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru) {
  if (stru.targetUserId != 0) return;  // the microphone-state message that follows updates the slot
  // The parameter carries the microphone index. The slot is removed before the notification goes
  // out, so that a receiver that reads the list again finds it gone.
  removeMicItemToMicList(static_cast<int16_t>(stru.parameter));
  postNotificationOnMainThread(kUserListOnMicChangedNotification);
}

void CasSession::makeTopManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru) {
  if (stru.parameter > 1) return;
  // Both calls return a copy or a new placeholder, never null, so the records can be edited and
  // handed out without a check.
  const auto manager = getUserItemWithUserId(std::to_string(stru.managerUserId));
  const auto target = getUserItemWithUserId(std::to_string(stru.targetUserId));
  const bool appointed = stru.parameter == 1;
  // Parameter 1 appoints: role 2, and 1 in the dictionary. Parameter 0 cancels: role 0, and 2 in
  // the dictionary. Larger values were turned away above.
  target->rule = appointed ? 2 : 0;
  // Publishes a copy of the edited record, so the target placed in the dictionary stays separate
  // from the published one. For a placeholder no member matches and the picture keeps its list,
  // but the notice is still sent.
  replaceMember(*target);
  const std::string own = ownUserId();
  platform::UserInfo dic{{kSystemMsg_TemporaryAdmin_UserItemKey, target},
                         {kSystemMsg_TemporaryAdmin_ManagerUserItemKey, manager},
                         {kSystemMsg_TemporaryAdmin_ManagerORCancel, appointed ? 1 : 2},
                         {kSystemMsg_TemporaryAdmin_IsAppointMyself, target->userID == own ? 1 : 0},
                         {kSystemMsg_TemporaryAdmin_CurrentId, own}};
  pushSystemMsgNotificationWithDic(std::move(dic), 4, 1);
}

void CasSession::forbidTextManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru, int withStruVer) {
  if (stru.parameter > 1) return;
  const bool allow = stru.parameter == 1;
  const std::string own = ownUserId();
  const std::string managerId = std::to_string(stru.managerUserId);
  const std::string targetId = std::to_string(stru.targetUserId);
  if (targetId == own) {
    std::shared_ptr<const UserItem> manager;
    std::shared_ptr<const UserItem> target;
    // The second version carries both members' records, so the manager can be named even when
    // absent from the member list. With the first version an absent manager is shown by id, and an
    // absent target means no message.
    if (withStruVer == 2) {
      manager = UserItem::initWithUserInfoStru(stru.managerUserInfo);
      target = UserItem::initWithUserInfoStru(stru.targetUserInfo);
    } else {
      manager = getUserItemFromUserListWithUserId(managerId);
      target = getUserItemFromUserListWithUserId(targetId);
    }
    if (target && target->userID == own) {
      // The flag must change on the member the session holds (the one sendMessage reads),
      // also when the notice brought its own copies of the records; and before the notice
      // goes out, so that whoever reacts to it already sees the new flag.
      if (auto member = memberCopy(own)) {
        member->setCanSendTextMessage(allow);
        replaceMember(*member);
      }
      pushSystemMsgNotificationWithMsg(
          "管理员:" + nameAndId(manager, stru.managerUserId) + (allow ? "允许您进行文本聊天" : "禁止您进行文本聊天"),
          10);
    }
  }
  if (managerId == own) {
    const auto manager = getUserItemFromUserListWithUserId(managerId);
    // A copy, because the published record must not be changed. If the target is not in the room
    // there is no flag to set, but the manager still gets the confirmation, with the id in place
    // of the name.
    const auto target = memberCopy(targetId);
    if (manager && manager->userID == own) {
      if (target) {
        target->setCanSendTextMessage(allow);
        replaceMember(*target);
      }
      pushSystemMsgNotificationWithMsg(
          (allow ? "您允许" : "您禁止") + nameAndId(target, stru.targetUserId) + "进行文本聊天", 12);
    }
  }
}

void CasSession::managerUserRoleChangeNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru) {
  const auto target = getUserItemWithUserId(std::to_string(stru.targetUserId));
  // Only the low 8 bits of the parameter reach the role rules: 258 would be taken as 2.
  target->getUserItemRulePropertyWithUserRule(static_cast<uint8_t>(stru.parameter));
  replaceMember(*target);
  // Posted after the new record is published, and also when the target is not a member and nothing
  // was replaced.
  postNotificationOnMainThread(kUserStateChangedNotification);
}

void CasSession::watchTalkManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru) {
  // The text is handed over before the role is changed. When the content is absent, a notice
  // without text or type is still posted, and the role change goes ahead.
  pushSystemMsgNotificationWithMsg(session_text::fromWireField(stru.content), 7);
  managerUserRoleChangeNotification(stru);
}

void CasSession::dealManageRoomNotifyWithBuffer(const Bytes& body) {
  STRU_CL_CAS_MANAGER_ON_ROOM_ID notice;
  if (!unpackBody(notice, body)) return;
  const std::string content = session_text::fromWireField(notice.content).value_or(std::string());
  // Action 4 needs flag 1 and a positive source id to be reported with its source. With flag 0 it
  // matches neither branch and is dropped, while actions from 5 up are reported as plain text
  // whatever their flag.
  if (notice.actionType == 4 && notice.flag == 1 && notice.sourceUserId > 0) {
    std::shared_ptr<UserItem> source = memberCopy(std::to_string(notice.sourceUserId));
    if (!source) {
      // A source who is not in the member list gets a record with just the id and the name from
      // the notice; its other fields keep their defaults.
      source = std::make_shared<UserItem>();
      source->userID = std::to_string(notice.sourceUserId);
      source->userName = session_text::fromWireField(notice.sourceName).value_or(std::string());
    }
    pushSystemMsgNotificationWithDic({{kSystemMsg_SrcUserItemKey, source}, {kSystemMsg_MsgContentKey, content}}, 5, 2);
  } else if (notice.actionType >= 5) {
    pushSystemMsgNotificationWithMsg(content, 5);
  }
}

void CasSession::dealKingKickUserWithBuffer(const Bytes& body) {
  STRU_CL_CAS_KING_KICK_RS kick;
  // Removals of other users are ignored here, so the message below concerns the own user only.
  if (!unpackBody(kick, body) || kick.kickedUserId != ownUserId64()) return;
  const std::optional<std::string> message = session_text::fromWireField(kick.message);
  // An absent text ends the handling here; passing it on would post a notice without message or
  // type.
  if (!message) return;
  pushSystemMsgNotificationWithMsg(message, kick.mode != 0 ? 11 : 14);
}

void CasSession::dealSendNotifyIDV2WithBuffer(const Bytes& body) {
  STRU_CL_CAS_SEND_NOTIFY_ID_V2 notice;
  if (!unpackBody(notice, body) || notice.notifyType != STRU_CL_CAS_SEND_NOTIFY_ID::kHandledNotifyType) return;
  // The member in the room is preferred over the record in the notice, and a copy is taken because
  // the receiver may edit what it is given.
  std::shared_ptr<UserItem> source = memberCopy(std::to_string(notice.senderUserId));
  // A sender who is not in the member list is taken from the record the notice carries.
  if (!source) source = UserItem::initWithUserInfoStru(notice.senderUserInfo);
  const std::string content = session_text::fromWireField(notice.content).value_or(std::string());
  pushSystemMsgNotificationWithDic({{kSystemMsg_SrcUserItemKey, source}, {kSystemMsg_MsgContentKey, content}}, 4, 3);
}
