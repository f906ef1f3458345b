/*
 * Queues events under a lock and hands them to the handler one by one on the main thread.
 */
#include "media/PlayoutEventOutbox.h"

#include "platform/RunLoop.h"

void PlayoutEventOutbox::Raise(int event, int slot) {
  platform::MutexLock lock(mutex_);
  queue_.emplace_back(event, slot);
}

void PlayoutEventOutbox::Deliver() {
  auto& loop = platform::RunLoop::main();
  if (loop.isMainThread()) {
    DrainOnMain();
    return;
  }
  // A task that runs after the outbox is gone finds nothing to lock and does nothing.
  std::weak_ptr<PlayoutEventOutbox> weak = weak_from_this();
  loop.postAsync([weak] {
    if (auto outbox = weak.lock()) outbox->DrainOnMain();
  });
}

void PlayoutEventOutbox::DrainOnMain() {
  for (;;) {
    std::pair<int, int> next;
    {
      platform::MutexLock lock(mutex_);
      if (queue_.empty()) return;
      next = queue_.front();
      queue_.pop_front();
    }
    // Called unlocked, so the handler may Raise; this loop then reports that event too.
    if (handler_) handler_(next.first, next.second);
  }
}
