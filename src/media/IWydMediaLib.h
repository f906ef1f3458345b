/*
 * Declares the calls by which the application drives media: identity and server addresses,
 * listening and play switches, speakers, capture, recording and server checks. Calls about a
 * microphone name it by type and index together, and a further media byte selects its audio or
 * video. Queries with several results hand them back through reference parameters. Decoded frames
 * do not come back through these calls; they reach the registered IUserMediaFilter.
 */
#pragma once

#include <cstdint>

#include "foundation/RoomMediaRecords.h"

class IUserMediaFilter;

// The media library as the application sees it. Microphone types: 0 the room's, 1 a second
// table, 2 private microphones; media 0 audio, 1 video.
class IWydMediaLib {
 public:
  virtual int Create(int roomId, int64_t userId, const char* nickName, const char* passwordMd5,
                     uint16_t mediaVersion) = 0;
  virtual bool IsCreated() = 0;
  virtual void Close() = 0;
  virtual void SetUserSessionKey(int sessionKey) = 0;
  virtual bool SetCmsAddr(uint8_t micType, int16_t mic, const char* ipv4, uint16_t port) = 0;
  virtual bool GetCmsLoginState(uint8_t micType, int16_t mic) = 0;
  virtual void SetRadioMicListenState(bool on) = 0;
  virtual bool GetRadioMicListenState() = 0;
  virtual bool SetPrivateMicListenState(int16_t mic, bool on) = 0;
  virtual bool GetPrivateMicListenState(int16_t mic) = 0;
  // The filter is a bare pointer whose DrawMediaData runs on the render threads, so it must
  // outlive every call those threads may still make.
  virtual void SetMadiaFilterPtr(uint8_t micType, int16_t mic, IUserMediaFilter* filter) = 0;
  virtual void SetMicCount(uint8_t micType, int16_t count) = 0;
  // The config is a non-const reference, so a temporary cannot be passed.
  virtual int SetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) = 0;
  virtual int GetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) = 0;
  virtual int SetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) = 0;
  virtual int GetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) = 0;
  virtual int GetNetWorkState(uint16_t& bandwidth, uint16_t& delay, uint16_t& pingLoss, uint16_t& recvLoss) = 0;
  virtual int BeginSpeak(uint8_t micType, int16_t mic) = 0;
  // Looks up from user to microphone, the opposite direction to GetCurrSpeaker.
  virtual bool IsSpeakUser(int64_t userId, uint8_t& micType, int16_t& mic) = 0;
  virtual int StopSpeak(uint8_t micType, int16_t mic) = 0;
  virtual int GetSendChannelID(uint8_t media, int& channelId) = 0;
  virtual void SetDevSendState(uint8_t media, bool on) = 0;
  virtual bool GetDevSendState(uint8_t media) = 0;
  virtual void SetCapMode(int mode) = 0;
  virtual void ShowMediaPlayer(int show) = 0;
  virtual int SetGeneralCmd(int command, int a, int b) = 0;
  virtual int OpenAudioCapture(uint32_t device) = 0;
  virtual int AudioCapIsOpened() = 0;
  virtual void CloseAudioCapture() = 0;
  virtual int OpenVideoCapture(char* device, uint16_t index) = 0;
  virtual int IsHaveVideoDevice() = 0;
  virtual int VideoCapIsOpened() = 0;
  virtual void CloseVideoCapture() = 0;
  // The row width of 1024 chars, terminator included, is part of the parameter type. Neither array
  // carries its length, so both need room for count entries.
  virtual int GetVideoDevList(char (*names)[1024], bool* flags, int count) = 0;
  virtual int SetSpeakerInfo(uint8_t micType, int16_t mic, int64_t userId, int audioId, int videoId) = 0;
  virtual int GetSpeakerInfo(uint8_t micType, int16_t mic, int64_t& userId, int& audioId, int& videoId) = 0;
  virtual int64_t GetCurrSpeaker(uint8_t micType, int16_t mic) = 0;
  // For example, micType 2, mic 3, media 0 addresses the audio of private microphone 3.
  virtual void SetDevPlayState(uint8_t micType, int16_t mic, uint8_t media, bool on) = 0;
  virtual bool GetDevPlayState(uint8_t micType, int16_t mic, uint8_t media) = 0;
  // The path is a mutable char*, so a string literal or c_str() result needs a writable copy.
  virtual int BeginRecord(int64_t userId, char* path, uint8_t kind, const char* extra) = 0;
  virtual void StopRecord(int64_t userId) = 0;
  virtual int GetRecordInfo(int64_t userId, uint8_t& state) = 0;
  virtual int AddSvrCheckTask(STRU_SVR_ADDR_INFO& task) = 0;
  virtual int GetSvrCheckState(int serverId, uint16_t& delay, uint16_t& loss) = 0;
  virtual int DelSvrCheckTask(int serverId) = 0;
  virtual void SetCaptureData(uint8_t media, char* data, uint32_t length, bool flag) = 0;
  virtual ~IWydMediaLib() = default;
};
