// Feeds arbitrary control payloads to the media library's control dispatch (login, listen,
// state-report, loss-report, echo and ping replies and whatever else arrives) and arbitrary
// loss requests (payload type 104) to its RTP dispatch, as the transport's receive threads
// would after their own checks. The library is logged in to a room server on 127.0.0.1:9
// (discard: anything it sends goes nowhere) and plays one speaker whose receive channel
// holds a few packets, so loss requests can find something to answer.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "media/CChatMediaLib.h"
#include "media/CMediaSettings.h"
#include "media/CRtpDataFrame.h"
#include "media/CRtpNetTrans.h"

namespace {

constexpr uint32_t kAudioSsrc = 0x1000;
constexpr uint32_t kVideoSsrc = 0x2000;

sockaddr_in Server() {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(9);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

void Insert(CChatMediaLib& lib, uint8_t payloadType, uint32_t ssrc, uint16_t seq) {
  CRtpDataFrame frame(CRtpDataFrame::kFixedHeader + 64);
  frame.SetPayloadType(static_cast<EnumPayloadTypes>(payloadType));
  frame.SetSSRC(ssrc);
  frame.SetSequenceNumber(seq);
  frame.SetTimeStamp(40u * seq);
  std::memset(frame.GetPayload(), 0, 64);
  frame.SetPayloadLength(64);
  sockaddr_in from = Server();
  lib.OnRecvRtpData(&frame, &from);
}

CChatMediaLib& Library() {
  // Kept for the whole run and closed at exit, before what it uses is torn down.
  static std::unique_ptr<CChatMediaLib> lib = [] {
    CMediaSettings settings = CMediaSettings::Get();
    settings.localPortFirst = 0;
    CMediaSettings::Set(settings);
    auto l = std::make_unique<CChatMediaLib>();
    l->Create(1, 2, "fuzz", "0123456789abcdef0123456789abcdef", CChatMediaLib::kMediaVersion);
    l->SetMicCount(0, 3);
    STRU_AUDIO_CONFIG_INFO audio{7, 48000, 2, 16, 32, 40};
    STRU_VIDEO_CONFIG_INFO video{26, 320, 240, 24, 25, 0};
    l->SetAudioConfig(0, 0, audio);
    l->SetVideoConfig(0, 0, video);
    l->SetDevPlayState(0, 0, 1, true);
    l->SetCmsAddr(0, 0, "127.0.0.1", 9);
    l->SetSpeakerInfo(0, 0, 1001, static_cast<int>(kAudioSsrc), static_cast<int>(kVideoSsrc));
    for (uint16_t seq = 0; seq < 8; ++seq) {
      Insert(*l, 97, kAudioSsrc, seq);
      Insert(*l, 96, kVideoSsrc, seq);
    }
    return l;
  }();
  return *lib;
}

}  // namespace

// First byte: bit 0 set sends the rest as a loss request datagram (its payload type forced
// to 104), clear as a control payload.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CChatMediaLib& lib = Library();
  sockaddr_in from = Server();
  size_t length = size - 1;
  if (length > CRtpNetTrans::kMaxControlMessage) length = CRtpNetTrans::kMaxControlMessage;
  if ((data[0] & 1) == 0) {
    // An exact-size copy, so a read past the payload is caught.
    auto payload = std::make_unique<char[]>(length == 0 ? 1 : length);
    std::memcpy(payload.get(), data + 1, length);
    lib.OnRecvUdpData(payload.get(), static_cast<int>(length), &from);
    return 0;
  }
  // As the transport hands it over: a parsed datagram in a receive-sized buffer.
  static CRtpDataFrame frame(CRtpNetTrans::kRecvFrameSize);
  std::memcpy(frame.GetBuffer(), data + 1, length);
  if (length >= 2) frame.GetBuffer()[1] = static_cast<char>(ePayloadLostReq);
  if (!frame.ParseDatagram(static_cast<int>(length))) return 0;
  lib.OnRecvRtpData(&frame, &from);
  return 0;
}
