#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/CSafeQuence.h"
#include "foundation/CTcpPackBuf.h"
#include "signalling/CKuvTcpNetBuf.h"

namespace platform {
class TcpSocket;
}
class KUVTcpNet;

// What the owner of a room connection hears. Every method is optional (does nothing by
// default). None is called on the main thread: connect and disconnect arrive on the socket's
// queue, bodies on the client's receive thread.
class KUVTcpNetDelegate {
 public:
  virtual ~KUVTcpNetDelegate() = default;
  // One deciphered plain body, in arrival order.
  virtual void tcpNet(KUVTcpNet& /*net*/, const std::vector<uint8_t>& /*didReceiveData*/) {}
  // The connection closed without being asked to. 9 means the host name did not resolve; the
  // other codes are the socket's own.
  virtual void tcpNet(KUVTcpNet& /*net*/, int32_t /*didDisconnectWithError*/) {}
  // The connection is up; the host and port as given to connect().
  virtual void tcpNet(KUVTcpNet& /*net*/, const std::string& /*didConnectToHost*/, uint16_t /*serverPort*/) {}
};

// The TCP client of one room signalling connection. Bodies handed to sendData() are framed and
// enciphered at once and written by a send thread of its own; bytes read are unframed on the
// socket's queue and handed to the delegate one body at a time by a receive thread of its own.
// Both threads keep the client alive until they end.
class KUVTcpNet : public std::enable_shared_from_this<KUVTcpNet> {
 public:
  // The code reported for a host name that does not resolve.
  static constexpr int32_t kHostNotResolvedCode = 9;

  static std::shared_ptr<KUVTcpNet> create();
  // Use create(): the client hands itself to its threads, so it must be shared-owned.
  struct PassKey {
   private:
    friend class KUVTcpNet;
    PassKey() = default;
  };
  explicit KUVTcpNet(PassKey);
  ~KUVTcpNet();
  KUVTcpNet(const KUVTcpNet&) = delete;
  KUVTcpNet& operator=(const KUVTcpNet&) = delete;

  // The delegate while it lives, else null.
  std::shared_ptr<KUVTcpNetDelegate> delegate() const;
  void setDelegate(std::weak_ptr<KUVTcpNetDelegate> delegate);

  // Starts a new connection (a new generation): drops whatever an earlier one left queued and
  // starts the send thread. Always true; the outcome comes through the delegate.
  bool connect(const std::string& host, uint16_t serverPort);
  bool isConnected() const { return isConnected_; }

  // Frames `data` now on the calling thread and queues the frame: false when the frame buffer
  // refuses it (no key yet, or a body over 1948 bytes).
  bool sendData(const std::vector<uint8_t>& data, uint8_t encyptType);

  // Keys the connection's cipher. False when no cipher could be made.
  bool setEncryptKey(const std::vector<uint8_t>& key);

  // Ends the current connection: both threads stop within 0.01 s and the socket closes without
  // a report.
  void disconnect();

  // True when `generation` is no longer the current connection or disconnect() was called.
  bool shouldExitForSocket(int32_t generation) const;

  // Client threads (send and receive) still running, process-wide. Lets tests wait for every
  // connection to wind down.
  static int runningThreadCount();
  // Waits until no client thread runs, or `limit` passes; answers whether none runs.
  static bool waitForAllThreadsToEnd(std::chrono::milliseconds limit);

 private:
  class SocketObserver;
  friend class SocketObserver;

  void sendThread(int32_t generation);
  void receiveThread(int32_t generation);

  // Socket callbacks, on the socket's queue, tagged with the generation of their socket.
  void socketDidConnect(int32_t generation);
  void socketDidRead(int32_t generation, platform::TcpSocket& socket, const std::vector<uint8_t>& data);
  void socketDidDisconnect(int32_t generation, int code, const std::string& description);

  std::atomic<bool> isConnected_{false};
  std::atomic<bool> exitFlag_{false};
  std::atomic<int32_t> currentSessionId_{0};

  mutable std::mutex mutex_;  // guards host_, port_ and delegate_
  std::string host_;
  uint16_t port_ = 0;
  std::weak_ptr<KUVTcpNetDelegate> delegate_;

  CTcpPackBuf m_oTcpPackBuff;
  CSafeQuence<CKuvTcpNetBuf> m_lsSendPackList{5};
  CSafeQuence<CKuvTcpNetBuf> m_lsRecvPackList{5};
};
