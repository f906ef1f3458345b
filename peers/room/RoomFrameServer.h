#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace peers {

// A loopback server of framed, enciphered room connections (the frame of the room signalling
// protocol) on 127.0.0.1, on a port the system picks. Each connection has its own cipher key,
// which starts as the server's initial key and may be replaced per connection.
//
// Handlers run on the server's own thread, one at a time. Every other method is safe from any
// thread, handlers included.
class RoomFrameServer {
 public:
  using ConnectionId = uint64_t;
  using Bytes = std::vector<uint8_t>;

  struct Handlers {
    std::function<void(ConnectionId)> onAccept;
    // One deciphered plain body (message id first).
    std::function<void(ConnectionId, const Bytes& body)> onBody;
    // The client closed the connection or it failed.
    std::function<void(ConnectionId)> onClose;
  };

  RoomFrameServer(const std::string& initialKey, Handlers handlers);
  ~RoomFrameServer();
  RoomFrameServer(const RoomFrameServer&) = delete;
  RoomFrameServer& operator=(const RoomFrameServer&) = delete;

  uint16_t port() const;
  // Closes every connection and the listener; no handler runs after it returns.
  void stop();

  // Frames `body` under the connection's current key and writes it. False when the
  // connection is gone or the body cannot be framed.
  bool send(ConnectionId id, const Bytes& body);
  // Writes bytes as they are (broken frames, garbage).
  void sendRaw(ConnectionId id, Bytes bytes);
  // Keys later frames of the connection, both ways.
  void setKey(ConnectionId id, const Bytes& key);
  // While set, received bytes are read and thrown away: nothing is answered.
  void setDeaf(bool deaf);
  void close(ConnectionId id);
  void closeAll();

  std::vector<ConnectionId> connections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace peers
