#pragma once

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/CCriticalSection.h"
#include "foundation/RoomMediaRecords.h"
#include "media/CMicResManage.h"
#include "media/CPingState.h"
#include "media/STRU_CL_MS_LOGIN.h"
#include "media/STRU_CL_MS_STATE_REPORT.h"

class IMediaLibLink;
class IRtpStackV2;
class IUserMediaFilter;

// Everything the engine knows per microphone, and the talk with the media servers about
// them: login, listen and stop requests, state reports, loss requests and ping statistics.
// Microphone types: 0 the room's (served by the room's media server), 1 a second table
// of two, 2 private microphones with a media server each.
class CRadioListen {
 public:
  static constexpr int kRoomMics = 3;
  static constexpr int kSecondMics = 2;
  static constexpr int kPrivateMics = 15;
  static constexpr int32_t kDefaultJitterDelay = 2200;
  // A missing room packet is requested once it lies this far behind the newest, which
  // leaves 550 ms for the request and the resend before playout at the default delay.
  static constexpr int kLossRequestAge = 1650;
  static constexpr int kLossRequestHeadroom = kDefaultJitterDelay - kLossRequestAge;

  explicit CRadioListen(IMediaLibLink* owner);
  CRadioListen(const CRadioListen&) = delete;
  CRadioListen& operator=(const CRadioListen&) = delete;

  int Create(IRtpStackV2* stack);
  void Close();

  void SetMicCount(uint8_t micType, int16_t count);
  void SetMadiaFilterPtr(uint8_t micType, int16_t mic, IUserMediaFilter* filter);
  void SetRadioMicListenState(bool on);
  bool GetRadioMicListenState();
  bool SetPrivateMicListenState(int16_t mic, bool on);
  bool GetPrivateMicListenState(int16_t mic);
  bool SetMcsAddr(uint8_t micType, int16_t mic, const char* ipv4, uint16_t port);
  // The media server of a microphone; port 0 when there is none.
  sockaddr_in GetMcsAddr(uint8_t micType, int16_t mic);
  // Every media server address set, for the transport's sender filter.
  std::vector<sockaddr_in> GetMcsAddrs();
  bool GetCmsLoginState(uint8_t micType, int16_t mic);
  int SetSpeakerInfo(uint8_t micType, int16_t mic, int64_t user, int32_t audioId, int32_t videoId);
  int64_t GetCurrSpeaker(uint8_t micType, int16_t mic);
  int32_t GetRtpChannelID(uint8_t micType, int16_t mic, uint8_t media);
  void SetDevPlayState(uint8_t micType, int16_t mic, uint8_t media, bool on);
  bool GetDevPlayState(uint8_t micType, int16_t mic, uint8_t media);
  int SetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config);
  int GetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config);
  int SetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config);
  int GetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config);
  void SetDevSendState(uint8_t media, bool on);
  bool GetDevSendState(uint8_t media);
  bool IsSpeakUser(int64_t user, uint8_t& micType, int16_t& mic);
  bool CanSendLostFrame(int64_t user, int roundTripMs);
  int BeginSpeak(uint8_t micType, int16_t mic);
  int StopSpeak(uint8_t micType, int16_t mic);
  unsigned GetSendChannelID(uint8_t media);
  bool IsSpeaking();

  // Session-thread passes.
  void CheckMcsState();
  void CheckPackLost();
  void CheckState();
  void SendClMsStateReportRQ();
  int SendStateReportToPrivateMcs();

  // Replies: the listen reply (33; other types are not taken), the login reply and the
  // state-report reply.
  bool DealUdpData(uint16_t type, const char* payload, int length, const sockaddr_in* from);
  void DealLoginMsRs(const STRU_CL_MS_LOGIN_RS& reply, const sockaddr_in* from);
  void DealClMsStateReportRs(const STRU_CL_MS_STATE_REPORT_RS& reply, const sockaddr_in* from);

  // With ping data from the room server: half its mean round trip, its ping loss and the
  // receive loss, answers 1; otherwise 1000, 100, 100 and 0.
  int GetRadioCmsState(uint16_t& delay, uint16_t& pingLoss, uint16_t& recvLoss);
  int32_t GetJitterDelay();
  // The age at which a missing room packet is requested: kLossRequestAge, or earlier when
  // the room server set a shorter jitter delay, so the resend can still be played.
  int LossRequestAge();

 private:
  struct ServerState {
    bool loggedIn = false;
    bool listenWanted = false;
    bool listening = false;
    bool speaking = false;  // the local user speaks on this server's microphone
    CPingState ping;
    sockaddr_in addr{};
  };

  CMicResManage* Table(uint8_t micType);
  bool Listened(uint8_t micType, int16_t mic);
  int CreateRecvChannel(uint8_t micType, int16_t mic, int64_t user, uint8_t media);
  void AddSpeakerEndpoint(uint8_t micType, int16_t mic, int64_t user);
  void CheckRadioMicPackLost();
  void StateMicRecvCnt();
  void SendPackLostID(uint8_t micType, int16_t mic, uint8_t media, uint32_t ssrc, const uint16_t* seqs,
                      const uint16_t* ages, int count);
  bool SpeakingOnRoom() const { return speaking_ && speakMicType_ != 2; }

  IMediaLibLink* owner_;
  IRtpStackV2* stack_ = nullptr;
  std::array<CMicResManage, 3> tables_;
  ServerState room_;
  std::array<ServerState, kPrivateMics> private_;
  bool speaking_ = false;
  uint8_t speakMicType_ = 0;
  int16_t speakMic_ = 0;
  bool sendState_[2] = {true, true};
  int32_t jitterDelay_ = kDefaultJitterDelay;
  std::map<int64_t, int64_t> history_;  // former speaker -> when it stopped, ms
  int64_t lastLoginMs_ = 0;
  CCriticalSection lock_;

  // Reception statistics, under their own lock (always taken inside the main lock).
  CCriticalSection statsLock_;
  std::vector<STRU_CL_CHANNEL_STATE> roomStates_;
  std::map<int32_t, STRU_CL_CHANNEL_STATE> privateStates_;
  int64_t statsTimeMs_ = 0;
  uint16_t recvLossPercent_ = 0;
};
