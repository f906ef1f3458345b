#pragma once

#include <netinet/in.h>

#include <memory>

#include "media/CRtpDataFrame.h"

// One queued datagram.
struct STRU_SEND_TASK {
  int length = 0;
  char data[CRtpDataFrame::kMaxDatagram] = {};
  sockaddr_in to{};
  std::unique_ptr<STRU_SEND_TASK> next;  // link inside a CSendTaskQueue
};

// A FIFO of tasks linked through the tasks themselves, so queuing allocates nothing.
// Not locked: the owner guards it.
class CSendTaskQueue {
 public:
  CSendTaskQueue() = default;
  ~CSendTaskQueue() { Clear(); }
  CSendTaskQueue(const CSendTaskQueue&) = delete;
  CSendTaskQueue& operator=(const CSendTaskQueue&) = delete;

  void PushBack(std::unique_ptr<STRU_SEND_TASK> task) {
    STRU_SEND_TASK* raw = task.get();
    if (tail_) {
      tail_->next = std::move(task);
    } else {
      head_ = std::move(task);
    }
    tail_ = raw;
    ++count_;
  }
  std::unique_ptr<STRU_SEND_TASK> PopFront() {
    if (!head_) return nullptr;
    auto task = std::move(head_);
    head_ = std::move(task->next);
    if (!head_) tail_ = nullptr;
    --count_;
    return task;
  }
  void Clear() {
    while (head_) head_ = std::move(head_->next);
    tail_ = nullptr;
    count_ = 0;
  }
  int Count() const { return count_; }

 private:
  std::unique_ptr<STRU_SEND_TASK> head_;
  STRU_SEND_TASK* tail_ = nullptr;
  int count_ = 0;
};
