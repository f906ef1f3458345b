/*
 * Runs a UDP media server on two threads that share their state under mutex_. The receiving thread
 * parses each datagram, answers control records and loss requests on the spot, and changes the
 * login, listener and streaming state. The sending thread reads that state, turns clip packets
 * that have come due into renumbered datagrams, passes them through the impairment and sends them
 * from a queue ordered by due time. Control replies and resends go to client_, the queue to
 * listener_. stop() joins both threads before it closes the socket.
 */
#include "peers/media/LoopbackMediaServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "media/MediaCtrlRecord.h"
#include "media/STRU_CL_MS_LOGIN.h"
#include "media/STRU_CL_MS_PING.h"
#include "media/STRU_CL_MS_RADIO_RES.h"
#include "media/STRU_CL_MS_STATE_REPORT.h"

namespace peers {

namespace {

// Compared with a datagram's payload type, whereas kEchoRequestType is a record type inside a
// control datagram.
constexpr int kLossRequestType = 104;
constexpr uint16_t kEchoRequestType = 102;

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// A cutTo of 0 keeps the whole record, and one beyond the packed length changes nothing. A
// negative result from Pack gives an empty vector.
template <class Record>
std::vector<uint8_t> PackRecord(Record& record, int cutTo = 0) {
  char buffer[1024];
  int n = record.Pack(buffer, sizeof(buffer));
  if (cutTo > 0 && cutTo < n) n = cutTo;
  return std::vector<uint8_t>(buffer, buffer + std::max(n, 0));
}

}  // namespace

LoopbackMediaServer::LoopbackMediaServer(LoopbackMediaServerConfig config)
    : config_(std::move(config)), codec_(config_.controlKey), impairment_(config_.impairment) {
  for (const MediaSpeaker& s : config_.speakers) {
    for (int medium = 0; medium < 2; ++medium) {
      const auto& packets = medium == 0 ? s.audio : s.video;
      if (packets.empty()) continue;
      Stream stream;
      stream.ssrc = medium == 0 ? s.audioSsrc : s.videoSsrc;
      // Points into config_, so config_.speakers must not change while the server lives.
      stream.packets = &packets;
      // The clip's length leaves a gap after its last packet: with audio ending at 9957 the next
      // loop starts at 10000.
      stream.clipMs = packets.back().sendAtMs + (medium == 0 ? 43u : 40u);
      streams_.push_back(stream);
    }
  }
  socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = 0;
  socklen_t size = sizeof(local);
  // Port 0 lets the system choose, and getsockname reads the choice back. On failure no thread
  // starts and port_ stays 0; stop() still works, as neither thread is joinable.
  if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    return;
  }
  int buffer = 1 << 21;
  ::setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
  ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
  port_ = ntohs(local.sin_port);
  // The threads start last because they use socket_ and the streams set up above.
  receiver_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "peer-media-rx");
    receiveLoop();
  });
  sender_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "peer-media-tx");
    sendLoop();
  });
}

LoopbackMediaServer::~LoopbackMediaServer() { stop(); }

void LoopbackMediaServer::muteStream(uint32_t ssrc, bool muted) {
  platform::MutexLock lock(mutex_);
  if (muted) {
    muted_.insert(ssrc);
  } else {
    muted_.erase(ssrc);
  }
}

// The lock is released before the joins, since both loops need mutex_ to see stopping_ and leave.
// A second call finds nothing to join or close, so the destructor may follow an explicit stop.
void LoopbackMediaServer::stop() {
  {
    platform::MutexLock lock(mutex_);
    stopping_ = true;
    streaming_ = false;
  }
  changed_.notify_all();
  if (receiver_.joinable()) receiver_.join();
  if (sender_.joinable()) sender_.join();
  platform::MutexLock lock(mutex_);
  // With -1 in place, a later sendToClient sends nothing instead of writing to a descriptor number
  // the system may have given out again.
  if (socket_ >= 0) {
    ::close(socket_);
    socket_ = -1;
  }
}

int64_t LoopbackMediaServer::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

int64_t LoopbackMediaServer::streamStartMs() const {
  platform::MutexLock lock(mutex_);
  return streamStartMs_;
}

// Keeps the low 32 bits of the wall clock, which wrap about every 49.7 days. Stream timing uses
// the steady clock in nowMs instead.
uint32_t LoopbackMediaServer::wallMs32() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

uint16_t LoopbackMediaServer::nextControlSeq() { return ++controlSeq_; }

void LoopbackMediaServer::receiveLoop() {
  std::vector<uint8_t> buffer(2048);
  while (true) {
    {
      platform::MutexLock lock(mutex_);
      // The lifetime is checked here alone; the code after the loop then sets stopping_, which
      // ends sendLoop too.
      if (stopping_ || nowMs() >= config_.lifetime.count()) break;
    }
    pollfd p{socket_, POLLIN, 0};
    // The 20 ms limit bounds how long stop() waits for this thread, as changed_ cannot interrupt a
    // poll.
    if (::poll(&p, 1, 20) <= 0) continue;
    sockaddr_in from{};
    socklen_t size = sizeof(from);
    const ssize_t n = ::recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n <= 0) continue;
    handleDatagram(buffer.data(), static_cast<size_t>(n), from);
    changed_.notify_all();
  }
  platform::MutexLock lock(mutex_);
  stopping_ = true;
  streaming_ = false;
  changed_.notify_all();
}

// Holds mutex_ throughout except while it waits on changed_, so queueing and socket sends never
// overlap with a handler's changes.
void LoopbackMediaServer::sendLoop() {
  platform::MutexLock lock(mutex_);
  while (!stopping_) {
    const int64_t now = nowMs();
    if (streaming_) pumpStreams(now);
    if (loggedIn_ && config_.echoRequestIntervalMs > 0 && now >= nextEchoRequestMs_) {
      sendEchoRequest(now);
      nextEchoRequestMs_ = now + config_.echoRequestIntervalMs;
    }
    // Not tied to streaming_: packets queued before a stop request still go out when due.
    while (!outgoing_.empty() && outgoing_.top().dueMs <= now) {
      sendMedia(outgoing_.top().bytes);
      outgoing_.pop();
    }
    // Sleep until the next packet or request is due (woken early by a new client request).
    int64_t wake = now + 50;
    if (!outgoing_.empty()) wake = std::min(wake, outgoing_.top().dueMs);
    if (streaming_) wake = std::min(wake, nextStreamDueMs());
    if (loggedIn_ && config_.echoRequestIntervalMs > 0) wake = std::min(wake, nextEchoRequestMs_);
    if (wake > now) lock.waitFor(changed_, std::chrono::milliseconds(wake - now));
  }
}

// Finds the earliest due time by the same wrap rule as pumpStreams, but on copies of next and loop
// so that no stream advances. INT64_MAX means that nothing is left to play, and the caller's 50 ms
// cap then decides.
int64_t LoopbackMediaServer::nextStreamDueMs() const {
  int64_t due = INT64_MAX;
  for (const Stream& s : streams_) {
    size_t next = s.next;
    int loop = s.loop;
    if (next >= s.packets->size()) {
      if (config_.loops > 0 && loop + 1 >= config_.loops) continue;
      next = 0;
      ++loop;
    }
    due = std::min(due, streamStartMs_ + static_cast<int64_t>(loop) * s.clipMs + (*s.packets)[next].sendAtMs);
  }
  return due;
}

void LoopbackMediaServer::pumpStreams(int64_t now) {
  const int64_t position = now - streamStartMs_;
  // Starts false without streams, so a server with no clips never reports an end.
  bool allDone = !streams_.empty();
  for (Stream& s : streams_) {
    while (true) {
      if (s.next >= s.packets->size()) {
        if (config_.loops > 0 && s.loop + 1 >= config_.loops) break;
        s.next = 0;
        ++s.loop;
      }
      const ClipPacket& clip = (*s.packets)[s.next];
      const int64_t planned = static_cast<int64_t>(s.loop) * s.clipMs + clip.sendAtMs;
      if (planned > position) break;
      // A key frame's packets all carry the marker; its first one follows another frame's.
      const ClipPacket* previous = s.next > 0 ? &(*s.packets)[s.next - 1] : nullptr;
      // Of three packets with marker and time stamps 40, 40 and 80, the first and third begin a
      // key frame.
      const bool keyFrameBegins = clip.marker && (!previous || !previous->marker || previous->ts != clip.ts);
      // Cleared before the mute check, so a key frame that begins while muted leaves the list
      // empty. Nothing is then listed until the next one begins, and a replay cannot start in
      // mid-picture.
      if (keyFrameBegins) s.sinceKeyFrame.clear();
      if (muted_.count(s.ssrc) != 0) {  // never sent, so never kept for a resend either
        ++s.next;
        continue;
      }
      std::vector<uint8_t> bytes = clip.bytes;
      // Later loops continue the sequence numbers and time stamps.
      const auto seq = static_cast<uint16_t>(clip.seq + s.loop * s.packets->size());
      // In loop 2 of a 500-packet clip, clip.seq 10 becomes 1010; past 65535 the cast wraps to 0.
      if (keyFrameBegins || !s.sinceKeyFrame.empty()) s.sinceKeyFrame.push_back(seq);
      const uint32_t ts = clip.ts + static_cast<uint32_t>(s.loop) * s.clipMs;
      // The header's sequence number and time stamp are little-endian: 0x1234 is stored as 34 12.
      // Clip packets must hold at least 8 bytes.
      bytes[2] = static_cast<uint8_t>(seq);
      bytes[3] = static_cast<uint8_t>(seq >> 8);
      for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(ts >> (8 * i));
      auto& history = history_[s.ssrc];
      auto& order = historyOrder_[s.ssrc];
      // A number that comes round again while still stored replaces its entry but keeps its old
      // place, so historyOrder_ lists each stored number once and trimming stays in step.
      if (history.count(seq) == 0) order.push_back(seq);
      history[seq] = {bytes, streamStartMs_ + planned};
      while (order.size() > config_.historyPerChannel) {
        history.erase(order.front());
        order.pop_front();
      }
      ++s.next;
      // Decided after the packet is in the history, so a dropped one can still be resent on a loss
      // request. Resends and key frame replays skip the impairment.
      const auto decision = impairment_.Decide(s.ssrc, seq, static_cast<uint32_t>(planned));
      if (decision.drop) continue;
      for (int c = 0; c < decision.copies; ++c) queue(bytes, streamStartMs_ + planned + decision.delayMs);
    }
    // With loops 2 a stream is done in loop 1 once next reaches the clip's size; with loops 0 it
    // never is.
    const bool done = config_.loops > 0 && s.loop + 1 >= config_.loops && s.next >= s.packets->size();
    allDone = allDone && done;
  }
  if (allDone) streamEnded_ = true;
}

void LoopbackMediaServer::queue(std::vector<uint8_t> bytes, int64_t dueMs) {
  // The running order_ breaks ties, as a priority queue alone does not keep packets with equal due
  // times in sequence.
  outgoing_.push({dueMs, order_++, std::move(bytes)});
}

void LoopbackMediaServer::replayFromKeyFrames() {
  for (const Stream& s : streams_) {
    const auto history = history_.find(s.ssrc);
    if (history == history_.end()) continue;
    // Numbers already trimmed from the history are skipped. All replays share due time 0, so they
    // leave in the order of this list.
    for (uint16_t seq : s.sinceKeyFrame) {
      const auto sent = history->second.find(seq);
      // Due before anything else queued, so the key frame reaches the new listener first.
      if (sent != history->second.end()) queue(sent->second.bytes, 0);
    }
  }
}

void LoopbackMediaServer::sendNow(const std::vector<uint8_t>& bytes) { sendTo(client_, bytes); }

void LoopbackMediaServer::sendMedia(const std::vector<uint8_t>& bytes) { sendTo(listener_, bytes); }

void LoopbackMediaServer::sendTo(const std::optional<sockaddr_in>& to, const std::vector<uint8_t>& bytes) {
  if (!to || socket_ < 0 || bytes.empty()) return;
  ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&*to), sizeof(*to));
}

void LoopbackMediaServer::sendEchoRequest(int64_t) {
  // The record is the type in two bytes, low byte first, a four-byte counter and four fixed bytes.
  // The counter sets each request apart, and the stored copy lets handleControl compare an answer
  // byte for byte.
  std::vector<uint8_t> record = {static_cast<uint8_t>(kEchoRequestType), 0};
  ++echoCounter_;
  for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(echoCounter_ >> (8 * i)));
  record.insert(record.end(), {0x51, 0x56, 0x4d, 0x53});
  echoRequests_.push_back(record);
  sendNow(codec_.Write(nextControlSeq(), wallMs32(), 0, record, false));
}

void LoopbackMediaServer::handleDatagram(const uint8_t* data, size_t length, const sockaddr_in& from) {
  auto header = ControlCodec::ReadHeader(data, length);
  if (!header) return;
  // Handled before the lock below is taken, because handleLossRequest locks mutex_ itself.
  if (header->payloadType == kLossRequestType) {
    handleLossRequest(*header, data, length);
    return;
  }
  if (header->payloadType < 100) {
    platform::MutexLock lock(mutex_);
    if (mediaFromClient_.size() < 1000) mediaFromClient_.emplace_back(data, data + length);
    return;
  }
  if (header->payloadType != ControlCodec::kPayloadType || !header->extension) return;
  platform::MutexLock lock(mutex_);
  if (header->profile == 2) return;  // an echo of something the server sent
  if (header->profile == 1) {
    // The echo precedes the resend check: a client that missed the first echo gets another, yet
    // its record is not handled twice.
    if (config_.echo) {
      const auto echo = ControlCodec::Echo(header->seq, wallMs32());
      ::sendto(socket_, echo.data(), echo.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof(from));
    }
    const int64_t now = nowMs();
    const uint64_t key = (static_cast<uint64_t>(ntohl(from.sin_addr.s_addr)) << 32) |
                         (static_cast<uint64_t>(ntohs(from.sin_port)) << 16) | header->seq;
    auto seen = seenEchoWanting_.find(key);
    // The time of the first arrival stands, so resends do not extend the 5 s and a wrapped
    // sequence number is accepted again later.
    if (seen != seenEchoWanting_.end() && now - seen->second < 5000) return;  // a resend
    seenEchoWanting_[key] = now;
  }
  auto packet = codec_.Read(data, length);
  if (!packet) return;
  handleControl(*packet, from);
}

void LoopbackMediaServer::handleControl(const ControlCodec::Packet& packet, const sockaddr_in& from) {
  const auto* bytes = reinterpret_cast<const char*>(packet.payload.data());
  const int length = static_cast<int>(packet.payload.size());
  const int type = MediaCtrlRecord::PeekType(bytes, length);
  if (type < 0) return;
  // Logged before unpacking, so count() includes unknown types, records that fail to unpack and
  // logins left unanswered.
  log_.push_back({nowMs(), static_cast<uint16_t>(type), packet.profile, packet.enciphered, packet.payload});
  client_ = from;
  switch (type) {
    case STRU_CL_MS_LOGIN_RQ::kType: {
      STRU_CL_MS_LOGIN_RQ rq;
      if (!rq.UnPack(bytes, length)) return;
      // With ignoreLogins 2, the first two logins that unpack get no reply and the third does.
      if (loginsSeen_++ < config_.ignoreLogins) return;
      STRU_CL_MS_LOGIN_RS rs;
      rs.roomId = rq.roomId;
      rs.userId = rq.userId;
      rs.result = config_.loginResult;
      rs.jitterDelay = config_.jitterDelay;
      rs.micType = rq.micType;
      rs.mic = rq.mic;
      const auto record = PackRecord(rs, std::clamp(config_.loginReplyLength, 24, 31));
      sendNow(codec_.Write(nextControlSeq(), wallMs32(), 0, record, config_.encipherLoginReply));
      // Lets sendLoop begin its echo requests; nextEchoRequestMs_ starts at 0, so the first goes
      // out on its next turn.
      if (config_.loginResult != 0) loggedIn_ = true;
      return;
    }
    case STRU_CL_MS_RADIO_RES_RQ::kType: {
      STRU_CL_MS_RADIO_RES_RQ rq;
      if (!rq.UnPack(bytes, length)) return;
      STRU_CL_MS_RADIO_RES_RS rs;
      rs.roomId = rq.roomId;
      rs.userId = rq.userId;
      rs.operation = rq.operation;
      rs.result = config_.listenResult;
      rs.micType = rq.micType;
      rs.mic = rq.mic;
      const auto record = PackRecord(rs, std::clamp(config_.listenReplyLength, 20, 23));
      sendNow(codec_.Write(nextControlSeq(), wallMs32(), 0, record, false));
      if (config_.listenResult != 1) return;
      const int64_t now = nowMs();
      if (rq.operation == STRU_CL_MS_RADIO_RES_RQ::kListen) {
        const bool newListener = !listener_ || !SameAddress(*listener_, from);
        const bool resuming = !streaming_;
        listener_ = from;
        // Moves the start forward by the length of the pause. Started at 1000, stopped at 4000 and
        // resumed at 9000, the start becomes 6000 and the position is still 3000, so no backlog
        // falls due at once.
        if (resuming) {
          // Resume where the streams stopped.
          streamStartMs_ = streamPausedAtMs_ < 0 ? now : now - (streamPausedAtMs_ - streamStartMs_);
          streaming_ = true;
        }
        // A repeated listen from the same address while streaming gets only the reply.
        if (resuming || newListener) replayFromKeyFrames();
      } else if (rq.operation == STRU_CL_MS_RADIO_RES_RQ::kStop && streaming_) {
        // Taken only while streaming; a second stop would move the pause time and skip part of the
        // clips on resume.
        streamPausedAtMs_ = now;
        streaming_ = false;
      }
      return;
    }
    case STRU_CL_MS_STATE_REPORT_V3::kType: {
      STRU_CL_MS_STATE_REPORT_V3 report;
      if (!report.UnPack(bytes, length)) return;
      STRU_CL_MS_STATE_REPORT_RS rs;
      rs.userId = report.userId;
      rs.sendTime = report.sendTime;
      rs.micType = report.micType;
      rs.mic = report.mic;
      sendNow(codec_.Write(nextControlSeq(), wallMs32(), 0, PackRecord(rs), false));
      return;
    }
    case STRU_CL_MS_PING_RQ::kType: {
      STRU_CL_MS_PING_RQ ping;
      if (!ping.UnPack(bytes, length)) return;
      STRU_CL_MS_PING_RS rs;
      rs.serverId = ping.serverId;
      rs.sendTime = ping.sendTime;
      sendNow(codec_.Write(nextControlSeq(), wallMs32(), 0, PackRecord(rs), false));
      return;
    }
    case kEchoRequestType: {
      EchoAnswer answer;
      answer.atMs = nowMs();
      answer.padded = packet.pad;
      // Compares with every request sent so far, so late or reordered answers still match.
      answer.matches = std::find(echoRequests_.begin(), echoRequests_.end(), packet.payload) != echoRequests_.end();
      echoAnswers_.push_back(answer);
      return;
    }
    default:
      return;
  }
}

// The header's SSRC and sequence number name the packet wanted, not the request itself. Exactly 16
// bytes must follow the header: an 8-byte user id, the media byte, and 7 bytes that are not read.
void LoopbackMediaServer::handleLossRequest(const ControlCodec::Header& header, const uint8_t* data, size_t length) {
  if (length != static_cast<size_t>(header.size) + 16) return;
  LossRequest request;
  request.ssrc = header.ssrc;
  request.seq = header.seq;
  std::memcpy(&request.userId, data + header.size, sizeof(request.userId));
  request.media = data[header.size + 8];
  platform::MutexLock lock(mutex_);
  request.atMs = nowMs();
  auto channel = history_.find(header.ssrc);
  if (channel != history_.end()) {
    auto sent = channel->second.find(header.seq);
    if (sent != channel->second.end()) {
      // Planned at 1000 and asked for at 1250 gives 250. A packet not in the history keeps -1 and
      // is still recorded.
      request.ageMs = request.atMs - sent->second.plannedMs;
      request.resent = true;
      sendNow(sent->second.bytes);
    }
  }
  lossRequests_.push_back(request);
}

std::vector<LoopbackMediaServer::ControlRecord> LoopbackMediaServer::controlLog() const {
  platform::MutexLock lock(mutex_);
  return log_;
}

int LoopbackMediaServer::count(uint16_t type) const {
  platform::MutexLock lock(mutex_);
  return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](const auto& r) { return r.type == type; }));
}

std::vector<LoopbackMediaServer::LossRequest> LoopbackMediaServer::lossRequests() const {
  platform::MutexLock lock(mutex_);
  return lossRequests_;
}

std::vector<LoopbackMediaServer::EchoAnswer> LoopbackMediaServer::echoAnswers() const {
  platform::MutexLock lock(mutex_);
  return echoAnswers_;
}

std::vector<std::vector<uint8_t>> LoopbackMediaServer::mediaFromClient() const {
  platform::MutexLock lock(mutex_);
  return mediaFromClient_;
}

ImpairmentSummary LoopbackMediaServer::impairmentSummary() const {
  platform::MutexLock lock(mutex_);
  return impairment_.Summary();
}

bool LoopbackMediaServer::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  platform::MutexLock lock(mutex_);
  while (true) {
    // Unlocked for the check, as `done` may call count() or another getter that locks mutex_. It
    // runs at least once, even with a zero timeout.
    lock.unlock();
    if (done()) return true;
    lock.lock();
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // sendLoop does not notify changed_, so the 50 ms cap is what lets a change such as
    // streamEnded_ be noticed without a datagram arriving.
    lock.waitUntil(changed_, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
  }
}

bool LoopbackMediaServer::sendToClient(const std::vector<uint8_t>& datagram) {
  platform::MutexLock lock(mutex_);
  if (!client_) return false;
  sendNow(datagram);
  // Means that an address was known, not that the datagram was delivered.
  return true;
}

bool LoopbackMediaServer::sendControlToClient(const std::vector<uint8_t>& record, bool encipher, int16_t profile) {
  platform::MutexLock lock(mutex_);
  if (!client_) return false;
  // Shares the sequence counter with the server's replies, so the client sees one continuous
  // numbering.
  sendNow(codec_.Write(nextControlSeq(), wallMs32(), profile, record, encipher));
  return true;
}

}  // namespace peers
