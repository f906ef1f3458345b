/*
 * Moves request bodies to a TCP client and response bodies from it, across several threads.
 * Outgoing bodies wait in rqDataList_ until pumpSendList finds the session started, connected and,
 * if required, logged in; the setters of these states call it again. Incoming bodies arrive on the
 * client's callback and are handed to the dispatch queue for dispatchRsWithData. Session values,
 * send list and timer each have their own mutex. close() sets isClosed_, which later work tests
 * before it runs.
 */
#include "signalling/BaseSession.h"

#include <span>

#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "signalling/SessionText.h"

namespace {
constexpr double kScheduleInterval = 10.0;
}  // namespace

BaseSession::BaseSession() : tcpNet_(KUVTcpNet::create()) {}

void BaseSession::destroy(BaseSession* session) {
  std::unique_ptr<BaseSession> owned(session);
  // On other threads the return lets the unique_ptr delete the session at once.
  if (!session->isOnDispatchQueue() && !session->tcpNet_->isCallbackThread()) return;  // destroyed here
  // The destructor joins the thread this runs on: the main thread does it instead.
  platform::RunLoop::main().postAsync([owned = std::shared_ptr<BaseSession>(std::move(owned))] {});
}

BaseSession::~BaseSession() {
  stopScheduleSendRqTimer();
  // No task can reach this object any more (tasks hold it weakly); the client's callbacks end
  // here, and the dispatch queue joins (or hands its worker to the pool) as a member.
  tcpNet_->disconnect();
  dispatchQueue_.close();
}

void BaseSession::setRoomItem(std::shared_ptr<QVRoomItem> roomItem) {
  {
    platform::MutexLock lock(valuesMutex_);
    roomItem_ = std::move(roomItem);
  }
  // Called after the lock has ended, so that it can use the getters, which take valuesMutex_
  // themselves. The other setters keep the same order.
  setReadyStatusIfNeeded();
}

void BaseSession::setSvrItem(std::optional<SvrItem> svrItem) {
  {
    platform::MutexLock lock(valuesMutex_);
    svrItem_ = std::move(svrItem);
  }
  setReadyStatusIfNeeded();
}

void BaseSession::setUserItem(std::shared_ptr<UserItem> userItem) {
  {
    platform::MutexLock lock(valuesMutex_);
    userItem_ = std::move(userItem);
  }
  setReadyStatusIfNeeded();
}

void BaseSession::setEncryptKey(const Bytes& key) {
  {
    platform::MutexLock lock(valuesMutex_);
    encryptKey_ = key;
  }
  // The client gets the key before the ready status is looked at, so a session that becomes ready
  // here can already encrypt.
  tcpNet_->setEncryptKey(key);
  setReadyStatusIfNeeded();
}

std::shared_ptr<QVRoomItem> BaseSession::roomItem() const {
  platform::MutexLock lock(valuesMutex_);
  return roomItem_;
}

std::optional<SvrItem> BaseSession::svrItem() const {
  platform::MutexLock lock(valuesMutex_);
  return svrItem_;
}

std::shared_ptr<UserItem> BaseSession::userItem() const {
  platform::MutexLock lock(valuesMutex_);
  return userItem_;
}

bool BaseSession::hasEncryptKey() const {
  platform::MutexLock lock(valuesMutex_);
  return !encryptKey_.empty();
}

bool BaseSession::open() { return true; }

void BaseSession::close() {
  stopScheduleSendRqTimer();
  // Set before the list is cleared. addSendDataToSendList tests it under sendLock_, so a racing
  // body is either cleared below or refused; none stays behind.
  isClosed_ = true;
  {
    platform::MutexLock lock(sendLock_);
    rqDataList_.clear();
  }
  // No lock of the session is held from here on: both calls may wait for a callback or a
  // handler that takes one.
  tcpNet_->disconnect();
  if (tcpNet_->isCallbackThread()) {
    // The dispatch worker may itself be waiting for this callback to return: never join it here.
    dispatchQueue_.stop();
    return;
  }
  dispatchQueue_.close();
}

void BaseSession::setIsConnect(bool on) {
  // The flag changes first, as pumpSendList reads it. Turning it off calls the pump too, but its
  // loop then sends nothing.
  isConnect_ = on;
  pumpSendList();
}

void BaseSession::setIsLogin(bool on) {
  isLogin_ = on;
  pumpSendList();
}

void BaseSession::tcpNet(KUVTcpNet& net, const std::vector<uint8_t>& didReceiveData) {
  tcpNetTakeData(net, Bytes(didReceiveData));
}

void BaseSession::tcpNetTakeData(KUVTcpNet&, std::vector<uint8_t>&& didReceiveData) {
  if (isClosed_) return;
  // Runs on the calling thread, before the body is moved into the task below; after that move
  // didReceiveData must not be read.
  didReceiveOnConnection(didReceiveData);
  dispatchQueue_.async([weak = weak_from_this(), body = std::move(didReceiveData)] {
    const auto session = weak.lock();
    // Tested again because the task may wait in the queue while the session closes or ends. The
    // locked pointer keeps the session alive during the call.
    if (session && !session->isClosed_) session->dispatchRsWithData(body);
  });
}

void BaseSession::performOnDispatchQueue(std::function<void(BaseSession&)> fn) {
  dispatchQueue_.async([weak = weak_from_this(), fn = std::move(fn)] {
    const auto session = weak.lock();
    // The same guard as for received data: a closed or ended session drops the work.
    if (session && !session->isClosed_) fn(*session);
  });
}

void BaseSession::addSendDataToSendList(Bytes body) {
  if (body.empty()) {
    session_text::logLine("a request that did not pack was dropped");
    return;
  }
  {
    platform::MutexLock lock(sendLock_);
    if (isClosed_) return;
    rqDataList_.push_back(std::move(body));
  }
  // Outside the block above, because pumpSendList takes sendLock_ itself.
  pumpSendList();
}

void BaseSession::pumpSendList() {
  // Held over the whole loop, so bodies leave in the order they were added even when several
  // threads pump. With needLogin_ set, a connected session still keeps its bodies until isLogin_
  // is set.
  platform::MutexLock lock(sendLock_);
  while (sendRqStarted_ && !isClosed_ && isConnect_ && (!needLogin_ || isLogin_) && !rqDataList_.empty()) {
    // A body the frame layer refuses (no key, too long) is dropped here.
    tcpNet_->sendData(rqDataList_.front(), 1);
    rqDataList_.pop_front();
  }
}

// Goes past the list and its conditions: the body is handed over at once, ahead of waiting ones,
// and also before login.
void BaseSession::sendAESEncryptRsWithBytes(const uint8_t* bytes, size_t length) {
  if (length == 0) {
    session_text::logLine("a request that did not pack was dropped");
    return;
  }
  // A body the frame layer refuses (no key, too long) is dropped here.
  tcpNet_->sendData(std::span<const uint8_t>(bytes, length), 1);
}

void BaseSession::connectToHost() {
  const std::optional<SvrItem> server = svrItem();
  if (!server) return;
  // Keeps the low 16 bits, the width of a port: 443 stays 443, and 65616 becomes 80.
  const auto port = static_cast<uint16_t>(session_text::intValue(server->svrPort) & 0xFFFF);
  // Set before connecting, so that the first callback already has a receiver.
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
  // Ends a former timer first, so that calling this twice doesn't leave two of them ticking.
  stopScheduleSendRqTimer();
  if (isClosed_) return;
  auto timer = platform::Timer::scheduledTimer(platform::seconds(kScheduleInterval), true,
                                               platform::bindWeak(weak_from_this(), &BaseSession::scheduleSendRqTick));
  platform::MutexLock lock(timerMutex_);
  scheduleSendRqTimer_ = std::move(timer);
}

void BaseSession::stopScheduleSendRqTimer() {
  std::shared_ptr<platform::Timer> timer;
  {
    platform::MutexLock lock(timerMutex_);
    // The member is emptied under the lock and the timer invalidated outside it, so timerMutex_
    // isn't held during that call. A second stop finds null and does nothing.
    timer = std::move(scheduleSendRqTimer_);
  }
  if (timer && timer->isValid()) timer->invalidate();
}

void BaseSession::scheduleSendRqTick() {
  if (!isClosed_) scheduleSendRq();
}

bool BaseSession::startSendRqThreadIfNeeded() {
  {
    platform::MutexLock lock(sendLock_);
    if (sendRqStarted_) return false;
    // Written under sendLock_, where pumpSendList reads it. The pump below then sends what was
    // queued before the start.
    sendRqStarted_ = true;
  }
  pumpSendList();
  return true;
}

// exchange answers the old value, so only the first call gives true, even when two threads call at
// once.
bool BaseSession::startDealRsThreadIfNeeded() { return !dealRsStarted_.exchange(true); }

void BaseSession::dispatchRsWithData(const Bytes& body) { (void)messageIdOf(body); }

int BaseSession::messageIdOf(const Bytes& body) {
  // Too short for an id. Real ids run from 0 to 65535, so -1 can't be mistaken for one.
  if (body.size() < 2) return -1;
  // Low byte first: 0x34 0x12 gives 0x1234, which is 4660.
  return body[0] | (body[1] << 8);
}
