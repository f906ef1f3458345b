#pragma once

#include <cstdint>

#include "media/CBaseThread.h"

class CBaseNetWork {
 public:
  // The engine clock truncated to 32 bits: the value written into packet time stamps.
  static uint32_t GetTickCount() { return static_cast<uint32_t>(CBaseThread::GetSystemTime()); }
};
