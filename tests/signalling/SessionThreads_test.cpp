// No thread of a session outlives it: when the owner lets go of a session while its dispatch
// thread or its socket's thread is busy with it, the last reference goes on that thread, and
// the session is handed to the main thread to be destroyed there (its destructor joins those
// threads, which it could not do from inside them).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/SvrItem.h"
#include "platform/TestMainLoop.h"
#include "signalling/BaseSession.h"
#include "signalling/KUVTcpNet.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// What a test session reports: the id of the thread it holds (dispatch or socket), and
// the thread its destructor ran on. Outlives the session.
struct Probe {
  std::mutex mutex;
  std::condition_variable changed;
  pid_t heldThread = 0;
  bool released = false;
  bool destroyed = false;
  std::thread::id destroyedOn;

  void waitForHold() {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 30s, [&] { return heldThread != 0; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

// A session whose handler (and, once it connects, whose connection report on the socket
// thread) holds its thread until the test releases it.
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

  void connectTo(uint16_t port) {
    SvrItem server;
    server.svrAddr = "127.0.0.1";
    server.svrPort = std::to_string(port);
    setSvrItem(server);
    connectToHost();
  }
  using BaseSession::tcpNet;
  void tcpNet(KUVTcpNet&, const std::string&, uint16_t) override { hold(); }

 protected:
  void dispatchRsWithData(const Bytes&) override { hold(); }

 private:
  void hold() {
    std::unique_lock lock(probe_->mutex);
    probe_->heldThread = static_cast<pid_t>(::syscall(SYS_gettid));
    probe_->changed.notify_all();
    probe_->changed.wait_for(lock, 30s, [&] { return probe_->released; });
  }

  std::shared_ptr<Probe> probe_;
};

// A TCP port on 127.0.0.1 that takes connections (into its backlog) and says nothing.
class ListeningPort {
 public:
  ListeningPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
      port_ = ntohs(a.sin_port);
    }
  }
  ~ListeningPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  ListeningPort(const ListeningPort&) = delete;
  ListeningPort& operator=(const ListeningPort&) = delete;
  [[nodiscard]] uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Whether the thread still exists, once an ended thread has had its moment to leave /proc.
bool threadExists(pid_t tid) {
  const std::string entry = "/proc/self/task/" + std::to_string(tid);
  return !testsupport::holdsWithin([&] { return !std::filesystem::exists(entry); });
}

// Runs the main loop until the session behind `probe` is destroyed (an upper bound only).
bool destroyedInTime(platform::TestMainLoop& loop, Probe& probe) {
  return loop.runUntil(
      [&] {
        std::lock_guard lock(probe.mutex);
        return probe.destroyed;
      },
      30s);
}

TEST(SessionThreads, AnOwnerLettingGoWhileTheDispatchThreadIsBusyLeavesNoThreadBehind) {
  platform::TestMainLoop loop;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto probe = std::make_shared<Probe>();
    auto session = HeldSession::make(probe);
    const auto net = KUVTcpNet::create();
    session->tcpNet(*net, BaseSession::Bytes{0x01, 0x00});
    probe->waitForHold();
    ASSERT_NE(probe->heldThread, 0);
    ASSERT_TRUE(session->hasDispatchThread());

    session.reset();  // the handler running on the dispatch thread now holds the last reference
    {
      std::lock_guard lock(probe->mutex);
      EXPECT_FALSE(probe->destroyed);
    }
    probe->release();
    // The handler returns and its task lets go; the session comes back to the main thread.
    ASSERT_TRUE(destroyedInTime(loop, *probe));
    EXPECT_EQ(probe->destroyedOn, std::this_thread::get_id()) << "destroyed on one of its own threads";
    // The destructor returned only after the dispatch thread had ended.
    EXPECT_FALSE(threadExists(probe->heldThread));
  }
}

TEST(SessionThreads, AnOwnerLettingGoWhileASocketCallbackRunsLeavesNoThreadBehind) {
  platform::TestMainLoop loop;
  ListeningPort listening;
  ASSERT_NE(listening.port(), 0);
  auto probe = std::make_shared<Probe>();
  auto session = HeldSession::make(probe);
  session->connectTo(listening.port());
  probe->waitForHold();  // the connection report holds the socket's thread
  ASSERT_NE(probe->heldThread, 0);

  session.reset();  // the report in progress now holds the last reference
  probe->release();
  ASSERT_TRUE(destroyedInTime(loop, *probe));
  EXPECT_EQ(probe->destroyedOn, std::this_thread::get_id()) << "destroyed on the socket's thread";
  // The destructor returned only after the socket's thread had ended.
  EXPECT_FALSE(threadExists(probe->heldThread));
}

TEST(SessionThreads, AnOwnerLettingGoOnTheMainThreadDestroysTheSessionThere) {
  platform::TestMainLoop loop;
  auto probe = std::make_shared<Probe>();
  auto session = HeldSession::make(probe);
  const auto net = KUVTcpNet::create();
  probe->release();  // the handler returns at once
  session->tcpNet(*net, BaseSession::Bytes{0x01, 0x00});
  probe->waitForHold();
  session->waitUntilDispatched();
  session.reset();  // the task let go already: this was the last reference
  std::lock_guard lock(probe->mutex);
  EXPECT_TRUE(probe->destroyed);
  EXPECT_EQ(probe->destroyedOn, std::this_thread::get_id());
  EXPECT_FALSE(threadExists(probe->heldThread));
}

}  // namespace
