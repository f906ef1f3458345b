/*
 * Runs TcpSocket against a real listener on the loopback interface and checks what its delegate
 * hears. The test thread plays the peer through LoopbackListener, while the socket calls the
 * Recorder on its own named queue thread. The Recorder stores each call as an Event under a mutex
 * and signals a condition, so tests wait for events instead of sleeping for them. A test usually
 * connects, accepts, waits for the Connect event, and only then exchanges bytes or closes. In each
 * test the recorder is declared before the socket, so it outlives the socket that holds a pointer
 * to it.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::TcpSocket;

// A listening socket on 127.0.0.1 (port chosen by the system) and the one connection it
// accepts. Blocking calls carry a receive time-out so that a failing test cannot hang.
class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog = 4) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the system pick a free port at bind. The number is known only afterwards, hence
    // the getsockname call below, which overwrites addr with the real address.
    addr.sin_port = 0;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, backlog), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~LoopbackListener() {
    closeClient();
    if (fd_ >= 0) ::close(fd_);
  }
  uint16_t port() const { return port_; }

  bool accept() {
    // The five seconds bound the wait for a connection here and, set again on the accepted socket,
    // each later recv on it.
    timeval tv{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    client_ = ::accept(fd_, nullptr, nullptr);
    if (client_ < 0) return false;
    ::setsockopt(client_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return true;
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until `n` bytes have come or the peer closed or the time-out ran out.
  std::string receive(size_t n) {
    std::string out;
    char buf[4096];
    while (out.size() < n) {
      // Asks for no more than is still missing, so bytes beyond n stay in the kernel for the next
      // call. With n = 7 and "one," already read, at most 3 more bytes are taken.
      const ssize_t r = ::recv(client_, buf, std::min(sizeof buf, n - out.size()), 0);
      if (r <= 0) break;
      out.append(buf, static_cast<size_t>(r));
    }
    return out;
  }
  // True when the peer has closed its side (a read returns 0).
  bool peerClosed() {
    char c;
    // A time-out gives -1 and pending data gives 1, so both answer false. In the second case one
    // byte has been consumed.
    return ::recv(client_, &c, 1, 0) == 0;
  }
  void closeClient() {
    if (client_ >= 0) ::close(client_);
    // Marks the connection as gone, so that the destructor does not close the same descriptor
    // number again.
    client_ = -1;
  }

 private:
  int fd_ = -1;
  int client_ = -1;
  uint16_t port_ = 0;
};

// One delegate call in flat form. The meaning of text and value depends on kind: a Connect to port
// 80 has value 80, a Read with tag 42 has value 42. The thread name is kept to show where the call
// was made.
struct Event {
  enum Kind { Connect, Read, Disconnect } kind;
  std::string text;  // host, data or description
  long value = 0;    // port, tag or code
  std::string thread;
};

// Written to by the socket's queue thread and read by the test thread, so the event list is
// touched only under the mutex. The accessors hand out copies, which stay valid while further
// events arrive.
class Recorder : public platform::TcpSocketDelegate {
 public:
  void socketDidConnect(TcpSocket&, const std::string& host, uint16_t port) override {
    add({Event::Connect, host, port, threadName()});
  }
  void socketDidRead(TcpSocket&, const std::vector<uint8_t>& data, long tag) override {
    add({Event::Read, std::string(data.begin(), data.end()), tag, threadName()});
  }
  void socketDidDisconnect(TcpSocket&, int code, const std::string& description) override {
    add({Event::Disconnect, description, code, threadName()});
  }

  // Waits (on a condition, not a sleep) until `pred` holds over the events or 5 s pass.
  template <typename Pred>
  bool waitFor(Pred pred, std::chrono::milliseconds limit = 60s) {
    std::unique_lock lock(mutex_);
    // The predicate runs with the mutex held and gets the list directly. It must not call
    // events(), count() or readBytes(), which would lock the same mutex again.
    return cv_.wait_for(lock, limit, [&] { return pred(events_); });
  }
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  size_t count(Event::Kind kind) {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& e : events_) n += e.kind == kind;
    return n;
  }
  std::string readBytes() {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& e : events_)
      if (e.kind == Event::Read) all += e.text;
    return all;
  }

 private:
  static std::string threadName() {
    // Linux limits a thread name to 15 characters and a terminator. "KuvTcpNetQueue" has 14 and so
    // comes back whole.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
  }
  void add(Event e) {
    // Taking the lock for the append means a waiter cannot miss the event between testing its
    // predicate and going to sleep.
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(e));
    cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Event> events_;
};

// Builds a predicate for waitFor. The kind is captured by value because the returned lambda
// outlives this call.
auto has(Event::Kind kind) {
  return [kind](const std::vector<Event>& events) {
    for (const auto& e : events)
      if (e.kind == kind) return true;
    return false;
  };
}

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(TcpSocket, ConnectsWritesInOrderAndDeliversReadsOnItsQueue) {
  LoopbackListener server;
  Recorder rec;
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  // Queued before the connection is up: they wait for it.
  socket.writeData(bytes("one,"), 5s, 0);
  socket.readData(5s, 42);
  ASSERT_TRUE(socket.connectToHost("127.0.0.1", server.port()));
  socket.writeData(bytes("two"), 5s, 0);
  ASSERT_TRUE(server.accept());
  // Four bytes queued before the connect and three after it must arrive as one ordered stream of
  // 7.
  EXPECT_EQ(server.receive(7), "one,two");
  ASSERT_TRUE(rec.waitFor(has(Event::Connect)));
  server.send("hello");
  ASSERT_TRUE(rec.waitFor(has(Event::Read)));
  EXPECT_TRUE(socket.isConnected());

  const auto events = rec.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Event::Connect);
  EXPECT_EQ(events[0].text, "127.0.0.1");
  // The first event must be the Connect, even though a read was queued before the connection
  // existed.
  EXPECT_EQ(events[0].value, server.port());
  EXPECT_EQ(events[1].text, "hello");
  EXPECT_EQ(events[1].value, 42);
  for (const auto& e : events) EXPECT_EQ(e.thread, "KuvTcpNetQueue");
}

TEST(TcpSocket, BytesWaitForAQueuedReadAndReadsCompleteInOrder) {
  LoopbackListener server;
  Recorder rec;
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  ASSERT_TRUE(socket.connectToHost("127.0.0.1", server.port()));
  ASSERT_TRUE(server.accept());
  ASSERT_TRUE(rec.waitFor(has(Event::Connect)));
  server.send("abc");
  // Nothing is read while no read is queued.
  EXPECT_FALSE(rec.waitFor(has(Event::Read), 100ms));
  socket.readData(5s, 1);
  socket.readData(5s, 2);
  ASSERT_TRUE(rec.waitFor(has(Event::Read)));
  // Sent only after the first read was reported; otherwise both chunks could arrive together and
  // be delivered by read 1 alone, leaving tag 2 unanswered.
  server.send("def");
  // TCP does not keep message borders, so the test waits for the joined text rather than for a
  // number of reads.
  ASSERT_TRUE(rec.waitFor([](const std::vector<Event>& ev) {
    std::string all;
    for (const auto& e : ev)
      if (e.kind == Event::Read) all += e.text;
    return all == "abcdef";
  }));
  std::vector<long> tags;
  for (const auto& e : rec.events())
    if (e.kind == Event::Read) tags.push_back(e.value);
  EXPECT_EQ(tags, (std::vector<long>{1, 2}));
}

TEST(TcpSocket, PeerCloseGivesExactlyOneDisconnect) {
  LoopbackListener server;
  Recorder rec;
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  ASSERT_TRUE(socket.connectToHost("127.0.0.1", server.port()));
  ASSERT_TRUE(server.accept());
  // Two reads are left pending on purpose: the close ends both, yet it must be reported once and
  // not once per read.
  socket.readData(5s, 0);
  socket.readData(5s, 0);
  ASSERT_TRUE(rec.waitFor(has(Event::Connect)));
  server.closeClient();
  ASSERT_TRUE(rec.waitFor(has(Event::Disconnect)));
  socket.disconnect();  // already closed: no second report
  socket.readData(5s, 0);
  // Connect and Disconnect make two events, so a third would mean that the later disconnect() or
  // readData() was reported too.
  EXPECT_FALSE(rec.waitFor([](const std::vector<Event>& ev) { return ev.size() > 2; }, 100ms));
  EXPECT_EQ(rec.count(Event::Disconnect), 1u);
  EXPECT_EQ(rec.events().back().value, TcpSocket::kErrorClosedByPeer);
  EXPECT_FALSE(socket.isConnected());
}

TEST(TcpSocket, FailuresAreReportedWithTheirCodes) {
  struct Case {
    const char* name;
    std::string host;
    int code;
  } cases[] = {
      {"unresolved host", "no-such-host.invalid", TcpSocket::kErrorHostNotFound},
      {"refused", "127.0.0.1", ECONNREFUSED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t port;
    {
      LoopbackListener probe;  // a port that was free a moment ago and now has no listener
      // The probe's destructor closes the listener at the end of this block, so the connect below
      // meets a port with nobody behind it. The unresolved host fails before the port matters.
      port = probe.port();
    }
    Recorder rec;
    TcpSocket socket(&rec, "KuvTcpNetQueue");
    ASSERT_TRUE(socket.connectToHost(c.host, port));
    ASSERT_TRUE(rec.waitFor(has(Event::Disconnect), 60s));
    const auto events = rec.events();
    // A connection that never came up is reported by the Disconnect alone, without a Connect
    // before it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, c.code);
    if (c.code == TcpSocket::kErrorHostNotFound) {
      EXPECT_EQ(events[0].text, TcpSocket::kHostNotFoundText);
    }
  }
}

TEST(TcpSocket, ReadTimeOutClosesTheConnection) {
  LoopbackListener server;
  Recorder rec;
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  ASSERT_TRUE(socket.connectToHost("127.0.0.1", server.port()));
  ASSERT_TRUE(server.accept());
  // The peer sends nothing, so the 50 ms run out. The time-out ends the whole connection and not
  // just this read, as the peer's end-of-stream shows.
  socket.readData(50ms, 0);
  ASSERT_TRUE(rec.waitFor(has(Event::Disconnect)));
  EXPECT_EQ(rec.events().back().value, TcpSocket::kErrorReadTimeout);
  EXPECT_TRUE(server.peerClosed());
}

TEST(TcpSocket, ConnectThatDoesNotCompleteTimesOut) {
  // A listener with a full backlog that never accepts: the next handshake does not complete.
  LoopbackListener server(0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so that the test thread does not hang in connect once the backlog is full. The
    // descriptors stay open until the end, since closing them early could free places in the
    // queue.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(server.port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(fd);
  }
  Recorder rec;
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  // The short limit is what ends this attempt; nothing on the other side will refuse it.
  ASSERT_TRUE(socket.connectToHost("127.0.0.1", server.port(), 200ms));
  ASSERT_TRUE(rec.waitFor(has(Event::Disconnect)));
  const auto events = rec.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].value, TcpSocket::kErrorConnectTimeout);
  for (int fd : fillers) ::close(fd);
}

TEST(TcpSocket, RefusesAnEmptyHostAndASecondConnect) {
  LoopbackListener server;
  Recorder rec;
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  EXPECT_FALSE(socket.connectToHost("", server.port()));
  EXPECT_TRUE(socket.connectToHost("127.0.0.1", server.port()));
  // Refused although the first attempt may still be in progress: the socket counts as taken from
  // the accepted call on, not just once it is connected.
  EXPECT_FALSE(socket.connectToHost("127.0.0.1", server.port()));
}

TEST(TcpSocket, NoCallbackAfterDetachAndDisconnectClosesThePeer) {
  LoopbackListener server;
  Recorder rec;
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  ASSERT_TRUE(socket.connectToHost("127.0.0.1", server.port()));
  ASSERT_TRUE(server.accept());
  ASSERT_TRUE(rec.waitFor(has(Event::Connect)));
  socket.readData(5s, 0);
  // After this returns the recorder may hear nothing, neither the data for the read still queued
  // nor the disconnect that follows.
  socket.detachDelegateSync();
  server.send("late");
  socket.disconnect();
  EXPECT_TRUE(server.peerClosed());
  // The Connect was recorded before the detach, so any second event would be a call that came too
  // late.
  EXPECT_FALSE(rec.waitFor([](const std::vector<Event>& ev) { return ev.size() > 1; }, 100ms));
}

// Detaches itself from inside its first read; waits in its connect call until let go.
class DetachingRecorder : public Recorder {
 public:
  void socketDidConnect(TcpSocket& socket, const std::string& host, uint16_t port) override {
    // Recorded before the wait below, so the Connect event is visible while the queue thread is
    // still held inside this call.
    Recorder::socketDidConnect(socket, host, port);
    std::unique_lock lock(gateMutex_);
    inConnect_ = true;
    gateCv_.notify_all();
    gateCv_.wait(lock, [&] { return open_; });
  }
  void socketDidRead(TcpSocket& socket, const std::vector<uint8_t>& data, long tag) override {
    // Called from the queue thread itself, in the middle of a delegate call. A detach that waited
    // here for the call in progress would wait for itself and never return. The read is recorded
    // afterwards, so the test's wait also proves that the detach came back.
    socket.detachDelegateSync();
    Recorder::socketDidRead(socket, data, tag);
  }
  bool waitInConnect() {
    std::unique_lock lock(gateMutex_);
    return gateCv_.wait_for(lock, 60s, [&] { return inConnect_; });
  }
  void letGo() {
    std::lock_guard lock(gateMutex_);
    open_ = true;
    gateCv_.notify_all();
  }

 private:
  std::mutex gateMutex_;
  std::condition_variable gateCv_;
  bool inConnect_ = false;
  bool open_ = false;
};

TEST(TcpSocket, ADelegateDetachesItselfInsideACallAndHearsNothingMore) {
  LoopbackListener server;
  DetachingRecorder rec;
  // Opens the gate in advance, so the connect call passes straight through and only the detach
  // inside the read is tested.
  rec.letGo();
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  ASSERT_TRUE(socket.connectToHost("127.0.0.1", server.port()));
  ASSERT_TRUE(server.accept());
  socket.readData(5s, 1);
  socket.readData(5s, 2);
  server.send("one");
  ASSERT_TRUE(rec.waitFor(has(Event::Read)));
  server.send("two");
  socket.disconnect();
  EXPECT_TRUE(server.peerClosed());
  // Connect and the first Read are the two events allowed. Read 2 was queued and "two" was sent,
  // but both the second read and the disconnect must stay unheard.
  EXPECT_FALSE(rec.waitFor([](const std::vector<Event>& ev) { return ev.size() > 2; }, 100ms));
  EXPECT_EQ(rec.readBytes(), "one");
}

TEST(TcpSocket, DetachingFromAnotherThreadWaitsForTheCallInProgress) {
  LoopbackListener server;
  DetachingRecorder rec;
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  ASSERT_TRUE(socket.connectToHost("127.0.0.1", server.port()));
  ASSERT_TRUE(server.accept());
  // Makes sure the queue thread is inside the delegate call before the other thread starts to
  // detach; without this the detach might find nothing to wait for.
  ASSERT_TRUE(rec.waitInConnect());
  std::atomic<bool> detached{false};
  std::thread owner([&] {
    socket.detachDelegateSync();
    detached = true;
  });
  // However long this takes, the detach cannot return while the call is still inside.
  std::this_thread::sleep_for(100ms);
  // The gate is still closed, so a flag already set would mean the detach returned while the
  // delegate was in use. An owner could then destroy the delegate under the running call.
  EXPECT_FALSE(detached);
  rec.letGo();
  owner.join();
  EXPECT_TRUE(detached);
}

TEST(TcpSocket, OwnerDisconnectIsReportedWithCodeZero) {
  LoopbackListener server;
  Recorder rec;
  TcpSocket socket(&rec, "KuvTcpNetQueue");
  ASSERT_TRUE(socket.connectToHost("127.0.0.1", server.port()));
  ASSERT_TRUE(server.accept());
  ASSERT_TRUE(rec.waitFor(has(Event::Connect)));
  socket.disconnect();
  ASSERT_TRUE(rec.waitFor(has(Event::Disconnect)));
  // A close asked for by the owner is still reported to an attached delegate, and its code tells
  // it apart from a failure.
  EXPECT_EQ(rec.events().back().value, TcpSocket::kErrorNone);
  EXPECT_TRUE(server.peerClosed());
}

}  // namespace
