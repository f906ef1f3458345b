#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TcpSocket;

// Receives a socket's events. Every call arrives on the socket's own serial queue, one at a
// time and in order; none arrives after TcpSocket::detachDelegateSync() has returned.
class TcpSocketDelegate {
 public:
  virtual ~TcpSocketDelegate() = default;
  virtual void socketDidConnect(TcpSocket& /*socket*/, const std::string& /*host*/, uint16_t /*port*/) {}
  // `data` holds whatever bytes had arrived when the queued read with `tag` completed.
  virtual void socketDidRead(TcpSocket& /*socket*/, const std::vector<uint8_t>& /*data*/, long /*tag*/) {}
  // The connection is gone. `code` is 0 when it closed without an error (including a
  // disconnect() asked for by the owner); otherwise one of the codes below or an errno value.
  virtual void socketDidDisconnect(TcpSocket& /*socket*/, int /*code*/, const std::string& /*description*/) {}
};

// A TCP client socket with queued reads and writes and delegate callbacks on a serial queue:
// a thread of its own, named after the queue label. Safe to call from any thread.
class TcpSocket {
 public:
  // Error codes of this facility. Other failures carry the system's errno value.
  static constexpr int kErrorNone = 0;
  static constexpr int kErrorBadParam = 2;
  static constexpr int kErrorConnectTimeout = 3;
  static constexpr int kErrorReadTimeout = 4;
  static constexpr int kErrorWriteTimeout = 5;
  static constexpr int kErrorClosedByPeer = 7;
  // A host name that does not resolve.
  static constexpr int kErrorHostNotFound = 8;
  static constexpr const char* kHostNotFoundText = "nodename nor servname provided, or not known";

  static constexpr std::chrono::milliseconds kNoTimeout{-1};

  // `delegate` is not owned; it must stay valid until detachDelegateSync() or destruction.
  TcpSocket(TcpSocketDelegate* delegate, std::string queueLabel);
  // Closes the connection without a report and waits for the queue to finish. Must not be
  // called on the socket's own queue.
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Starts connecting. Answers at once: false when the request is refused (an empty host, or a
  // socket that is already connecting, connected or closed); the outcome of an accepted request
  // arrives as socketDidConnect or socketDidDisconnect. Resolution and connection together are
  // bounded by `timeout` unless it is kNoTimeout.
  bool connectToHost(const std::string& host, uint16_t port, std::chrono::milliseconds timeout = kNoTimeout);

  // Queues a read of whatever bytes arrive next. Reads run one at a time in order, once
  // connected; the time-out of a read runs from the moment it becomes the current one, and
  // its expiry closes the connection with kErrorReadTimeout.
  void readData(std::chrono::milliseconds timeout, long tag);

  // Queues a write of `data`. Writes run one at a time in order, once connected; a write that
  // does not finish within its time-out closes the connection with kErrorWriteTimeout.
  void writeData(std::vector<uint8_t> data, std::chrono::milliseconds timeout, long tag);

  // After this returns no delegate call of this socket is running or will run. May be called
  // from the socket's own queue (inside a callback) too.
  void detachDelegateSync();

  // Closes the connection; queued reads and writes are dropped. The delegate, if still
  // attached, hears socketDidDisconnect with code 0.
  void disconnect();

  bool isConnected() const;
  const std::string& queueLabel() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
