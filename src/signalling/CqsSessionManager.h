#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/ResponseItem.h"
#include "foundation/SvrItem.h"
#include "platform/Notification.h"
#include "signalling/CqsSession.h"
#include "signalling/RequestCasAddrItem.h"

namespace platform {
class Timer;
}

inline constexpr char CqsSessionManagerRoomInfoGotNotification[] = "CqsSessionManagerRoomInfoGotNotification";
// std::shared_ptr<QVRoomItem>: the room id and its chat server
inline constexpr char CqsSessionManagerRoomInfoGotNotificationItemKey[] =
    "CqsSessionManagerRoomInfoGotNotificationItemKey";
inline constexpr char CqsSessionManagerRoomInfoRequestFailNotification[] =
    "CqsSessionManagerRoomInfoRequestFailNotification";
// std::shared_ptr<QVRoomItem>: only the room id
inline constexpr char CqsSessionManagerRoomInfoRequestFailNotificationItemKey[] =
    "CqsSessionManagerRoomInfoRequestFailNotificationItemKey";

// The single owner of the room-query connection. It fetches the room-query server list,
// keeps one session connected to one of them and resolves rooms to their chat servers:
// a look-up ends in a room-info or a fail notification (main thread, later turn). Each
// look-up has 1 s to be answered (checked every 2 s); failures rotate to the next server,
// then fetch a new list, then fail every pending room. A connection that closes before a
// useful answer (a room's address) is a failure, and reconnects after failures in a row wait
// 1, 2, 4 ... s (at most 30 s). Main thread only, and asserted there: the session's events, the
// list reply and the reachability notices all arrive on the main thread, so the manager keeps no
// lock.
class CqsSessionManager : public CqsSessionDelegate, public std::enable_shared_from_this<CqsSessionManager> {
 public:
  static std::shared_ptr<CqsSessionManager> sharedManager();
  // A manager of its own (tests); it observes the room-query answers at once.
  static std::shared_ptr<CqsSessionManager> make();
  ~CqsSessionManager() override;

  // Fetches the server list and starts following network reachability.
  void openSessionManager();
  // Stops for good: cancels the list fetch, closes the session, forgets the pending
  // look-ups without notices and stops following reachability. The end of a run.
  void closeSessionManager();
  // A room id text that reads as one whole integer.
  void requestCasAddrWithRoomId(const std::string& roomId);

  int32_t ispType() const { return ispType_; }
  bool useExtraData() const { return useExtraData_; }
  // The texts only while the list reply's switch is set.
  std::optional<std::string> audioData() const { return useExtraData_ ? audioData_ : std::nullopt; }
  std::optional<std::string> videoData() const { return useExtraData_ ? videoData_ : std::nullopt; }

  void cqsSessionDidConnectToHost(const std::shared_ptr<CqsSession>& session) override;
  void cqsSessionDidDisconnectToHost(const std::shared_ptr<CqsSession>& session) override;
  void onRoomsListInfoGot(const platform::Notification& notification);
  void requestCqsListSuccess(const ResponsePtr& response);
  void requestCqsListFail(const ResponsePtr& response);
  void onNetworkStatusChanged();
  void checkTimeOutRequestItem();

  // State, for the app's traces and for tests.
  std::vector<SvrItem> cqsList() const;
  std::optional<SvrItem> currentUseCqsSrvItem() const;
  std::shared_ptr<CqsSession> cqsSession() const { return cqsSession_; }
  bool cqsSessionConnected() const { return cqsSessionConnected_; }
  bool connectCqsInProcessing() const { return connectCqsInProcessing_; }
  bool requestCqsListInProcessing() const { return requestCqsListInProcessing_; }
  int64_t cqsConnectFailCount() const { return cqsConnectFailCount_; }
  int64_t cqsListRequstFailCount() const { return cqsListRequstFailCount_; }
  // Connections of the current run of failures that were made and then closed by the server
  // before it answered anything useful (0 after a useful answer).
  int64_t closedBeforeAnswerCount() const { return closedBeforeAnswerCount_; }
  // Why the last look-ups failed for want of a working connection ("the room-query server
  // closed 3 connections before answering", "no room-query server could be reached"); empty
  // while none did.
  const std::string& lastFailureReason() const { return lastFailureReason_; }
  // Whether a reconnect is waiting out its back-off.
  bool retryPending() const { return retryTimer_ != nullptr; }
  size_t waitingCount() const;
  size_t requestingCount() const;

  CqsSessionManager() = default;

 private:
  void startObserving();
  void requestCqsList();
  bool loadNextUseCqsSrvItem();
  void loadCqsSession();
  // A lost connection backs off; one dropped for a slow answer (the server is up) is replaced
  // at once.
  enum class RetryPace { kBackOff, kAtOnce };
  void disconnectCqsAndRetry(RetryPace pace);
  void retryConnectIfNeeded(RetryPace pace);
  void retryConnectNow();
  void stopRetryTimer();
  void startCleanTimer();
  void stopCleanTimer();
  void closeSession();
  void removeAllAsFailedRequestFromList(std::deque<RequestCasAddrItem>& list);
  void postFail(const std::string& roomId);
  bool isCurrent(const std::shared_ptr<CqsSession>& session) const;
  static bool checkNetIsEnable();

  int32_t ispType_ = 1;
  bool useExtraData_ = false;
  std::optional<std::string> audioData_;
  std::optional<std::string> videoData_;
  std::shared_ptr<CqsSession> cqsSession_;
  bool cqsSessionConnected_ = false;
  bool connectCqsInProcessing_ = false;
  bool requestCqsListInProcessing_ = false;

  std::vector<SvrItem> cqsList_;
  // The current server as a position in cqsList_; a new list starts without one, so
  // the rotation starts again from its first server.
  std::optional<size_t> currentIndex_;
  std::optional<SvrItem> currentUseCqsSrvItem_;

  std::deque<RequestCasAddrItem> waitRequestCasRoomIdList_;
  std::deque<RequestCasAddrItem> requestingCasRoomIdList_;
  std::map<std::string, int> requestRoomInfoFailCountDict_;

  int64_t cqsListRequstFailCount_ = 0;
  int64_t cqsConnectFailCount_ = 0;
  int64_t closedBeforeAnswerCount_ = 0;
  std::string lastFailureReason_;
  std::shared_ptr<platform::Timer> retryTimer_;
  std::shared_ptr<platform::Timer> scheduleCleanTimer_;
  // The target of the current list fetch. Each fetch has its own, so that a fetch sent
  // from the previous fetch's callback is never merged into that finished request.
  std::shared_ptr<int> listRequestTarget_;
  bool observingNetwork_ = false;
};
