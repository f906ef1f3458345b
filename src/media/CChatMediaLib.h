#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "foundation/RoomMediaRecords.h"
#include "media/CEngineAlarm.h"
#include "media/CNetBandStat.h"
#include "media/CRadioListen.h"
#include "media/CSvrCheck.h"
#include "media/IMediaLibLink.h"
#include "media/IRtpNetTrans.h"

class CRtpStackV2;
class IUserMediaFilter;

// The top of the media engine: logs in to a room's media server, listens to its
// microphones and keeps the media flowing. It owns the RTP stack and the UDP transport,
// receives every datagram as the transport's event sink, and runs the session thread that
// paces logins, listen requests, loss requests, state reports and the bandwidth estimate.
// One instance per process, reached through GetMediaLib.
//
// Threads:
// - The owner's thread (the main thread, through CChatMediaLibV1) calls every public
//   operation except the IRtpTransEvent ones, one call at a time. It alone makes and
//   releases the stack and the transport: Create sets stack_ and trans_ before any engine
//   thread starts, Close clears them after the session thread is joined and the
//   transport's threads have ended, so those two pointers need no lock.
// - The session thread (started by Create, joined by Close) runs the timed passes of
//   radio_, svrCheck_ and bandStat_. It sleeps until the next pass is due; a receive thread
//   that sees packets go missing rings sessionAlarm_ so the loss reports start at once.
// - The transport's receive threads call OnRecvUdpData and OnRecvRtpData concurrently.
// radio_, svrCheck_ and bandStat_ guard their own state; roomId_, userId_, sessionKey_,
// created_ and roundTrip_ are single atomic values. The transport lets a media server's
// datagrams through only once its address is in the transport's filter, so the filter is
// widened before anything is sent to a new server.
class CChatMediaLib : public IRtpTransEvent, public IMediaLibLink {
 public:
  static constexpr uint16_t kMediaVersion = 29;
  // Local ports are tried this many times before Create gives up.
  static constexpr int kPortTries = 10;
  // Makes the UDP transport; released with ReleasRtpNetTrans. Tests put a recording
  // transport in place of the real one.
  using TransportMaker = std::function<IRtpNetTrans*()>;

  static CChatMediaLib* GetMediaLib();
  // Forgets the instance and, unless keep is set, destroys it.
  static void ReleaseMediaLib(bool keep);

  explicit CChatMediaLib(TransportMaker makeTransport = CreateRtpNetTrans);
  ~CChatMediaLib() override;
  CChatMediaLib(const CChatMediaLib&) = delete;
  CChatMediaLib& operator=(const CChatMediaLib&) = delete;

  int Create(int roomId, int64_t userId, const char* nickName, const char* passwordMd5, uint16_t mediaVersion);
  bool IsCreated() const { return created_; }
  // Stops the session thread and releases the stack and the transport. On the session thread
  // it only ends the session loop; the owner's Close joins the thread.
  void Close();
  void SetUserSessionKey(int sessionKey);
  bool SetCmsAddr(uint8_t micType, int16_t mic, const char* ipv4, uint16_t port);
  bool GetCmsLoginState(uint8_t micType, int16_t mic) { return radio_.GetCmsLoginState(micType, mic); }
  void SetMadiaFilterPtr(uint8_t micType, int16_t mic, IUserMediaFilter* filter) {
    radio_.SetMadiaFilterPtr(micType, mic, filter);
  }
  void SetRadioMicListenState(bool on) { radio_.SetRadioMicListenState(on); }
  bool GetRadioMicListenState() { return radio_.GetRadioMicListenState(); }
  bool SetPrivateMicListenState(int16_t mic, bool on) { return radio_.SetPrivateMicListenState(mic, on); }
  bool GetPrivateMicListenState(int16_t mic) { return radio_.GetPrivateMicListenState(mic); }
  int SetGeneralCmd(int command, int a, int b);
  void SetMicCount(uint8_t micType, int16_t count) { radio_.SetMicCount(micType, count); }
  int SetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config);
  int GetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) {
    return radio_.GetAudioConfig(micType, mic, config);
  }
  int GetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) {
    return radio_.GetVideoConfig(micType, mic, config);
  }
  int SetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) {
    return radio_.SetVideoConfig(micType, mic, config);
  }
  int GetNetWorkState(uint16_t& bandwidth, uint16_t& delay, uint16_t& pingLoss, uint16_t& recvLoss);
  int BeginSpeak(uint8_t micType, int16_t mic) { return radio_.BeginSpeak(micType, mic); }
  bool IsSpeakUser(int64_t user, uint8_t& micType, int16_t& mic) { return radio_.IsSpeakUser(user, micType, mic); }
  int StopSpeak(uint8_t micType, int16_t mic) { return mic < 0 ? 0 : radio_.StopSpeak(micType, mic); }
  int GetSendChannelID(uint8_t media, int& channelId);
  void SetDevSendState(uint8_t media, bool on) { radio_.SetDevSendState(media, on); }
  bool GetDevSendState(uint8_t media) { return radio_.GetDevSendState(media); }
  int64_t GetCurrSpeaker(uint8_t micType, int16_t mic) { return mic < 0 ? 0 : radio_.GetCurrSpeaker(micType, mic); }
  int SetSpeakerInfo(uint8_t micType, int16_t mic, int64_t user, int audioId, int videoId) {
    return mic < 0 ? 0 : radio_.SetSpeakerInfo(micType, mic, user, audioId, videoId);
  }
  int GetSpeakerInfo(uint8_t micType, int16_t mic, int64_t& user, int& audioId, int& videoId);
  void SetDevPlayState(uint8_t micType, int16_t mic, uint8_t media, bool on) {
    radio_.SetDevPlayState(micType, mic, media, on);
  }
  bool GetDevPlayState(uint8_t micType, int16_t mic, uint8_t media) {
    return radio_.GetDevPlayState(micType, mic, media);
  }
  int AddSvrCheckTask(STRU_SVR_ADDR_INFO& task);
  int GetSvrCheckState(int serverId, uint16_t& delay, uint16_t& loss) {
    return svrCheck_.GetSvrCheckState(serverId, delay, loss);
  }
  int DelSvrCheckTask(int serverId);
  // Recording of a speaker is the stack's: these forward to it (the stack of this client
  // records nothing, so BeginRecord answers 0 and nothing is ever being recorded).
  int BeginRecord(int64_t user, char* path, uint8_t kind, const char* extra);
  void StopRecord(int64_t user);
  int GetRecordInfo(int64_t user, uint8_t& kind);

  // IRtpTransEvent, from the transport's receive threads.
  void OnRecvUdpData(char* payload, int length, sockaddr_in* from) override;
  void OnRecvRtpData(CRtpDataFrame* packet, sockaddr_in* from) override;

  // IMediaLibLink.
  int32_t GetRoomId() override { return roomId_; }
  int64_t GetUserId() override { return userId_; }
  int32_t GetSessionKey() override { return sessionKey_; }
  uint16_t GetBandWidth() override { return bandStat_.m_wBandWidth; }
  uint16_t GetRoundTripTime() override { return roundTrip_; }
  int SendCtrlDataToMcs(uint8_t micType, int16_t mic, const char* data, int length, bool needEcho,
                        uint8_t flag) override;
  int SendUdpCtrlData(const char* data, int length, const sockaddr_in& to, bool needEcho, uint8_t flag) override;
  int SendRawData(const char* datagram, int length, const sockaddr_in& to) override;
  void SendLoginMsRQ(uint8_t micType, int16_t mic) override;
  void SendRadioResRQ(uint8_t micType, int16_t mic, uint8_t operation, uint32_t bandwidth) override;

  // The local port the transport is bound to (0 while closed).
  uint16_t GetLocalPort();
  // The jitter delay receive channels are made with.
  int32_t GetJitterDelay() { return radio_.GetJitterDelay(); }

 private:
  void SessionLoop();
  bool DealUdpData(uint16_t type, const char* payload, int length, sockaddr_in* from);
  // Lets the transport take datagrams from every media server now set and from `extra`
  // (a server about to be set), and no others.
  void UpdateServerFilter(const sockaddr_in* extra = nullptr);

  std::atomic<int32_t> roomId_{0};
  std::atomic<int64_t> userId_{0};
  std::atomic<int32_t> sessionKey_{0};
  char passwordMd5_[33] = {};
  char nickName_[21] = {};
  uint16_t mediaVersion_ = 0;
  std::atomic<bool> created_{false};
  std::atomic<uint16_t> roundTrip_{0};

  const TransportMaker makeTransport_;
  CRtpStackV2* stack_ = nullptr;
  IRtpNetTrans* trans_ = nullptr;
  CRadioListen radio_;
  CSvrCheck svrCheck_;
  CNetBandStat bandStat_;
  std::atomic<int64_t> recordUser_{0};
  CEngineAlarm sessionAlarm_;
  std::thread session_;
};
