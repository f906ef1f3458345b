#include "media/CChatMediaLib.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "media/CBaseNetWork.h"
#include "media/CBaseThread.h"
#include "media/CMediaSettings.h"
#include "media/CRtpDataFrame.h"
#include "media/CRtpStackV2.h"
#include "media/MediaCtrlRecord.h"
#include "media/MediaTrace.h"
#include "media/RtpLossRequest.h"
#include "media/STRU_CL_CL_PACKETS.h"
#include "media/STRU_CL_MS_NAT_ADDR_ID.h"
#include "media/STRU_CL_MS_RADIO_RES.h"
#include "platform/Log.h"

namespace {

// While a stream misses packets the loss reports look again this often.
constexpr int64_t kLossStepMs = 25;
constexpr int64_t kMicCheckMs = 800;
constexpr int64_t kReportMs = 1500;
constexpr int64_t kScheduleRestartMs = 1800000;
constexpr int kLostFrameBuffer = 1760;
constexpr uint16_t kEchoRequestType = 102;
constexpr uint16_t kRecvThreads = 1;

std::unique_ptr<CChatMediaLib>& Instance() {
  static std::unique_ptr<CChatMediaLib> instance;
  return instance;
}

}  // namespace

CChatMediaLib* CChatMediaLib::GetMediaLib() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<CChatMediaLib>();
  return instance.get();
}

void CChatMediaLib::ReleaseMediaLib(bool keep) {
  auto& instance = Instance();
  if (keep) {
    (void)instance.release();  // the caller keeps it alive
  } else {
    instance.reset();
  }
}

CChatMediaLib::CChatMediaLib(TransportMaker makeTransport)
    : makeTransport_(std::move(makeTransport)), radio_(this), svrCheck_(this) {}

CChatMediaLib::~CChatMediaLib() { Close(); }

int CChatMediaLib::Create(int roomId, int64_t userId, const char* nickName, const char* passwordMd5,
                          uint16_t mediaVersion) {
  roomId_ = roomId;
  userId_ = userId;
  // The MD5 text is copied by its real length, never past 32 characters.
  std::memset(passwordMd5_, 0, sizeof(passwordMd5_));
  if (passwordMd5) std::memcpy(passwordMd5_, passwordMd5, strnlen(passwordMd5, 32));
  std::memset(nickName_, 0, sizeof(nickName_));
  if (nickName) std::memcpy(nickName_, nickName, strnlen(nickName, 20));

  if (mediaVersion != kMediaVersion) {
    MEDIA_TRACE(1, "CChatMediaLib::Create: the client version not atching! awMediaVer:" << mediaVersion);
    Close();
    return 0;
  }
  if (created_) return 1;
  CRtpStackV2* stack = nullptr;
  if (CreateRtpStackV2(nullptr, &stack) < 0) return 0;
  if (!stack) {
    Close();
    return 0;
  }
  stack_ = stack;
  MEDIA_TRACE(3, "CChatMediaLib::Create: create object from dll Success! m_pRtpStack & m_pDnsSession!");
  trans_ = makeTransport_ ? makeTransport_() : nullptr;
  if (!trans_) {
    Close();
    return 0;
  }
  const CMediaSettings settings = CMediaSettings::Get();
  std::mt19937 random(static_cast<unsigned>(CBaseThread::GetSystemTime()));
  const int first = settings.localPortFirst;
  const int span = std::max(1, settings.localPortLast - first + 1);
  for (int attempt = 0; attempt < kPortTries; ++attempt) {
    trans_->Close();
    const auto port = static_cast<uint16_t>(first == 0 ? 0 : first + static_cast<int>(random() % span));
    // One receive thread to start with (the load check adds more past 4 Mbit/s): a second one
    // only took turns with the first, each datagram waking the one that was asleep.
    if (trans_->Open(nullptr, port, kRecvThreads, 1, 1)) break;
  }
  if (!trans_->IsOpened()) {
    Close();
    return 0;
  }
  trans_->SetRtpTransInfo(this, 6);
  unsigned capability = 0;
  if (stack_->Open() <= 0) {
    Close();
    return 0;
  }
  MEDIA_TRACE(3, "CChatMediaLib::Create: m_pRtpStack->Open Success!");
  stack_->GetLocalCapability(capability);
  if (!radio_.Create(stack_)) {
    Close();
    return 0;
  }
  UpdateServerFilter();
  created_ = true;
  mediaVersion_ = kMediaVersion;
  // The thread is owned and joined by Close, so a Close right after Create cannot free
  // what the thread is about to use.
  try {
    session_ = std::thread([this] { SessionLoop(); });
  } catch (const std::system_error&) {
    Close();
    return 0;
  }
  return 1;
}

void CChatMediaLib::SessionLoop() {
  CBaseThread::SetCurrentThreadName("media-session");
  int64_t start = CBaseThread::GetSystemTime();
  int64_t c800 = 0;
  int64_t c1500 = 0;
  while (created_) {
    const int64_t now = CBaseThread::GetSystemTime();
    const CRadioListen::LossPass loss = radio_.CheckPackLost();
    if (now > start + c800 * kMicCheckMs) {
      radio_.CheckMcsState();
      ++c800;
    }
    if (now > start + c1500 * kReportMs) {
      ++c1500;
      radio_.CheckState();
      if (c1500 % 2 == 1) {
        radio_.SendClMsStateReportRQ();
        svrCheck_.CheckWkr();
      } else {
        radio_.SendStateReportToPrivateMcs();
      }
      if (c1500 % 8 == 7) bandStat_.CalcBandWidth();
    }
    if (now > start + kScheduleRestartMs) {
      start = now;
      c800 = 0;
      c1500 = 0;
    }
    // Asleep until the next check is due (each runs once the time is strictly past its step),
    // the statistics are due, or, while a stream misses packets, the next loss pass. A gap that
    // the receive threads see opening rings the thread at once.
    int64_t due = std::min({start + c800 * kMicCheckMs, start + c1500 * kReportMs, start + kScheduleRestartMs}) + 1;
    due = std::min(due, loss.statsDueMs);
    if (loss.missing) due = std::min(due, now + kLossStepMs);
    sessionAlarm_.WaitUntil(due);
  }
}

void CChatMediaLib::Close() {
  created_ = false;
  sessionAlarm_.Ring();
  // The session thread cannot join itself: from there Close only ends the loop, and the
  // owner's Close (or the destructor) joins the thread and releases the rest.
  if (session_.get_id() == std::this_thread::get_id()) return;
  if (session_.joinable()) session_.join();
  radio_.SetRadioMicListenState(false);
  radio_.Close();
  svrCheck_.Close();
  if (stack_) stack_->Close();
  if (trans_) {
    trans_->Close();
    ReleasRtpNetTrans(trans_);
  }
  if (stack_) ReleaseRtpStackV2(&stack_);
  recordUser_ = 0;
  userId_ = 0;
  std::memset(passwordMd5_, 0, sizeof(passwordMd5_));
  std::memset(nickName_, 0, sizeof(nickName_));
}

void CChatMediaLib::SetUserSessionKey(int sessionKey) {
  sessionKey_ = sessionKey;
  MEDIA_TRACE(3, "CChatMediaLib::SetUserSessionKey session: " << sessionKey);
}

bool CChatMediaLib::SetCmsAddr(uint8_t micType, int16_t mic, const char* ipv4, uint16_t port) {
  // Setting a room server sends the first login at once, and a server may answer before
  // this call returns: its address is let through first. The second update drops the
  // address the new one replaced (or the new one, when it was refused).
  sockaddr_in next{};
  next.sin_family = AF_INET;
  next.sin_port = htons(port);
  if (ipv4 != nullptr && inet_pton(AF_INET, ipv4, &next.sin_addr) == 1) UpdateServerFilter(&next);
  const bool ok = radio_.SetMcsAddr(micType, mic, ipv4, port);
  UpdateServerFilter();
  return ok;
}

void CChatMediaLib::UpdateServerFilter(const sockaddr_in* extra) {
  if (!trans_) return;
  std::vector<sockaddr_in> servers = radio_.GetMcsAddrs();
  for (const sockaddr_in& a : svrCheck_.GetTaskAddrs()) servers.push_back(a);
  if (extra) servers.push_back(*extra);
  trans_->SetMediaServerAddrs(servers.data(), static_cast<int>(servers.size()));
}

int CChatMediaLib::SetGeneralCmd(int command, int a, int b) {
  if (!stack_) return 0;
  if (command == 101) return stack_->RtpStackCmd(1, a, b);
  if (command == 102) return stack_->RtpStackCmd(2, a, b);
  return 0;
}

int CChatMediaLib::SetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) {
  if (config.codecType == 7) config.perPacketTime = 40;
  return radio_.SetAudioConfig(micType, mic, config);
}

int CChatMediaLib::GetNetWorkState(uint16_t& bandwidth, uint16_t& delay, uint16_t& pingLoss, uint16_t& recvLoss) {
  bandwidth = radio_.GetCmsLoginState(0, 0) || radio_.IsSpeaking() ? bandStat_.m_wBandWidth.load() : 0;
  return radio_.GetRadioCmsState(delay, pingLoss, recvLoss);
}

int CChatMediaLib::GetSendChannelID(uint8_t media, int& channelId) {
  if (!stack_) return 0;
  channelId = static_cast<int>(radio_.GetSendChannelID(media));
  return 1;
}

int CChatMediaLib::GetSpeakerInfo(uint8_t micType, int16_t mic, int64_t& user, int& audioId, int& videoId) {
  if (mic < 0) return 0;
  user = radio_.GetCurrSpeaker(micType, mic);
  if (user > 0) {
    audioId = radio_.GetRtpChannelID(micType, mic, 0);
    videoId = radio_.GetRtpChannelID(micType, mic, 1);
  }
  return 1;
}

int CChatMediaLib::AddSvrCheckTask(STRU_SVR_ADDR_INFO& task) {
  // The session thread may ping the server as soon as the task is stored.
  sockaddr_in next{};
  if (CSvrCheck::TaskAddress(task, next)) UpdateServerFilter(&next);
  const int result = svrCheck_.AddSvrCheckTask(task);
  UpdateServerFilter();
  return result;
}

int CChatMediaLib::DelSvrCheckTask(int serverId) {
  const int result = svrCheck_.DelSvrCheckTask(serverId);
  UpdateServerFilter();
  return result;
}

int CChatMediaLib::BeginRecord(int64_t user, char* path, uint8_t kind, const char*) {
  if (!stack_ || user == 0 || path == nullptr) return 0;
  // Kind 1 records the sound only, any other kind sound and pictures.
  const int started = kind == 1 ? stack_->BeginRecAudio(user, path) : stack_->BeginRecMedia(user, path);
  if (started > 0) recordUser_ = user;
  return started;
}

void CChatMediaLib::StopRecord(int64_t user) {
  if (!stack_ || user == 0 || recordUser_ != user) return;
  stack_->StopRecMedia();
  recordUser_ = 0;
}

int CChatMediaLib::GetRecordInfo(int64_t user, uint8_t& kind) {
  if (!stack_ || user == 0 || recordUser_ != user) return 0;
  kind = static_cast<uint8_t>(stack_->GetCurrRecType());
  return 1;
}

uint16_t CChatMediaLib::GetLocalPort() { return trans_ ? trans_->GetBindedPort() : 0; }

int CChatMediaLib::SendCtrlDataToMcs(uint8_t micType, int16_t mic, const char* data, int length, bool needEcho,
                                     uint8_t flag) {
  const sockaddr_in to = radio_.GetMcsAddr(micType, mic);
  if (to.sin_port == 0) return 0;
  return SendUdpCtrlData(data, length, to, needEcho, flag);
}

int CChatMediaLib::SendUdpCtrlData(const char* data, int length, const sockaddr_in& to, bool needEcho, uint8_t flag) {
  if (!trans_) return 0;
  if (needEcho) return trans_->SendDataByRtpNeedEcho(data, length, &to, flag);
  return trans_->SendDataByRtp(data, length, &to, flag);
}

int CChatMediaLib::SendRawData(const char* datagram, int length, const sockaddr_in& to) {
  if (!trans_) return 0;
  return trans_->SendRtpData(datagram, length, &to);
}

void CChatMediaLib::SendLoginMsRQ(uint8_t micType, int16_t mic) {
  STRU_CL_MS_LOGIN_RQ rq;
  rq.roomId = roomId_;
  rq.userId = userId_;
  rq.sessionKey = sessionKey_;
  rq.fixedA = 0;
  rq.fixedB = 1;
  rq.fixedC = 150;
  rq.mediaVersion = kMediaVersion;
  rq.micType = micType;
  rq.mic = mic;
  char buffer[1024];
  const int length = rq.Pack(buffer, sizeof(buffer));
  // A debugging line of the original engine: it goes to the engine's trace, not to stdout
  // (where it broke the benchmarks' JSON output).
  MEDIA_TRACE(3, "CChatMediaLib::SendLoginMsRQ: lnPackLen length=" << length);
  if (length > 0) SendCtrlDataToMcs(micType, mic, buffer, length, true, 0);
}

void CChatMediaLib::SendRadioResRQ(uint8_t micType, int16_t mic, uint8_t operation, uint32_t bandwidth) {
  STRU_CL_MS_RADIO_RES_RQ rq;
  rq.roomId = roomId_;
  rq.userId = userId_;
  rq.sessionKey = sessionKey_;
  rq.operation = operation;
  rq.bandwidth = bandwidth;
  rq.micType = micType;
  rq.mic = mic;
  char buffer[1024];
  const int length = rq.Pack(buffer, sizeof(buffer));
  if (length > 0) SendCtrlDataToMcs(micType, mic, buffer, length, true, 0);
}

void CChatMediaLib::OnRecvUdpData(char* payload, int length, sockaddr_in* from) {
  if (!created_ || !from) return;
  // Nothing is read before the 2-byte type is there.
  const int type = MediaCtrlRecord::PeekType(payload, length);
  if (type < 0) return;
  if (DealUdpData(static_cast<uint16_t>(type), payload, length, from)) return;
  if (radio_.DealUdpData(static_cast<uint16_t>(type), payload, length, from)) return;
  if (svrCheck_.DealUdpData(static_cast<uint16_t>(type), payload, length)) return;
  MEDIA_TRACE(0, "CChatMediaLib::OnRecvUdpData packet type not handled: " << type);
}

bool CChatMediaLib::DealUdpData(uint16_t type, const char* payload, int length, sockaddr_in* from) {
  switch (type) {
    case STRU_CL_MS_LOGIN_RS::kType: {
      STRU_CL_MS_LOGIN_RS rs;
      if (rs.UnPack(payload, length)) radio_.DealLoginMsRs(rs, from);
      return true;
    }
    case STRU_CL_MS_NAT_ADDR_ID::kType: {
      STRU_CL_MS_NAT_ADDR_ID notice;
      notice.UnPack(payload, length);
      return true;
    }
    case STRU_CL_MS_STATE_REPORT_RS::kType: {
      STRU_CL_MS_STATE_REPORT_RS rs;
      if (!rs.UnPack(payload, length)) return true;
      radio_.DealClMsStateReportRs(rs, from);
      if (rs.micType == 0) {
        const auto roundTrip = static_cast<uint16_t>(CBaseNetWork::GetTickCount() - rs.sendTime);
        roundTrip_ = roundTrip;
        float sendRate = 0, recvRate = 0;
        if (trans_) trans_->GetFluxCount(sendRate, recvRate);
        bandStat_.AddNetState(static_cast<int>(sendRate), roundTrip);
      }
      return true;
    }
    case STRU_CL_CL_RTP_PACK_LOST_ID::kType: {
      // The whole record must be there before the request is served.
      STRU_CL_CL_RTP_PACK_LOST_ID lost;
      if (!lost.UnPack(payload, length) || !stack_ || !trans_) return true;
      char frame[kLostFrameBuffer];
      int frameLength = sizeof(frame);
      if (stack_->GetLostFrame(static_cast<unsigned>(lost.ssrc), lost.sequence, frame, frameLength) &&
          frameLength > 0) {
        trans_->SendRtpData(frame, frameLength, from);
      }
      return true;
    }
    case STRU_CL_CL_STATE_REPORT_RQ::kType: {
      STRU_CL_CL_STATE_REPORT_RQ rq;
      rq.UnPack(payload, length);
      return true;
    }
    case STRU_CL_CL_STATE_REPORT_RS::kType: {
      STRU_CL_CL_STATE_REPORT_RS rs;
      rs.UnPack(payload, length);
      return true;
    }
    case kEchoRequestType:
      if (trans_) trans_->SendDataByRtpNeedEcho(payload, length, from, 1);
      return true;
    default:
      return false;
  }
}

void CChatMediaLib::OnRecvRtpData(CRtpDataFrame* packet, sockaddr_in* from) {
  if (!created_ || !packet || !stack_) return;
  if (packet->GetPayloadType() == ePayloadLostReq) {
    RtpLossRequest request;
    if (!request.Read(*packet) || !from || !trans_) return;
    if (!radio_.CanSendLostFrame(request.userId, roundTrip_)) return;
    char frame[kLostFrameBuffer];
    int frameLength = sizeof(frame);
    if (stack_->GetLostFrame(request.ssrc, request.sequence, frame, frameLength) && frameLength > 0) {
      trans_->SendRtpData(frame, frameLength, from);
    }
    return;
  }
  // Packets went missing: the session thread's loss reports start looking at them.
  if (stack_->InsertRtpFrame(packet->GetBuffer(), packet->GetFrameDataLen()) == 2) sessionAlarm_.Ring();
}
