#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/StruRecord.h"
#include "peers/PeerHost.h"
#include "peers/room/RoomFrameServer.h"
#include "platform/Mutex.h"

namespace peers {

// The part the loopback room servers share: a framed, enciphered listener, the log of every
// body received (in order), and what a test scripts: answers that replace the built-in ones,
// packets sent unasked, connections dropped or no longer answered.
class ScriptedRoomServer : public Peer {
 public:
  using Bytes = std::vector<uint8_t>;
  using ConnectionId = RoomFrameServer::ConnectionId;

  struct Received {
    ConnectionId connection = 0;
    uint16_t msgId = 0;
    Bytes body;
    bool underReplyKey = false;  // the connection had taken a key given by the server
  };

  // Answers `body` instead of the built-in handling; return false to fall back to it.
  using Handler = std::function<bool(ScriptedRoomServer& server, ConnectionId connection, const Bytes& body)>;

  ~ScriptedRoomServer() override;

  uint16_t port() const override;
  void stop() override;

  void setHandler(uint16_t msgId, Handler handler);
  // Received bytes are thrown away unread: nothing is answered any more.
  void setDeaf(bool deaf);
  void send(ConnectionId connection, const Bytes& body);
  void sendToAll(const Bytes& body);
  // Writes bytes as they are (garbage, a cut frame) to every connection.
  void sendRawToAll(const Bytes& bytes);
  // Closes every connection once what was queued for it is written.
  void dropAll();
  void close(ConnectionId connection);

  std::vector<Received> received() const;
  std::vector<uint16_t> receivedIds() const;
  size_t count(uint16_t msgId) const;
  size_t connectionCount() const;
  // Waits (on a condition) until `pred` holds over what arrived, or `limit` passes. `pred` runs
  // under the server's lock: it must read only the list it is given.
  bool waitFor(const std::function<bool(const std::vector<Received>&)>& pred, std::chrono::milliseconds limit);

  // Packs a record that a server sends (message id first).
  template <class Record>
  static Bytes pack(Record& record) {
    std::vector<char> buffer(2048);
    const int n = StruRecord::Pack(record, Record::kMsgId, buffer.data(), static_cast<int>(buffer.size()));
    return Bytes(buffer.begin(), buffer.begin() + n);
  }

 protected:
  explicit ScriptedRoomServer(const std::string& initialKey);
  // Starts listening; call at the end of the subclass's constructor.
  void listen();

  // On the server thread.
  virtual void onAccept(ConnectionId) {}
  virtual void onClose(ConnectionId) {}
  virtual void handle(ConnectionId id, const Bytes& body) = 0;
  virtual bool keyedByReply(ConnectionId) const { return false; }

  RoomFrameServer& frames() { return *frames_; }

 private:
  void onBody(ConnectionId id, const Bytes& body);

  const std::string initialKey_;
  std::unique_ptr<RoomFrameServer> frames_;
  mutable platform::Mutex mutex_;
  std::condition_variable changed_;
  std::vector<Received> received_ GUARDED_BY(mutex_);
  std::map<uint16_t, Handler> handlers_ GUARDED_BY(mutex_);
};

}  // namespace peers
