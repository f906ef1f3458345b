// Loss recovery of the media library on a simulated engine clock: a speaker's clips reach the
// library on their exact send schedule, less seeded bursts of lost packets, and every loss
// request the library sends is answered at once with the packet. The request times are engine
// clock times, so how old a packet is when it is asked for again does not depend on how fast
// the machine runs the threads.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "media/CChatMediaLib.h"
#include "media/CMediaSettings.h"
#include "media/CRtpDataFrame.h"
#include "media/RecordingTransport.h"
#include "media/RtpLossRequest.h"
#include "media/STRU_CL_MS_LOGIN.h"
#include "media/STRU_CL_MS_RADIO_RES.h"
#include "media/ScopedMediaSettings.h"
#include "media/ScriptedMediaServer.h"
#include "media/SimClock.h"
#include "media/SpeakerClip.h"
#include "peers/media/Impairment.h"

namespace {

using namespace std::chrono_literals;
using mediatest::TransportLog;

constexpr int32_t kLossRoom = 8800;
constexpr int64_t kLossLocalUser = 123456789;
// The time moves in steps no longer than this, so a loss request is answered within it.
constexpr int64_t kStepMs = 5;
constexpr int64_t kClockStart = 1'700'000'000'000;

using mediatest::kEngineSleepers;
using mediatest::ScopedSettings;

// Lets the engine's threads run free (so that closing the library can join them) when the
// scope ends.
struct FreeClockOnExit {
  mediatest::SimClock& clock;
  ~FreeClockOnExit() { clock.RunFree(); }
};

void Deliver(CChatMediaLib& lib, const std::vector<uint8_t>& bytes, const sockaddr_in& from) {
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.resize(bytes.size() + 32);
  CRtpDataFrame frame(buffer.data(), static_cast<int>(buffer.size()), static_cast<int>(bytes.size()));
  sockaddr_in sender = from;
  lib.OnRecvRtpData(&frame, &sender);
}

template <class Record>
void DeliverControl(CChatMediaLib& lib, Record& record, const sockaddr_in& from) {
  char bytes[256];
  const int n = record.Pack(bytes, sizeof(bytes));
  ASSERT_GT(n, 0);
  sockaddr_in sender = from;
  lib.OnRecvUdpData(bytes, n, &sender);
}

// One packet of the speaker's stream as the media server plans it: its bytes (sequence number
// and time stamp continued on later passes of the clip) and when it is due, in ms after the
// stream's start.
struct Planned {
  uint32_t ssrc = 0;
  uint16_t seq = 0;
  int64_t dueMs = 0;
  int pass = 0;
  std::vector<uint8_t> bytes;
};

// Every packet of `passes` passes of the speaker's clips, in send order.
std::vector<Planned> PlanStream(const peers::MediaSpeaker& speaker, int passes) {
  std::vector<Planned> out;
  for (int medium = 0; medium < 2; ++medium) {
    const auto& clip = medium == 0 ? speaker.audio : speaker.video;
    const uint32_t ssrc = medium == 0 ? speaker.audioSsrc : speaker.videoSsrc;
    // The server's pass length: the last packet's time plus one frame.
    const uint32_t clipMs = clip.back().sendAtMs + (medium == 0 ? 43u : 40u);
    for (int pass = 0; pass < passes; ++pass) {
      for (const auto& packet : clip) {
        Planned p;
        p.ssrc = ssrc;
        p.seq = static_cast<uint16_t>(packet.seq + pass * clip.size());
        p.dueMs = static_cast<int64_t>(pass) * clipMs + packet.sendAtMs;
        p.pass = pass;
        p.bytes = packet.bytes;
        const uint32_t ts = packet.ts + static_cast<uint32_t>(pass) * clipMs;
        p.bytes[2] = static_cast<uint8_t>(p.seq);
        p.bytes[3] = static_cast<uint8_t>(p.seq >> 8);
        for (int i = 0; i < 4; ++i) p.bytes[4 + i] = static_cast<uint8_t>(ts >> (8 * i));
        out.push_back(std::move(p));
      }
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Planned& a, const Planned& b) { return a.dueMs < b.dueMs; });
  return out;
}

struct Request {
  RtpLossRequest record;
  int64_t atMs = 0;
};

TEST(MediaLibLossRecovery, BurstLossIsAskedForOnlyOnceOldEnoughAndRecoveredBeforePlayout) {
  const ScopedSettings settings;
  mediatest::ScriptedMediaServer server;  // the room server's address; the test answers for it
  const sockaddr_in serverAddress = server.Address();
  auto log = std::make_shared<TransportLog>();
  log->recordRawSends = true;
  mediatest::FrameSink sink;
  const peers::MediaSpeaker speaker = mediatest::MakeClipSpeaker(0);
  // Two passes of the clip, so a burst near the end of the first has later packets behind it.
  const std::vector<Planned> plan = PlanStream(speaker, 2);
  std::map<std::pair<uint32_t, uint16_t>, const Planned*> bySeq;
  for (const auto& p : plan) bySeq[{p.ssrc, p.seq}] = &p;

  peers::ImpairmentConfig impairment;
  impairment.seed = 5;
  impairment.dropRate = 0.04;
  impairment.burstMin = 2;
  impairment.burstMax = 5;
  peers::Impairment link(impairment);
  std::set<std::pair<uint32_t, uint16_t>> dropped;
  for (const auto& p : plan) {
    if (link.Decide(p.ssrc, p.seq, static_cast<uint32_t>(p.dueMs)).drop) dropped.insert({p.ssrc, p.seq});
  }

  mediatest::SimClock clock(kClockStart);
  mediatest::ScopedEngineClock scoped(&clock);
  std::vector<Request> requests;
  {
    CChatMediaLib lib([log]() -> IRtpNetTrans* { return new mediatest::RecordingTransport(log); });
    const FreeClockOnExit freeClock{clock};  // before the library closes, even after a failure
    ASSERT_EQ(lib.Create(kLossRoom, kLossLocalUser, "nick", "0123456789abcdef0123456789abcdef", 29), 1);
    ASSERT_TRUE(clock.WaitForSleepers(kEngineSleepers));
    lib.SetUserSessionKey(4242);
    lib.SetMicCount(0, 3);
    STRU_AUDIO_CONFIG_INFO audio{7, 48000, 2, 16, 32, 40};
    STRU_VIDEO_CONFIG_INFO video{26, 320, 240, 24, 25, 0};
    lib.SetAudioConfig(0, 0, audio);
    lib.SetVideoConfig(0, 0, video);
    lib.SetMadiaFilterPtr(0, 0, &sink);
    lib.SetDevPlayState(0, 0, 1, true);
    ASSERT_TRUE(lib.SetCmsAddr(0, 0, "127.0.0.1", ntohs(serverAddress.sin_port)));
    // The room server's login reply sets a short jitter delay: requests must go out well before
    // 1200 ms. The engine asks once its estimate of a packet's age (from the time stamps around
    // the gap) reaches 650 ms, the delay less its headroom; the estimate runs ahead by up to a
    // slot step per missing packet, so the true age may be somewhat less, never far less.
    STRU_CL_MS_LOGIN_RS login;
    login.roomId = kLossRoom;
    login.userId = kLossLocalUser;
    login.result = 1;
    login.jitterDelay = 1200;
    DeliverControl(lib, login, serverAddress);
    ASSERT_TRUE(lib.GetCmsLoginState(0, 0));
    ASSERT_EQ(lib.GetJitterDelay(), 1200);
    lib.SetSpeakerInfo(0, 0, speaker.userId, static_cast<int>(speaker.audioSsrc), static_cast<int>(speaker.videoSsrc));
    lib.SetRadioMicListenState(true);
    STRU_CL_MS_RADIO_RES_RS listening;
    listening.roomId = kLossRoom;
    listening.userId = kLossLocalUser;
    listening.result = 1;
    DeliverControl(lib, listening, serverAddress);

    // The stream starts now. The clock moves in short steps; after each, the loss requests
    // the library sent are recorded and answered with their packets, then the packets due
    // are delivered.
    const int64_t end = plan.back().dueMs + 3000;  // the last packets have played out by then
    size_t recorded = 0;
    auto answerRequests = [&] {
      std::vector<const Planned*> answers;
      {
        std::lock_guard lock(log->mutex);
        for (; recorded < log->rawSends.size(); ++recorded) {
          const auto& sent = log->rawSends[recorded];
          std::vector<char> bytes(sent.bytes.begin(), sent.bytes.end());
          CRtpDataFrame frame(bytes.data(), static_cast<int>(bytes.size()), static_cast<int>(bytes.size()));
          Request request;
          if (frame.GetPayloadType() != ePayloadLostReq || !request.record.Read(frame)) continue;
          request.atMs = sent.atMs - kClockStart;
          requests.push_back(request);
          auto packet = bySeq.find({request.record.ssrc, request.record.sequence});
          if (packet != bySeq.end()) answers.push_back(packet->second);
        }
      }
      for (const Planned* packet : answers) Deliver(lib, packet->bytes, serverAddress);
    };
    size_t next = 0;
    for (int64_t now = 0; now <= end;) {
      answerRequests();
      for (; next < plan.size() && plan[next].dueMs <= now; ++next) {
        if (dropped.count({plan[next].ssrc, plan[next].seq}) == 0) Deliver(lib, plan[next].bytes, serverAddress);
      }
      const int64_t step = next < plan.size() ? std::clamp<int64_t>(plan[next].dueMs - now, 1, kStepMs) : kStepMs;
      ASSERT_TRUE(clock.Advance(step)) << "at " << now << " ms";
      now += step;
    }
    answerRequests();
    // Every picture and sound frame of the first pass played as ffmpeg decodes it: each lost
    // packet was back before its frame's turn.
    mediatest::ExpectClipDecoded(sink, 0, 10s);
  }

  std::map<std::pair<uint32_t, uint16_t>, int> asked;
  for (const Request& r : requests) {
    const std::pair key{r.record.ssrc, r.record.sequence};
    SCOPED_TRACE("ssrc " + std::to_string(key.first) + " seq " + std::to_string(key.second) + " at " +
                 std::to_string(r.atMs) + " ms");
    const auto packet = bySeq.find(key);
    ASSERT_NE(packet, bySeq.end());
    EXPECT_EQ(r.record.userId, kLossLocalUser);
    EXPECT_EQ(r.record.media, key.first == speaker.videoSsrc ? 1 : 0);
    EXPECT_EQ(dropped.count(key), 1u) << "asked for a packet that came";
    const int64_t age = r.atMs - packet->second->dueMs;
    EXPECT_GE(age, 450) << "requested too early: the packet could still have come";
    EXPECT_LT(age, 1200) << "requested too late for its playout";
    ++asked[key];
  }
  // Each packet lost in the first pass was asked for exactly once (the answer came at once).
  int droppedAudio = 0, droppedVideo = 0;
  for (const auto& key : dropped) {
    if (bySeq.at(key)->pass != 0) continue;
    ++(key.first == speaker.videoSsrc ? droppedVideo : droppedAudio);
    EXPECT_EQ(asked[key], 1) << "ssrc " << key.first << " seq " << key.second;
  }
  EXPECT_GT(droppedAudio, 1);
  EXPECT_GT(droppedVideo, 1);
}

}  // namespace
