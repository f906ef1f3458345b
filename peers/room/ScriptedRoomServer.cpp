/*
 * Logs each deciphered body from the frame server and decides who answers it: a scripted handler
 * first, then the subclass's handle. Bodies arrive on the server thread, while callers read the
 * log or wait on it from other threads, with mutex_ guarding the log and the handler table.
 * Sending and closing go straight to frames_, which exists only once listen has run.
 */
#include "peers/room/ScriptedRoomServer.h"

#include <algorithm>

#include "platform/Mutex.h"

namespace peers {

ScriptedRoomServer::ScriptedRoomServer(const std::string& initialKey) : initialKey_(initialKey) {}

ScriptedRoomServer::~ScriptedRoomServer() {
  // The callbacks use mutex_ and received_, which are destroyed before frames_, so the server must
  // stop first. frames_ is null if listen never ran.
  if (frames_) frames_->stop();
}

void ScriptedRoomServer::listen() {
  frames_ = std::make_unique<RoomFrameServer>(initialKey_,
                                              RoomFrameServer::Handlers{
                                                  [this](ConnectionId id) { onAccept(id); },
                                                  [this](ConnectionId id, const Bytes& body) { onBody(id, body); },
                                                  [this](ConnectionId id) { onClose(id); },
                                              });
}

uint16_t ScriptedRoomServer::port() const { return frames_->port(); }

void ScriptedRoomServer::stop() { frames_->stop(); }

void ScriptedRoomServer::setHandler(uint16_t msgId, Handler handler) {
  platform::MutexLock lock(mutex_);
  handlers_[msgId] = std::move(handler);
}

void ScriptedRoomServer::setDeaf(bool deaf) { frames_->setDeaf(deaf); }

void ScriptedRoomServer::send(ConnectionId connection, const Bytes& body) { frames_->send(connection, body); }

// Works on a snapshot of the ids; a connection that goes meanwhile just makes its send return
// false, which is ignored.
void ScriptedRoomServer::sendToAll(const Bytes& body) {
  for (ConnectionId id : frames_->connections()) frames_->send(id, body);
}

void ScriptedRoomServer::sendRawToAll(const Bytes& bytes) {
  for (ConnectionId id : frames_->connections()) frames_->sendRaw(id, bytes);
}

void ScriptedRoomServer::dropAll() { frames_->closeAll(); }

void ScriptedRoomServer::close(ConnectionId connection) { frames_->close(connection); }

std::vector<ScriptedRoomServer::Received> ScriptedRoomServer::received() const {
  platform::MutexLock lock(mutex_);
  return received_;
}

std::vector<uint16_t> ScriptedRoomServer::receivedIds() const {
  platform::MutexLock lock(mutex_);
  std::vector<uint16_t> ids;
  for (const auto& r : received_) ids.push_back(r.msgId);
  return ids;
}

size_t ScriptedRoomServer::count(uint16_t msgId) const {
  platform::MutexLock lock(mutex_);
  return static_cast<size_t>(
      std::count_if(received_.begin(), received_.end(), [&](const Received& r) { return r.msgId == msgId; }));
}

size_t ScriptedRoomServer::connectionCount() const { return frames_->connections().size(); }

// The log is only appended to, so pred also sees bodies that arrived before the call.
bool ScriptedRoomServer::waitFor(const std::function<bool(const std::vector<Received>&)>& pred,
                                 std::chrono::milliseconds limit) {
  platform::MutexLock lock(mutex_);
  return lock.waitFor(changed_, limit, [&]() REQUIRES(mutex_) { return pred(received_); });
}

void ScriptedRoomServer::onBody(ConnectionId id, const Bytes& body) {
  // The id is little-endian: bytes 34 12 give 0x1234. A body under two bytes is logged as id 0.
  const uint16_t msgId = body.size() < 2 ? 0 : static_cast<uint16_t>(body[0] | (body[1] << 8));
  // Read before any answer runs, since answering may change the connection's key.
  const bool keyed = keyedByReply(id);
  Handler handler;
  {
    // The handler is copied out under the lock and called after it is released, so it can call
    // setHandler or count itself.
    platform::MutexLock lock(mutex_);
    received_.push_back({id, msgId, body, keyed});
    auto it = handlers_.find(msgId);
    if (it != handlers_.end()) handler = it->second;
  }
  changed_.notify_all();
  if (handler && handler(*this, id, body)) return;
  handle(id, body);
}

}  // namespace peers
