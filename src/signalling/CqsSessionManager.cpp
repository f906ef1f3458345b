/*
 * Resolves room ids to chat servers through one room-query session at a time, fetching the list of
 * such servers first and moving to the next one when a connection fails. A look-up waits in one
 * queue until a session is connected, then moves to a second queue with its start time, and leaves
 * it when an answer names the room, when it has been late too often or when the manager gives up.
 * A repeating check catches late answers, and failures in a row set the pace of reconnects. The
 * queues and counters have no lock and belong to the main thread.
 */
#include "signalling/CqsSessionManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

#include "dataservice/CqsListRqItem.h"
#include "dataservice/DataCenter.h"
#include "dataservice/JsonReading.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/QVRoomItem.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "signalling/RoomSignallingSettings.h"

namespace {

constexpr auto kAnswerTimeOut = platform::seconds(1.0);
// With a check every 2 s and a limit of 1 s, a look-up is found late between just over 1 s and 3 s
// after it was sent: at an age of 0.5 s it passes, and the next check sees 2.5 s.
constexpr auto kCleanInterval = platform::seconds(2.0);
// Reconnects after failures in a row wait 1, 2, 4 ... s, at most 30 s, as the room screen's
// chat session does: a server that accepts and closes at once is not reconnected in a loop.
constexpr double kFirstRetryDelaySeconds = 1.0;
constexpr double kMaxRetryDelaySeconds = 30.0;

// Digits with an optional sign, white space around them allowed, nothing else.
bool isWholeInteger(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digits = i;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  // Refuses empty text, blanks and a lone sign; " +12 " passes, and "12a" fails at the end test.
  if (i == digits) return false;
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i == n;
}

std::shared_ptr<QVRoomItem> roomWithId(const std::string& roomId) {
  auto room = std::make_shared<QVRoomItem>();
  room->roomId = roomId;
  return room;
}

}  // namespace

std::shared_ptr<CqsSessionManager> CqsSessionManager::make() {
  auto manager = std::make_shared<CqsSessionManager>();
  // Observing starts after construction because weak_from_this() yields nothing until a shared_ptr
  // owns the object.
  manager->startObserving();
  return manager;
}

std::shared_ptr<CqsSessionManager> CqsSessionManager::sharedManager() {
  static const std::shared_ptr<CqsSessionManager> instance = make();
  return instance;
}

CqsSessionManager::~CqsSessionManager() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (scheduleCleanTimer_) scheduleCleanTimer_->invalidate();
  if (retryTimer_) retryTimer_->invalidate();
  if (cqsSession_) cqsSession_->close();
}

void CqsSessionManager::startObserving() {
  std::weak_ptr<CqsSessionManager> weak = weak_from_this();
  platform::NotificationCenter::defaultCenter().addObserver(this, kRoomsInfoGotNotification, nullptr,
                                                            [weak](const platform::Notification& n) {
                                                              if (auto self = weak.lock()) self->onRoomsListInfoGot(n);
                                                            });
}

bool CqsSessionManager::checkNetIsEnable() { return NetConfiguration::sharedNetConfig().checkNetIsEnable(); }

void CqsSessionManager::openSessionManager() {
  KUV_ASSERT_MAIN_THREAD();
  requestCqsList();
  // Each call fetches the list anew, but the observer must be added once only, or one network
  // change would be handled several times.
  if (observingNetwork_) return;
  observingNetwork_ = true;
  std::weak_ptr<CqsSessionManager> weak = weak_from_this();
  platform::NotificationCenter::defaultCenter().addObserver(this, platform::kReachabilityChangedNotification, nullptr,
                                                            [weak](const platform::Notification&) {
                                                              if (auto self = weak.lock())
                                                                self->onNetworkStatusChanged();
                                                            });
}

void CqsSessionManager::closeSessionManager() {
  KUV_ASSERT_MAIN_THREAD();
  if (listRequestTarget_) DataCenter::sharedDataCenter().cancelDataRequest(listRequestTarget_);
  requestCqsListInProcessing_ = false;
  connectCqsInProcessing_ = false;
  cqsSessionConnected_ = false;
  stopCleanTimer();
  stopRetryTimer();
  closeSession();
  // Without a current session, reports still on their way from the old one fail isCurrent. The
  // queues are then emptied without posting failures, unlike when the network goes away.
  cqsSession_.reset();
  waitRequestCasRoomIdList_.clear();
  requestingCasRoomIdList_.clear();
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kReachabilityChangedNotification);
  observingNetwork_ = false;
}

void CqsSessionManager::requestCasAddrWithRoomId(const std::string& roomId) {
  KUV_ASSERT_MAIN_THREAD();
  if (!isWholeInteger(roomId)) return;
  for (const auto& waiting : waitRequestCasRoomIdList_) {
    if (waiting.roomId == roomId) return;
  }
  RequestCasAddrItem item;
  item.roomId = roomId;
  if (!checkNetIsEnable()) {
    postFail(roomId);
    return;
  }
  if (cqsSessionConnected_) {
    item.setBeginRequestDateWithNowDate();
    requestingCasRoomIdList_.push_back(item);
    cqsSession_->requestCasInfoWithRoomId(roomId);
    return;
  }
  // The start time is set later, when cqsSessionDidConnectToHost sends the look-up.
  waitRequestCasRoomIdList_.push_back(item);
  // A reconnect waiting out its back-off takes the new look-up along when it runs.
  if (requestCqsListInProcessing_ || connectCqsInProcessing_ || retryTimer_) return;
  // Nothing is under way, so this look-up has to start it: with servers known the next one is
  // tried at once, otherwise the list comes first.
  if (!cqsList_.empty() && loadNextUseCqsSrvItem()) {
    loadCqsSession();
  } else {
    requestCqsList();
  }
}

void CqsSessionManager::requestCqsList() {
  requestCqsListInProcessing_ = true;
  std::weak_ptr<CqsSessionManager> weak = weak_from_this();
  listRequestTarget_ = std::make_shared<int>(0);
  LiveRoomRequests::sendCqsAddrListRequestWithTarget(
      listRequestTarget_,
      [weak](const ResponsePtr& r) {
        if (auto self = weak.lock()) self->requestCqsListSuccess(r);
      },
      [weak](const ResponsePtr& r) {
        if (auto self = weak.lock()) self->requestCqsListFail(r);
      });
}

void CqsSessionManager::requestCqsListSuccess(const ResponsePtr& response) {
  KUV_ASSERT_MAIN_THREAD();
  requestCqsListInProcessing_ = false;
  const CqsListRqItem* item = nullptr;
  if (response && response->returnDataArray && !response->returnDataArray->empty()) {
    // The pointer form of any_cast gives null for an entry of another type instead of throwing,
    // and null is handled as a failed fetch below.
    item = std::any_cast<CqsListRqItem>(&response->returnDataArray->front());
  }
  // A list without a server to connect to counts as a failed fetch: fetching again at once
  // would ask the service without end while the look-ups never fail.
  if (!item || item->cqsSvrList.empty()) {
    requestCqsListFail(response);
    return;
  }
  cqsListRequstFailCount_ = 0;
  ispType_ = static_cast<int32_t>(item->ispType);
  useExtraData_ = item->useExtraData;
  audioData_ = item->audioData;
  videoData_ = item->videoData;
  std::vector<SvrItem> servers;
  // Servers whose type equals ispType_ are preferred. With ispType_ 2 and servers of types 1, 1
  // and 3 nothing matches, and all three are used.
  for (const auto& server : item->cqsSvrList) {
    if (JsonReading::integerOfText(server.svrType) == ispType_) servers.push_back(server);
  }
  if (servers.empty()) servers = item->cqsSvrList;
  // Spreads the clients over the servers: every order is equally likely.
  static std::mt19937 random{std::random_device{}()};
  std::shuffle(servers.begin(), servers.end(), random);
  cqsList_ = std::move(servers);
  // The old index belongs to the old order; without one, loadNextUseCqsSrvItem starts at entry 0.
  currentIndex_.reset();
  if (loadNextUseCqsSrvItem()) {
    loadCqsSession();
  } else {
    requestCqsList();
  }
}

void CqsSessionManager::requestCqsListFail(const ResponsePtr& /*response*/) {
  KUV_ASSERT_MAIN_THREAD();
  ++cqsListRequstFailCount_;
  requestCqsListInProcessing_ = false;
  // The fourth failure in a row gives up: failures 1 to 3 go on below, then every look-up in both
  // queues is reported failed and the count starts over.
  if (cqsListRequstFailCount_ > 3) {
    cqsListRequstFailCount_ = 0;
    lastFailureReason_.clear();
    removeAllAsFailedRequestFromList(requestingCasRoomIdList_);
    removeAllAsFailedRequestFromList(waitRequestCasRoomIdList_);
    return;
  }
  if (cqsList_.empty() && waitingCount() > 0 && checkNetIsEnable()) requestCqsList();
}

bool CqsSessionManager::loadNextUseCqsSrvItem() {
  if (cqsList_.empty()) return false;
  // With 3 servers the index runs 0, 1, 2, 0, so a failed server comes round again after the
  // others.
  const size_t next = currentIndex_ ? (*currentIndex_ + 1) % cqsList_.size() : 0;
  currentIndex_ = next;
  currentUseCqsSrvItem_ = cqsList_[next];
  return true;
}

void CqsSessionManager::loadCqsSession() {
  if (cqsSession_) {
    stopCleanTimer();
    // A session is used once, so a new connection needs a new object; the old one is closed before
    // its pointer is replaced.
    cqsSession_->close();
  }
  auto session = CqsSession::init();
  session->setDelegate(std::static_pointer_cast<CqsSessionDelegate>(shared_from_this()));
  const std::string key = RoomSignallingSettings::shared().cqsEncryptKey();
  session->setEncryptKey(BaseSession::Bytes(key.begin(), key.end()));
  session->setSvrItem(currentUseCqsSrvItem());
  // Stored before open(), so that isCurrent accepts this session's reports; the server must be set
  // by then, as open() refuses a session that is not ready.
  cqsSession_ = session;
  session->open();
  connectCqsInProcessing_ = true;
}

bool CqsSessionManager::isCurrent(const std::shared_ptr<CqsSession>& session) const {
  // A null session is refused outright, or it would match after closeSessionManager has reset
  // cqsSession_.
  return session && session == cqsSession_;
}

void CqsSessionManager::cqsSessionDidConnectToHost(const std::shared_ptr<CqsSession>& session) {
  KUV_ASSERT_MAIN_THREAD();
  // A session that was replaced meanwhile no longer speaks for the manager.
  if (!isCurrent(session)) return;
  // Connecting is not yet success: only a useful answer ends a run of failures (a server that
  // accepts and closes at once would otherwise reset the count on every connect).
  cqsSessionConnected_ = true;
  connectCqsInProcessing_ = false;
  startCleanTimer();
  while (!waitRequestCasRoomIdList_.empty()) {
    RequestCasAddrItem item = waitRequestCasRoomIdList_.front();
    waitRequestCasRoomIdList_.pop_front();
    cqsSession_->requestCasInfoWithRoomId(item.roomId);
    // The clock starts at sending, so time spent waiting for a connection does not count towards
    // the answer limit.
    item.setBeginRequestDateWithNowDate();
    requestingCasRoomIdList_.push_back(item);
  }
}

void CqsSessionManager::cqsSessionDidDisconnectToHost(const std::shared_ptr<CqsSession>& session) {
  KUV_ASSERT_MAIN_THREAD();
  if (!isCurrent(session)) return;
  // Read before disconnectCqsAndRetry clears the flag: a connect that never succeeded raises only
  // cqsConnectFailCount_.
  if (cqsSessionConnected_) ++closedBeforeAnswerCount_;
  connectCqsInProcessing_ = false;
  ++cqsConnectFailCount_;
  disconnectCqsAndRetry(RetryPace::kBackOff);
}

void CqsSessionManager::startCleanTimer() {
  stopCleanTimer();
  std::weak_ptr<CqsSessionManager> weak = weak_from_this();
  scheduleCleanTimer_ = platform::Timer::scheduledTimer(kCleanInterval, true, [weak] {
    if (auto self = weak.lock()) self->checkTimeOutRequestItem();
  });
}

void CqsSessionManager::stopCleanTimer() {
  if (scheduleCleanTimer_) scheduleCleanTimer_->invalidate();
  scheduleCleanTimer_.reset();
}

void CqsSessionManager::checkTimeOutRequestItem() {
  KUV_ASSERT_MAIN_THREAD();
  const auto now = platform::RunLoop::main().now();
  bool timedOut = false;
  for (auto it = requestingCasRoomIdList_.begin(); it != requestingCasRoomIdList_.end();) {
    if (now - it->beginRequestDate <= kAnswerTimeOut) {
      ++it;
      continue;
    }
    timedOut = true;
    int& count = requestRoomInfoFailCountDict_[it->roomId];
    // A room gets four rounds: late answers take the count from 0 to 3, and the fourth late one
    // reports failure. The count is erased with it, so a later look-up of the room starts from 0.
    if (count >= 3) {
      lastFailureReason_.clear();  // reached, but the room was not resolved
      requestRoomInfoFailCountDict_.erase(it->roomId);
      postFail(it->roomId);
      it = requestingCasRoomIdList_.erase(it);
    } else {
      ++count;
      ++it;
    }
  }
  // With nothing late the connection is left alone. A single late look-up replaces it, even when
  // that look-up has just been given up.
  if (!timedOut) return;
  // A slow answer costs the connection: what is open is sent again on the next one.
  for (auto& item : requestingCasRoomIdList_) waitRequestCasRoomIdList_.push_back(item);
  requestingCasRoomIdList_.clear();
  // The connection held until the check: the server is up, only slow. That ends a run of early
  // closes, and the slow answer costs one failure (each room's own count bounds the rounds).
  cqsConnectFailCount_ = 1;
  disconnectCqsAndRetry(RetryPace::kAtOnce);
}

void CqsSessionManager::closeSession() {
  if (cqsSession_) cqsSession_->close();
}

void CqsSessionManager::disconnectCqsAndRetry(RetryPace pace) {
  cqsSessionConnected_ = false;
  closeSession();
  stopCleanTimer();
  retryConnectIfNeeded(pace);
}

void CqsSessionManager::retryConnectIfNeeded(RetryPace pace) {
  stopRetryTimer();
  const auto n = static_cast<int64_t>(cqsList_.size());
  const int64_t c = cqsConnectFailCount_;
  // While the list stays at 3 servers, failures 1 to 3 wait 1, 2 and 4 s and move to the next
  // server, failures 4 to 6 wait 8, 16 and 30 s (32 capped) and fetch the list again, and the 7th
  // fails every look-up.
  if (c > 2 * n) {
    lastFailureReason_ = closedBeforeAnswerCount_ > 0
                             ? "the room-query server closed " + std::to_string(closedBeforeAnswerCount_) +
                                   " connections before answering"
                             : std::string("no room-query server could be reached");
    cqsConnectFailCount_ = 0;
    closedBeforeAnswerCount_ = 0;
    removeAllAsFailedRequestFromList(requestingCasRoomIdList_);
    removeAllAsFailedRequestFromList(waitRequestCasRoomIdList_);
    return;
  }
  // No timer is set while offline; onNetworkStatusChanged fetches the list when the network
  // returns.
  if (!checkNetIsEnable()) return;
  if (c <= 0 || pace == RetryPace::kAtOnce) {
    retryConnectNow();
    return;
  }
  const double delay =
      std::min(kMaxRetryDelaySeconds, kFirstRetryDelaySeconds * std::pow(2.0, static_cast<double>(c - 1)));
  std::weak_ptr<CqsSessionManager> weak = weak_from_this();
  retryTimer_ = platform::Timer::scheduledTimer(platform::seconds(delay), false, [weak] {
    if (auto self = weak.lock()) {
      // requestCasAddrWithRoomId takes a set retryTimer_ to mean that a reconnect is coming, so a
      // timer that has fired must not stay set.
      self->retryTimer_.reset();
      self->retryConnectNow();
    }
  });
}

void CqsSessionManager::stopRetryTimer() {
  if (retryTimer_) retryTimer_->invalidate();
  retryTimer_.reset();
}

void CqsSessionManager::retryConnectNow() {
  if (!checkNetIsEnable()) return;
  const auto n = static_cast<int64_t>(cqsList_.size());
  // The count is tested first, so the index does not move on when the list is going to be fetched
  // anyway.
  if (cqsConnectFailCount_ <= n && loadNextUseCqsSrvItem()) {
    loadCqsSession();
  } else {
    requestCqsList();
  }
}

void CqsSessionManager::removeAllAsFailedRequestFromList(std::deque<RequestCasAddrItem>& list) {
  while (!list.empty()) {
    postFail(list.front().roomId);
    list.pop_front();
  }
}

void CqsSessionManager::postFail(const std::string& roomId) {
  platform::NotificationCenter::defaultCenter().postOnMainThread(
      CqsSessionManagerRoomInfoRequestFailNotification, nullptr,
      {{CqsSessionManagerRoomInfoRequestFailNotificationItemKey, roomWithId(roomId)}});
}

void CqsSessionManager::onRoomsListInfoGot(const platform::Notification& notification) {
  KUV_ASSERT_MAIN_THREAD();
  const auto* sender = notification.value<std::shared_ptr<CqsSession>>(kRoomsInfoGotNotificationSenderKey);
  // An answer from a replaced session must not clear the failure counts of the present one.
  if (!sender || !isCurrent(*sender)) return;
  const auto* rooms =
      notification.value<std::vector<std::shared_ptr<const QVRoomItem>>>(kRoomsInfoGotNotificationRoomsInfoListKey);
  if (!rooms) return;
  // A useful answer: the connection works, the run of failures is over.
  cqsConnectFailCount_ = 0;
  closedBeforeAnswerCount_ = 0;
  lastFailureReason_.clear();
  for (const auto& room : *rooms) {
    if (!room) continue;
    const std::string roomId = room->roomId.value_or("");
    // A room missing from the answer matches nothing here and stays queued until
    // checkTimeOutRequestItem finds it late. An answer for a room no longer queued is still passed
    // on.
    auto it = std::find_if(requestingCasRoomIdList_.begin(), requestingCasRoomIdList_.end(),
                           [&](const RequestCasAddrItem& item) { return item.roomId == roomId; });
    if (it != requestingCasRoomIdList_.end()) requestingCasRoomIdList_.erase(it);
    requestRoomInfoFailCountDict_.erase(roomId);
    // The room screen gets a record of its own (main thread) to keep and change.
    platform::NotificationCenter::defaultCenter().postOnMainThread(
        CqsSessionManagerRoomInfoGotNotification, nullptr,
        {{CqsSessionManagerRoomInfoGotNotificationItemKey, std::make_shared<QVRoomItem>(*room)}});
  }
}

void CqsSessionManager::onNetworkStatusChanged() {
  KUV_ASSERT_MAIN_THREAD();
  if (checkNetIsEnable()) {
    requestCqsList();
    return;
  }
  requestCqsListInProcessing_ = false;
  cqsSessionConnected_ = false;
  connectCqsInProcessing_ = false;
  if (listRequestTarget_) DataCenter::sharedDataCenter().cancelDataRequest(listRequestTarget_);
  stopCleanTimer();
  stopRetryTimer();
  closeSession();
  // Look-ups fail at once here rather than wait for the network; the observer stays, so its return
  // is noticed.
  removeAllAsFailedRequestFromList(requestingCasRoomIdList_);
  removeAllAsFailedRequestFromList(waitRequestCasRoomIdList_);
}

// Hands out a copy, so a caller cannot disturb the order that currentIndex_ counts in.
std::vector<SvrItem> CqsSessionManager::cqsList() const { return cqsList_; }

std::optional<SvrItem> CqsSessionManager::currentUseCqsSrvItem() const { return currentUseCqsSrvItem_; }

size_t CqsSessionManager::waitingCount() const { return waitRequestCasRoomIdList_.size(); }

size_t CqsSessionManager::requestingCount() const { return requestingCasRoomIdList_.size(); }
