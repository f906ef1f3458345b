// Chat-server session: creation, readiness, connection, login, timers and the end of a stay.
#include "signalling/CasSession.h"

#include <algorithm>
#include <cstring>

#include "dataservice/QVRoomItem.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasRoomMessages.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/SessionText.h"

namespace {

// In seconds.
constexpr double kSortInterval = 10.0;
constexpr int32_t kFmsListCountDown = 6;
// Both texts are compared for exact equality with the server's refusal reason, after its
// conversion and markup removal. They select the disconnect type, so rewording one here breaks the
// match.
const char* const kWrongPasswordText = "房间密码不正确";
const char* const kGuestsRefusedText = "本房间不允许游客进入,请登录后进入房间!若未注册,请注册后登录!";

bool isUsableKeyLength(size_t n) { return n == 16 || n == 24 || n == 32; }

}  // namespace

// The session must be owned by a shared_ptr from the start, because self() relies on
// shared_from_this().
std::shared_ptr<CasSession> CasSession::initWithIspType(int32_t ispType) {
  return makeShared<CasSession>(PassKey{}, ispType);
}

// picture_ starts as an empty RoomPicture rather than null, so cmsAddr() and cmsPort() can
// dereference it before a login. The two inboxes get handlers that capture nothing of the session
// and post to the default notification center.
CasSession::CasSession(PassKey, int32_t ispType)
    : ispType_(ispType),
      picture_(std::make_shared<const RoomPicture>()),
      chatLines_(ChatLineInbox::make(
          {.skipped =
               [](const SkippedChatLines& skipped) {
                 platform::NotificationCenter::defaultCenter().post(kChatLinesSkipped.make(skipped));
               },
           .line =
               [](std::shared_ptr<const SendMessageItem> line) {
                 platform::NotificationCenter::defaultCenter().post(kNewMsgRecv.make(std::move(line)));
               }})),
      roomEvents_(RoomEventInbox::make(
          {.skipped =
               [](const SkippedRoomEvents& skipped) {
                 // Skipped gifts and system messages are only logged, while skipped chat lines are
                 // announced with a notification of their own.
                 platform::Log::warn(
                     "room: %zu gift and %zu system-message notices dropped unseen (the room sends them faster "
                     "than they are shown)",
                     skipped.gifts, skipped.systemMessages);
               },
           .notice =
               [](const platform::Notification& notice) {
                 platform::NotificationCenter::defaultCenter().post(notice);
               }})) {
  setNeedLogin(true);
  sendFmsListRequestCountDownNumber_ = kFmsListCountDown;
}

// The sort timer refers to the session weakly, so the session can be destroyed while the timer is
// still scheduled; it is stopped here for that case.
CasSession::~CasSession() { stopScheduleSortUserListTimer(); }

// Not usable in the constructor or destructor, where shared_from_this() has no owner to share.
std::shared_ptr<CasSession> CasSession::self() { return std::static_pointer_cast<CasSession>(shared_from_this()); }

void CasSession::setDelegate(std::weak_ptr<CasSessionDelegate> delegate) {
  platform::MutexLock lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

// Returns a strong reference, which keeps the delegate alive during the caller's use of it, or
// null once the delegate is gone.
std::shared_ptr<CasSessionDelegate> CasSession::delegate() const {
  platform::MutexLock lock(delegateMutex_);
  return delegate_.lock();
}

// Each call takes its own snapshot. Code that needs the address and port of the same login should
// read both from one picture().
std::string CasSession::cmsAddr() const { return picture()->cmsAddr; }

std::string CasSession::cmsPort() const { return picture()->cmsPort; }

std::optional<std::string> CasSession::disconnectTipStr() const {
  platform::MutexLock lock(textMutex_);
  return disconnectTipStr_;
}

std::string CasSession::ownUserId() const {
  auto user = userItem();
  return user ? user->userID : std::string();
}

int64_t CasSession::ownUserId64() const { return session_text::longLongValue(ownUserId()); }

int32_t CasSession::ownRoomId() const {
  auto room = roomItem();
  return room ? session_text::intValue(room->roomId.value_or(std::string())) : 0;
}

// The user, the room, the server and the key may be set in any order; the session becomes ready
// once all four are present. The exchange succeeds only from kStatusCreated, so a late call cannot
// set a connected session back to ready.
void CasSession::setReadyStatusIfNeeded() {
  if (userItem() && roomItem() && svrItem() && hasEncryptKey()) {
    int32_t created = kStatusCreated;
    status_.compare_exchange_strong(created, kStatusReady);
  }
}

// True means that connecting or logging in was started, not that it succeeded; success is reported
// later through casSessionLoginSuccess. Any status other than kStatusReady gives false, including
// that of a session already connected.
bool CasSession::open() {
  BaseSession::open();
  if (isClosed() || status_ != kStatusReady) return false;
  startSendRqThreadIfNeeded();
  startDealRsThreadIfNeeded();
  if (isConnect()) {
    if (!isLogin()) login();
  } else {
    connectToHost();
  }
  return true;
}

void CasSession::close() {
  // The base is closed before the timer is stopped. The block that starts the timer after a login
  // checks isClosed(), and in the reverse order it could start a new timer between the two steps.
  BaseSession::close();
  stopScheduleSortUserListTimer();
}

// The session key is copied in when the request is built, so a call made before the login reply
// has been handled would carry an old key.
void CasSession::requestServerInfo(uint16_t infoType) {
  STRU_CL_CAS_SERVER_INFO_RQ rq;
  rq.roomId = ownRoomId();
  rq.userId = ownUserId64();
  rq.sessionKey = sessionKey_;
  rq.infoType = infoType;
  rq.trailingValue = 0;
  queue(rq);
}

// ---- Connection and login --------------------------------------------------------------------

void CasSession::tcpNet(KUVTcpNet&, const std::string&, uint16_t) {
  performSelectorOnMainThread([](BaseSession& base) {
    auto& session = static_cast<CasSession&>(base);
    if (auto d = session.delegate()) d->casSessionDidConnectToHost({{keyCasSessionProtocalSenderKey, session.self()}});
  });
  // Leaves kStatusReady, so a further open() returns false.
  status_ = kStatusConnected;
  setIsConnect(true);
  {
    platform::MutexLock lock(textMutex_);
    // A text left from an earlier refusal must not be shown for a later disconnect.
    disconnectTipStr_.reset();
  }
  login();
}

void CasSession::login() {
  const auto room = roomItem();
  const auto user = userItem();
  // Without a room or a user nothing is sent and no error is reported.
  if (!room || !user) return;
  STRU_CL_CAS_LOGIN_ROOM_RQ_V3 rq;
  rq.roomId = ownRoomId();
  rq.clientVersion = STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kClientVersion;
  // Nothing longer than the fields hold is copied: 32 password bytes, 20 name bytes, each cut
  // at a character boundary.
  StruRecord::SetText(rq.roomPwd, session_text::toWire(room->roomPwd.value_or(std::string()), sizeof rq.roomPwd - 1));
  const std::vector<uint8_t>& token = user->meck32Bytes();
  // A longer token is cut to 32 bytes; a shorter one leaves the rest of the field zero.
  std::memcpy(rq.token, token.data(), std::min(token.size(), sizeof rq.token));
  const int64_t userId = ownUserId64();
  // The extra data is the user id as 8 raw bytes in the machine's own byte order, so extraLen is
  // 8. The same id goes into userInfo below.
  rq.extraLen = sizeof userId;
  std::memcpy(rq.extraData, &userId, sizeof userId);
  rq.userInfo.userId = userId;
  StruRecord::SetText(rq.userInfo.name, session_text::toWire(user->userName, sizeof rq.userInfo.name - 1));
  rq.userInfo.secondValue = 0;
  rq.userInfo.roleCode = 0;
  rq.userInfo.userState = STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kLoginUserState;
  rq.userInfo.attributeWord = 0;
  rq.userInfo.lastValue = 0;
  // Only the low byte fits the field: 258 would be sent as 2.
  rq.ispType = static_cast<uint8_t>(ispType_ & 0xFF);
  // The zeros here and in twelfthValue replace the record's defaults of 255 and 1000, which stand
  // for a login that lacks these groups.
  rq.ninthValue = 0;
  rq.tenthValue = STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kIosBrandValue;
  rq.eleventhValue = 0;
  rq.twelfthValue = 0;
  // Sent at once: the queue holds requests back until the login has succeeded.
  sendNow(rq);
}

void CasSession::didReceiveOnConnection(const Bytes& body) {
  if (messageIdOf(body) != STRU_CL_CAS_LOGIN_ROOM_RS::kMsgId) return;
  // The server enciphers whatever follows its login reply with the new key, possibly in the
  // same read: the key must be in place before the next frame is unframed.
  STRU_CL_CAS_LOGIN_ROOM_RS rs;
  // A length of 0 leaves the present key in use. An unusable length changes nothing here either;
  // dealLoginRsWithBuffer ends the session for it.
  if (unpackBody(rs, body) && rs.keyLen != 0 && isUsableKeyLength(rs.keyLen))
    setEncryptKey(Bytes(rs.newKey, rs.newKey + rs.keyLen));
}

// Handles the same reply that didReceiveOnConnection took the key from. It ends in one of three
// ways: an unreadable reply or unusable key closes the session as a network loss, an admission
// starts the requests and timers, and a refusal closes the session with a type taken from the
// reason text.
void CasSession::dealLoginRsWithBuffer(const Bytes& body) {
  STRU_CL_CAS_LOGIN_ROOM_RS rs;
  if (!unpackBody(rs, body)) {
    // A session already logged in goes on as it is.
    if (isLogin()) {
      session_text::logLine("cas login reply could not be read; ignored");
      return;
    }
    // Nothing else will come on a connection whose login reply cannot be read: end the stay
    // now rather than when the read time-out closes the connection.
    session_text::logLine("cas login reply could not be read; session ended");
    disconnectType_ = kDisconnectNetwork;
    dealCasDisconnectWithNoticeNeeded(true);
    return;
  }
  // The key itself was set on the receive path (didReceiveOnConnection).
  if (rs.keyLen != 0 && !isUsableKeyLength(rs.keyLen)) {
    // A key the cipher cannot take would leave the connection without one: keep the old key
    // and end the stay as a lost connection.
    session_text::logLine("cas login reply carried a key of unusable length " + std::to_string(rs.keyLen) +
                          "; session ended");
    disconnectType_ = kDisconnectNetwork;
    dealCasDisconnectWithNoticeNeeded(true);
    return;
  }
  // Stored before any request below is built, since each of them copies it.
  sessionKey_ = rs.sessionKey;

  if (rs.result == STRU_CL_CAS_LOGIN_ROOM_RS::kAdmitted) {
    // Address and port change in one update, so a reader holding one picture sees a matching pair.
    updatePicture([&](RoomPicture& p) {
      p.cmsAddr = std::string(StruRecord::TextOf(rs.mediaAddr));
      p.cmsPort = std::to_string(rs.mediaPort);
    });
    {
      platform::MutexLock lock(textMutex_);
      disconnectTipStr_.reset();
    }
    roomProperty_ = rs.roomProperty;
    roomStatus_ = rs.roomStatus;
    // Must come before the requests below, which the queue would otherwise hold back.
    setIsLogin(true);
    requestServerInfo(STRU_CL_CAS_SERVER_INFO_RQ::kMediaConfig);
    sendGetJobGiftRq();
    requestServerInfo(STRU_CL_CAS_SERVER_INFO_RQ::kRoomProperty);
    requestServerInfo(STRU_CL_CAS_SERVER_INFO_RQ::kUserList);
    performSelectorOnMainThread([](BaseSession& base) {
      auto& session = static_cast<CasSession&>(base);
      // The session may have been closed between the reply and this block; starting the timers
      // then would leave them running after the stay.
      if (session.isClosed()) return;
      session.startScheduleSortUserListTimer();
      session.startScheduleSendRqTimer();
    });
    performSelectorOnMainThread([](BaseSession& base) {
      auto& session = static_cast<CasSession&>(base);
      if (auto d = session.delegate()) d->casSessionLoginSuccess({{keyCasSessionProtocalSenderKey, session.self()}});
    });
    return;
  }

  // A reason that is not valid GB18030 counts as no text.
  const std::string reason = session_text::removeMarkup(session_text::fromWireField(rs.reason).value_or(std::string()));
  if (reason == kWrongPasswordText) {
    disconnectType_ = kDisconnectWrongPassword;
  } else if (reason == kGuestsRefusedText) {
    disconnectType_ = kDisconnectGuestRefused;
  } else {
    // Only this case keeps the server's own text. The two known refusals are told to the delegate
    // by their type alone.
    disconnectType_ = kDisconnectOther;
    platform::MutexLock lock(textMutex_);
    disconnectTipStr_ = reason;
  }
  dealCasDisconnectWithNoticeNeeded(true);
}

void CasSession::tcpNet(KUVTcpNet&, int32_t) {
  // Closing may itself be followed by the loss of the connection. Without this check a
  // wrong-password refusal could be overwritten with kDisconnectNetwork and announced a second
  // time.
  if (isClosed()) return;
  disconnectType_ = kDisconnectNetwork;
  dealCasDisconnectWithNoticeNeeded(true);
}

// Callers set disconnectType_, and the text if there is one, before calling: the block below reads
// both when it runs on the main thread, not when it is posted.
void CasSession::dealCasDisconnectWithNoticeNeeded(bool notice) {
  close();
  if (!notice) return;
  performSelectorOnMainThread([](BaseSession& base) {
    auto& session = static_cast<CasSession&>(base);
    auto d = session.delegate();
    if (!d) return;
    platform::UserInfo info{{keyCasSessionProtocalSenderKey, session.self()}};
    const int32_t type = session.disconnectType_;
    const std::optional<std::string> text = session.disconnectTipStr();
    if (type == kDisconnectOther && text) {
      info[keyCasSessionProtocalMsgKey] = *text;
      info[keyCasSessionProtocalDiconnectTypeKey] = static_cast<int>(kDisconnectOther);
    } else if (type == kDisconnectOther) {
      // With no text to show, the delegate is told of a network loss instead.
      info[keyCasSessionProtocalDiconnectTypeKey] = static_cast<int>(kDisconnectNetwork);
    } else {
      info[keyCasSessionProtocalDiconnectTypeKey] = static_cast<int>(type);
    }
    d->casSessionDidDisconnectToHost(info);
  });
}

// ---- Timers --------------------------------------------------------------------------------------

void CasSession::scheduleSendRq() {
  STRU_CL_CAS_ALIVE_ID alive;
  alive.roomId = ownRoomId();
  alive.userId = ownUserId64();
  alive.sessionKey = sessionKey_;
  alive.extraLen = 0;
  // Sent directly rather than through the queue.
  sendNow(alive);
  sendGetJobGiftRq();
  // Starting from 6, six ticks count down to 0 and the seventh asks for the media servers and
  // resets the count, so the request goes out on every seventh tick.
  if (sendFmsListRequestCountDownNumber_ > 0) {
    --sendFmsListRequestCountDownNumber_;
  } else {
    sendFmsListRequestCountDownNumber_ = kFmsListCountDown;
    requestServerInfo(STRU_CL_CAS_SERVER_INFO_RQ::kMediaServers);
  }
}

void CasSession::startScheduleSortUserListTimer() {
  // A repeated start replaces the old timer instead of leaving two running.
  stopScheduleSortUserListTimer();
  auto timer = platform::Timer::scheduledTimer(platform::seconds(kSortInterval), true,
                                               platform::bindWeak(self(), &CasSession::sortUserListTick));
  platform::MutexLock lock(sortTimerMutex_);
  sortUserListTimer_ = std::move(timer);
}

void CasSession::stopScheduleSortUserListTimer() {
  std::shared_ptr<platform::Timer> timer;
  {
    platform::MutexLock lock(sortTimerMutex_);
    // The move leaves the member null, so a second stop, such as the destructor's after close(),
    // finds nothing to do. The timer is invalidated after the lock is released.
    timer = std::move(sortUserListTimer_);
  }
  if (timer && timer->isValid()) timer->invalidate();
}

void CasSession::sortUserListTick() {
  // The list changes only on the dispatch queue; the tick (main thread) hands the sort there.
  performOnDispatchQueue([](BaseSession& base) {
    auto& session = static_cast<CasSession&>(base);
    // The notification follows the sort in the same block, so listeners are told after the new
    // order is in place. It is posted on each tick, whether or not the order changed.
    session.sortValidUserList();
    // A session closed meanwhile announces nothing more.
    if (!session.isClosed()) session.postNotificationOnMainThread(kUserListChangedNotification);
  });
}
