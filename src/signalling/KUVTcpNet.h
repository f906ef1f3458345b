#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/CTcpPackBuf.h"
#include "platform/Mutex.h"

namespace platform {
class TcpSocket;
}
class KUVTcpNet;

// What the owner of a room connection hears. Every method is optional (does nothing by
// default). None is called on the main thread: all three arrive on the connection's socket
// queue ("KuvTcpNetQueue"), one at a time, and none arrives once disconnect() has returned
// (when disconnect() is called from any other thread).
class KUVTcpNetDelegate {
 public:
  virtual ~KUVTcpNetDelegate() = default;
  // One deciphered plain body, in arrival order. Called on the receive path itself: the next
  // frame of the same read is unframed only after this returns, so a delegate that re-keys the
  // connection here (setEncryptKey) has the next frame deciphered with the new key. Must not
  // block.
  virtual void tcpNet(KUVTcpNet& /*net*/, const std::vector<uint8_t>& /*didReceiveData*/) {}
  // The same body handed over: the client calls this one. A delegate that keeps the body
  // overrides it to take the bytes without a copy; by default they go to tcpNet() above.
  virtual void tcpNetTakeData(KUVTcpNet& net, std::vector<uint8_t>&& didReceiveData) { tcpNet(net, didReceiveData); }
  // The connection closed without being asked to. 9 means the host name did not resolve; the
  // other codes are the socket's own. A connection that cannot even start is reported at once,
  // on the thread that called connect().
  virtual void tcpNet(KUVTcpNet& /*net*/, int32_t /*didDisconnectWithError*/) {}
  // The connection is up; the host and port as given to connect().
  virtual void tcpNet(KUVTcpNet& /*net*/, const std::string& /*didConnectToHost*/, uint16_t /*serverPort*/) {}
};

// The TCP client of one room signalling connection. Bodies handed to sendData() are framed and
// enciphered at once on the calling thread; the frames are written in order as soon as the
// connection is up (those sent earlier wait for it). Bytes read are unframed on the socket's
// queue and handed to the delegate there, one body at a time. Reading is driven by sending:
// every write is preceded by one more read.
//
// Threads: it owns no thread of its own beyond the socket, whose serial queue it owns and joins.
// Every method may be called from any thread. The delegate is held weakly; it is kept alive for
// the length of each call. disconnect() and the destructor, called from a thread other than the
// socket's queue, return only when no callback of the connection runs any more; called from
// inside a callback they cannot wait for themselves, and the socket is closed and released by
// the shared background pool once that callback has returned.
class KUVTcpNet : public std::enable_shared_from_this<KUVTcpNet> {
 public:
  // The code reported for a host name that does not resolve.
  static constexpr int32_t kHostNotResolvedCode = 9;

  static std::shared_ptr<KUVTcpNet> create();
  // Use create(): callbacks hold the client for their length, so it must be shared-owned.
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

  // Starts a new connection (a new generation): closes an earlier one and drops the frames it
  // left unwritten. Always true; the outcome comes through the delegate.
  bool connect(const std::string& host, uint16_t serverPort);
  bool isConnected() const { return isConnected_; }

  // Frames `data` now on the calling thread and queues the frame: false when the frame buffer
  // refuses it (no key yet, or a body over 1948 bytes).
  bool sendData(std::span<const uint8_t> data, uint8_t encyptType);
  bool sendData(const std::vector<uint8_t>& data, uint8_t encyptType) {
    return sendData(std::span<const uint8_t>(data), encyptType);
  }

  // Keys the connection's cipher (both directions). False when no cipher could be made.
  bool setEncryptKey(const std::vector<uint8_t>& key);

  // Ends the current connection: the socket closes without a report and frames not yet
  // written are dropped.
  void disconnect();

  // True when `generation` is no longer the current connection or disconnect() was called.
  bool shouldExitForSocket(int32_t generation) const;

  // Whether the calling thread is inside one of this client's socket callbacks.
  bool isCallbackThread() const;

 private:
  class SocketObserver;
  friend class SocketObserver;
  struct Connection;

  // Socket callbacks, on the socket's queue, tagged with the generation of their socket.
  void socketDidConnect(int32_t generation);
  void socketDidRead(int32_t generation, platform::TcpSocket& socket, const std::vector<uint8_t>& data);
  void socketDidDisconnect(int32_t generation, int code, const std::string& description);

  void writeFrameLocked(std::vector<uint8_t> frame) REQUIRES(mutex_);
  // Closes and releases a connection taken out of the client (see the class comment).
  void retire(std::unique_ptr<Connection> connection);

  // Connections closed from inside their own callbacks, which the pool releases once the callback
  // returns; a disconnect from outside the callbacks waits for them, so that it returns only when
  // no socket thread of this client is left.
  struct Retirements;
  std::shared_ptr<Retirements> retirements_;

  std::atomic<bool> isConnected_{false};
  std::atomic<bool> exitFlag_{false};
  std::atomic<int32_t> currentSessionId_{0};

  mutable platform::Mutex mutex_;
  std::string host_ GUARDED_BY(mutex_);
  uint16_t port_ GUARDED_BY(mutex_) = 0;
  std::weak_ptr<KUVTcpNetDelegate> delegate_ GUARDED_BY(mutex_);
  std::unique_ptr<Connection> connection_ GUARDED_BY(mutex_);
  // Frames waiting for the connection to come up, oldest first.
  std::deque<std::vector<uint8_t>> m_lsSendPackList GUARDED_BY(mutex_);

  // Sending side: callers of sendData(), under mutex_ so that frames queue in counter order.
  // Receiving side: the socket's queue only. Its own lock serialises key changes.
  CTcpPackBuf m_oTcpPackBuff;
};
