#include "signalling/BaseSession.h"

#include <chrono>
#include <thread>

#include "foundation/SvrItem.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "signalling/SessionText.h"

namespace {
constexpr auto kWorkerWait = std::chrono::milliseconds(100);
constexpr double kScheduleInterval = 10.0;

std::mutex g_workersMutex;
std::condition_variable g_workersEnded;
int g_runningWorkers = 0;  // under g_workersMutex

// Counts a worker thread while it runs.
struct WorkerCount {
  WorkerCount() {
    std::lock_guard lock(g_workersMutex);
    ++g_runningWorkers;
  }
  ~WorkerCount() {
    std::lock_guard lock(g_workersMutex);
    if (--g_runningWorkers == 0) g_workersEnded.notify_all();
  }
  WorkerCount(const WorkerCount&) = delete;
  WorkerCount& operator=(const WorkerCount&) = delete;
};
}  // namespace

bool BaseSession::waitForAllThreadsToEnd(std::chrono::milliseconds limit) {
  std::unique_lock lock(g_workersMutex);
  return g_workersEnded.wait_for(lock, limit, [] { return g_runningWorkers == 0; });
}

BaseSession::BaseSession() : tcpNet_(KUVTcpNet::create()) {}

BaseSession::~BaseSession() {
  std::shared_ptr<platform::Timer> timer;
  {
    std::lock_guard lock(timerMutex_);
    timer = std::move(scheduleSendRqTimer_);
  }
  if (timer) timer->invalidate();
  tcpNet_->disconnect();
}

void BaseSession::setRoomItem(std::shared_ptr<QVRoomItem> roomItem) {
  {
    std::lock_guard lock(valuesMutex_);
    roomItem_ = std::move(roomItem);
  }
  setReadyStatusIfNeeded();
}

void BaseSession::setSvrItem(std::optional<SvrItem> svrItem) {
  {
    std::lock_guard lock(valuesMutex_);
    svrItem_ = std::move(svrItem);
  }
  setReadyStatusIfNeeded();
}

void BaseSession::setUserItem(std::shared_ptr<UserItem> userItem) {
  {
    std::lock_guard lock(valuesMutex_);
    userItem_ = std::move(userItem);
  }
  setReadyStatusIfNeeded();
}

void BaseSession::setEncryptKey(const Bytes& key) {
  {
    std::lock_guard lock(valuesMutex_);
    encryptKey_ = key;
  }
  tcpNet_->setEncryptKey(key);
  setReadyStatusIfNeeded();
}

std::shared_ptr<QVRoomItem> BaseSession::roomItem() const {
  std::lock_guard lock(valuesMutex_);
  return roomItem_;
}

std::optional<SvrItem> BaseSession::svrItem() const {
  std::lock_guard lock(valuesMutex_);
  return svrItem_;
}

std::shared_ptr<UserItem> BaseSession::userItem() const {
  std::lock_guard lock(valuesMutex_);
  return userItem_;
}

bool BaseSession::hasEncryptKey() const {
  std::lock_guard lock(valuesMutex_);
  return !encryptKey_.empty();
}

bool BaseSession::open() { return true; }

void BaseSession::close() {
  stopScheduleSendRqTimer();
  isClosed_ = true;
  tcpNet_->disconnect();
  sendCond_.notify_all();
  recvCond_.notify_all();
}

void BaseSession::setIsConnect(bool on) {
  isConnect_ = on;
  sendCond_.notify_all();
}

void BaseSession::setIsLogin(bool on) {
  isLogin_ = on;
  sendCond_.notify_all();
}

void BaseSession::tcpNet(KUVTcpNet&, const std::vector<uint8_t>& didReceiveData) {
  std::lock_guard lock(recvLock_);
  rsDataList_.push_back(didReceiveData);
  recvCond_.notify_all();
}

void BaseSession::addSendDataToSendList(Bytes body) {
  if (body.empty()) {
    session_text::logLine("a request that did not pack was dropped");
    return;
  }
  std::lock_guard lock(sendLock_);
  rqDataList_.push_back(std::move(body));
  sendCond_.notify_all();
}

void BaseSession::sendAESEncryptRsWithBytes(const uint8_t* bytes, size_t length) {
  if (length == 0) {
    session_text::logLine("a request that did not pack was dropped");
    return;
  }
  // A body the frame layer refuses (no key, too long) is dropped here.
  tcpNet_->sendData(Bytes(bytes, bytes + length), 1);
}

void BaseSession::connectToHost() {
  const std::optional<SvrItem> server = svrItem();
  if (!server) return;
  const auto port = static_cast<uint16_t>(session_text::intValue(server->svrPort) & 0xFFFF);
  tcpNet_->setDelegate(std::weak_ptr<KUVTcpNetDelegate>(shared_from_this()));
  tcpNet_->connect(server->svrAddr, port);
}

void BaseSession::postNotificationOnMainThread(const std::string& name, platform::UserInfo userInfo) {
  platform::NotificationCenter::defaultCenter().postOnMainThread(name, nullptr, std::move(userInfo));
}

void BaseSession::postNotificationOnMainThread(platform::Notification notification) {
  platform::NotificationCenter::defaultCenter().postOnMainThread(std::move(notification));
}

void BaseSession::performSelectorOnMainThread(std::function<void(BaseSession&)> fn) {
  platform::RunLoop::main().postAsync(platform::bindWeak(weak_from_this(), std::move(fn)));
}

void BaseSession::startScheduleSendRqTimer() {
  stopScheduleSendRqTimer();
  if (isClosed_) return;
  auto timer = platform::Timer::scheduledTimer(platform::seconds(kScheduleInterval), true,
                                               platform::bindWeak(weak_from_this(), &BaseSession::scheduleSendRqTick));
  std::lock_guard lock(timerMutex_);
  scheduleSendRqTimer_ = std::move(timer);
}

void BaseSession::stopScheduleSendRqTimer() {
  std::shared_ptr<platform::Timer> timer;
  {
    std::lock_guard lock(timerMutex_);
    timer = std::move(scheduleSendRqTimer_);
  }
  if (timer && timer->isValid()) timer->invalidate();
}

void BaseSession::scheduleSendRqTick() {
  if (!isClosed_) scheduleSendRq();
}

bool BaseSession::startSendRqThreadIfNeeded() {
  std::lock_guard lock(sendLock_);
  if (sendRqThreadStarted_) return false;
  sendRqThreadStarted_ = true;
  std::thread([self = shared_from_this()]() mutable {
    WorkerCount counted;
    // Released before the count drops, so a waiter never sees a session still held.
    const std::shared_ptr<BaseSession> session = std::move(self);
    session->sendRqProc();
  }).detach();
  return true;
}

bool BaseSession::startDealRsThreadIfNeeded() {
  std::lock_guard lock(recvLock_);
  if (dealRsThreadStarted_) return false;
  dealRsThreadStarted_ = true;
  std::thread([self = shared_from_this()]() mutable {
    WorkerCount counted;
    // Released before the count drops, so a waiter never sees a session still held.
    const std::shared_ptr<BaseSession> session = std::move(self);
    session->dealRsProc();
  }).detach();
  return true;
}

void BaseSession::dispatchRsWithData(const Bytes& body) { (void)messageIdOf(body); }

int BaseSession::messageIdOf(const Bytes& body) {
  if (body.size() < 2) return -1;
  return body[0] | (body[1] << 8);
}

void BaseSession::sendRqProc() {
  while (!isClosed_) {
    std::unique_lock lock(sendLock_);
    if (isClosed_) return;
    if (!rqDataList_.empty() && isConnect_ && (!needLogin_ || isLogin_)) {
      sendAESEncryptRsWithBytes(rqDataList_.front().data(), rqDataList_.front().size());
      rqDataList_.pop_front();
    } else {
      sendCond_.wait_for(lock, kWorkerWait);
    }
  }
}

void BaseSession::dealRsProc() {
  while (!isClosed_) {
    std::unique_lock lock(recvLock_);
    if (isClosed_) return;
    if (!rsDataList_.empty()) {
      // Handled under the lock, strictly one after another in arrival order.
      dispatchRsWithData(rsDataList_.front());
      rsDataList_.pop_front();
    } else {
      recvCond_.wait_for(lock, kWorkerWait);
    }
  }
}
