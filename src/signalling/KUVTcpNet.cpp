#include "signalling/KUVTcpNet.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/TcpSocket.h"
#include "signalling/RoomSignallingSettings.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr unsigned short kBodyCapacity = 2048;
// A frame is the body rounded up to 16 bytes plus 14 bytes of head and tail.
constexpr unsigned short kFrameCapacity = 2048 + 14;

std::mutex g_threadsMutex;
std::condition_variable g_threadsEnded;
int g_runningThreads = 0;  // under g_threadsMutex

// Counts a client thread for runningThreadCount() while it runs.
struct ThreadCount {
  ThreadCount() {
    std::lock_guard lock(g_threadsMutex);
    ++g_runningThreads;
  }
  ~ThreadCount() {
    std::lock_guard lock(g_threadsMutex);
    if (--g_runningThreads == 0) g_threadsEnded.notify_all();
  }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;
};

}  // namespace

// Forwards one socket's callbacks together with the generation that socket belongs to.
class KUVTcpNet::SocketObserver : public platform::TcpSocketDelegate {
 public:
  SocketObserver(KUVTcpNet& net, int32_t generation) : net_(net), generation_(generation) {}
  void socketDidConnect(platform::TcpSocket&, const std::string&, uint16_t) override { net_.socketDidConnect(generation_); }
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

std::shared_ptr<KUVTcpNet> KUVTcpNet::create() { return std::make_shared<KUVTcpNet>(PassKey{}); }

KUVTcpNet::KUVTcpNet(PassKey) {}
KUVTcpNet::~KUVTcpNet() = default;

int KUVTcpNet::runningThreadCount() {
  std::lock_guard lock(g_threadsMutex);
  return g_runningThreads;
}

bool KUVTcpNet::waitForAllThreadsToEnd(std::chrono::milliseconds limit) {
  std::unique_lock lock(g_threadsMutex);
  return g_threadsEnded.wait_for(lock, limit, [] { return g_runningThreads == 0; });
}

std::shared_ptr<KUVTcpNetDelegate> KUVTcpNet::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void KUVTcpNet::setDelegate(std::weak_ptr<KUVTcpNetDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

bool KUVTcpNet::connect(const std::string& host, uint16_t serverPort) {
  const int32_t generation = ++currentSessionId_;
  isConnected_ = false;
  exitFlag_ = false;
  m_lsSendPackList.ClearAll();
  m_lsRecvPackList.ClearAll();
  {
    std::lock_guard lock(mutex_);
    host_ = host;
    port_ = serverPort;
  }
  std::thread([self = shared_from_this(), generation]() mutable {
    ThreadCount counted;
    // Released before the count drops, so a waiter never sees a client still held.
    const std::shared_ptr<KUVTcpNet> net = std::move(self);
    net->sendThread(generation);
  }).detach();
  return true;
}

bool KUVTcpNet::sendData(const std::vector<uint8_t>& data, uint8_t encyptType) {
  if (data.size() > 0xFFFF) return false;
  char frame[kFrameCapacity];
  const int length = m_oTcpPackBuff.Pack(reinterpret_cast<const char*>(data.data()), static_cast<unsigned short>(data.size()),
                                         frame, kFrameCapacity, encyptType);
  if (length <= 0) return false;
  m_lsSendPackList.PushTail(std::make_unique<CKuvTcpNetBuf>(reinterpret_cast<const uint8_t*>(frame), static_cast<size_t>(length)));
  return true;
}

bool KUVTcpNet::setEncryptKey(const std::vector<uint8_t>& key) {
  return m_oTcpPackBuff.SetEncryptKey(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size()));
}

void KUVTcpNet::disconnect() {
  ++currentSessionId_;
  exitFlag_ = true;
  isConnected_ = false;
}

bool KUVTcpNet::shouldExitForSocket(int32_t generation) const {
  return exitFlag_ || generation != currentSessionId_;
}

void KUVTcpNet::sendThread(int32_t generation) {
  if (shouldExitForSocket(generation)) return;
  std::string host;
  uint16_t port;
  {
    std::lock_guard lock(mutex_);
    host = host_;
    port = port_;
  }
  const auto& settings = RoomSignallingSettings::shared();
  const auto ioTimeout = settings.tcpIoTimeout();

  // The observer outlives the socket, which is detached and destroyed first.
  SocketObserver observer(*this, generation);
  auto socket = std::make_unique<platform::TcpSocket>(&observer, "KuvTcpNetQueue");
  if (!socket->connectToHost(host, port, settings.tcpConnectTimeout())) {
    socket.reset();
    // A connection that cannot even start is lost: the owner must hear of it rather than wait.
    if (!shouldExitForSocket(generation)) {
      if (auto d = delegate()) d->tcpNet(*this, static_cast<int32_t>(platform::TcpSocket::kErrorBadParam));
    }
    return;
  }
  std::thread([self = shared_from_this(), generation]() mutable {
    ThreadCount counted;
    const std::shared_ptr<KUVTcpNet> net = std::move(self);
    net->receiveThread(generation);
  }).detach();

  while (!shouldExitForSocket(generation)) {
    if (!isConnected_) {
      std::this_thread::sleep_for(kPollInterval);
      continue;
    }
    std::unique_ptr<CKuvTcpNetBuf> frame = m_lsSendPackList.PopHead();
    if (!frame) {
      std::this_thread::sleep_for(kPollInterval);
      continue;
    }
    if (delegate() && !shouldExitForSocket(generation)) {
      // Reading is driven by sending: one more read before every write.
      socket->readData(ioTimeout, 0);
      socket->writeData(std::move(frame->bytes), ioTimeout, 0);
    }
  }
  socket->detachDelegateSync();
  socket->disconnect();
  socket.reset();
}

void KUVTcpNet::receiveThread(int32_t generation) {
  while (!shouldExitForSocket(generation)) {
    std::unique_ptr<CKuvTcpNetBuf> body = m_lsRecvPackList.PopHead();
    if (!body) {
      std::this_thread::sleep_for(kPollInterval);
      continue;
    }
    auto d = delegate();
    if (d && !shouldExitForSocket(generation)) d->tcpNet(*this, body->bytes);
  }
}

void KUVTcpNet::socketDidConnect(int32_t generation) {
  if (shouldExitForSocket(generation)) return;
  isConnected_ = true;
  std::string host;
  uint16_t port;
  {
    std::lock_guard lock(mutex_);
    host = host_;
    port = port_;
  }
  if (auto d = delegate()) d->tcpNet(*this, host, port);
}

void KUVTcpNet::socketDidRead(int32_t generation, platform::TcpSocket& socket, const std::vector<uint8_t>& data) {
  for (size_t offset = 0; offset < data.size();) {
    const size_t piece = std::min<size_t>(data.size() - offset, 0xFFFF);
    m_oTcpPackBuff.AppendRecvData(reinterpret_cast<const char*>(data.data() + offset),
                                  static_cast<unsigned short>(piece));
    offset += piece;
  }
  for (;;) {
    char body[kBodyCapacity] = {};
    unsigned short bodyLength = 0;
    unsigned short counter = 0;
    if (!m_oTcpPackBuff.UnPack(body, kBodyCapacity, bodyLength, counter)) break;
    if (shouldExitForSocket(generation)) continue;
    m_lsRecvPackList.PushTail(std::make_unique<CKuvTcpNetBuf>(reinterpret_cast<const uint8_t*>(body), bodyLength));
  }
  socket.readData(RoomSignallingSettings::shared().tcpIoTimeout(), 0);
}

void KUVTcpNet::socketDidDisconnect(int32_t generation, int code, const std::string& description) {
  // A close that the owner asked for (disconnect()) is not reported.
  if (shouldExitForSocket(generation)) return;
  int32_t reported = code;
  if (code == platform::TcpSocket::kErrorHostNotFound && description == platform::TcpSocket::kHostNotFoundText) {
    reported = kHostNotResolvedCode;
  }
  if (auto d = delegate()) d->tcpNet(*this, reported);
  isConnected_ = false;
}
