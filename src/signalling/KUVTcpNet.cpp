#include "signalling/KUVTcpNet.h"

#include <algorithm>
#include <span>

#include "platform/DispatchQueue.h"
#include "platform/TcpSocket.h"
#include "signalling/RoomSignallingSettings.h"

namespace {

constexpr unsigned short kBodyCapacity = 2048;

// The client whose socket callback the current thread is running, if any.
thread_local const KUVTcpNet* tInCallbackOf = nullptr;

// Marks the current thread as inside a callback of `net` for its scope.
class CallbackScope {
 public:
  explicit CallbackScope(const KUVTcpNet* net) : previous_(tInCallbackOf) { tInCallbackOf = net; }
  ~CallbackScope() { tInCallbackOf = previous_; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  const KUVTcpNet* previous_;
};

}  // namespace

// Forwards one socket's callbacks together with the generation that socket belongs to.
class KUVTcpNet::SocketObserver : public platform::TcpSocketDelegate {
 public:
  SocketObserver(KUVTcpNet& net, int32_t generation) : net_(net), generation_(generation) {}
  void socketDidConnect(platform::TcpSocket&, const std::string&, uint16_t) override {
    net_.socketDidConnect(generation_);
  }
  void socketDidRead(platform::TcpSocket& socket, const std::vector<uint8_t>& data, long) override {
    net_.socketDidRead(generation_, socket, data);
  }
  void socketDidDisconnect(platform::TcpSocket&, int code, const std::string& description) override {
    net_.socketDidDisconnect(generation_, code, description);
  }

 private:
  KUVTcpNet& net_;
  const int32_t generation_;
};

// One generation's socket and the observer that outlives its callbacks.
struct KUVTcpNet::Connection {
  Connection(KUVTcpNet& net, int32_t generation)
      : observer(net, generation), socket(std::make_unique<platform::TcpSocket>(&observer, "KuvTcpNetQueue")) {}
  ~Connection() {
    socket->detachDelegateSync();
    socket.reset();  // joins the socket's queue; closes the connection
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  SocketObserver observer;
  std::unique_ptr<platform::TcpSocket> socket;
};

struct KUVTcpNet::Retirements {
  platform::Mutex mutex;
  std::condition_variable released;
  int pending GUARDED_BY(mutex) = 0;
};

std::shared_ptr<KUVTcpNet> KUVTcpNet::create() { return std::make_shared<KUVTcpNet>(PassKey{}); }

KUVTcpNet::KUVTcpNet(PassKey) : retirements_(std::make_shared<Retirements>()) {}

KUVTcpNet::~KUVTcpNet() {
  std::unique_ptr<Connection> connection;
  {
    platform::MutexLock lock(mutex_);
    connection = std::move(connection_);
  }
  retire(std::move(connection));
}

std::shared_ptr<KUVTcpNetDelegate> KUVTcpNet::delegate() const {
  platform::MutexLock lock(mutex_);
  return delegate_.lock();
}

void KUVTcpNet::setDelegate(std::weak_ptr<KUVTcpNetDelegate> delegate) {
  platform::MutexLock lock(mutex_);
  delegate_ = std::move(delegate);
}

bool KUVTcpNet::isCallbackThread() const { return tInCallbackOf == this; }

void KUVTcpNet::retire(std::unique_ptr<Connection> connection) {
  if (connection) connection->socket->disconnect();
  if (!isCallbackThread()) {
    connection.reset();
    // Sockets closed earlier from their own callbacks may still be in the pool's hands.
    platform::MutexLock lock(retirements_->mutex);
    lock.wait(retirements_->released, [this]() REQUIRES(retirements_->mutex) { return retirements_->pending == 0; });
    return;
  }
  if (!connection) return;
  // A socket cannot wait for its own queue: the pool releases it once this callback returns.
  // Moved into the task, so that the last reference is the pool's.
  {
    platform::MutexLock lock(retirements_->mutex);
    ++retirements_->pending;
  }
  std::shared_ptr<Connection> pending(std::move(connection));
  platform::DispatchQueue::global().async([pending = std::move(pending), retirements = retirements_]() mutable {
    pending.reset();
    platform::MutexLock lock(retirements->mutex);
    --retirements->pending;
    retirements->released.notify_all();
  });
}

bool KUVTcpNet::connect(const std::string& host, uint16_t serverPort) {
  const auto& settings = RoomSignallingSettings::shared();
  std::unique_ptr<Connection> previous;
  bool refused = false;
  int32_t generation = 0;
  {
    platform::MutexLock lock(mutex_);
    generation = ++currentSessionId_;
    isConnected_ = false;
    exitFlag_ = false;
    m_lsSendPackList.clear();
    host_ = host;
    port_ = serverPort;
    previous = std::move(connection_);
    connection_ = std::make_unique<Connection>(*this, generation);
    // Started under the lock so that a disconnect() meanwhile cannot release the socket first.
    refused = !connection_->socket->connectToHost(host, serverPort, settings.tcpConnectTimeout());
  }
  retire(std::move(previous));
  if (refused && !shouldExitForSocket(generation)) {
    // A connection that cannot even start is lost: the owner must hear of it rather than wait.
    if (auto d = delegate()) d->tcpNet(*this, static_cast<int32_t>(platform::TcpSocket::kErrorBadParam));
  }
  return true;
}

bool KUVTcpNet::sendData(std::span<const uint8_t> data, uint8_t encyptType) {
  if (data.size() > static_cast<size_t>(CTcpPackBuf::kMaxPlainLen)) return false;
  // The frame is the body rounded up to 16 bytes plus its head and tail: made at its size.
  std::vector<uint8_t> frame(CTcpPackBuf::kFrameOverhead + (data.size() + 15) / 16 * 16);
  platform::MutexLock lock(mutex_);
  const int length =
      m_oTcpPackBuff.Pack(reinterpret_cast<const char*>(data.data()), static_cast<unsigned short>(data.size()),
                          reinterpret_cast<char*>(frame.data()), static_cast<unsigned short>(frame.size()), encyptType);
  if (length <= 0) return false;
  frame.resize(static_cast<size_t>(length));  // never more than Pack wrote
  if (isConnected_ && connection_) {
    writeFrameLocked(std::move(frame));
  } else {
    m_lsSendPackList.push_back(std::move(frame));
  }
  return true;
}

void KUVTcpNet::writeFrameLocked(std::vector<uint8_t> frame) {
  const auto ioTimeout = RoomSignallingSettings::shared().tcpIoTimeout();
  // Reading is driven by sending: one more read before every write.
  connection_->socket->readData(ioTimeout, 0);
  connection_->socket->writeData(std::move(frame), ioTimeout, 0);
}

bool KUVTcpNet::setEncryptKey(const std::vector<uint8_t>& key) {
  return m_oTcpPackBuff.SetEncryptKey(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size()));
}

void KUVTcpNet::disconnect() {
  std::unique_ptr<Connection> connection;
  {
    platform::MutexLock lock(mutex_);
    ++currentSessionId_;
    exitFlag_ = true;
    isConnected_ = false;
    m_lsSendPackList.clear();
    connection = std::move(connection_);
  }
  // Outside the lock: releasing the socket waits for a callback in progress, which may take it.
  retire(std::move(connection));
}

bool KUVTcpNet::shouldExitForSocket(int32_t generation) const { return exitFlag_ || generation != currentSessionId_; }

void KUVTcpNet::socketDidConnect(int32_t generation) {
  const CallbackScope scope(this);
  const auto keep = weak_from_this().lock();  // the delegate may let go of the client meanwhile
  if (!keep) return;
  std::string host;
  uint16_t port = 0;
  {
    platform::MutexLock lock(mutex_);
    if (shouldExitForSocket(generation) || !connection_) return;
    isConnected_ = true;
    host = host_;
    port = port_;
    // What was sent before the connection came up goes out first, in order.
    while (!m_lsSendPackList.empty()) {
      writeFrameLocked(std::move(m_lsSendPackList.front()));
      m_lsSendPackList.pop_front();
    }
  }
  if (auto d = delegate()) d->tcpNet(*this, host, port);
}

void KUVTcpNet::socketDidRead(int32_t generation, platform::TcpSocket& socket, const std::vector<uint8_t>& data) {
  const CallbackScope scope(this);
  const auto keep = weak_from_this().lock();
  if (!keep || shouldExitForSocket(generation)) return;
  // Whole frames are deciphered where the read left them; only a remainder is held.
  std::span<const char> unread(reinterpret_cast<const char*>(data.data()), data.size());
  for (;;) {
    // Each frame is unframed only after the body before it has been handed over, so a body that
    // re-keys the connection takes effect for the frame right behind it.
    char body[kBodyCapacity];
    unsigned short bodyLength = 0;
    unsigned short counter = 0;
    if (!m_oTcpPackBuff.UnPackFrom(unread, body, kBodyCapacity, bodyLength, counter)) break;
    if (shouldExitForSocket(generation)) return;
    if (auto d = delegate()) d->tcpNetTakeData(*this, std::vector<uint8_t>(body, body + bodyLength));
  }
  if (!shouldExitForSocket(generation)) socket.readData(RoomSignallingSettings::shared().tcpIoTimeout(), 0);
}

void KUVTcpNet::socketDidDisconnect(int32_t generation, int code, const std::string& description) {
  const CallbackScope scope(this);
  const auto keep = weak_from_this().lock();
  // A close that the owner asked for (disconnect()) is not reported.
  if (!keep || shouldExitForSocket(generation)) return;
  int32_t reported = code;
  if (code == platform::TcpSocket::kErrorHostNotFound && description == platform::TcpSocket::kHostNotFoundText) {
    reported = kHostNotResolvedCode;
  }
  if (auto d = delegate()) d->tcpNet(*this, reported);
  isConnected_ = false;
}
