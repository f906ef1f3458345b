/*
 * Recycles packet buffers through a mutex-guarded queue, and allocates outside the lock when the
 * front spare does not serve.
 */
#include "media/CRtpFramePool.h"

#include <algorithm>
#include <new>

std::unique_ptr<CRtpDataFrame> CRtpFramePool::Take(int size) {
  std::unique_ptr<CRtpDataFrame> frame;
  {
    platform::MutexLock lock(lock_);
    if (!spare_.empty()) {
      frame = std::move(spare_.front());
      spare_.pop_front();
    }
  }
  // Only the front spare is tried; one that is too small is destroyed, not put back.
  if (frame && frame->GetCapacity() >= size) return frame;
  frame.reset();
  try {
    return std::make_unique<CRtpDataFrame>(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CRtpFramePool::Give(std::unique_ptr<CRtpDataFrame> frame) {
  if (!frame) return;
  platform::MutexLock lock(lock_);
  // When the pool is full, the frame dies with the parameter.
  if (spare_.size() < limit_) spare_.push_back(std::move(frame));
}

void CRtpFramePool::SetLimit(int limit) {
  platform::MutexLock lock(lock_);
  limit_ = static_cast<size_t>(std::max(limit, 0));
}

void CRtpFramePool::Clear() {
  platform::MutexLock lock(lock_);
  spare_.clear();
}
