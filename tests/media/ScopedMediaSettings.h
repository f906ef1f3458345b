#pragma once
// The media settings the library tests run with, restored when the test ends.

#include <cstdint>

#include "media/CMediaSettings.h"

namespace mediatest {

// Engine threads that sleep on the clock once a library is created: the stack's audio and
// video render threads, the transport's resend thread and the session thread.
inline constexpr int kEngineSleepers = 4;

class ScopedSettings {
 public:
  explicit ScopedSettings(uint16_t firstPort = 0, uint16_t lastPort = 0) : saved_(CMediaSettings::Get()) {
    CMediaSettings s = saved_;
    s.localPortFirst = firstPort;  // 0: the system picks, so parallel runs never collide
    s.localPortLast = lastPort;
    CMediaSettings::Set(s);
  }
  ~ScopedSettings() { CMediaSettings::Set(saved_); }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

 private:
  CMediaSettings saved_;
};

}  // namespace mediatest
