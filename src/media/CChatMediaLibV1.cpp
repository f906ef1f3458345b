/*
 * Forwards each call to the process-wide CChatMediaLib through lib_, a borrowed pointer that Init
 * sets and Uninit clears. While lib_ is null, calls do nothing or answer 0 or false, and reference
 * arguments keep their old values; IsCreated alone asks the singleton directly. The usual order is
 * Init, Create, the room calls, Close, Uninit. Nothing here locks, so calls come one at a time
 * from the owner's thread.
 */
#include "media/CChatMediaLibV1.h"

#include "media/CChatMediaLib.h"

// The first call in the process constructs the engine; later calls pick up the same instance until
// it is released.
bool CChatMediaLibV1::Init() {
  lib_ = CChatMediaLib::GetMediaLib();
  return lib_ != nullptr;
}

// Without keep the engine is destroyed, which closes it and joins its session thread. With keep it
// stays alive, still running if it was, but is no longer reachable from here: the next Init gets a
// new instance.
int CChatMediaLibV1::Uninit(bool keep) {
  CChatMediaLib::ReleaseMediaLib(keep);
  lib_ = nullptr;
  return 1;
}

// Answers 1 on success. The version must equal kMediaVersion: passing 28 instead of 29 closes even
// a running engine and answers 0. On an engine already created, the new room and user are stored
// and 1 is returned without reopening anything.
int CChatMediaLibV1::Create(int roomId, int64_t userId, const char* nickName, const char* passwordMd5,
                            uint16_t mediaVersion) {
  return lib_ ? lib_->Create(roomId, userId, nickName, passwordMd5, mediaVersion) : 0;
}
// Constructs an idle engine if none exists, and then answers false.
bool CChatMediaLibV1::IsCreated() { return CChatMediaLib::GetMediaLib()->IsCreated(); }
// Keeps lib_, so Create can follow without another Init. The session key survives, while the user
// id and password are wiped.
void CChatMediaLibV1::Close() {
  if (lib_) lib_->Close();
}
// Each login request reads the key when it is built, so set it before SetCmsAddr, which triggers
// the first login.
void CChatMediaLibV1::SetUserSessionKey(int sessionKey) {
  if (lib_) lib_->SetUserSessionKey(sessionKey);
}
bool CChatMediaLibV1::SetCmsAddr(uint8_t micType, int16_t mic, const char* ipv4, uint16_t port) {
  return lib_ && lib_->SetCmsAddr(micType, mic, ipv4, port);
}
bool CChatMediaLibV1::GetCmsLoginState(uint8_t micType, int16_t mic) {
  return lib_ && lib_->GetCmsLoginState(micType, mic);
}
void CChatMediaLibV1::SetRadioMicListenState(bool on) {
  if (lib_) lib_->SetRadioMicListenState(on);
}
bool CChatMediaLibV1::GetRadioMicListenState() { return lib_ && lib_->GetRadioMicListenState(); }
bool CChatMediaLibV1::SetPrivateMicListenState(int16_t mic, bool on) {
  return lib_ && lib_->SetPrivateMicListenState(mic, on);
}
bool CChatMediaLibV1::GetPrivateMicListenState(int16_t mic) { return lib_ && lib_->GetPrivateMicListenState(mic); }
void CChatMediaLibV1::SetMadiaFilterPtr(uint8_t micType, int16_t mic, IUserMediaFilter* filter) {
  if (lib_) lib_->SetMadiaFilterPtr(micType, mic, filter);
}
void CChatMediaLibV1::SetMicCount(uint8_t micType, int16_t count) {
  if (lib_) lib_->SetMicCount(micType, count);
}
// May change the caller's config: codec type 7 forces perPacketTime to 40.
int CChatMediaLibV1::SetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) {
  return lib_ ? lib_->SetAudioConfig(micType, mic, config) : 0;
}
int CChatMediaLibV1::GetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) {
  return lib_ ? lib_->GetAudioConfig(micType, mic, config) : 0;
}
int CChatMediaLibV1::SetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) {
  return lib_ ? lib_->SetVideoConfig(micType, mic, config) : 0;
}
int CChatMediaLibV1::GetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) {
  return lib_ ? lib_->GetVideoConfig(micType, mic, config) : 0;
}
// The bandwidth is reported as 0 unless microphone 0 of type 0 is logged in or the user is
// speaking.
int CChatMediaLibV1::GetNetWorkState(uint16_t& bandwidth, uint16_t& delay, uint16_t& pingLoss, uint16_t& recvLoss) {
  return lib_ ? lib_->GetNetWorkState(bandwidth, delay, pingLoss, recvLoss) : 0;
}
int CChatMediaLibV1::BeginSpeak(uint8_t micType, int16_t mic) { return lib_ ? lib_->BeginSpeak(micType, mic) : 0; }
bool CChatMediaLibV1::IsSpeakUser(int64_t userId, uint8_t& micType, int16_t& mic) {
  return lib_ && lib_->IsSpeakUser(userId, micType, mic);
}
int CChatMediaLibV1::StopSpeak(uint8_t micType, int16_t mic) { return lib_ ? lib_->StopSpeak(micType, mic) : 0; }
int CChatMediaLibV1::GetSendChannelID(uint8_t media, int& channelId) {
  return lib_ ? lib_->GetSendChannelID(media, channelId) : 0;
}
void CChatMediaLibV1::SetDevSendState(uint8_t media, bool on) {
  if (lib_) lib_->SetDevSendState(media, on);
}
bool CChatMediaLibV1::GetDevSendState(uint8_t media) { return lib_ && lib_->GetDevSendState(media); }
int CChatMediaLibV1::SetGeneralCmd(int command, int a, int b) { return lib_ ? lib_->SetGeneralCmd(command, a, b) : 0; }
int CChatMediaLibV1::SetSpeakerInfo(uint8_t micType, int16_t mic, int64_t userId, int audioId, int videoId) {
  return lib_ ? lib_->SetSpeakerInfo(micType, mic, userId, audioId, videoId) : 0;
}
// Answers 1 even when nobody speaks; audioId and videoId are written only if userId comes back
// above 0.
int CChatMediaLibV1::GetSpeakerInfo(uint8_t micType, int16_t mic, int64_t& userId, int& audioId, int& videoId) {
  return lib_ ? lib_->GetSpeakerInfo(micType, mic, userId, audioId, videoId) : 0;
}
int64_t CChatMediaLibV1::GetCurrSpeaker(uint8_t micType, int16_t mic) {
  return lib_ ? lib_->GetCurrSpeaker(micType, mic) : 0;
}
void CChatMediaLibV1::SetDevPlayState(uint8_t micType, int16_t mic, uint8_t media, bool on) {
  if (lib_) lib_->SetDevPlayState(micType, mic, media, on);
}
bool CChatMediaLibV1::GetDevPlayState(uint8_t micType, int16_t mic, uint8_t media) {
  return lib_ && lib_->GetDevPlayState(micType, mic, media);
}
// Works before Create too, which builds the transport's address filter from the tasks already
// stored.
int CChatMediaLibV1::AddSvrCheckTask(STRU_SVR_ADDR_INFO& task) { return lib_ ? lib_->AddSvrCheckTask(task) : 0; }
int CChatMediaLibV1::GetSvrCheckState(int serverId, uint16_t& delay, uint16_t& loss) {
  return lib_ ? lib_->GetSvrCheckState(serverId, delay, loss) : 0;
}
int CChatMediaLibV1::DelSvrCheckTask(int serverId) { return lib_ ? lib_->DelSvrCheckTask(serverId) : 0; }
int CChatMediaLibV1::BeginRecord(int64_t userId, char* path, uint8_t kind, const char* extra) {
  return lib_ ? lib_->BeginRecord(userId, path, kind, extra) : 0;
}
// Ignored unless userId is the one whose recording was started.
void CChatMediaLibV1::StopRecord(int64_t userId) {
  if (lib_) lib_->StopRecord(userId);
}
int CChatMediaLibV1::GetRecordInfo(int64_t userId, uint8_t& kind) {
  return lib_ ? lib_->GetRecordInfo(userId, kind) : 0;
}
