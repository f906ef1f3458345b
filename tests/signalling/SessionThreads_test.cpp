// A session never outlives its threads, nor do they outlive it: when the owner lets go of a
// session while its dispatch thread is busy with it, the last reference goes on that thread,
// and the session is handed to the main thread to be destroyed there (its destructor joins the
// dispatch thread, which it could not do from inside it).
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/TestMainLoop.h"
#include "signalling/BaseSession.h"
#include "signalling/KUVTcpNet.h"

namespace {

using namespace std::chrono_literals;

// What a test session reports: the dispatch thread's id while a body is being handled, and
// the thread its destructor ran on. Outlives the session.
struct Probe {
  std::mutex mutex;
  std::condition_variable changed;
  pid_t dispatchThread = 0;
  bool released = false;
  bool destroyed = false;
  std::thread::id destroyedOn;

  void waitForDispatch() {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 30s, [&] { return dispatchThread != 0; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

// A session whose handler holds the dispatch thread until the test releases it.
class HeldSession : public BaseSession {
 public:
  explicit HeldSession(std::shared_ptr<Probe> probe) : probe_(std::move(probe)) {}
  ~HeldSession() override {
    std::lock_guard lock(probe_->mutex);
    probe_->destroyed = true;
    probe_->destroyedOn = std::this_thread::get_id();
  }
  static std::shared_ptr<HeldSession> make(std::shared_ptr<Probe> probe) {
    return makeShared<HeldSession>(std::move(probe));
  }

 protected:
  void dispatchRsWithData(const Bytes&) override {
    std::unique_lock lock(probe_->mutex);
    probe_->dispatchThread = static_cast<pid_t>(::syscall(SYS_gettid));
    probe_->changed.notify_all();
    probe_->changed.wait_for(lock, 30s, [&] { return probe_->released; });
  }

 private:
  std::shared_ptr<Probe> probe_;
};

bool threadExists(pid_t tid) { return std::filesystem::exists("/proc/self/task/" + std::to_string(tid)); }

TEST(SessionThreads, AnOwnerLettingGoWhileTheDispatchThreadIsBusyLeavesNoThreadBehind) {
  platform::TestMainLoop loop;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto probe = std::make_shared<Probe>();
    auto session = HeldSession::make(probe);
    const auto net = KUVTcpNet::create();
    session->tcpNet(*net, BaseSession::Bytes{0x01, 0x00});
    probe->waitForDispatch();
    ASSERT_NE(probe->dispatchThread, 0);
    ASSERT_TRUE(session->hasDispatchThread());

    session.reset();  // the handler running on the dispatch thread now holds the last reference
    {
      std::lock_guard lock(probe->mutex);
      EXPECT_FALSE(probe->destroyed);
    }
    probe->release();
    // The handler returns and its task lets go; the session comes back to the main thread.
    ASSERT_TRUE(loop.runUntil(
        [&] {
          std::lock_guard lock(probe->mutex);
          return probe->destroyed;
        },
        30s));
    EXPECT_EQ(probe->destroyedOn, std::this_thread::get_id()) << "destroyed on one of its own threads";
    // The destructor returned only after the dispatch thread had ended.
    EXPECT_FALSE(threadExists(probe->dispatchThread));
  }
}

TEST(SessionThreads, AnOwnerLettingGoOnTheMainThreadDestroysTheSessionThere) {
  platform::TestMainLoop loop;
  auto probe = std::make_shared<Probe>();
  auto session = HeldSession::make(probe);
  const auto net = KUVTcpNet::create();
  probe->release();  // the handler returns at once
  session->tcpNet(*net, BaseSession::Bytes{0x01, 0x00});
  probe->waitForDispatch();
  session->waitUntilDispatched();
  session.reset();  // the task let go already: this was the last reference
  std::lock_guard lock(probe->mutex);
  EXPECT_TRUE(probe->destroyed);
  EXPECT_EQ(probe->destroyedOn, std::this_thread::get_id());
  EXPECT_FALSE(threadExists(probe->dispatchThread));
}

}  // namespace
