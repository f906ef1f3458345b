#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "peers/PeerHost.h"
#include "peers/media/ControlCodec.h"
#include "peers/media/Impairment.h"
#include "peers/media/MediaClip.h"
#include "platform/Mutex.h"

namespace peers {

// One speaker the server streams: its user id, the SSRCs of its audio and video, and the
// packetised clips (either may be empty).
struct MediaSpeaker {
  int64_t userId = 0;
  uint32_t audioSsrc = 0;
  uint32_t videoSsrc = 0;
  std::vector<ClipPacket> audio;
  std::vector<ClipPacket> video;
};

struct LoopbackMediaServerConfig {
  // Deciphers the client's state reports and pings; the client's own setting.
  std::string controlKey;
  std::vector<MediaSpeaker> speakers;

  // Login reply (31): result, the jitter delay it carries, its length (24 to 31: shorter
  // replies lose their tail), and whether it travels enciphered. The first
  // ignoreLogins logins get no reply.
  uint8_t loginResult = 1;
  int32_t jitterDelay = 2200;
  int loginReplyLength = 31;
  bool encipherLoginReply = false;
  int ignoreLogins = 0;
  // Echoes the client's echo-wanting packets (off: the client's transport resends them).
  bool echo = true;

  // Listen reply (33): result and length (20 to 23).
  uint8_t listenResult = 1;
  int listenReplyLength = 23;

  // Echo requests (102) to the client every so often once it has logged in (0: none).
  uint32_t echoRequestIntervalMs = 0;

  // How many times each clip plays (0: until the client stops listening or the server stops).
  int loops = 1;
  ImpairmentConfig impairment;
  // Packets kept per SSRC for resends.
  size_t historyPerChannel = 4096;
  // The server stops by itself after this long.
  std::chrono::milliseconds lifetime{std::chrono::minutes(2)};
};

// A media server on 127.0.0.1 for the engine's tests and the loopback service: it logs
// clients in, answers listen and stop requests, state reports and pings, asks for echoes,
// streams every speaker's clips packetised as the media servers do through a seeded
// impairment layer to the client that last asked to listen, keeps a send history per SSRC
// and resends a packet on each loss request. A client that starts listening first gets each
// video stream's pictures since its last key frame, so it can show a picture at once.
// Everything it receives is recorded for assertions.
class LoopbackMediaServer : public Peer {
 public:
  struct ControlRecord {
    int64_t atMs = 0;  // ms since the server started
    uint16_t type = 0;
    int16_t profile = 0;
    bool enciphered = false;
    std::vector<uint8_t> payload;
  };
  struct LossRequest {
    int64_t atMs = 0;
    uint32_t ssrc = 0;
    uint16_t seq = 0;
    uint8_t media = 0;
    int64_t userId = 0;
    // ms between the packet's first planned send and this request; -1 when unknown.
    int64_t ageMs = -1;
    bool resent = false;
  };
  struct EchoAnswer {
    int64_t atMs = 0;
    bool matches = false;  // same bytes as a request the server sent
    bool padded = false;   // arrived with P and the 0 pad byte
  };

  // Binds 127.0.0.1 on a port the system picks and starts; port() is 0 when binding failed.
  explicit LoopbackMediaServer(LoopbackMediaServerConfig config);
  ~LoopbackMediaServer() override;
  LoopbackMediaServer(const LoopbackMediaServer&) = delete;
  LoopbackMediaServer& operator=(const LoopbackMediaServer&) = delete;

  std::string name() const override { return "media"; }
  uint16_t port() const override { return port_; }
  void stop() override;

  // Snapshots of what arrived.
  std::vector<ControlRecord> controlLog() const;
  int count(uint16_t type) const;
  std::vector<LossRequest> lossRequests() const;
  std::vector<EchoAnswer> echoAnswers() const;
  ImpairmentSummary impairmentSummary() const;
  // Media datagrams (payload types below 100) the client sent, as they arrived: its
  // answers to loss requests the server put to it.
  std::vector<std::vector<uint8_t>> mediaFromClient() const;
  bool streaming() const { return streaming_; }
  // True once every clip has been sent to its end (loops included).
  bool streamEnded() const { return streamEnded_; }
  int64_t nowMs() const;
  // When the streams started (ms since the server started; shifted by a stop and resume),
  // -1 before the first listen.
  int64_t streamStartMs() const;

  // Stops (true) or resumes (false) sending one SSRC's packets while the other streams go on.
  // The stream's clock runs on meanwhile: it resumes at the packets due by then, like a
  // speaker whose microphone fell silent for a while.
  void muteStream(uint32_t ssrc, bool muted);

  // Waits (bounded, real time) until `done` holds; it is checked after every datagram.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) const;

  // Sends bytes to the client last heard from, unchanged (false when none is known).
  bool sendToClient(const std::vector<uint8_t>& datagram);
  // Sends a control record to the client: plain without P, or enciphered with P.
  bool sendControlToClient(const std::vector<uint8_t>& record, bool encipher, int16_t profile = 0);

 private:
  struct Outgoing {
    int64_t dueMs;
    uint64_t order;
    std::vector<uint8_t> bytes;
    bool operator>(const Outgoing& o) const { return dueMs != o.dueMs ? dueMs > o.dueMs : order > o.order; }
  };
  struct Stream {
    uint32_t ssrc = 0;
    const std::vector<ClipPacket>* packets = nullptr;
    size_t next = 0;
    int loop = 0;
    uint32_t clipMs = 0;
    // Sequence numbers sent since the last key frame began (empty until one was sent).
    std::vector<uint16_t> sinceKeyFrame;
  };
  struct Sent {
    std::vector<uint8_t> bytes;
    int64_t plannedMs;
  };

  void receiveLoop();
  void sendLoop();
  void handleDatagram(const uint8_t* data, size_t length, const sockaddr_in& from);
  void handleControl(const ControlCodec::Packet& packet, const sockaddr_in& from) REQUIRES(mutex_);
  void handleLossRequest(const ControlCodec::Header& header, const uint8_t* data, size_t length);
  void pumpStreams(int64_t now) REQUIRES(mutex_);
  int64_t nextStreamDueMs() const REQUIRES(mutex_);
  void sendEchoRequest(int64_t now) REQUIRES(mutex_);
  void queue(std::vector<uint8_t> bytes, int64_t dueMs) REQUIRES(mutex_);
  void replayFromKeyFrames() REQUIRES(mutex_);
  void sendNow(const std::vector<uint8_t>& bytes) REQUIRES(mutex_);    // to client_
  void sendMedia(const std::vector<uint8_t>& bytes) REQUIRES(mutex_);  // to listener_
  void sendTo(const std::optional<sockaddr_in>& to, const std::vector<uint8_t>& bytes);
  uint16_t nextControlSeq() REQUIRES(mutex_);
  static uint32_t wallMs32();

  LoopbackMediaServerConfig config_;
  ControlCodec codec_;
  int socket_ = -1;
  uint16_t port_ = 0;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

  mutable platform::Mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::optional<sockaddr_in> client_ GUARDED_BY(mutex_);
  // Where the streams go: the client that last asked to listen.
  std::optional<sockaddr_in> listener_ GUARDED_BY(mutex_);
  std::atomic<bool> streaming_{false};
  std::atomic<bool> streamEnded_{false};
  int64_t streamStartMs_ GUARDED_BY(mutex_) = -1;
  int64_t streamPausedAtMs_ GUARDED_BY(mutex_) = -1;
  std::vector<Stream> streams_ GUARDED_BY(mutex_);
  std::set<uint32_t> muted_ GUARDED_BY(mutex_);
  int loginsSeen_ GUARDED_BY(mutex_) = 0;
  bool loggedIn_ GUARDED_BY(mutex_) = false;
  int64_t nextEchoRequestMs_ GUARDED_BY(mutex_) = 0;
  uint32_t echoCounter_ GUARDED_BY(mutex_) = 0;
  std::vector<std::vector<uint8_t>> echoRequests_ GUARDED_BY(mutex_);
  // (client address, port, seq) -> ms: a resend is the same client's seq within 5 s; a new
  // client (a new engine after a room switch) starts its sequence afresh.
  std::map<uint64_t, int64_t> seenEchoWanting_ GUARDED_BY(mutex_);
  uint16_t controlSeq_ GUARDED_BY(mutex_) = 0;
  uint64_t order_ GUARDED_BY(mutex_) = 0;
  std::priority_queue<Outgoing, std::vector<Outgoing>, std::greater<Outgoing>> outgoing_ GUARDED_BY(mutex_);
  std::map<uint32_t, std::map<uint16_t, Sent>> history_ GUARDED_BY(mutex_);
  std::map<uint32_t, std::deque<uint16_t>> historyOrder_ GUARDED_BY(mutex_);
  Impairment impairment_ GUARDED_BY(mutex_);
  std::vector<ControlRecord> log_ GUARDED_BY(mutex_);
  std::vector<LossRequest> lossRequests_ GUARDED_BY(mutex_);
  std::vector<EchoAnswer> echoAnswers_ GUARDED_BY(mutex_);
  std::vector<std::vector<uint8_t>> mediaFromClient_ GUARDED_BY(mutex_);

  std::thread receiver_;
  std::thread sender_;
};

}  // namespace peers
