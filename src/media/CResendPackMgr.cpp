/*
 * Recycles resend records through a mutex-guarded queue, taking from the front and returning at
 * the back, and turns to the heap when the queue is empty.
 */
#include "media/CResendPackMgr.h"

#include <algorithm>
#include <new>

std::unique_ptr<STRU_RESEND_PACKET_INFO> CResendPackMgr::MallocResendPackInfo() {
  {
    platform::MutexLock lock(lock_);
    if (!spare_.empty()) {
      auto info = std::move(spare_.front());
      spare_.pop_front();
      return info;
    }
  }
  try {
    return std::make_unique<STRU_RESEND_PACKET_INFO>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CResendPackMgr::FreeResendPackInfo(std::unique_ptr<STRU_RESEND_PACKET_INFO>& info) {
  if (!info) return;
  platform::MutexLock lock(lock_);
  if (spare_.size() < limit_) {
    spare_.push_back(std::move(info));
  } else {
    info.reset();
  }
}

void CResendPackMgr::SetLimit(int limit) {
  platform::MutexLock lock(lock_);
  // A negative limit counts as 0; spares above a lowered limit stay until they are taken.
  limit_ = static_cast<size_t>(std::max(limit, 0));
}
