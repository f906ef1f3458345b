#pragma once

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/RoomMediaRecords.h"
#include "media/CMicResManage.h"
#include "media/CPingState.h"
#include "media/STRU_CL_MS_LOGIN.h"
#include "media/STRU_CL_MS_STATE_REPORT.h"
#include "platform/Mutex.h"

class IMediaLibLink;
class IRtpStackV2;
class IUserMediaFilter;

// Everything the engine knows per microphone, and the talk with the media servers about
// them: login, listen and stop requests, state reports, loss requests and ping statistics.
// Microphone types: 0 the room's (served by the room's media server), 1 a second table
// of two, 2 private microphones with a media server each.
//
// Threads: the owner's thread, the session thread and the transport's receive threads call
// in concurrently; lock_ guards the state. Calls to the owner (IMediaLibLink) are made with
// lock_ held, and the owner's send paths read a server's address back (GetMcsAddr): the
// addresses have a lock of their own, addrLock_, always taken after lock_ or alone. A public
// operation that another one also needs has a `…Locked()` form that runs with lock_ held.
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
  // The media server of a microphone; port 0 when there is none. Takes addrLock_ only.
  sockaddr_in GetMcsAddr(uint8_t micType, int16_t mic) EXCLUDES(addrLock_);
  // Every media server address set, for the transport's sender filter. Takes addrLock_ only.
  std::vector<sockaddr_in> GetMcsAddrs() EXCLUDES(addrLock_);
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
  // One pass of the loss reports and the receive statistics: whether a watched stream still
  // misses packets (the reports then want another pass soon) and when the statistics fall due.
  struct LossPass {
    bool missing = false;
    int64_t statsDueMs = 0;
  };
  LossPass CheckPackLost();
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
  };

  CMicResManage* Table(uint8_t micType) REQUIRES(lock_);
  bool Listened(uint8_t micType, int16_t mic) REQUIRES(lock_);
  int CreateRecvChannel(uint8_t micType, int16_t mic, int64_t user, uint8_t media) REQUIRES(lock_);
  void AddSpeakerEndpoint(uint8_t micType, int16_t mic, int64_t user) REQUIRES(lock_);
  // Whether a watched stream misses packets after the reports.
  bool CheckRadioMicPackLost() EXCLUDES(lock_);
  // Returns when the statistics are next due.
  int64_t StateMicRecvCnt() EXCLUDES(lock_);
  void SendPackLostID(uint8_t micType, int16_t mic, uint8_t media, uint32_t ssrc, const uint16_t* seqs,
                      const uint16_t* ages, int count) REQUIRES(lock_);
  bool SpeakingOnRoom() const REQUIRES(lock_) { return speaking_ && speakMicType_ != 2; }
  int SetSpeakerInfoLocked(uint8_t micType, int16_t mic, int64_t user, int32_t audioId, int32_t videoId)
      REQUIRES(lock_);
  int StopSpeakLocked(uint8_t micType, int16_t mic) REQUIRES(lock_);
  void CheckMcsStateLocked() REQUIRES(lock_);
  int LossRequestAgeLocked() REQUIRES(lock_);
  // Microphone type 0 (mic ignored) or 2 with a mic in range.
  void SetAddr(uint8_t micType, int16_t mic, const sockaddr_in& addr) EXCLUDES(addrLock_);

  IMediaLibLink* const owner_;
  platform::Mutex lock_;
  IRtpStackV2* stack_ GUARDED_BY(lock_) = nullptr;
  std::array<CMicResManage, 3> tables_ GUARDED_BY(lock_);
  ServerState room_ GUARDED_BY(lock_);
  std::array<ServerState, kPrivateMics> private_ GUARDED_BY(lock_);
  bool speaking_ GUARDED_BY(lock_) = false;
  uint8_t speakMicType_ GUARDED_BY(lock_) = 0;
  int16_t speakMic_ GUARDED_BY(lock_) = 0;
  bool sendState_[2] GUARDED_BY(lock_) = {true, true};
  int32_t jitterDelay_ GUARDED_BY(lock_) = kDefaultJitterDelay;
  std::map<int64_t, int64_t> history_ GUARDED_BY(lock_);  // former speaker -> when it stopped, ms
  int64_t lastLoginMs_ GUARDED_BY(lock_) = 0;

  // Reception statistics.
  std::vector<STRU_CL_CHANNEL_STATE> roomStates_ GUARDED_BY(lock_);
  std::map<int32_t, STRU_CL_CHANNEL_STATE> privateStates_ GUARDED_BY(lock_);
  int64_t statsTimeMs_ GUARDED_BY(lock_) = 0;
  uint16_t recvLossPercent_ GUARDED_BY(lock_) = 0;

  // The media servers' addresses, written with both locks held.
  platform::Mutex addrLock_ ACQUIRED_AFTER(lock_);
  sockaddr_in roomAddr_ GUARDED_BY(addrLock_) = {};
  std::array<sockaddr_in, kPrivateMics> privateAddrs_ GUARDED_BY(addrLock_) = {};
};
