/*
 * Runs one TCP client connection on an io_context served by a single thread. Public methods post
 * their work to that thread, which alone uses the read and write queues, so these need no lock. An
 * accepted connect goes through startConnect and didConnect, which starts pumpReads and
 * pumpWrites; each pump handles the front of its queue and calls itself again when that is done.
 * Errors, time-outs and disconnect() all end in fail(), after which the socket cannot be used
 * again.
 */
#include "platform/TcpSocket.h"

#include <pthread.h>

#include <array>
#include <asio.hpp>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/Mutex.h"

namespace platform {

namespace {
using Millis = std::chrono::milliseconds;

bool isUnresolvedHost(const asio::error_code& ec) {
  return ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again || ec == asio::error::no_data;
}
}  // namespace

// Everything below runs on the queue thread except where a method says otherwise. Handlers
// capture the raw Impl pointer: the thread is joined before Impl goes away, and handlers that
// never ran are destroyed with the io_context without being called.
struct TcpSocket::Impl {
  // Moves forward only, from Idle through Connecting and Connected to Closed; fail() can jump to
  // Closed from each earlier state.
  enum class State { Idle, Connecting, Connected, Closed };
  struct Read {
    Millis timeout;
    long tag;
  };
  struct Write {
    std::vector<uint8_t> data;
    Millis timeout;
    long tag;
  };

  Impl(TcpSocket& owner, TcpSocketDelegate* delegate, std::string label)
      : owner(owner),
        label(std::move(label)),
        work(asio::make_work_guard(io)),
        resolver(io),
        socket(io),
        connectTimer(io),
        readTimer(io),
        writeTimer(io),
        delegate(delegate) {
    // Started in the body, once the members are built, because the thread uses io at once. The
    // work guard keeps run() from returning while nothing is queued.
    thread = std::thread([this] {
      // Linux refuses thread names longer than 15 characters, so "network-queue-main" becomes
      // "network-queue-m".
      pthread_setname_np(pthread_self(), this->label.substr(0, 15).c_str());
      io.run();
    });
  }

  ~Impl() {
    work.reset();
    // Makes run() return without calling the handlers still queued; after the join no other thread
    // uses the socket.
    io.stop();
    if (thread.joinable()) thread.join();
    asio::error_code ignored;
    socket.close(ignored);
  }

  // Queue thread. The delegate is called without the lock held, so it may detach itself (or
  // call anything else of the socket) from inside the call.
  template <typename F>
  void callDelegate(F&& f) {
    TcpSocketDelegate* target = nullptr;
    {
      MutexLock lock(delegateMutex);
      if (!delegate) return;
      target = delegate;
      // Set under the same lock that read the pointer, so detachDelegate() either clears the
      // pointer before this call begins or sees the flag and waits.
      delegateCalling = true;
    }
    f(*target);
    MutexLock lock(delegateMutex);
    delegateCalling = false;
    delegateIdle.notify_all();
  }

  // Any thread. No delegate call starts afterwards; one in progress on the queue is waited
  // for, unless this is that call detaching.
  void detachDelegate() {
    MutexLock lock(delegateMutex);
    delegate = nullptr;
    // The flag falls only when the callback returns, so waiting for it from inside the callback
    // would never end.
    if (std::this_thread::get_id() == thread.get_id()) return;
    lock.wait(delegateIdle, [this]() REQUIRES(delegateMutex) { return !delegateCalling; });
  }

  void fail(int code, const std::string& description) {
    if (state == State::Closed) return;
    // Closing a socket that never began connecting is not reported.
    const bool wasStarted = state != State::Idle;
    // Set before the cancels: the aborted handlers run later, find Closed and return without
    // failing a second time.
    state = State::Closed;
    asio::error_code ignored;
    resolver.cancel();
    connectTimer.cancel();
    readTimer.cancel();
    writeTimer.cancel();
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    reads.clear();
    writes.clear();
    readBusy = writeBusy = false;
    if (wasStarted) callDelegate([&](TcpSocketDelegate& d) { d.socketDidDisconnect(owner, code, description); });
  }

  void failWith(const asio::error_code& ec) {
    // End of stream is Asio's own code rather than an errno value, so it is mapped separately.
    if (ec == asio::error::eof) {
      fail(kErrorClosedByPeer, "Socket closed by remote peer");
    } else {
      fail(ec.value(), ec.message());
    }
  }

  void startConnect(Millis timeout) {
    // A negative timeout such as kNoTimeout (-1) starts no timer; zero expires at once. The timer
    // runs on through resolving and connecting, until didConnect or fail cancels it.
    if (timeout >= Millis::zero()) {
      connectTimer.expires_after(timeout);
      connectTimer.async_wait([this](const asio::error_code& ec) {
        // cancel() cannot recall a handler already queued as expired, which still arrives without
        // an error, hence the state check.
        if (!ec && state == State::Connecting) fail(kErrorConnectTimeout, "Attempt to connect to host timed out");
      });
    }
    resolver.async_resolve(
        host, std::to_string(port), [this](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
          if (state != State::Connecting) return;
          if (ec) {
            if (isUnresolvedHost(ec)) {
              fail(kErrorHostNotFound, kHostNotFoundText);
            } else {
              failWith(ec);
            }
            return;
          }
          asio::async_connect(socket, results, [this](const asio::error_code& cec, const asio::ip::tcp::endpoint&) {
            if (state != State::Connecting) return;
            if (cec) {
              failWith(cec);
              return;
            }
            didConnect();
          });
        });
  }

  void didConnect() {
    // Set before the callback, so isConnected() is already true inside it, and before the pumps,
    // which do nothing in another state.
    state = State::Connected;
    connectTimer.cancel();
    asio::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    callDelegate([&](TcpSocketDelegate& d) { d.socketDidConnect(owner, host, port); });
    pumpReads();
    pumpWrites();
  }

  void pumpReads() {
    if (state != State::Connected || readBusy || reads.empty()) return;
    readBusy = true;
    // Ties the handlers to their read. If the timer of read 1 expired just as its data came in,
    // its handler may run while read 2 is busy; it then compares 1 with 2 and leaves read 2 alone.
    const uint64_t seq = ++readSeq;
    const Read current = reads.front();
    if (current.timeout >= Millis::zero()) {
      readTimer.expires_after(current.timeout);
      readTimer.async_wait([this, seq](const asio::error_code& ec) {
        if (!ec && readBusy && readSeq == seq && state == State::Connected) {
          fail(kErrorReadTimeout, "Read operation timed out");
        }
      });
    }
    // Completes as soon as some bytes are there, at most 65536, so 100000 incoming bytes take at
    // least two queued reads.
    socket.async_read_some(asio::buffer(readBuffer), [this, seq](const asio::error_code& ec, std::size_t n) {
      if (state != State::Connected || readSeq != seq) return;
      if (ec) {
        failWith(ec);
        return;
      }
      readTimer.cancel();
      const long tag = reads.front().tag;
      reads.pop_front();
      readBusy = false;
      const std::vector<uint8_t> data(readBuffer.begin(), readBuffer.begin() + static_cast<std::ptrdiff_t>(n));
      callDelegate([&](TcpSocketDelegate& d) { d.socketDidRead(owner, data, tag); });
      pumpReads();
    });
  }

  void pumpWrites() {
    if (state != State::Connected || writeBusy || writes.empty()) return;
    writeBusy = true;
    const uint64_t seq = ++writeSeq;
    const Millis timeout = writes.front().timeout;
    if (timeout >= Millis::zero()) {
      writeTimer.expires_after(timeout);
      writeTimer.async_wait([this, seq](const asio::error_code& ec) {
        if (!ec && writeBusy && writeSeq == seq && state == State::Connected) {
          fail(kErrorWriteTimeout, "Write operation timed out");
        }
      });
    }
    // Completes only when the whole block is sent or an error occurs. The buffer points into the
    // front element, which must stay in the queue until then; appending to a deque does not move
    // its elements.
    asio::async_write(socket, asio::buffer(writes.front().data), [this, seq](const asio::error_code& ec, std::size_t) {
      if (state != State::Connected || writeSeq != seq) return;
      if (ec) {
        failWith(ec);
        return;
      }
      writeTimer.cancel();
      writes.pop_front();
      writeBusy = false;
      pumpWrites();
    });
  }

  TcpSocket& owner;
  const std::string label;
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  asio::ip::tcp::resolver resolver;
  asio::ip::tcp::socket socket;
  asio::steady_timer connectTimer;
  asio::steady_timer readTimer;
  asio::steady_timer writeTimer;
  std::thread thread;

  Mutex delegateMutex;
  std::condition_variable delegateIdle;
  TcpSocketDelegate* delegate GUARDED_BY(delegateMutex);
  bool delegateCalling GUARDED_BY(delegateMutex) = false;

  // Atomic because connectToHost() and isConnected() use it on the caller's thread.
  std::atomic<State> state{State::Idle};
  std::string host;  // set before the connect request is posted, read on the queue only
  uint16_t port = 0;
  std::deque<Read> reads;
  std::deque<Write> writes;
  bool readBusy = false;
  bool writeBusy = false;
  uint64_t readSeq = 0;
  uint64_t writeSeq = 0;
  // One buffer is enough because readBusy allows one read at a time.
  std::array<uint8_t, 65536> readBuffer{};
};

TcpSocket::TcpSocket(TcpSocketDelegate* delegate, std::string queueLabel)
    : impl_(std::make_unique<Impl>(*this, delegate, std::move(queueLabel))) {}

// Detaching first keeps the teardown silent; destroying impl_ then stops and joins the thread.
TcpSocket::~TcpSocket() { detachDelegateSync(); }

bool TcpSocket::connectToHost(const std::string& host, uint16_t port, std::chrono::milliseconds timeout) {
  if (host.empty()) return false;
  auto expected = Impl::State::Idle;
  // The exchange lets just one of several simultaneous callers leave Idle; the others get false.
  if (!impl_->state.compare_exchange_strong(expected, Impl::State::Connecting)) return false;
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, host, port, timeout] {
    impl->host = host;
    impl->port = port;
    // A disconnect() posted earlier may have closed the socket between the exchange and this
    // point.
    if (impl->state == Impl::State::Connecting) impl->startConnect(timeout);
  });
  return true;
}

void TcpSocket::readData(std::chrono::milliseconds timeout, long tag) {
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, timeout, tag] {
    if (impl->state == Impl::State::Closed) return;
    impl->reads.push_back({timeout, tag});
    impl->pumpReads();
  });
}

void TcpSocket::writeData(std::vector<uint8_t> data, std::chrono::milliseconds timeout, long tag) {
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, data = std::move(data), timeout, tag]() mutable {
    if (impl->state == Impl::State::Closed) return;
    impl->writes.push_back({std::move(data), timeout, tag});
    impl->pumpWrites();
  });
}

void TcpSocket::detachDelegateSync() { impl_->detachDelegate(); }

void TcpSocket::disconnect() {
  Impl* impl = impl_.get();
  // Runs after the requests posted before it, but fail() does not wait for their writes to be
  // sent.
  asio::post(impl->io, [impl] { impl->fail(kErrorNone, ""); });
}

bool TcpSocket::isConnected() const { return impl_->state == Impl::State::Connected; }

const std::string& TcpSocket::queueLabel() const { return impl_->label; }

}  // namespace platform
