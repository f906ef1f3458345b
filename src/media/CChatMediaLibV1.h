/*
 * Gives the application a single object for driving the media library while holding no state but a
 * pointer to a CChatMediaLib. Operations on rooms, microphones, speakers, recording and server
 * checks are declared for forwarding. Those for local capture devices, the capture mode and the
 * media player are answered in place, so they behave the same whether or not an instance exists.
 */
#pragma once

#include <cstdint>

#include "media/IWydMediaLib.h"

// The forward declaration is enough because only a pointer is held here; code that calls through
// lib_ needs the full type.
class CChatMediaLib;

// The application's handle on the library: forwards every operation to the instance.
class CChatMediaLibV1 : public IWydMediaLib {
 public:
  bool Init();
  int Uninit(bool keep);

  int Create(int roomId, int64_t userId, const char* nickName, const char* passwordMd5, uint16_t mediaVersion) override;
  bool IsCreated() override;
  void Close() override;
  void SetUserSessionKey(int sessionKey) override;
  bool SetCmsAddr(uint8_t micType, int16_t mic, const char* ipv4, uint16_t port) override;
  bool GetCmsLoginState(uint8_t micType, int16_t mic) override;
  void SetRadioMicListenState(bool on) override;
  bool GetRadioMicListenState() override;
  bool SetPrivateMicListenState(int16_t mic, bool on) override;
  bool GetPrivateMicListenState(int16_t mic) override;
  void SetMadiaFilterPtr(uint8_t micType, int16_t mic, IUserMediaFilter* filter) override;
  void SetMicCount(uint8_t micType, int16_t count) override;
  int SetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) override;
  int GetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) override;
  int SetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) override;
  int GetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) override;
  int GetNetWorkState(uint16_t& bandwidth, uint16_t& delay, uint16_t& pingLoss, uint16_t& recvLoss) override;
  int BeginSpeak(uint8_t micType, int16_t mic) override;
  bool IsSpeakUser(int64_t userId, uint8_t& micType, int16_t& mic) override;
  int StopSpeak(uint8_t micType, int16_t mic) override;
  int GetSendChannelID(uint8_t media, int& channelId) override;
  void SetDevSendState(uint8_t media, bool on) override;
  bool GetDevSendState(uint8_t media) override;
  // Accepted and dropped: the empty bodies satisfy the interface without touching lib_, so a call
  // at any time has no effect.
  void SetCapMode(int) override {}
  void ShowMediaPlayer(int) override {}
  int SetGeneralCmd(int command, int a, int b) override;
  // The capture operations report 0 without opening anything, so there is no state that
  // CloseAudioCapture or CloseVideoCapture would have to undo.
  int OpenAudioCapture(uint32_t) override { return 0; }
  int AudioCapIsOpened() override { return 0; }
  void CloseAudioCapture() override {}
  int OpenVideoCapture(char*, uint16_t) override { return 0; }
  int IsHaveVideoDevice() override { return 0; }
  int VideoCapIsOpened() override { return 0; }
  void CloseVideoCapture() override {}
  // The answer is 0 and neither array is written, so a caller must not read names or flags from
  // them afterwards.
  int GetVideoDevList(char (*)[1024], bool*, int) override { return 0; }
  int SetSpeakerInfo(uint8_t micType, int16_t mic, int64_t userId, int audioId, int videoId) override;
  int GetSpeakerInfo(uint8_t micType, int16_t mic, int64_t& userId, int& audioId, int& videoId) override;
  int64_t GetCurrSpeaker(uint8_t micType, int16_t mic) override;
  void SetDevPlayState(uint8_t micType, int16_t mic, uint8_t media, bool on) override;
  bool GetDevPlayState(uint8_t micType, int16_t mic, uint8_t media) override;
  int BeginRecord(int64_t userId, char* path, uint8_t kind, const char* extra) override;
  void StopRecord(int64_t userId) override;
  int GetRecordInfo(int64_t userId, uint8_t& kind) override;
  int AddSvrCheckTask(STRU_SVR_ADDR_INFO& task) override;
  int GetSvrCheckState(int serverId, uint16_t& delay, uint16_t& loss) override;
  int DelSvrCheckTask(int serverId) override;
  // The data is neither read nor kept, so the buffer stays entirely with the caller.
  void SetCaptureData(uint8_t, char*, uint32_t, bool) override {}

 private:
  // Null at construction. As a raw pointer it is not released when the handle is destroyed, and a
  // copied handle would share the same instance.
  CChatMediaLib* lib_ = nullptr;
};
