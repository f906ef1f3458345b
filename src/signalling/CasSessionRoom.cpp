// Chat-server session: dispatch of the server's messages, members, microphones, media
// configuration, media servers and room state.
#include <algorithm>
#include <cstring>

#include "dataservice/QVRoomItem.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasManagerMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasMicMessages.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasRoomMessages.h"
#include "signalling/CasSession.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/SessionText.h"

namespace {

constexpr const char* kPlaceholderDeviceName = "KuvKuvPC版";
constexpr int kUserListNoticeEvery = 10;

using UserList = CasSession::UserList;

// Linear search by id, returning end() when nobody matches. It dereferences each entry, so a list
// must never hold a null pointer.
UserList::iterator findUser(UserList& list, const std::string& userId) {
  return std::find_if(list.begin(), list.end(), [&](const auto& u) { return u->userID == userId; });
}

UserList::const_iterator findUser(const UserList& list, const std::string& userId) {
  return std::find_if(list.begin(), list.end(), [&](const auto& u) { return u->userID == userId; });
}

// Adds only when no member with the same id is there; true when added.
bool addUserItem(const CasSession::UserPtr& user, UserList& list) {
  // This check keeps ids unique in a list, which is why the remove and replace helpers can stop at
  // the first match.
  if (findUser(list, user->userID) != list.end()) return false;
  list.push_back(user);
  return true;
}

// Removes the first member with the same id; true when found.
bool removeUserItem(const std::string& userId, UserList& list) {
  auto it = findUser(list, userId);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Puts `user` in the place of the member with its id; true when there was one.
bool replaceUserItem(const CasSession::UserPtr& user, UserList& list) {
  // The new record takes the old one's position, so a changed sort priority shows only after the
  // next sort.
  auto it = findUser(list, user->userID);
  if (it == list.end()) return false;
  *it = user;
  return true;
}

}  // namespace

// Gives the body to the base class first, then picks one handler by message id. Each handler
// unpacks the body itself, edits the room picture through updatePicture and posts its notice
// afterwards, so observers that read the session find the new state.
void CasSession::dispatchRsWithData(const Bytes& body) {
  BaseSession::dispatchRsWithData(body);
  // The session can be closed once the base class has handled the body; from then on no room
  // message may change state or post notices.
  if (isClosed()) return;
  switch (messageIdOf(body)) {
    case STRU_CL_CAS_LOGIN_ROOM_RS::kMsgId:
      dealLoginRsWithBuffer(body);
      break;
    case STRU_CL_CAS_ENTRY_NEWUSER_ID::kMsgId:
      dealNewUserEnterfyNotifyWithBuffer(body);
      break;
    case STRU_CL_CAS_LEAVE_USER_ID::kMsgId:
      dealUserLeaveNotifyWithBuffer(body);
      break;
    case STRU_CL_CAS_MESSAGE_DATA_ID::kMsgId:
      dealMessageNotifyWithBuffer(body);
      break;
    case STRU_CL_CAS_MEDIA_CONFIG_ID::kMsgId:
      dealMediaConfigIDWithBuffer(body);
      break;
    case STRU_CL_CAS_MANAGER_ON_USER_ID::kMsgId:
      dealManagerOnUserIDWithBuffer(body);
      break;
    case STRU_CL_CAS_USER_INFO_CHG_ID::kMsgId:
      dealUserInfoCHGIDWithBuffer(body);
      break;
    case STRU_CL_CAS_USER_STATE_CHG_ID::kMsgId:
      dealUserStateCHGIDWithBuffer(body);
      break;
    case STRU_CL_CAS_ROOM_PROPERTY_ID::kMsgId:
      dealRoomPropertyChangeIDWithBuffer(body);
      break;
    case STRU_CL_CAS_MIC_ORDER_ID::kMsgId:
      dealMicOrderNotifyWithBuffer(body);
      break;
    case STRU_CL_CAS_MIC_STATE_ID::kMsgId:
      dealMicStateNotifyWithBuffer(body);
      break;
    case STRU_CL_CAS_SPEAKER_CHANNEL_ID::kMsgId:
      dealSpeakerChannelNotifyWithBuffer(body);
      break;
    case STRU_CL_CAS_ASK_ACTION_RQ::kMsgId:
      dealAskActionRQWithBuffer(body);
      break;
    case STRU_CL_CAS_ASK_ACTION_RS::kMsgId:
      dealAskActRs<STRU_CL_CAS_ASK_ACTION_RS>(body);
      break;
    case STRU_CL_CAS_SERVER_ADDR_ID::kMsgId:
      dealRoomFmsListIDWithBuffer(body);
      break;
    case STRU_CL_CAS_MANAGER_ON_ROOM_ID::kMsgId:
      dealManageRoomNotifyWithBuffer(body);
      break;
    // Both list versions run the same template, instantiated with their own record type; the
    // ask-action replies are handled the same way.
    case STRU_CL_CAS_USER_INFO_LIST_ID_V4::kMsgId:
      dealUserList<STRU_CL_CAS_USER_INFO_LIST_ID_V4>(body);
      break;
    case STRU_CL_CAS_USER_INFO_LIST_ID_V5::kMsgId:
      dealUserList<STRU_CL_CAS_USER_INFO_LIST_ID_V5>(body);
      break;
    case STRU_CL_CAS_PRESENT_GOODS_RS::kMsgId:
      dealPresentGoodsRsWithBuffer(body);
      break;
    case STRU_CL_CAS_PRESENT_GOODS_ID::kMsgId:
      dealPresentGoodsIDWithBuffer(body);
      break;
    case STRU_CL_CAS_CMS_INFO_ID::kMsgId:
      dealRoomFmsChangeIDWithBuffer(body);
      break;
    case STRU_CL_CAS_KING_KICK_RS::kMsgId:
      dealKingKickUserWithBuffer(body);
      break;
    case STRU_CL_CAS_MESSAGE_DATA_ID_V2::kMsgId:
      dealMessageV2NotifyWithBuffer(body);
      break;
    case STRU_CL_CAS_PRESENT_GOODS_ID_V4::kMsgId:
      dealPresentGoodsIDV4WithBuffer(body);
      break;
    case STRU_CL_CAS_ASK_ACTION_RQ_V2::kMsgId:
      dealAskActionRQV2WithBuffer(body);
      break;
    case STRU_CL_CAS_ASK_ACTION_RS_V2::kMsgId:
      dealAskActRs<STRU_CL_CAS_ASK_ACTION_RS_V2>(body);
      break;
    case STRU_CL_CAS_MANAGER_ON_USER_ID_V2::kMsgId:
      dealManagerOnUserIDV2WithBuffer(body);
      break;
    case STRU_CL_CAS_SEND_NOTIFY_ID_V2::kMsgId:
      dealSendNotifyIDV2WithBuffer(body);
      break;
    case STRU_CL_CAS_ASK_ACTION_RQ_V3::kMsgId:
      dealAskActionRQV3WithBuffer(body);
      break;
    case STRU_CL_CAS_ASK_ACTION_RS_V3::kMsgId:
      dealAskActRs<STRU_CL_CAS_ASK_ACTION_RS_V3>(body);
      break;
    case STRU_CL_CAS_PRESENT_GOODS_ID_V5::kMsgId:
      dealPresentGoodsIDV5WithBuffer(body);
      break;
    case STRU_SVR_ACS_PACKAGE_PRESENT_RS::kMsgId:
      dealDailyVoteGiftWithBuffer(body);
      break;
    // Ids not listed here are ignored by this class; the base class has already seen them.
    default:
      break;
  }
}

// ---- Reads -----------------------------------------------------------------------------------

std::shared_ptr<const CasSession::RoomPicture> CasSession::picture() const {
  // The lock covers only the copy of the pointer. The caller's shared_ptr keeps that picture alive
  // after the lock is released, so long reads need no lock.
  platform::MutexLock lock(pictureMutex_);
  return picture_;
}

// Returns a copy of the list. The temporary pointer from picture() lives until the copy is made.
// Two getters called in a row may read different pictures; take picture() once when lists must
// match.
CasSession::UserList CasSession::userList() const { return picture()->userList; }

CasSession::UserList CasSession::validUserList() const { return picture()->validUserList; }

CasSession::MicList CasSession::micList() const { return picture()->micList; }

CasSession::UserList CasSession::waitMicUserList() const { return picture()->waitMicUserList; }

std::vector<MediaConfigItem> CasSession::videoConfigItemList() const { return picture()->videoConfigItemList; }

int CasSession::getVideoPlayerNumber() const { return static_cast<int>(picture()->videoConfigItemList.size()); }

CasSession::UserPtr CasSession::getUserItemFromUserListWithUserId(const std::string& userId) const {
  // Holding one picture in a local keeps the iterator valid and makes sure the search and the
  // end() test use the same list.
  const auto current = picture();
  auto it = findUser(current->userList, userId);
  return it == current->userList.end() ? nullptr : *it;
}

// First half of every member edit: published records are const and shared with readers, so a
// handler changes this private copy and then puts it in the lists. Null when the id is unknown.
std::shared_ptr<UserItem> CasSession::memberCopy(const std::string& userId) const {
  const UserPtr member = getUserItemFromUserListWithUserId(userId);
  return member ? std::make_shared<UserItem>(*member) : nullptr;
}

// Never returns null: an unknown id gives a fresh record with the id as its name, which is not
// added to any list.
std::shared_ptr<UserItem> CasSession::getUserItemWithUserId(const std::string& userId) const {
  if (auto member = memberCopy(userId)) return member;
  auto placeholder = std::make_shared<UserItem>();
  placeholder->userID = userId;
  placeholder->userName = userId;
  placeholder->deviceName = kPlaceholderDeviceName;
  return placeholder;
}

// Higher priority comes first; equal priorities go by ascending id.
bool CasSession::getUserListComparator(const UserPtr& a, const UserPtr& b) {
  if (a->sortPriorityNum != b->sortPriorityNum) return a->sortPriorityNum > b->sortPriorityNum;
  // Ids are compared as numbers because text order would put "10" before "9".
  return session_text::longLongValue(a->userID) < session_text::longLongValue(b->userID);
}

// Members who enter or stop hiding are appended at the end of validUserList; this brings them into
// order. The stable sort keeps the order of members that compare equal.
void CasSession::sortValidUserList() {
  updatePicture([](RoomPicture& p) {
    std::stable_sort(p.validUserList.begin(), p.validUserList.end(), &CasSession::getUserListComparator);
  });
}

void CasSession::replaceMember(const UserItem& edited) {
  const UserPtr replacement = std::make_shared<const UserItem>(edited);
  updatePicture([&](RoomPicture& p) {
    // A hidden member is in userList only. The second call replaces but never adds, so editing
    // such a member does not make it visible. An id missing from userList changes nothing.
    if (replaceUserItem(replacement, p.userList)) replaceUserItem(replacement, p.validUserList);
  });
}

void CasSession::replaceUserNameWithRefreshedNameUserItem(const UserItem& refreshed) {
  // The edit runs as a task on the session's queue, in turn with the message handlers. The record
  // is captured by value because the caller's object may be gone by then.
  performOnDispatchQueue([refreshed](BaseSession& base) {
    auto& session = static_cast<CasSession&>(base);
    if (auto member = session.memberCopy(refreshed.userID)) {
      // Only the name is taken over; the other fields come from the member as it is when the task
      // runs, so newer changes are not overwritten by an older record.
      member->userName = refreshed.userName;
      session.replaceMember(*member);
    }
    // A microphone holds a performer record of its own: it takes the new name as well.
    session.updatePicture([&](RoomPicture& p) {
      for (auto& mic : p.micList) {
        if (!mic || !mic->speakUserItem || mic->speakUserItem->userID != refreshed.userID) continue;
        // Copying the microphone record copies just the pointer to its performer, so the performer
        // is copied too. Renaming through the shared pointer would change a record that readers of
        // an earlier picture may be using.
        auto renamed = std::make_shared<QVMicItem>(*mic);
        renamed->speakUserItem = std::make_shared<UserItem>(*mic->speakUserItem);
        renamed->speakUserItem->userName = refreshed.userName;
        mic = std::move(renamed);
      }
    });
  });
}

void CasSession::replaceUserStateWithRefreshedStateUserItem(const UserItem& refreshed) {
  performOnDispatchQueue([refreshed](BaseSession& base) {
    auto& session = static_cast<CasSession&>(base);
    if (auto member = session.memberCopy(refreshed.userID)) {
      // As with the name, only the state is taken from the passed record, and it is set on a fresh
      // copy of the current member.
      member->setUserStatusPropertyWithStatus(refreshed.userState());
      session.replaceMember(*member);
    }
  });
}

// ---- Data sources ------------------------------------------------------------------------------

std::optional<std::string> CasSession::getRTMPAddrWithMicItem(QVMicItem&) { return cmsAddr(); }

std::optional<std::string> CasSession::getRoomIdMicItem(QVMicItem&) {
  // The room item is held in a local so it stays alive while its id is copied; without a room
  // there is no id to give.
  auto room = roomItem();
  if (!room) return std::nullopt;
  return room->roomId;
}

std::optional<MediaConfigItem> CasSession::getVideoConfigItemWithMicIndex(int index) {
  const auto current = picture();
  const auto& configs = current->videoConfigItemList;
  // Valid indexes run from 0 to size - 1. The negative test must come first, since -1 cast to
  // size_t would become a huge number.
  if (index < 0 || static_cast<size_t>(index) >= configs.size()) return std::nullopt;
  return configs[static_cast<size_t>(index)];
}

// Replaces the whole record, not just the name, and does nothing when the member is no longer in
// userList.
void CasSession::userItemRenamed(const UserItem& renamed) { replaceMember(renamed); }

// ---- Members --------------------------------------------------------------------------------------

template <class ListRecord>
void CasSession::dealUserList(const Bytes& body) {
  ListRecord record;
  // A body that does not unpack is dropped before any state is touched; the other handlers here
  // follow the same rule.
  if (!unpackBody(record, body)) return;
  const std::string own = ownUserId();
  updatePicture([&](RoomPicture& p) {
    for (const auto& info : record.users) {
      // Only the V4 part of an entry is read, which lets one body serve both record versions.
      const STRU_CHAT_USER_INFO_V4& v4 = info;
      const auto user = UserItem::initWithUserInfoStru(v4);
      // Must happen before the record is added, because records in the lists are not edited
      // afterwards.
      if (user->userID == own) user->deviceName = UserItem::kThisClientDeviceName;
      // A member already present keeps the record the session holds.
      if (!addUserItem(user, p.userList)) continue;
      // Hidden members stay in userList, so lookups by id still find them, but they are left out
      // of validUserList.
      if (!user->isHiding()) addUserItem(user, p.validUserList);
    }
    // One sort after the loop covers the whole batch, however many members the message brought.
    std::stable_sort(p.validUserList.begin(), p.validUserList.end(), &CasSession::getUserListComparator);
  });
  // The notice follows messages 1, 11, 21 and so on; the sort tick covers the rest.
  int32_t& c = recvUserListPackCount_;
  // The counter is 0 only for the first message; after that it cycles from 1 to 10. Message 11
  // finds 10, posts, and the reset plus increment leaves 1, so the next notice comes with message
  // 21.
  if (c == 0 || c == kUserListNoticeEvery) postNotificationOnMainThread(kUserListChangedNotification);
  if (c >= kUserListNoticeEvery) c = 0;
  ++c;
}

void CasSession::dealNewUserEnterfyNotifyWithBuffer(const Bytes& body) {
  STRU_CL_CAS_ENTRY_NEWUSER_ID entry;
  if (!unpackBody(entry, body)) return;
  // The entry message carries the older user layout plus extWord. Both are copied into a zeroed V4
  // record, so V4 fields the message does not supply read as zero.
  STRU_CHAT_USER_INFO_V4 v4{StruZeroFill{}};
  static_cast<STRU_CHAT_USER_INFO&>(v4) = entry.userInfo;
  v4.extWord = entry.extWord;
  auto user = UserItem::initWithUserInfoStru(v4);
  // The user's own entry is made visible whatever the server's state says. This has to come before
  // the hiding flag is read below, or the user could be missing from validUserList.
  if (user->userID == ownUserId()) {
    user->deviceName = UserItem::kThisClientDeviceName;
    user->setIsHiding(false);
    sendEnableOnlineStatus(*user);
  }
  // A field that yields no text becomes an empty string; the notice type below depends on this.
  user->originalCardId = session_text::fromWireField(entry.cardId).value_or(std::string());
  const bool hidden = user->isHiding();
  // The lists get a copy taken after all edits, while the original goes out with the notice.
  const UserPtr member = std::make_shared<const UserItem>(*user);
  updatePicture([&](RoomPicture& p) {
    addUserItem(member, p.userList);
    if (!hidden) addUserItem(member, p.validUserList);
  });
  // Hidden members enter silently: they are in userList by now, but observers are not told. For
  // visible ones the notice type is 1 without a card id and 3 with one.
  if (hidden) return;
  // The notice carries a record of its own: the published one is never handed out for editing.
  postNotificationOnMainThread(kUserEnterOrLeaveIDNotification,
                               {{kUserEnterOrLeaveIDNotificationUserItemKey, user},
                                {kUserEnterOrLeaveIDNotificationTypeKey, user->originalCardId.empty() ? 1 : 3}});
}

void CasSession::dealUserLeaveNotifyWithBuffer(const Bytes& body) {
  STRU_CL_CAS_LEAVE_USER_ID leave;
  if (!unpackBody(leave, body)) return;
  const std::string userId = std::to_string(leave.userId);
  // Taken before the removal, since afterwards the lookup would find nothing to send with the
  // notice.
  const std::shared_ptr<UserItem> member = memberCopy(userId);
  updatePicture([&](RoomPicture& p) {
    removeUserItem(userId, p.userList);
    removeUserItem(userId, p.validUserList);
  });
  // A leave for an unknown id still posts the notice but without user info, so observers must cope
  // with both keys missing.
  if (!member) {
    postNotificationOnMainThread(kUserEnterOrLeaveIDNotification);
    return;
  }
  postNotificationOnMainThread(kUserEnterOrLeaveIDNotification, {{kUserEnterOrLeaveIDNotificationUserItemKey, member},
                                                                 {kUserEnterOrLeaveIDNotificationTypeKey, 2}});
}

void CasSession::dealUserInfoCHGIDWithBuffer(const Bytes& body) {
  STRU_CL_CAS_USER_INFO_CHG_ID change;
  if (!unpackBody(change, body)) return;
  const std::optional<std::string> name = session_text::fromWireField(change.name);
  // Without a readable name the member keeps the old one.
  if (!name) return;
  auto renamed = memberCopy(std::to_string(change.userId));
  if (!renamed) return;
  renamed->userName = *name;
  replaceMember(*renamed);
}

void CasSession::dealUserStateCHGIDWithBuffer(const Bytes& body) {
  STRU_CL_CAS_USER_STATE_CHG_ID change;
  if (!unpackBody(change, body)) return;
  auto changed = memberCopy(std::to_string(change.userId));
  // An unknown id ends here, with no change and no notice.
  if (!changed) return;
  changed->setUserStatusPropertyWithStatus(change.userState);
  const UserPtr member = std::make_shared<const UserItem>(*changed);
  updatePicture([&](RoomPicture& p) {
    replaceUserItem(member, p.userList);
    // Visibility follows the new state: a member now hiding leaves validUserList, a visible one is
    // replaced in place, and one that has just stopped hiding is not found there and is appended
    // until the next sort.
    if (member->isHiding()) {
      removeUserItem(member->userID, p.validUserList);
    } else if (!replaceUserItem(member, p.validUserList)) {
      p.validUserList.push_back(member);
    }
  });
  postNotificationOnMainThread(kUserStateChangedNotification);
}

// ---- Microphones ------------------------------------------------------------------------------------

void CasSession::dealMicOrderNotifyWithBuffer(const Bytes& body) {
  STRU_CL_CAS_MIC_ORDER_ID order;
  if (!unpackBody(order, body)) return;
  UserList waiting;
  for (int i = 0; i < order.heldCount(); ++i) {
    const std::string userId = std::to_string(order.userIds[i]);
    UserPtr member = getUserItemFromUserListWithUserId(userId);
    waiting.push_back(member ? std::move(member) : getUserItemWithUserId(userId));
  }
  // Each message replaces the whole queue; one with no ids empties it.
  updatePicture([&](RoomPicture& p) { p.waitMicUserList = std::move(waiting); });
  postNotificationOnMainThread(kWaitMicUserListChangedNotification);
}

void CasSession::addMicItemToMicList(const std::shared_ptr<const QVMicItem>& mic) {
  // An empty id or "0" means that nobody holds the microphone.
  const bool hasSpeaker =
      mic->speakUserItem && !mic->speakUserItem->userID.empty() && mic->speakUserItem->userID != "0";
  updatePicture([&](RoomPicture& p) {
    auto& mics = p.micList;
    // The list holds at most one entry per micIndex. With a speaker the entry is replaced or
    // added; without one it is removed. If microphone 2 is held by user 100 and a state with id 0
    // arrives for it, its entry is erased.
    auto it = std::find_if(mics.begin(), mics.end(), [&](const auto& m) { return m->micIndex == mic->micIndex; });
    if (it != mics.end()) {
      if (hasSpeaker) {
        *it = mic;
      } else {
        mics.erase(it);
      }
    } else if (hasSpeaker) {
      mics.push_back(mic);
    }
  });
}

// Does nothing when no entry has this index, and posts no notice itself.
void CasSession::removeMicItemToMicList(int16_t micIndex) {
  updatePicture([&](RoomPicture& p) {
    auto& mics = p.micList;
    auto it = std::find_if(mics.begin(), mics.end(), [&](const auto& m) { return m->micIndex == micIndex; });
    if (it != mics.end()) mics.erase(it);
  });
}

void CasSession::dealMicStateNotifyWithBuffer(const Bytes& body) {
  STRU_CL_CAS_MIC_STATE_ID states;
  // A message with a nonzero flag is ignored as a whole.
  if (!unpackBody(states, body) || states.flag != 0) return;
  // The session itself is the data source of the microphone items, answering their requests for
  // stream address, room id and video configuration.
  const std::shared_ptr<MicItemDataSource> source = self();
  for (int i = 0; i < states.heldCount(); ++i)
    addMicItemToMicList(QVMicItem::initWithMicStateStru(states.states[i], source));
  // Posted once after all states are applied, not once per microphone.
  postNotificationOnMainThread(kUserListOnMicChangedNotification);
}

void CasSession::dealSpeakerChannelNotifyWithBuffer(const Bytes& body) {
  STRU_CL_CAS_SPEAKER_CHANNEL_ID channel;
  if (!unpackBody(channel, body) || channel.flag != 0) return;
  const std::shared_ptr<MicItemDataSource> source = self();
  // Goes through the same add, replace or remove rule as a microphone state message.
  addMicItemToMicList(QVMicItem::initWithSpeakerChannelStru(channel, source));
  postNotificationOnMainThread(kUserListOnMicChangedNotification);
}

void CasSession::dealMediaConfigIDWithBuffer(const Bytes& body) {
  STRU_CL_CAS_MEDIA_CONFIG_ID config;
  if (!unpackBody(config, body)) return;
  std::vector<MediaConfigItem> items = MediaConfigItem::itemsWithMediaConfig(config);
  // Counted before the update, because the list is moved into the picture and can't be relied on
  // afterwards.
  const int count = static_cast<int>(items.size());
  updatePicture([&](RoomPicture& p) { p.videoConfigItemList = std::move(items); });
  postNotificationOnMainThread(kVideoTypeCountChangedNotification, {{kVideoTypeCountChangedKey, count}});
}

// ---- Media servers and room state ------------------------------------------------------------------

void CasSession::dealRoomFmsListIDWithBuffer(const Bytes& body) {
  STRU_CL_CAS_SERVER_ADDR_ID list;
  if (!unpackBody(list, body)) return;
  std::vector<std::string> all;
  std::vector<std::string> ours;
  for (int i = 0; i < list.heldCount(); ++i) {
    const STRU_SVR_ADDR_INFO& server = list.servers[i];
    // Other server types share this message and are skipped.
    if (server.serverType != STRU_SVR_ADDR_INFO::kMediaServerType) continue;
    const std::string entry = std::string(StruRecord::TextOf(server.address)) + ":" + std::to_string(server.port);
    all.push_back(entry);
    if (server.ispClass == ispType_) ours.push_back(entry);
  }
  // Servers matching the session's ISP type are preferred; the full list is used only when none
  // match. With three media servers and one match, observers get just that one. With no media
  // servers at all, nothing is posted.
  if (!ours.empty()) {
    postNotificationOnMainThread(kFmsListGotNotification, {{kFmsListGotNotificationListItemKey, ours}});
  } else if (!all.empty()) {
    postNotificationOnMainThread(kFmsListGotNotification, {{kFmsListGotNotificationListItemKey, all}});
  }
}

void CasSession::dealRoomFmsChangeIDWithBuffer(const Bytes& body) {
  STRU_CL_CAS_CMS_INFO_ID change;
  if (!unpackBody(change, body) || change.flag != 0) return;
  updatePicture([&](RoomPicture& p) {
    // Address and port are set in the same update so that they stay a matching pair. The notice
    // has no user info, so observers read the new values from the session.
    p.cmsAddr = std::string(StruRecord::TextOf(change.mediaAddr));
    p.cmsPort = std::to_string(change.mediaPort);
  });
  postNotificationOnMainThread(kFmsChangedNotification);
}

void CasSession::dealRoomPropertyChangeIDWithBuffer(const Bytes& body) {
  STRU_CL_CAS_ROOM_PROPERTY_ID properties;
  if (!unpackBody(properties, body)) return;
  for (int i = 0; i < properties.heldCount(); ++i) {
    const STRU_CL_CAS_ROOM_PROPERTY& p = properties.properties[i];
    // The length comes from the message, so it is limited to the value buffer: a negative one
    // becomes 0 and one that is too large becomes kMaxValue.
    const size_t length = static_cast<size_t>(std::clamp<int>(p.valueLen, 0, STRU_CL_CAS_ROOM_PROPERTY::kMaxValue));
    if (p.propertyType == STRU_CL_CAS_ROOM_PROPERTY::kRoomNotice) {
      pushSystemMsgNotificationWithMsg(session_text::fromWire(std::string_view(p.value, length)), 3);
    } else if (p.propertyType == STRU_CL_CAS_ROOM_PROPERTY::kRoomStatus) {
      // A little-endian integer of up to 4 bytes.
      uint32_t status = 0;
      // Bytes 01 02 with length 2 give 1 + 2 * 256 = 513, and length 0 gives 0. The cast to
      // uint8_t matters because a signed char of FF would otherwise extend its sign into the
      // higher bytes.
      for (size_t b = 0; b < std::min<size_t>(length, 4); ++b)
        status |= static_cast<uint32_t>(static_cast<uint8_t>(p.value[b])) << (8 * b);
      roomStatus_ = static_cast<int32_t>(status);
    }
  }
}
