#pragma once

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>
#include <vector>

#include "media/CBaseThread.h"
#include "media/CEvent.h"
#include "media/STRU_SEND_TASK.h"
#include "platform/Mutex.h"

class IRtpNetTrans;

// The transport's send threads: each queued datagram is copied into a task, put on one of
// up to 15 queues and sent by that queue's thread through the owner's DirectSendRtpData.
// The number of threads follows the measured send rate.
class CSendTaskThread {
 public:
  static constexpr int kMaxThreads = 15;
  static constexpr int kQueueSlots = 16;
  // A queue holding this many tasks moves new tasks on to the next queue.
  static constexpr int kBusyQueue = 5;
  static constexpr int kKbitPerThread = 10240;

  CSendTaskThread() = default;
  ~CSendTaskThread() { Close(); }
  CSendTaskThread(const CSendTaskThread&) = delete;
  CSendTaskThread& operator=(const CSendTaskThread&) = delete;

  // Starts n send threads (1 to 15) that send through owner. Returns 1.
  int Open(IRtpNetTrans* owner, int n);
  // Queues a copy of the datagram. Ignored for null data or destination or a length
  // outside 0..1560; refused (traced) while closed.
  void AddSendTask(const char* data, int length, const sockaddr_in* to);
  // Adjusts the thread count to the send rate in kbit/s: one thread per 10240 kbit/s,
  // between the count given to Open and 15, falling by at most one per call.
  void CheckPress(float sendRateKbit);
  // Ends every thread and destroys the queued tasks.
  void Close();
  void Dump() {}

  // Spare tasks kept for reuse (the transport sets its send cache size + 1).
  void SetTaskCacheSize(int limit);
  int GetTarget() const { return target_.load(); }
  int GetRunning();

 private:
  struct Queue {
    platform::Mutex lock;
    CSendTaskQueue tasks GUARDED_BY(lock);
  };

  void Run();
  // True when the thread with this index is no longer wanted; it is then no longer counted.
  bool Leave(int index);
  // Joins the threads that have ended.
  void JoinEnded() REQUIRES(runningLock_);
  void StartThreads();
  std::unique_ptr<STRU_SEND_TASK> TakeSpareTask();
  void GiveBackTask(std::unique_ptr<STRU_SEND_TASK> task);
  std::unique_ptr<STRU_SEND_TASK> PopTask(int index);

  platform::Mutex spareLock_;
  CSendTaskQueue spare_ GUARDED_BY(spareLock_);
  int spareLimit_ GUARDED_BY(spareLock_) = 100;

  std::array<CEvent, kQueueSlots> events_;
  std::array<Queue, kQueueSlots> queues_;

  platform::Mutex runningLock_;
  std::condition_variable runningChanged_;
  int running_ GUARDED_BY(runningLock_) = 0;
  // Started but not yet counted as running; Close waits for them too.
  int pending_ GUARDED_BY(runningLock_) = 0;
  uint32_t slots_ GUARDED_BY(runningLock_) = 0;  // bit i: a thread serves queue i
  // Every thread is joined (here or in Close), so none outlives the object.
  std::vector<std::thread> threads_ GUARDED_BY(runningLock_);
  std::vector<std::thread::id> ended_ GUARDED_BY(runningLock_);  // past their last touch of the object

  // Read by every thread without the running lock.
  std::atomic<int> target_{0};
  std::atomic<int> nextQueue_{0};
  std::atomic<IRtpNetTrans*> owner_{nullptr};
  int minimum_ = 0;
  int64_t startTime_ = 0;
};
