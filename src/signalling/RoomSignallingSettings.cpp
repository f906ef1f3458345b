/*
 * Holds one process-wide set of connection keys and time-outs behind a single mutex. Each getter
 * and setter locks for itself, so two calls in a row may straddle another thread's change.
 */
#include "signalling/RoomSignallingSettings.h"

#include "platform/Mutex.h"

namespace {
constexpr const char* kDefaultCqsKey = "3F9A2C6E-B41D-4E85-A0C3-D92B7E16";
constexpr const char* kDefaultCasKey = "E2D7A0B3-5C19-4F62-8E4D-B1C07F35";
constexpr std::chrono::milliseconds kDefaultIoTimeout{30000};
constexpr std::chrono::milliseconds kDefaultConnectTimeout{10000};
}  // namespace

RoomSignallingSettings& RoomSignallingSettings::shared() {
  // A function-local static is built once, on first use, even when several threads arrive
  // together.
  static RoomSignallingSettings settings;
  return settings;
}

// Start-up and reset share one routine, so the built-in values are applied in a single place.
RoomSignallingSettings::RoomSignallingSettings() { restoreDefaults(); }

void RoomSignallingSettings::restoreDefaults() {
  // All four values change under one lock, so another thread's setter cannot land halfway through
  // the reset.
  platform::MutexLock lock(mutex_);
  cqsKey_ = kDefaultCqsKey;
  casKey_ = kDefaultCasKey;
  ioTimeout_ = kDefaultIoTimeout;
  connectTimeout_ = kDefaultConnectTimeout;
}

std::string RoomSignallingSettings::cqsEncryptKey() const {
  platform::MutexLock lock(mutex_);
  // The copy is made while the lock is held; returning a reference would let a caller read the
  // string during a set.
  return cqsKey_;
}

void RoomSignallingSettings::setCqsEncryptKey(std::string key) {
  platform::MutexLock lock(mutex_);
  cqsKey_ = std::move(key);
}

std::string RoomSignallingSettings::casInitialEncryptKey() const {
  platform::MutexLock lock(mutex_);
  return casKey_;
}

void RoomSignallingSettings::setCasInitialEncryptKey(std::string key) {
  platform::MutexLock lock(mutex_);
  casKey_ = std::move(key);
}

std::chrono::milliseconds RoomSignallingSettings::tcpIoTimeout() const {
  platform::MutexLock lock(mutex_);
  return ioTimeout_;
}

void RoomSignallingSettings::setTcpIoTimeout(std::chrono::milliseconds timeout) {
  platform::MutexLock lock(mutex_);
  // A new value reaches only later reads of the setting; a caller that already fetched the
  // time-out keeps its old copy.
  ioTimeout_ = timeout;
}

std::chrono::milliseconds RoomSignallingSettings::tcpConnectTimeout() const {
  platform::MutexLock lock(mutex_);
  return connectTimeout_;
}

void RoomSignallingSettings::setTcpConnectTimeout(std::chrono::milliseconds timeout) {
  platform::MutexLock lock(mutex_);
  connectTimeout_ = timeout;
}
