#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Notification.h"
#include "signalling/KUVTcpNet.h"

namespace platform {
class Timer;
}
#include "foundation/SvrItem.h"

class QVRoomItem;
class UserItem;

// The common base of the room-query and chat-server sessions. It owns the session's TCP client
// and two worker threads: a send thread that writes queued request bodies once the connection
// (and, for sessions that log in, the login) allows it, and a dispatch thread that hands
// received bodies one by one to the subclass. A session is used once: after close() it stays
// closed; a new connection needs a new session.
//
// Threads: the setters, open(), close() and the periodic timer belong to the main thread;
// dispatchRsWithData() runs on the dispatch thread; the TCP client reports on its own threads.
// The worker threads and the timer keep the session alive until they end.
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

  // Waits until no session worker thread runs (process-wide), or `limit` passes; answers
  // whether none runs. Lets tests wind every session down.
  static bool waitForAllThreadsToEnd(std::chrono::milliseconds limit);

  // The base starts nothing and answers true; subclasses start the threads and connect.
  virtual bool open();
  // Stops the periodic timer, marks the session closed and disconnects the TCP client. The
  // worker threads leave within 0.1 s; queued bodies are dropped. Any thread.
  virtual void close();

  bool isConnect() const { return isConnect_; }
  bool isClosed() const { return isClosed_; }
  bool needLogin() const { return needLogin_; }
  bool isLogin() const { return isLogin_; }

  // Receives a body from the TCP client: queues it for the dispatch thread.
  void tcpNet(KUVTcpNet& net, const std::vector<uint8_t>& didReceiveData) override;
  using KUVTcpNetDelegate::tcpNet;

 protected:
  BaseSession();

  // Queues a request body for the send thread. An empty body (a request that did not pack)
  // is dropped.
  void addSendDataToSendList(Bytes body);
  // Sends one body now, with encryption type 1, bypassing the queue and its gate.
  void sendAESEncryptRsWithBytes(const uint8_t* bytes, size_t length);
  // Asks the TCP client to connect to the server record's address and port.
  void connectToHost();
  // Posts on the main thread in a later turn of its run loop.
  void postNotificationOnMainThread(const std::string& name, platform::UserInfo userInfo = {});
  void postNotificationOnMainThread(platform::Notification notification);
  // Runs `fn` on the main thread in a later turn, while the session still lives.
  void performSelectorOnMainThread(std::function<void(BaseSession&)> fn);

  // Main thread: (re)starts the repeating 10 s timer that calls scheduleSendRq().
  void startScheduleSendRqTimer();
  void stopScheduleSendRqTimer();

  // Starts the worker threads unless they run already (each at most once).
  // True when this call started the thread.
  bool startSendRqThreadIfNeeded();
  bool startDealRsThreadIfNeeded();

  // Hooks for subclasses.
  virtual void setReadyStatusIfNeeded() {}
  // The base reads the message id and does nothing more with it.
  virtual void dispatchRsWithData(const Bytes& body);
  virtual void scheduleSendRq() {}

  // The message id at the start of a body, or -1 when the body is too short for one.
  static int messageIdOf(const Bytes& body);

  // Reads a received body into its record; handlers act only on bodies that read whole.
  template <class Record>
  static bool unpackBody(Record& record, const Bytes& body) {
    Bytes copy = body;
    return record.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()));
  }

  // Setting either flag wakes the send thread, which may now send what waits.
  void setIsConnect(bool on);
  void setNeedLogin(bool on) { needLogin_ = on; }
  void setIsLogin(bool on);
  KUVTcpNet& tcpNetClient() { return *tcpNet_; }

 private:
  void sendRqProc();
  void dealRsProc();
  void scheduleSendRqTick();

  const std::shared_ptr<KUVTcpNet> tcpNet_;

  mutable std::mutex valuesMutex_;  // guards the four values below
  std::shared_ptr<QVRoomItem> roomItem_;
  std::optional<SvrItem> svrItem_;
  std::shared_ptr<UserItem> userItem_;
  Bytes encryptKey_;

  std::mutex sendLock_;
  std::condition_variable sendCond_;
  std::deque<Bytes> rqDataList_;
  bool sendRqThreadStarted_ = false;  // under sendLock_

  std::mutex recvLock_;
  std::condition_variable recvCond_;
  std::deque<Bytes> rsDataList_;
  bool dealRsThreadStarted_ = false;  // under recvLock_

  std::atomic<bool> isConnect_{false};
  std::atomic<bool> isClosed_{false};
  std::atomic<bool> needLogin_{false};
  std::atomic<bool> isLogin_{false};

  std::mutex timerMutex_;
  std::shared_ptr<platform::Timer> scheduleSendRqTimer_;  // under timerMutex_
};
