#include "signalling/ChatLineInbox.h"

#include <vector>

#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "signalling/SendMessageItem.h"

std::shared_ptr<ChatLineInbox> ChatLineInbox::make(Delivery delivery) {
  return std::shared_ptr<ChatLineInbox>(new ChatLineInbox(std::move(delivery)));
}

ChatLineInbox::ChatLineInbox(Delivery delivery) : delivery_(std::move(delivery)) {}

void ChatLineInbox::push(std::shared_ptr<const SendMessageItem> line) {
  if (!line) return;
  bool postTurn = false;
  std::shared_ptr<const SendMessageItem> dropped;  // released outside the lock
  {
    platform::MutexLock lock(mutex_);
    ++counts_.arrived;
    waiting_.push_back(std::move(line));
    if (waiting_.size() > kMaxWaiting) {
      dropped = std::move(waiting_.front());
      waiting_.pop_front();
      ++counts_.dropped;
      ++(dropped->isPrivate ? skipped_.privateLines : skipped_.publicLines);
    }
    counts_.waiting = waiting_.size();
    postTurn = !turnPosted_;
    turnPosted_ = true;
  }
  if (postTurn) {
    platform::RunLoop::main().postAsync([weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->deliverTurn();
    });
  }
}

void ChatLineInbox::deliverTurn() {
  KUV_ASSERT_MAIN_THREAD();
  SkippedChatLines skipped;
  std::vector<std::shared_ptr<const SendMessageItem>> lines;
  bool more = false;
  {
    platform::MutexLock lock(mutex_);
    skipped = skipped_;
    skipped_ = {};
    while (!waiting_.empty() && lines.size() < kLinesPerTurn) {
      lines.push_back(std::move(waiting_.front()));
      waiting_.pop_front();
    }
    counts_.waiting = waiting_.size();
    more = !waiting_.empty();
    turnPosted_ = more;
  }
  // The next turn goes behind whatever was posted meanwhile.
  if (more) {
    platform::RunLoop::main().postAsync([weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->deliverTurn();
    });
  }
  if ((skipped.publicLines > 0 || skipped.privateLines > 0) && delivery_.skipped) delivery_.skipped(skipped);
  for (auto& line : lines) {
    if (delivery_.line) delivery_.line(std::move(line));
  }
}

ChatLineInbox::Counts ChatLineInbox::counts() const {
  platform::MutexLock lock(mutex_);
  return counts_;
}
