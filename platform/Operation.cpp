/*
 * Raises an operation's cancel flag, then has its queue release it if it is still waiting.
 */
#include "platform/Operation.h"

namespace platform {

namespace detail {
void cancelWaitingOperation(OperationQueueCore& queue, Operation& operation);
}

Operation::Operation() = default;
Operation::~Operation() = default;

void Operation::cancel() {
  cancelled_.store(true);
  std::shared_ptr<detail::OperationQueueCore> queue;
  {
    // Unlocked again before the queue call, so queueMutex_ and the core's lock are not nested.
    MutexLock lk(queueMutex_);
    queue = queue_.lock();
  }
  if (queue) detail::cancelWaitingOperation(*queue, *this);
}

}  // namespace platform
