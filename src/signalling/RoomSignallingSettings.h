#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "platform/Mutex.h"

// Settings of the room signalling connections: the two built-in AES keys and the socket
// time-outs. The keys are 32 ASCII characters used as their bytes (AES-256). They are secrets:
// nothing logs them. Safe from any thread.
class RoomSignallingSettings {
 public:
  static RoomSignallingSettings& shared();

  // Key of every room-query connection.
  std::string cqsEncryptKey() const;
  void setCqsEncryptKey(std::string key);

  // Key of a chat-server connection until its login reply brings the connection's own key.
  std::string casInitialEncryptKey() const;
  void setCasInitialEncryptKey(std::string key);

  // Time-out of every queued socket read and write (30 s).
  std::chrono::milliseconds tcpIoTimeout() const;
  void setTcpIoTimeout(std::chrono::milliseconds timeout);

  // Bound on resolving and connecting (10 s); a connection not up by then is a disconnect.
  std::chrono::milliseconds tcpConnectTimeout() const;
  void setTcpConnectTimeout(std::chrono::milliseconds timeout);

  // Back to the built-in values (tests).
  void restoreDefaults();

 private:
  RoomSignallingSettings();

  mutable platform::Mutex mutex_;
  std::string cqsKey_ GUARDED_BY(mutex_);
  std::string casKey_ GUARDED_BY(mutex_);
  std::chrono::milliseconds ioTimeout_ GUARDED_BY(mutex_) = {};
  std::chrono::milliseconds connectTimeout_ GUARDED_BY(mutex_) = {};
};
