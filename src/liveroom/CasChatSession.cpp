/*
 * Passes each call straight on to the one CasSession made in the constructor and hands back that
 * session's answer unchanged. Nothing is checked, cached or queued on the way, so the rules about
 * order, such as what must be set before open(), are the session's own. The object's own part is
 * lifetime: it creates the session when it is built and closes it when it is destroyed.
 */
#include "liveroom/CasChatSession.h"

#include "dataservice/QVRoomItem.h"
#include "dataservice/UserItem.h"

// The session is made here and not replaced afterwards. The other methods dereference session_
// without a null check, so initWithIspType() has to return a session.
CasChatSession::CasChatSession(int32_t ispType) : session_(CasSession::initWithIspType(ispType)) {}

// A session that is still open is closed here, so its threads end with the room state's hold.
CasChatSession::~CasChatSession() { session_->close(); }

void CasChatSession::setDelegate(std::weak_ptr<CasSessionDelegate> delegate) {
  session_->setDelegate(std::move(delegate));
}
void CasChatSession::setUserItem(std::shared_ptr<UserItem> user) { session_->setUserItem(std::move(user)); }
void CasChatSession::setRoomItem(std::shared_ptr<QVRoomItem> room) { session_->setRoomItem(std::move(room)); }
void CasChatSession::setSvrItem(std::optional<SvrItem> server) { session_->setSvrItem(std::move(server)); }
void CasChatSession::setEncryptKey(const std::vector<uint8_t>& key) { session_->setEncryptKey(key); }
bool CasChatSession::open() { return session_->open(); }
// The destructor calls close() as well, so a session closed here gets a second close later;
// CasSession::close() has to accept that.
void CasChatSession::close() { session_->close(); }

std::shared_ptr<UserItem> CasChatSession::getUserItemWithUserId(const std::string& userId) const {
  return session_->getUserItemWithUserId(userId);
}

void CasChatSession::replaceUserNameWithRefreshedNameUserItem(const UserItem& refreshed) {
  session_->replaceUserNameWithRefreshedNameUserItem(refreshed);
}

void CasChatSession::sendMessage(const std::string& text, int64_t toUserWithId, bool isPrivate) {
  session_->sendMessage(text, toUserWithId, isPrivate);
}

void CasChatSession::presentGoodsWithGoodId(int32_t goodId, int32_t baseGoodId, int32_t number, int64_t toUserWithId,
                                            bool isPrivate) {
  session_->presentGoodsWithGoodId(goodId, baseGoodId, number, toUserWithId, isPrivate);
}

void CasChatSession::presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t baseGoodId, int32_t number,
                                                      int64_t toUserWithId) {
  session_->presentDailyVotesGoodsWithGoodId(goodId, baseGoodId, number, toUserWithId);
}

void CasChatSession::presentFlowersWithNumber(int32_t number, int64_t toUserWithId) {
  session_->presentFlowersWithNumber(number, toUserWithId);
}

// User ids are strings here and in enable(), while the sending and presenting calls take them as
// int64_t, so the caller does any conversion.
bool CasChatSession::kickUserOutWithUserId(const std::string& userId, const std::string& opReason) {
  return session_->kickUserOutWithUserId(userId, opReason);
}

bool CasChatSession::enable(bool on, const std::string& userSendMessageWithUserId) {
  return session_->enable(on, userSendMessageWithUserId);
}

void CasChatSession::switchVideo(bool on, int32_t withIndex) { session_->switchVideo(on, withIndex); }
