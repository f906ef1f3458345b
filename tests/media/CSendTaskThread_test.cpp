/*
 * Tests the pool of send threads against a fake transport. AddSendTask queues bytes, a pool thread
 * takes them and calls DirectSendRtpData on the owner given to Open, and RecordingOwner notes the
 * bytes and the calling thread. Holding the owner keeps a sender inside that call, so a test can
 * fill the queues from a known state. CheckPress adjusts the wanted number of threads to the send
 * rate, and Close has to end them all before the pool may be destroyed or opened again.
 */
#include "media/CSendTaskThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/IRtpNetTrans.h"

namespace {

using namespace std::chrono_literals;

// Records what the send threads hand to DirectSendRtpData; can hold the sender inside
// the call to pin down queue states.
class RecordingOwner : public IRtpNetTrans {
 public:
  struct Sent {
    std::string bytes;
    std::thread::id thread;
  };

  // The send is recorded before the wait, so WaitForSent also counts sends still held here. The
  // wait gives up the mutex, which lets several threads be held at the same time.
  int DirectSendRtpData(const char* bytes, int length, const sockaddr_in*) override {
    std::unique_lock lock(mutex_);
    sent_.push_back({std::string(bytes, static_cast<size_t>(length)), std::this_thread::get_id()});
    ++inside_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !hold_; });
    --inside_;
    changed_.notify_all();
    return 1;
  }

  // Has to be switched on before the task is added, or the send may pass through before the hold
  // takes effect.
  void Hold(bool on) {
    std::lock_guard lock(mutex_);
    hold_ = on;
    changed_.notify_all();
  }
  // Counts all sends since the start. The time limit turns a stalled pool into a failed assertion
  // instead of a test that hangs.
  bool WaitForSent(size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return sent_.size() >= n; });
  }
  // Compares for equality, unlike WaitForSent, because the number of threads inside the call also
  // falls.
  bool WaitForInside(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return inside_ == n; });
  }
  // Returns a copy made under the lock, so a test can walk it while threads may still be sending.
  std::vector<Sent> Sent_() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

  // The rest of the interface gets inert answers; these tests observe the pool through
  // DirectSendRtpData alone.
  void SetRtpTransInfo(IRtpTransEvent*, uint8_t) override {}
  int Open(const char*, uint16_t, uint16_t, uint16_t, uint16_t) override { return 0; }
  int SetSocketBuffSize(int, int) override { return -1; }
  void SetRtpCacheSize(int, int) override {}
  bool IsOpened() override { return true; }
  int Close() override { return 1; }
  int SendRtpData(const char*, int, const sockaddr_in*) override { return 0; }
  int SendDataByRtp(const char*, int, const sockaddr_in*, uint8_t) override { return 0; }
  int SendDataByRtp(int, const char*, int, const sockaddr_in*, uint8_t) override { return 0; }
  int SendDataByRtpNeedEcho(const char*, int, const sockaddr_in*, uint8_t) override { return 0; }
  int DecryptRtpFrame(CRtpDataFrame*, char*, int) override { return 0; }
  int GetFluxCount(float&, float&) override { return 0; }
  uint16_t GetBindedPort() override { return 0; }
  void Dump() override {}
  IEncrypt* GetEncrypt() override { return nullptr; }
  void SetMediaServerAddrs(const sockaddr_in*, int) override {}

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Sent> sent_;
  bool hold_ = false;
  int inside_ = 0;
};

// Threads count themselves as running once they have started, which may be after Open or
// CheckPress has returned, so the count has to be polled.
bool WaitForRunning(CSendTaskThread& threads, int n) {
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (threads.GetRunning() != n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

sockaddr_in Dest() {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return to;
}

void Add(CSendTaskThread& threads, const std::string& bytes) {
  sockaddr_in to = Dest();
  threads.AddSendTask(bytes.data(), static_cast<int>(bytes.size()), &to);
}

TEST(CSendTaskThread, OneThreadSendsEveryTaskInOrderIncludingThoseQueuedWhileBusy) {
  // Declared before the pool so that it is destroyed after it: the send threads call into the
  // owner until they end.
  RecordingOwner owner;
  CSendTaskThread threads;
  threads.Open(&owner, 1);
  ASSERT_TRUE(WaitForRunning(threads, 1));
  owner.Hold(true);
  Add(threads, "a");
  ASSERT_TRUE(owner.WaitForInside(1));
  // The queue is not empty-to-non-empty for these, so nobody signals; the busy thread
  // still drains them after its current send.
  for (const char* s : {"b", "c", "d", "e", "f", "g", "h"}) Add(threads, s);
  // Seven tasks are waiting by now. With one thread there is no other queue to move to, so they
  // all stay here and their order can be checked.
  owner.Hold(false);
  ASSERT_TRUE(owner.WaitForSent(8));
  std::string order;
  for (const auto& sent : owner.Sent_()) order += sent.bytes;
  EXPECT_EQ(order, "abcdefgh");
  threads.Close();
  EXPECT_EQ(threads.GetRunning(), 0);
}

TEST(CSendTaskThread, IgnoresOversizeAndRefusesAfterClose) {
  RecordingOwner owner;
  CSendTaskThread threads;
  threads.Open(&owner, 1);
  Add(threads, std::string(1561, 'x'));
  Add(threads, std::string(1560, 'y'));
  // One thread sends in order, so the arrival of the 1560-byte task proves that the 1561-byte one
  // before it was dropped, not delayed. The limit itself is still accepted.
  ASSERT_TRUE(owner.WaitForSent(1));
  threads.Close();
  Add(threads, "late");
  auto sent = owner.Sent_();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes, std::string(1560, 'y'));
}

TEST(CSendTaskThread, ThreadCountFollowsTheSendRate) {
  RecordingOwner owner;
  CSendTaskThread threads;
  threads.Open(&owner, 1);
  struct Step {
    float rate;
    int target;
  };
  // One thread per 10240 kbit/s, at most 15; falling one per check to the minimum.
  for (Step step : {Step{25000, 3}, Step{10240, 2}, Step{0, 1}, Step{0, 1}, Step{1e9f, 15}, Step{0, 14},
                    Step{30720, 13}, Step{30721, 12}, Step{0, 11}}) {
    // Rises happen at once, falls one step at a time. 25000 is 2.44 times 10240 and takes the
    // target from 1 straight to 3; 10240 needs one thread but only lowers it to 2. 30720 and 30721
    // lie on either side of a step, yet both need far fewer threads than are running, so each
    // lowers the target by one.
    threads.CheckPress(step.rate);
    EXPECT_EQ(threads.GetTarget(), step.target) << step.rate;
  }
  threads.CheckPress(200000);  // 20 wanted, limited to 15
  EXPECT_EQ(threads.GetTarget(), 15);
  // The target changes at once, while the new threads take time to start.
  EXPECT_TRUE(WaitForRunning(threads, 15));
  threads.Close();
  EXPECT_EQ(threads.GetRunning(), 0);
}

TEST(CSendTaskThread, MinimumHoldsWhenTheRateIsLow) {
  RecordingOwner owner;
  CSendTaskThread threads;
  threads.Open(&owner, 3);
  // The second argument of Open is the minimum, so a rate of 0 leaves 3 threads. 50000 is 4.9
  // times 10240 and needs 5.
  threads.CheckPress(0);
  EXPECT_EQ(threads.GetTarget(), 3);
  threads.CheckPress(50000);
  EXPECT_EQ(threads.GetTarget(), 5);
  threads.Close();
  threads.CheckPress(50000);  // closed: nothing changes
  EXPECT_EQ(threads.GetTarget(), 0);
}

TEST(CSendTaskThread, AFullQueueMovesNewTasksToTheNextThread) {
  RecordingOwner owner;
  CSendTaskThread threads;
  threads.Open(&owner, 2);
  ASSERT_TRUE(WaitForRunning(threads, 2));
  owner.Hold(true);
  Add(threads, "0");  // queue 0 was empty: its thread takes it and is held
  ASSERT_TRUE(owner.WaitForInside(1));
  for (int i = 1; i <= 6; ++i) Add(threads, std::to_string(i));  // queue 0 holds 5 before the 6th
  Add(threads, "7");                                             // goes to queue 1
  // Two threads inside show that the second one took task 7 while the first was still held with 0.
  ASSERT_TRUE(owner.WaitForInside(2));
  owner.Hold(false);
  ASSERT_TRUE(owner.WaitForSent(8));
  auto sent = owner.Sent_();
  // Task 0 was the only one added before a sender was seen inside, so the first record names the
  // thread that serves queue 0.
  std::thread::id first = sent[0].thread;
  for (const auto& s : sent) {
    if (s.bytes == "7") {
      EXPECT_NE(s.thread, first);
    } else {
      EXPECT_EQ(s.thread, first) << s.bytes;
    }
  }
  threads.Close();
}

TEST(CSendTaskThread, CloseEndsThreadsBlockedInTheirWait) {
  RecordingOwner owner;
  CSendTaskThread threads;
  threads.Open(&owner, 4);
  ASSERT_TRUE(WaitForRunning(threads, 4));
  threads.Close();
  EXPECT_EQ(threads.GetRunning(), 0);
  // A transport may open its send threads again after closing them.
  threads.Open(&owner, 1);
  // Added without waiting for the thread to run: a task queued during startup must still be sent.
  Add(threads, "again");
  EXPECT_TRUE(owner.WaitForSent(1));
  threads.Close();
}

TEST(CSendTaskThread, CloseRightAfterOpenWaitsForThreadsStillStarting) {
  RecordingOwner owner;
  // Threads that have not yet counted themselves as running must not outlive Close (the
  // address sanitizer catches one that touches the destroyed object).
  for (int round = 0; round < 30; ++round) {
    // Allocated anew in each round so that the pool is destroyed right after Close, when a late
    // thread would touch freed memory. The rounds are repeated because the overlap depends on
    // scheduling.
    auto threads = std::make_unique<CSendTaskThread>();
    threads->Open(&owner, 15);
    threads->Close();
    EXPECT_EQ(threads->GetRunning(), 0);
  }
}

}  // namespace
