// The loopback media server against a bare UDP client written here, so its protocol is
// checked without the engine's transport.
#include "peers/media/LoopbackMediaServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <set>

#include "foundation/IEncrypt.h"
#include "media/STRU_CL_MS_LOGIN.h"
#include "media/STRU_CL_MS_RADIO_RES.h"
#include "media/STRU_CL_MS_STATE_REPORT.h"

namespace {

using peers::ControlCodec;
using peers::LoopbackMediaServer;
using peers::LoopbackMediaServerConfig;

const char* const kTestKey = "test-control-key-0123456789";
// How long a datagram or a server step may take before the test gives up: an upper bound only,
// generous for a loaded 2-core machine under a sanitizer.
constexpr int kUpperBoundMs = 60'000;
constexpr auto kUpperBound = std::chrono::milliseconds(kUpperBoundMs);
// How long the line must stay quiet before a test takes it that nothing more comes. A slow
// machine can only make a stray datagram miss this window (the test then passes without
// seeing it), never make an expected one miss it: those are awaited first with kUpperBound.
constexpr int kQuietMs = 300;

class UdpClient {
 public:
  explicit UdpClient(uint16_t serverPort) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    server_.sin_family = AF_INET;
    server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server_.sin_port = htons(serverPort);
  }
  ~UdpClient() { ::close(fd_); }
  void send(const std::vector<uint8_t>& d) {
    ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&server_), sizeof(server_));
  }
  // Next datagram within the timeout (real time).
  std::optional<std::vector<uint8_t>> receive(int timeoutMs = kUpperBoundMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
    std::vector<uint8_t> b(2048);
    const ssize_t n = ::recv(fd_, b.data(), b.size(), 0);
    if (n < 0) return std::nullopt;
    b.resize(static_cast<size_t>(n));
    return b;
  }
  // Next datagram of the payload type (others are skipped).
  std::optional<std::vector<uint8_t>> receiveType(int payloadType, int timeoutMs = kUpperBoundMs) {
    for (int i = 0; i < 2000; ++i) {
      auto d = receive(timeoutMs);
      if (!d) return std::nullopt;
      auto h = ControlCodec::ReadHeader(d->data(), d->size());
      if (h && h->payloadType == payloadType) return d;
    }
    return std::nullopt;
  }

 private:
  int fd_ = -1;
  sockaddr_in server_{};
};

template <class Record>
std::vector<uint8_t> Bytes(Record r) {
  char b[1024];
  const int n = r.Pack(b, sizeof(b));
  return std::vector<uint8_t>(b, b + n);
}

// A client control datagram: profile 1 plain (echo wanted), or profile 0 enciphered.
std::vector<uint8_t> ClientControl(ControlCodec& codec, uint16_t seq, const std::vector<uint8_t>& record,
                                   bool encipher) {
  if (!encipher) return codec.Write(seq, 1, 1, record, false);
  // The engine enciphers state reports without the pad-count byte.
  auto d = codec.Write(seq, 1, 0, record, true);
  d.pop_back();
  d[0] = static_cast<uint8_t>(d[0] & ~0x20);
  return d;
}

STRU_CL_MS_LOGIN_RQ LoginRq() {
  STRU_CL_MS_LOGIN_RQ rq;
  rq.roomId = 5;
  rq.userId = 77;
  rq.sessionKey = 9;
  rq.fixedB = 1;
  rq.fixedC = 150;
  rq.mediaVersion = 29;
  return rq;
}

std::vector<peers::ClipPacket> SyntheticAudio(uint32_t ssrc, int frames) {
  std::vector<uint8_t> adts;
  for (int f = 0; f < frames; ++f) {
    const size_t len = 7 + 20;
    adts.insert(adts.end(), {0xFF, 0xF1, 0x58, 0x40, static_cast<uint8_t>(len >> 3),
                             static_cast<uint8_t>(((len & 7) << 5) | 0x1F), 0xFC});
    for (int i = 0; i < 20; ++i) adts.push_back(static_cast<uint8_t>(f));
  }
  peers::ClipPacketOptions o;
  o.ssrc = ssrc;
  o.payloadType = 97;
  o.baseTs = 1000;
  return peers::MediaClip::PacketiseAudio(adts, o);
}

// Annex B pictures of one slice each, a key frame every keyEvery: key frames split into three
// packets of at most 20 bytes, the others fit in one.
std::vector<peers::ClipPacket> SyntheticVideo(uint32_t ssrc, int frames, int keyEvery) {
  std::vector<uint8_t> annexB;
  for (int f = 0; f < frames; ++f) {
    const bool key = f % keyEvery == 0;
    annexB.insert(annexB.end(), {0, 0, 0, 1, static_cast<uint8_t>(key ? 0x65 : 0x41), 0x80});
    annexB.insert(annexB.end(), key ? 40 : 8, static_cast<uint8_t>(0x20 + f));
  }
  peers::ClipPacketOptions o;
  o.ssrc = ssrc;
  o.maxChunk = 20;
  return peers::MediaClip::PacketiseVideo(annexB, o);
}

bool IsVideo(const std::vector<uint8_t>& d) {
  auto h = ControlCodec::ReadHeader(d.data(), d.size());
  return h && h->payloadType == 96;
}

// The client logs in (sequence 1) and asks to listen (sequence 2): the server starts streaming.
void LoginAndListen(UdpClient& client, ControlCodec& codec) {
  client.send(ClientControl(codec, 1, Bytes(LoginRq()), false));
  STRU_CL_MS_RADIO_RES_RQ listen;
  listen.operation = 0;
  client.send(ClientControl(codec, 2, Bytes(listen), false));
}

TEST(LoopbackMediaServer, EchoesAndAnswersLoginWithEachReplyLength) {
  struct Case {
    int length;
    bool encipher;
  };
  for (Case c : {Case{31, false}, Case{24, false}, Case{29, false}, Case{31, true}}) {
    LoopbackMediaServerConfig config;
    config.controlKey = kTestKey;
    config.jitterDelay = 1700;
    config.loginReplyLength = c.length;
    config.encipherLoginReply = c.encipher;
    LoopbackMediaServer server(config);
    ASSERT_NE(server.port(), 0);
    UdpClient client(server.port());
    ControlCodec codec(kTestKey);
    client.send(ClientControl(codec, 41, Bytes(LoginRq()), false));
    auto echo = client.receive();
    ASSERT_TRUE(echo);
    auto h = ControlCodec::ReadHeader(echo->data(), echo->size());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->profile, 2);
    EXPECT_EQ(h->seq, 41);
    EXPECT_EQ(std::string(echo->begin() + h->size, echo->end()), "EC");
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    auto packet = codec.ReadAsClient(reply->data(), reply->size());
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->enciphered, c.encipher);
    EXPECT_EQ(packet->payload.size(), static_cast<size_t>(c.length)) << c.length;
    STRU_CL_MS_LOGIN_RS rs;
    ASSERT_TRUE(
        rs.UnPack(reinterpret_cast<const char*>(packet->payload.data()), static_cast<int>(packet->payload.size())));
    EXPECT_EQ(rs.result, 1);
    EXPECT_EQ(rs.userId, 77);
    EXPECT_EQ(rs.jitterDelay, c.length == 31 ? 1700 : 2200);
    EXPECT_EQ(server.count(30), 1);
  }
}

TEST(LoopbackMediaServer, ResentLoginIsEchoedButAnsweredOnce) {
  LoopbackMediaServerConfig config;
  config.controlKey = kTestKey;
  config.ignoreLogins = 0;
  LoopbackMediaServer server(config);
  UdpClient client(server.port());
  ControlCodec codec(kTestKey);
  const auto login = ClientControl(codec, 3, Bytes(LoginRq()), false);
  client.send(login);
  client.send(login);
  int echoes = 0, replies = 0;
  auto count = [&](const std::vector<uint8_t>& d) {
    auto h = ControlCodec::ReadHeader(d.data(), d.size());
    ++(h->profile == 2 ? echoes : replies);
  };
  while (echoes < 2 || replies < 1) {
    auto d = client.receive();
    ASSERT_TRUE(d) << echoes << " echoes, " << replies << " replies";
    count(*d);
  }
  while (auto d = client.receive(kQuietMs)) count(*d);  // a second reply would come now
  EXPECT_EQ(echoes, 2);
  EXPECT_EQ(replies, 1);
}

TEST(LoopbackMediaServer, ANewClientsLoginWithTheSameSequenceIsAnswered) {
  LoopbackMediaServerConfig config;
  config.controlKey = kTestKey;
  LoopbackMediaServer server(config);
  ControlCodec codec(kTestKey);
  const auto login = ClientControl(codec, 1, Bytes(LoginRq()), false);
  for (int engine = 0; engine < 2; ++engine) {  // a room switch makes a new engine on a new port
    UdpClient client(server.port());
    client.send(login);
    int replies = 0;
    auto count = [&](const std::vector<uint8_t>& d) {
      replies += ControlCodec::ReadHeader(d.data(), d.size())->profile != 2;
    };
    while (replies < 1) {
      auto d = client.receive();
      ASSERT_TRUE(d) << "engine " << engine;
      count(*d);
    }
    while (auto d = client.receive(kQuietMs)) count(*d);
    EXPECT_EQ(replies, 1) << "engine " << engine;
  }
}

TEST(LoopbackMediaServer, StreamsAfterListenAndResendsOnLossRequest) {
  LoopbackMediaServerConfig config;
  config.controlKey = kTestKey;
  config.listenReplyLength = 20;
  peers::MediaSpeaker speaker;
  speaker.userId = 500;
  speaker.audioSsrc = 0xA0A0;
  speaker.audio = SyntheticAudio(speaker.audioSsrc, 6);
  config.speakers.push_back(speaker);
  config.impairment.dropList = {{0xA0A0, 2}};
  LoopbackMediaServer server(config);
  UdpClient client(server.port());
  ControlCodec codec(kTestKey);
  LoginAndListen(client, codec);

  std::vector<uint16_t> seqs;
  std::optional<std::vector<uint8_t>> listenReply;
  while (seqs.size() < 5) {
    auto d = client.receive();
    ASSERT_TRUE(d);
    auto h = ControlCodec::ReadHeader(d->data(), d->size());
    if (h->payloadType == 97) {
      EXPECT_EQ(h->ssrc, 0xA0A0u);
      seqs.push_back(h->seq);
    } else if (h->payloadType == 103 && h->profile == 0) {
      auto p = codec.ReadAsClient(d->data(), d->size());
      if (p && p->payload.size() >= 2 && p->payload[0] == 33) listenReply = p->payload;
    }
  }
  EXPECT_EQ(seqs, (std::vector<uint16_t>{0, 1, 3, 4, 5}));
  ASSERT_TRUE(listenReply);
  EXPECT_EQ(listenReply->size(), 20u);
  EXPECT_TRUE(server.waitFor([&] { return server.streamEnded(); }, kUpperBound));

  // Ask for the dropped packet: it comes back byte for byte as planned.
  std::vector<uint8_t> request = {0xC0, 104, 2, 0, 0, 0, 0, 0, 0xA0, 0xA0, 0, 0};
  const int64_t user = 77;
  request.resize(28);
  std::memcpy(request.data() + 12, &user, 8);
  client.send(request);
  auto resent = client.receiveType(97);
  ASSERT_TRUE(resent);
  EXPECT_EQ(*resent, config.speakers[0].audio[2].bytes);
  ASSERT_TRUE(server.waitFor([&] { return !server.lossRequests().empty(); }, kUpperBound));
  const auto requests = server.lossRequests();
  EXPECT_TRUE(requests[0].resent);
  EXPECT_EQ(requests[0].userId, 77);
  EXPECT_GE(requests[0].ageMs, 0);
  EXPECT_EQ(server.impairmentSummary().dropped, 1);
}

TEST(LoopbackMediaServer, AMutedStreamSendsNothingWhileTheOthersGoOn) {
  LoopbackMediaServerConfig config;
  config.controlKey = kTestKey;
  for (uint32_t ssrc : {0xA0A0u, 0xB0B0u}) {
    peers::MediaSpeaker speaker;
    speaker.userId = ssrc;
    speaker.audioSsrc = ssrc;
    speaker.audio = SyntheticAudio(ssrc, 6);
    config.speakers.push_back(speaker);
  }
  LoopbackMediaServer server(config);
  server.muteStream(0xA0A0, true);
  UdpClient client(server.port());
  ControlCodec codec(kTestKey);
  LoginAndListen(client, codec);
  ASSERT_TRUE(server.waitFor([&] { return server.streamEnded(); }, kUpperBound));
  std::set<uint32_t> ssrcs;
  int packets = 0;
  auto count = [&](const std::vector<uint8_t>& d) {
    auto h = ControlCodec::ReadHeader(d.data(), d.size());
    if (h->payloadType != 97) return;
    ssrcs.insert(h->ssrc);
    ++packets;
  };
  while (packets < 6) {
    auto d = client.receive();
    ASSERT_TRUE(d) << packets << " packets";
    count(*d);
  }
  while (auto d = client.receive(kQuietMs)) count(*d);  // the muted stream's would be among these
  EXPECT_EQ(ssrcs, std::set<uint32_t>{0xB0B0u});
  EXPECT_EQ(packets, 6);

  // A packet the muted stream never sent is not kept for a resend either.
  std::vector<uint8_t> request = {0xC0, 104, 2, 0, 0, 0, 0, 0, 0xA0, 0xA0, 0, 0};
  request.resize(28);
  client.send(request);
  ASSERT_TRUE(server.waitFor([&] { return !server.lossRequests().empty(); }, kUpperBound));
  EXPECT_FALSE(server.lossRequests()[0].resent);
}

// A client that comes while the streams run (the next room's engine) gets no media until it
// asks to listen, and then the pictures since the last key frame first, so it can show one at
// once instead of waiting for the next key frame.
TEST(LoopbackMediaServer, ANewListenerStartsAtTheLastKeyFrame) {
  LoopbackMediaServerConfig config;
  config.controlKey = kTestKey;
  config.loops = 0;
  peers::MediaSpeaker speaker;
  speaker.userId = 500;
  speaker.videoSsrc = 0xB0B0;
  speaker.video = SyntheticVideo(speaker.videoSsrc, 50, 25);  // 2 s, a key frame every second
  config.speakers.push_back(speaker);
  LoopbackMediaServer server(config);
  UdpClient first(server.port());
  ControlCodec codec(kTestKey);
  LoginAndListen(first, codec);
  // The key frame (3 packets) and 5 pictures after it: the stream is inside its first second.
  for (int video = 0; video < 8;) {
    auto d = first.receive();
    ASSERT_TRUE(d) << video << " video packets";
    if (IsVideo(*d)) ++video;
  }

  UdpClient next(server.port());
  next.send(ClientControl(codec, 1, Bytes(LoginRq()), false));
  ASSERT_TRUE(server.waitFor([&] { return server.count(30) == 2; }, kUpperBound));
  bool mediaBeforeListening = false;
  while (auto d = next.receive(kQuietMs)) {
    if (IsVideo(*d)) {
      mediaBeforeListening = true;
      break;
    }
  }
  EXPECT_FALSE(mediaBeforeListening);

  STRU_CL_MS_RADIO_RES_RQ listen;
  listen.operation = 0;
  next.send(ClientControl(codec, 2, Bytes(listen), false));
  std::vector<ControlCodec::Header> got;
  while (got.size() < 6) {
    auto d = next.receive();
    ASSERT_TRUE(d) << got.size() << " video packets";
    if (!IsVideo(*d)) continue;
    if (got.empty()) {
      // The key frame's first packet: the marker, and the frame's packet count.
      EXPECT_TRUE((*d)[1] & 0x80) << "first picture is no key frame";
      EXPECT_EQ(ControlCodec::ReadHeader(d->data(), d->size())->profile, 3);
    }
    got.push_back(*ControlCodec::ReadHeader(d->data(), d->size()));
  }
  for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].seq, static_cast<uint16_t>(got[0].seq + i)) << i;
  EXPECT_EQ(got[0].ts % 1000, 0u) << "key frames lie a second apart";
}

TEST(LoopbackMediaServer, AnswersEncipheredStateReportWithItsSendTime) {
  LoopbackMediaServerConfig config;
  config.controlKey = kTestKey;
  LoopbackMediaServer server(config);
  UdpClient client(server.port());
  ControlCodec codec(kTestKey);
  STRU_CL_MS_STATE_REPORT_V3 report;
  report.sendTime = 0xCAFE1234;
  report.listenFlag = 1;
  report.reportKind = 1;
  report.count = 2;
  report.channels[1] = {0x1234, 100, 2, 3, 0};
  client.send(ClientControl(codec, 7, Bytes(report), true));
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  auto packet = codec.ReadAsClient(reply->data(), reply->size());
  ASSERT_TRUE(packet);
  STRU_CL_MS_STATE_REPORT_RS rs;
  ASSERT_TRUE(
      rs.UnPack(reinterpret_cast<const char*>(packet->payload.data()), static_cast<int>(packet->payload.size())));
  EXPECT_EQ(rs.sendTime, 0xCAFE1234u);
  const auto log = server.controlLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].enciphered);
  STRU_CL_MS_STATE_REPORT_V3 seen;
  ASSERT_TRUE(
      seen.UnPack(reinterpret_cast<const char*>(log[0].payload.data()), static_cast<int>(log[0].payload.size())));
  EXPECT_EQ(seen.channels[1].ssrc, 0x1234);
  EXPECT_EQ(seen.channels[1].received, 100);
}

TEST(LoopbackMediaServer, SendsEchoRequestsAndChecksTheAnswers) {
  LoopbackMediaServerConfig config;
  config.controlKey = kTestKey;
  config.echoRequestIntervalMs = 50;
  LoopbackMediaServer server(config);
  UdpClient client(server.port());
  ControlCodec codec(kTestKey);
  client.send(ClientControl(codec, 1, Bytes(LoginRq()), false));
  std::optional<ControlCodec::Packet> request;
  while (!request) {
    auto d = client.receiveType(103);
    ASSERT_TRUE(d);
    auto p = codec.ReadAsClient(d->data(), d->size());
    if (p && p->profile == 0 && p->payload.size() >= 2 && p->payload[0] == 102) request = p;
  }
  // Answer as the engine does: plain, a 0 byte appended and P set, echo wanted.
  auto answer = codec.Write(9, 1, 1, request->payload, false);
  answer[0] |= 0x20;
  answer.push_back(0);
  client.send(answer);
  auto wrong = codec.Write(10, 1, 1, {102, 0, 1, 2}, false);
  client.send(wrong);
  ASSERT_TRUE(server.waitFor([&] { return server.echoAnswers().size() == 2; }, kUpperBound));
  const auto answers = server.echoAnswers();
  EXPECT_TRUE(answers[0].matches);
  EXPECT_TRUE(answers[0].padded);
  EXPECT_FALSE(answers[1].matches);
}

TEST(LoopbackMediaServer, SurvivesMalformedDatagrams) {
  LoopbackMediaServerConfig config;
  config.controlKey = kTestKey;
  LoopbackMediaServer server(config);
  UdpClient client(server.port());
  ControlCodec codec(kTestKey);
  client.send({0xD0});
  client.send({0xD0, 103, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF});        // negative extension length
  client.send({0xF0, 103, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 200});  // pad count past the payload
  client.send({0xD0, 103, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3});     // enciphered, not whole blocks
  client.send({0xC0, 104, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});                       // short loss request
  client.send(ClientControl(codec, 5, Bytes(LoginRq()), false));
  ASSERT_TRUE(server.waitFor([&] { return server.count(30) == 1; }, kUpperBound));
  EXPECT_EQ(server.controlLog().size(), 1u);
  EXPECT_TRUE(server.lossRequests().empty());
}

}  // namespace
