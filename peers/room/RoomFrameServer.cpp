/*
 * Runs a TCP server on the loopback address whose single thread does all the socket work and
 * framing. Received bytes pass through a per-connection unpacker, and each complete body goes to
 * the onBody handler. Outgoing calls are posted to that thread, packed there if needed, queued and
 * written one at a time. Other threads touch only the connection map, under its mutex, and two
 * atomic flags. Construction starts the thread, and stopping joins it before the shared state is
 * destroyed.
 */
#include "peers/room/RoomFrameServer.h"

#include <pthread.h>

#include <array>
#include <asio.hpp>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/CTcpPackBuf.h"
#include "platform/Mutex.h"

namespace peers {

namespace {
using asio::ip::tcp;
}

// Work posted to the server thread captures the raw Impl pointer: stop() joins that thread
// before Impl goes, and work that never ran is destroyed with the io_context.
struct RoomFrameServer::Impl {
  // Pending reads and writes hold a shared pointer to this, so the socket and buffers outlive
  // removal from the map. Each connection has its own packer, and so its own key and partly
  // received data.
  struct Connection {
    explicit Connection(asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    CTcpPackBuf frames;
    std::deque<Bytes> writes;
    bool writing = false;
    bool closeWhenFlushed = false;
    std::array<char, 8192> readBuffer{};
  };

  Impl(const std::string& key, Handlers h) : initialKey(key.begin(), key.end()), handlers(std::move(h)), acceptor(io) {
    // Port 0 lets the system pick a free port. It is read back before the thread starts, so it can
    // be read later without a lock. Failures to open, bind or listen throw out of the constructor.
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
  }

  void start() {
    // The first accept must be pending before run() is called, as run() returns at once when there
    // is no work.
    accept();
    thread = std::thread([this] {
      pthread_setname_np(pthread_self(), "peer-frames");
      io.run();
    });
  }

  void accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
      if (ec) return;  // the acceptor was closed
      auto conn = std::make_shared<Connection>(io);
      conn->socket = std::move(socket);
      asio::error_code ignored;
      conn->socket.set_option(tcp::no_delay(true), ignored);
      conn->frames.SetEncryptKey(reinterpret_cast<const char*>(initialKey.data()), static_cast<int>(initialKey.size()));
      const ConnectionId id = ++lastId;
      {
        // Registered before onAccept, so that handler can already send to the new id. Reading
        // starts only after it returns, so no body is reported before its connection.
        platform::MutexLock lock(mutex);
        connections[id] = conn;
      }
      if (handlers.onAccept) handlers.onAccept(id);
      read(id, conn);
      accept();
    });
  }

  void read(ConnectionId id, const std::shared_ptr<Connection>& conn) {
    conn->socket.async_read_some(
        asio::buffer(conn->readBuffer), [this, id, conn](const asio::error_code& ec, size_t n) {
          if (ec) {
            drop(id);
            return;
          }
          // While deaf, bytes are still read but thrown away, so the client sees an open
          // connection that does not react.
          if (!deaf) {
            conn->frames.AppendRecvData(conn->readBuffer.data(), static_cast<unsigned short>(n));
            // One read may carry several frames or only part of one. The loop takes out the
            // complete ones, and the rest waits in the unpacker for the next read.
            for (;;) {
              char body[CTcpPackBuf::kMaxPackLen];
              unsigned short length = 0;
              unsigned short counter = 0;
              if (!conn->frames.UnPack(body, sizeof body, length, counter)) break;
              // Handlers run on the server thread without the mutex held, so they may call send()
              // or close().
              if (handlers.onBody) handlers.onBody(id, Bytes(body, body + length));
            }
          }
          read(id, conn);
        });
  }

  std::shared_ptr<Connection> find(ConnectionId id) {
    platform::MutexLock lock(mutex);
    auto it = connections.find(id);
    return it == connections.end() ? nullptr : it->second;
  }

  // Taking the entry out of the map first makes onClose fire at most once: if a read and a write
  // both fail, the second call finds nothing. The lock is released before the callback, which may
  // look up connections itself.
  void drop(ConnectionId id) {
    std::shared_ptr<Connection> conn;
    {
      platform::MutexLock lock(mutex);
      auto it = connections.find(id);
      if (it == connections.end()) return;
      conn = it->second;
      connections.erase(it);
    }
    asio::error_code ignored;
    conn->socket.close(ignored);
    if (handlers.onClose) handlers.onClose(id);
  }

  void write(ConnectionId id, Bytes bytes) {
    auto conn = find(id);
    if (!conn) return;
    // Adding to the back of a deque leaves references to its front valid, which matters while a
    // write is still using that buffer.
    conn->writes.push_back(std::move(bytes));
    flush(id, conn);
  }

  void flush(ConnectionId id, const std::shared_ptr<Connection>& conn) {
    // Only one write may be in progress, since overlapping ones could mix their bytes. The
    // completion handler calls flush() again for what was queued meanwhile.
    if (conn->writing) return;
    if (conn->writes.empty()) {
      // A requested close takes effect only once the queue is empty, so earlier frames go out
      // first.
      if (conn->closeWhenFlushed) {
        asio::error_code ignored;
        conn->socket.shutdown(tcp::socket::shutdown_both, ignored);
        drop(id);
      }
      return;
    }
    conn->writing = true;
    asio::async_write(conn->socket, asio::buffer(conn->writes.front()),
                      [this, id, conn](const asio::error_code& ec, size_t) {
                        conn->writing = false;
                        if (ec) {
                          drop(id);
                          return;
                        }
                        conn->writes.pop_front();
                        flush(id, conn);
                      });
  }

  const Bytes initialKey;
  const Handlers handlers;
  // Declared before the acceptor and the connections because they use it: members are built in
  // this order and destroyed in reverse.
  asio::io_context io;
  tcp::acceptor acceptor;
  std::thread thread;
  uint16_t port = 0;
  std::atomic<bool> deaf{false};
  std::atomic<bool> stopped{false};

  mutable platform::Mutex mutex;  // guards connections (the map; each connection is used on the thread)
  std::map<ConnectionId, std::shared_ptr<Connection>> connections GUARDED_BY(mutex);
  ConnectionId lastId = 0;  // server thread only
};

RoomFrameServer::RoomFrameServer(const std::string& initialKey, Handlers handlers)
    : impl_(std::make_unique<Impl>(initialKey, std::move(handlers))) {
  impl_->start();
}

RoomFrameServer::~RoomFrameServer() { stop(); }

uint16_t RoomFrameServer::port() const { return impl_->port; }

void RoomFrameServer::stop() {
  // Makes a second call harmless, such as the destructor running after an explicit stop().
  if (impl_->stopped.exchange(true)) return;
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl] {
    asio::error_code ignored;
    impl->acceptor.close(ignored);
    // The map is emptied under the lock and the sockets closed outside it. These connections get
    // no onClose call, and queued writes are not waited for.
    std::map<ConnectionId, std::shared_ptr<Impl::Connection>> all;
    {
      platform::MutexLock lock(impl->mutex);
      all.swap(impl->connections);
    }
    for (auto& [id, conn] : all) conn->socket.close(ignored);
    impl->io.stop();
  });
  if (impl->thread.joinable()) impl->thread.join();
}

bool RoomFrameServer::send(ConnectionId id, const Bytes& body) {
  // A true result means the body was accepted for sending, not delivered. The connection may go
  // before the posted work runs, so it is looked up again there.
  auto conn = impl_->find(id);
  if (!conn || body.size() > CTcpPackBuf::kMaxPackLen) return false;
  // Framed on the server thread, so that a key change and the frames around it keep their order.
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, id, body] {
    auto c = impl->find(id);
    if (!c) return;
    char frame[CTcpPackBuf::kMaxFrameLen];
    const int length =
        c->frames.Pack(reinterpret_cast<const char*>(body.data()), static_cast<unsigned short>(body.size()), frame,
                       sizeof frame, CTcpPackBuf::kSendEncryptType);
    if (length > 0) impl->write(id, Bytes(frame, frame + length));
  });
  return true;
}

void RoomFrameServer::sendRaw(ConnectionId id, Bytes bytes) {
  Impl* impl = impl_.get();
  // Skips packing but shares the queue with send(), so raw bytes and frames leave in the order
  // they were requested.
  asio::post(impl->io, [impl, id, bytes = std::move(bytes)]() mutable { impl->write(id, std::move(bytes)); });
}

void RoomFrameServer::setKey(ConnectionId id, const Bytes& key) {
  Impl* impl = impl_.get();
  // Bodies sent before this call are packed under the old key even if their bytes are still
  // queued; later ones use the new key.
  asio::post(impl->io, [impl, id, key] {
    if (auto c = impl->find(id))
      c->frames.SetEncryptKey(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size()));
  });
}

void RoomFrameServer::setDeaf(bool deaf) { impl_->deaf = deaf; }

void RoomFrameServer::close(ConnectionId id) {
  Impl* impl = impl_.get();
  asio::post(impl->io, [impl, id] {
    auto c = impl->find(id);
    if (!c) return;
    // An idle connection closes in the flush below, a busy one after its last write completes.
    c->closeWhenFlushed = true;
    impl->flush(id, c);
  });
}

void RoomFrameServer::closeAll() {
  // Works on a copy of the ids, so the mutex is not held while closing. Connections accepted later
  // stay open.
  for (ConnectionId id : connections()) close(id);
}

std::vector<RoomFrameServer::ConnectionId> RoomFrameServer::connections() const {
  platform::MutexLock lock(impl_->mutex);
  std::vector<ConnectionId> ids;
  for (const auto& [id, conn] : impl_->connections) ids.push_back(id);
  return ids;
}

}  // namespace peers
