#pragma once

#include <deque>
#include <memory>

#include "media/CRtpDataFrame.h"
#include "platform/Mutex.h"

// Spare packet buffers, so the receive and send paths allocate nothing in the steady state.
class CRtpFramePool {
 public:
  explicit CRtpFramePool(int limit) : limit_(static_cast<size_t>(limit)) {}

  // The oldest spare when it holds at least size bytes, else a new frame of that size;
  // null when none can be made.
  std::unique_ptr<CRtpDataFrame> Take(int size);
  // Keeps the frame while fewer than the limit are kept, else destroys it.
  void Give(std::unique_ptr<CRtpDataFrame> frame);
  void SetLimit(int limit);
  void Clear();

 private:
  platform::Mutex lock_;
  std::deque<std::unique_ptr<CRtpDataFrame>> spare_ GUARDED_BY(lock_);
  size_t limit_ GUARDED_BY(lock_);
};
