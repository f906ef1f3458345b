#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/SvrItem.h"
#include "platform/Mutex.h"
#include "platform/Notification.h"
#include "signalling/KUVTcpNet.h"
#include "signalling/SessionQueue.h"

namespace platform {
class Timer;
}

class QVRoomItem;
class UserItem;

// The common base of the room-query and chat-server sessions. It owns the session's TCP client
// and one serial dispatch queue (a thread of its own, always joined) that hands received bodies
// one by one to the subclass. Request bodies wait in the send list until the connection (and,
// for sessions that log in, the login) allows them; they are handed to the TCP client, in
// order, by whichever thread opens that gate or queues a body. A session is used once: after
// close() it stays closed; a new connection needs a new session.
//
// Threads:
// - main: the setters, open(), close(), the periodic timer (scheduleSendRq()).
// - dispatch queue: dispatchRsWithData(), one body at a time in arrival order; no lock of the
//   session is held while a handler runs.
// - the TCP client's socket queue: the tcpNet() reports, and didReceiveOnConnection().
// - any thread: addSendDataToSendList(), the readers, the flags.
// close() from any thread that is not the session's own returns only when no task of the
// session runs any more (socket callbacks and dispatch both ended, the worker joined). Called
// from the session's own dispatch or socket thread (a session that ends itself), it stops
// everything but cannot wait for itself; the owner's close() or the destructor joins.
// Destruction always runs on a thread that is not the session's own: a session made with
// makeShared() whose last reference goes on its dispatch or socket thread (the owner let go
// while a task or callback held it) is handed to the main thread and destroyed there, so the
// destructor joins every thread of the session and none outlives it.
// Delegate calls and notifications reach the main thread through postAsync without waiting;
// the session holds itself there only weakly.
class BaseSession : public KUVTcpNetDelegate, public std::enable_shared_from_this<BaseSession> {
 public:
  using Bytes = std::vector<uint8_t>;

  ~BaseSession() override;
  BaseSession(const BaseSession&) = delete;
  BaseSession& operator=(const BaseSession&) = delete;

  // Each setter stores its value, then calls setReadyStatusIfNeeded().
  void setRoomItem(std::shared_ptr<QVRoomItem> roomItem);
  void setSvrItem(std::optional<SvrItem> svrItem);
  void setUserItem(std::shared_ptr<UserItem> userItem);
  // Stores the key and hands a copy to the TCP client. Never logged.
  void setEncryptKey(const Bytes& key);

  std::shared_ptr<QVRoomItem> roomItem() const;
  std::optional<SvrItem> svrItem() const;
  std::shared_ptr<UserItem> userItem() const;
  bool hasEncryptKey() const;

  // The base starts nothing and answers true; subclasses start the workers and connect.
  virtual bool open();
  // Stops the periodic timer, marks the session closed, disconnects the TCP client and ends
  // the dispatch queue; bodies still queued either way are dropped. See the class comment for
  // when it waits.
  virtual void close();

  bool isConnect() const { return isConnect_; }
  bool isClosed() const { return isClosed_; }
  bool needLogin() const { return needLogin_; }
  bool isLogin() const { return isLogin_; }

  // Returns once every body received before the call has been dispatched (any thread but the
  // dispatch queue's own). For tests and tools that feed bodies through tcpNet().
  void waitUntilDispatched() { dispatchQueue_.drain(); }

  // Whether the session's dispatch worker thread exists (started and not yet joined).
  bool hasDispatchThread() const { return dispatchQueue_.hasThread(); }

  // Receives a body from the TCP client (socket queue): didReceiveOnConnection(), then the body
  // is queued for the dispatch queue (taken over as it is, or a copy of the one lent).
  void tcpNetTakeData(KUVTcpNet& net, std::vector<uint8_t>&& didReceiveData) override;
  void tcpNet(KUVTcpNet& net, const std::vector<uint8_t>& didReceiveData) override;
  using KUVTcpNetDelegate::tcpNet;

 protected:
  BaseSession();

  // The only way to make a session (the subclasses' factories use it): the shared pointer's
  // deleter hands a session let go on one of its own threads to the main thread (see the class
  // comment). Should the main loop be closed already, the session is destroyed where it was let
  // go, and its queue's worker is joined by the shared background pool.
  template <class Session, class... Args>
  static std::shared_ptr<Session> makeShared(Args&&... args) {
    return std::shared_ptr<Session>(new Session(std::forward<Args>(args)...), &BaseSession::destroy);
  }

  // Queues a request body; it is sent once the gate opens. An empty body (a request that did
  // not pack) is dropped.
  void addSendDataToSendList(Bytes body);
  // Sends one body now, with encryption type 1, bypassing the list and its gate.
  void sendAESEncryptRsWithBytes(const uint8_t* bytes, size_t length);
  // Asks the TCP client to connect to the server record's address and port.
  void connectToHost();
  // Posts on the main thread in a later turn of its run loop.
  void postNotificationOnMainThread(const std::string& name, platform::UserInfo userInfo = {});
  void postNotificationOnMainThread(platform::Notification notification);
  // Runs `fn` on the main thread in a later turn, while the session still lives.
  void performSelectorOnMainThread(std::function<void(BaseSession&)> fn);
  // Runs `fn` on the dispatch queue, after the bodies received so far, unless the session has
  // closed or gone by then.
  void performOnDispatchQueue(std::function<void(BaseSession&)> fn);
  bool isOnDispatchQueue() const { return dispatchQueue_.isCurrent(); }

  // Main thread: (re)starts the repeating 10 s timer that calls scheduleSendRq().
  void startScheduleSendRqTimer();
  void stopScheduleSendRqTimer();

  // Opens the send list to the connection, and the dispatch of received bodies (each at most
  // once). True when this call opened it.
  bool startSendRqThreadIfNeeded();
  bool startDealRsThreadIfNeeded();

  // Hooks for subclasses.
  virtual void setReadyStatusIfNeeded() {}
  // The base reads the message id and does nothing more with it.
  virtual void dispatchRsWithData(const Bytes& body);
  virtual void scheduleSendRq() {}
  // Socket queue, before the body is queued for dispatch: the place for what must take effect
  // before the next frame of the same read is unframed. Must not block.
  virtual void didReceiveOnConnection(const Bytes& /*body*/) {}

  // The message id at the start of a body, or -1 when the body is too short for one.
  static int messageIdOf(const Bytes& body);

  // Reads a received body into its record; handlers act only on bodies that read whole.
  template <class Record>
  static bool unpackBody(Record& record, const Bytes& body) {
    Bytes copy = body;
    return record.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()));
  }

  // Setting either flag may open the send gate.
  void setIsConnect(bool on);
  void setNeedLogin(bool on) { needLogin_ = on; }
  void setIsLogin(bool on);
  KUVTcpNet& tcpNetClient() { return *tcpNet_; }

 private:
  // makeShared()'s deleter.
  static void destroy(BaseSession* session);
  // Hands every waiting body to the TCP client while the gate is open.
  void pumpSendList();
  void scheduleSendRqTick();

  const std::shared_ptr<KUVTcpNet> tcpNet_;

  mutable platform::Mutex valuesMutex_;
  std::shared_ptr<QVRoomItem> roomItem_ GUARDED_BY(valuesMutex_);
  std::optional<SvrItem> svrItem_ GUARDED_BY(valuesMutex_);
  std::shared_ptr<UserItem> userItem_ GUARDED_BY(valuesMutex_);
  Bytes encryptKey_ GUARDED_BY(valuesMutex_);

  // Held while a body is handed to the TCP client, so bodies leave in list order.
  platform::Mutex sendLock_;
  std::deque<Bytes> rqDataList_ GUARDED_BY(sendLock_);
  bool sendRqStarted_ GUARDED_BY(sendLock_) = false;
  std::atomic<bool> dealRsStarted_{false};

  std::atomic<bool> isConnect_{false};
  std::atomic<bool> isClosed_{false};
  std::atomic<bool> needLogin_{false};
  std::atomic<bool> isLogin_{false};

  platform::Mutex timerMutex_;
  std::shared_ptr<platform::Timer> scheduleSendRqTimer_ GUARDED_BY(timerMutex_);

  SessionQueue dispatchQueue_{"RoomDispatch"};
};
