/*
 * Keeps the speaker, channel ids, play state and configuration of each microphone slot and turns
 * changes in them into endpoints and receive channels on the RTP stack. Login and listen state
 * moves in a loop: a check compares what is wanted with what the server has confirmed and sends
 * the missing request, and the reply handlers set the confirmed flags that the next check reads.
 * Loss requests and state reports run as separate passes, the reports using counters gathered by
 * the statistics pass. Create must supply a stack before channels can exist, and Close lets go of
 * it.
 */
#include "media/CRadioListen.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "media/CBaseNetWork.h"
#include "media/CBaseThread.h"
#include "media/CChannelConfig.h"
#include "media/IMediaLibLink.h"
#include "media/IRtpStackV2.h"
#include "media/MediaTrace.h"
#include "media/RtpLossRequest.h"
#include "media/STRU_CL_MS_RADIO_RES.h"

namespace {

// Capacity of the sequence and age arrays in one loss check; the count taken from the stack is
// capped to it before the arrays are read.
constexpr int kMaxLost = 128;
// Shortest gap between two room logins sent by CheckMcsStateLocked, which can run far more often
// than that while no answer has come.
constexpr int64_t kLoginRepeatMs = 700;
constexpr int64_t kStatsPeriodMs = 5000;
// How long a former speaker's endpoint stays on the stack after the slot changes hands. CheckState
// removes it later, unless the user returns first.
constexpr int64_t kHistoryKeepMs = 2000;

int64_t NowMs() { return CBaseThread::GetSystemTime(); }

}  // namespace

// The index in tables_ is the microphone type, so Table() and the loops over types rely on this
// order. The second table gets its count and its video play state (media 1) here, and Create sets
// both again.
CRadioListen::CRadioListen(IMediaLibLink* owner) : owner_(owner) {
  tables_[0].Create(kRoomMics);
  tables_[1].Create(kSecondMics);
  tables_[2].Create(kPrivateMics);
  tables_[1].SetMicResCount(kSecondMics);
  for (int16_t i = 0; i < kSecondMics; ++i) tables_[1].SetDevPlayState(i, 1, true);
}

int CRadioListen::Create(IRtpStackV2* stack) {
  platform::MutexLock lock(lock_);
  speaking_ = false;
  speakMicType_ = 0;
  speakMic_ = 0;
  stack_ = stack;
  tables_[1].SetMicResCount(kSecondMics);
  for (int16_t i = 0; i < kSecondMics; ++i) tables_[1].SetDevPlayState(i, 1, true);
  return 1;
}

CMicResManage* CRadioListen::Table(uint8_t micType) { return micType <= 2 ? &tables_[micType] : nullptr; }

// Tells whether a slot's speaker should have an endpoint on the stack. Types other than 2 answer
// true whatever the room's listen flag says: that flag steers the requests to the server, not the
// creation of channels.
bool CRadioListen::Listened(uint8_t micType, int16_t mic) {
  if (micType != 2) return true;
  return mic >= 0 && mic < kPrivateMics && private_[mic].listenWanted;
}

void CRadioListen::SetMicCount(uint8_t micType, int16_t count) {
  platform::MutexLock lock(lock_);
  if (CMicResManage* t = Table(micType)) t->SetMicResCount(count);
}

void CRadioListen::SetMadiaFilterPtr(uint8_t micType, int16_t mic, IUserMediaFilter* filter) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  if (STRU_MIC_RES_INFO* e = t ? t->Entry(mic) : nullptr) e->filter = filter;
}

// Only the change from off to on triggers a check at once. Turning off just stores the wish, and
// the stop request goes out with the next CheckMcsState pass.
void CRadioListen::SetRadioMicListenState(bool on) {
  platform::MutexLock lock(lock_);
  const bool turnedOn = on && !room_.listenWanted;
  room_.listenWanted = on;
  // Asked at once when the server has logged the client in already.
  if (turnedOn) CheckMcsStateLocked();
}

bool CRadioListen::GetRadioMicListenState() {
  platform::MutexLock lock(lock_);
  return room_.listenWanted;
}

bool CRadioListen::GetPrivateMicListenState(int16_t mic) {
  platform::MutexLock lock(lock_);
  return tables_[2].InRange(mic) && private_[mic].listenWanted;
}

// A private speaker can be known before anyone listens: SetSpeakerInfoLocked then stores the ids
// without touching the stack. Turning listening on builds the endpoint from those stored ids, and
// turning it off removes it. Switching on sends nothing to the server here; CheckMcsStateLocked
// sends the login or listen request on its next pass.
bool CRadioListen::SetPrivateMicListenState(int16_t mic, bool on) {
  platform::MutexLock lock(lock_);
  if (!tables_[2].InRange(mic)) return false;
  ServerState& server = private_[mic];
  if (server.listenWanted != on) {
    const int64_t speaker = tables_[2].GetCurrSpeaker(mic);
    server.listenWanted = on;
    if (speaker != 0 && stack_) {
      if (on) {
        AddSpeakerEndpoint(2, mic, speaker);
      } else {
        stack_->RemoveEndPoint(speaker);
      }
    }
  }
  // The stop request goes out here because CheckMcsStateLocked skips private servers that are
  // neither listened to nor spoken on. The listening flag is cleared without waiting for the
  // reply.
  if (!on) {
    server.listening = false;
    if (owner_) owner_->SendRadioResRQ(2, mic, STRU_CL_MS_RADIO_RES_RQ::kStop, owner_->GetBandWidth());
  }
  return true;
}

// Parses the address before taking the lock, so a null or malformed one returns false and leaves
// the current server in place. A new address drops the login flag and the ping history, as both
// belong to the server before it.
bool CRadioListen::SetMcsAddr(uint8_t micType, int16_t mic, const char* ipv4, uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (ipv4 == nullptr || inet_pton(AF_INET, ipv4, &addr.sin_addr) != 1) return false;
  platform::MutexLock lock(lock_);
  if (micType == 0) {
    SetAddr(0, 0, addr);
    room_.loggedIn = false;
    room_.listening = false;
    room_.ping.ResetStateInfo();
    // A server set anew is asked at once, even right after the last login: each slot's play
    // sets the room's server again, and waiting for the next check would leave the client
    // logged out for most of a second when the answer to an earlier login came in between.
    lastLoginMs_ = NowMs() - kLoginRepeatMs;
    // With the clock at 10000 the last login now reads 9300, and the difference of 700 just meets
    // the `>= kLoginRepeatMs` test, so the login is sent in this call.
    CheckMcsStateLocked();
    return true;
  }
  if (micType == 2 && tables_[2].InRange(mic)) {
    SetAddr(2, mic, addr);
    private_[mic].loggedIn = false;
    private_[mic].ping.ResetStateInfo();
    return true;
  }
  return false;
}

void CRadioListen::SetAddr(uint8_t micType, int16_t mic, const sockaddr_in& addr) {
  platform::MutexLock lock(addrLock_);
  if (micType == 0) {
    roomAddr_ = addr;
  } else {
    privateAddrs_[static_cast<size_t>(mic)] = addr;
  }
}

// Checks the range with the constant instead of tables_, which needs lock_; this keeps the method
// callable from the owner's send path while lock_ is already held.
sockaddr_in CRadioListen::GetMcsAddr(uint8_t micType, int16_t mic) {
  platform::MutexLock lock(addrLock_);
  if (micType == 0) return roomAddr_;
  if (micType == 2 && mic >= 0 && mic < kPrivateMics) return privateAddrs_[static_cast<size_t>(mic)];
  return sockaddr_in{};
}

std::vector<sockaddr_in> CRadioListen::GetMcsAddrs() {
  platform::MutexLock lock(addrLock_);
  std::vector<sockaddr_in> out;
  if (roomAddr_.sin_port != 0) out.push_back(roomAddr_);
  for (const sockaddr_in& a : privateAddrs_) {
    if (a.sin_port != 0) out.push_back(a);
  }
  return out;
}

bool CRadioListen::GetCmsLoginState(uint8_t micType, int16_t mic) {
  platform::MutexLock lock(lock_);
  if (micType == 0) return room_.loggedIn;
  if (micType == 2) return tables_[2].InRange(mic) && private_[mic].loggedIn;
  return false;
}

// Registers the user on the stack and opens a channel for each media whose id is nonzero. The
// caller must have checked stack_ and stored the speaker and both ids in the slot first, since
// CreateRecvChannel reads them from there.
void CRadioListen::AddSpeakerEndpoint(uint8_t micType, int16_t mic, int64_t user) {
  // The endpoint's address is a placeholder: media arrives from the media server.
  static std::minstd_rand random(static_cast<unsigned>(NowMs()));
  stack_->AddEndpoint(user);
  stack_->SetEndpointIpAddr(user, "127.0.0.1", static_cast<unsigned short>(random() % 5000), false);
  CMicResManage& t = tables_[micType];
  if (t.GetRtpChannelID(mic, 0) != 0) CreateRecvChannel(micType, mic, user, 0);
  if (t.GetRtpChannelID(mic, 1) != 0) CreateRecvChannel(micType, mic, user, 1);
}

int CRadioListen::SetSpeakerInfo(uint8_t micType, int16_t mic, int64_t user, int32_t audioId, int32_t videoId) {
  platform::MutexLock lock(lock_);
  return SetSpeakerInfoLocked(micType, mic, user, audioId, videoId);
}

// Brings a slot and the stack in line with a newly reported speaker; user 0 empties the slot.
// Returns 0 only for an unknown type or a mic out of range, and 1 also when nothing had to change.
int CRadioListen::SetSpeakerInfoLocked(uint8_t micType, int16_t mic, int64_t user, int32_t audioId, int32_t videoId) {
  CMicResManage* t = Table(micType);
  if (!t || !t->InRange(mic)) return 0;
  STRU_MIC_RES_INFO& e = *t->Entry(mic);
  const int64_t old = e.speaker;
  const bool listened = Listened(micType, mic);
  if (user != old) {
    // The old speaker's endpoint is not removed here but noted with the time, and CheckState
    // removes it once kHistoryKeepMs has passed.
    if (old != 0) history_[old] = NowMs();
    t->SetMicSpeaker(mic, user);
    if (user != 0) {
      e.audioChannelId = audioId;
      e.videoChannelId = videoId;
      // A user who comes back within that time still has the old endpoint. It is removed and its
      // history entry erased, so AddSpeakerEndpoint starts afresh and CheckState does not later
      // remove the new endpoint.
      if (history_.erase(user) > 0 && stack_) stack_->RemoveEndPoint(user);
      if (listened && stack_) AddSpeakerEndpoint(micType, mic, user);
    } else if (micType == 2) {
      // An emptied private slot also loses its listen wish, so the next speaker there gets no
      // endpoint until SetPrivateMicListenState(mic, true) is called again.
      private_[mic].listenWanted = false;
    }
    return 1;
  }
  if (user == 0) return 1;
  // The same speaker with new ids: only the media that differs is touched. With 100 and 200
  // stored, a call with 100 and 201 leaves audio running and rebuilds video; a call with 100 and 0
  // removes the video channel.
  for (uint8_t media = 0; media < 2; ++media) {
    int32_t& stored = media == 0 ? e.audioChannelId : e.videoChannelId;
    const int32_t wanted = media == 0 ? audioId : videoId;
    if (stored == wanted) continue;
    // Stored before the channel is made, because CreateRecvChannel takes the ssrc from the slot.
    // It is stored even when the slot is not listened to, ready for a later switch-on.
    stored = wanted;
    if (!listened || !stack_) continue;
    if (wanted == 0) {
      stack_->RemoveRecvChannel(user, media);
    } else {
      CreateRecvChannel(micType, mic, user, media);
    }
  }
  return 1;
}

// Replaces the user's channel for one media with one built from the slot's current configuration.
// Configuration set later does not reach a running channel from here; it counts the next time this
// runs. An id of 0 leaves the channel removed and still answers 1.
int CRadioListen::CreateRecvChannel(uint8_t micType, int16_t mic, int64_t user, uint8_t media) {
  CMicResManage& t = tables_[micType];
  STRU_MIC_RES_INFO* e = t.Entry(mic);
  if (!e || e->speaker != user || !stack_) return 0;
  stack_->RemoveRecvChannel(user, media);
  const int32_t ssrc = media == 0 ? e->audioChannelId : e->videoChannelId;
  if (ssrc == 0) return 1;
  CChannelConfig config;
  config.codecId = media == 0 ? e->audioConfig.codecType : e->videoConfig.codecType;
  config.jitterDelay = jitterDelay_;
  config.maxJitterDelay = 3500;
  // While the local user speaks, the server's delay gives way to a short one: 480 on a room
  // microphone, 360 on the other types, with the upper limit down from 3500 to 600.
  if (speaking_) {
    config.jitterDelay = speakMicType_ == 0 ? 480 : 360;
    config.maxJitterDelay = 600;
  }
  // The stack receives a pointer to the slot itself, not a copy, so the tables must outlive the
  // channels made from them.
  config.mediaHook = e;
  config.device = media;
  if (media == 0) {
    config.sampleRate = e->audioConfig.sampleRate;
    config.channels = e->audioConfig.channels;
    config.bitsPerSample = e->audioConfig.bitsPerSample;
    config.bitRate = e->audioConfig.bandwidth;
  } else {
    config.width = e->videoConfig.width;
    config.height = e->videoConfig.height;
    config.colorSpace = e->videoConfig.colorSpace;
  }
  if (!stack_->CreateRecvChannel(user, media, static_cast<unsigned>(ssrc), &config)) return 0;
  // Hands the slot's stored play state to the new channel, so a rebuild keeps a device that was
  // switched off in that state.
  stack_->SetChannelPlayState(user, media, media == 0 ? e->audioPlay : e->videoPlay);
  return 1;
}

int64_t CRadioListen::GetCurrSpeaker(uint8_t micType, int16_t mic) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  return t ? t->GetCurrSpeaker(mic) : -1;
}

// Answers 0 when the device's play state is off, just as for a slot without a channel. Internal
// code that needs the id regardless of play state asks the table directly.
int32_t CRadioListen::GetRtpChannelID(uint8_t micType, int16_t mic, uint8_t media) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  if (!t || !t->GetDevPlayState(mic, media)) return 0;
  return t->GetRtpChannelID(mic, media);
}

// The table is updated even when nobody speaks; the stack hears of it only if the slot has a
// speaker.
void CRadioListen::SetDevPlayState(uint8_t micType, int16_t mic, uint8_t media, bool on) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  if (!t || !t->InRange(mic)) return;
  t->SetDevPlayState(mic, media, on);
  const int64_t speaker = t->GetCurrSpeaker(mic);
  if (speaker != 0 && stack_) stack_->SetChannelPlayState(speaker, media, on);
}

bool CRadioListen::GetDevPlayState(uint8_t micType, int16_t mic, uint8_t media) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  return t && t->GetDevPlayState(mic, media);
}

int CRadioListen::SetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  STRU_MIC_RES_INFO* e = t ? t->Entry(mic) : nullptr;
  if (!e) return 0;
  e->audioConfig = config;
  return 1;
}

int CRadioListen::GetAudioConfig(uint8_t micType, int16_t mic, STRU_AUDIO_CONFIG_INFO& config) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  STRU_MIC_RES_INFO* e = t ? t->Entry(mic) : nullptr;
  if (!e) return 0;
  config = e->audioConfig;
  return 1;
}

int CRadioListen::SetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  if (!t || !t->InRange(mic)) return 0;
  // A negative frame rate becomes 1, also in the caller's struct, as config is a reference. Zero
  // is stored as given.
  if (config.framesPerSecond < 0) config.framesPerSecond = 1;
  t->SetVideoConfig(mic, config);
  return 1;
}

int CRadioListen::GetVideoConfig(uint8_t micType, int16_t mic, STRU_VIDEO_CONFIG_INFO& config) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  STRU_MIC_RES_INFO* e = t ? t->Entry(mic) : nullptr;
  if (!e) return 0;
  config = e->videoConfig;
  return 1;
}

void CRadioListen::SetDevSendState(uint8_t media, bool on) {
  platform::MutexLock lock(lock_);
  if (media <= 1) sendState_[media] = on;
}

bool CRadioListen::GetDevSendState(uint8_t media) {
  platform::MutexLock lock(lock_);
  return media <= 1 && sendState_[media];
}

// Searches the types in order 0, 1, 2 and reports the first slot that matches; on false the output
// arguments keep their old values. Pass a nonzero id, as 0 marks an empty slot.
bool CRadioListen::IsSpeakUser(int64_t user, uint8_t& micType, int16_t& mic) {
  platform::MutexLock lock(lock_);
  for (uint8_t type = 0; type <= 2; ++type) {
    for (int16_t i = 0; i < tables_[type].GetCount(); ++i) {
      if (tables_[type].GetCurrSpeaker(i) != user) continue;
      micType = type;
      mic = i;
      return true;
    }
  }
  return false;
}

// The user id plays no part: the answer is yes for a round trip under 300 ms, or at any round trip
// while the local user speaks.
bool CRadioListen::CanSendLostFrame(int64_t, int roundTripMs) {
  platform::MutexLock lock(lock_);
  return speaking_ || roundTripMs < 300;
}

int CRadioListen::BeginSpeak(uint8_t micType, int16_t mic) {
  platform::MutexLock lock(lock_);
  CMicResManage* t = Table(micType);
  if (!t || !t->InRange(mic) || speaking_ || !stack_ || !owner_) return 0;
  // Emptying the slot through SetSpeakerInfoLocked puts a former speaker into history_, so
  // CheckState retires that endpoint. Setting the local user directly, on the next line, creates
  // no receive channels for the user's own stream.
  SetSpeakerInfoLocked(micType, mic, 0, 0, 0);
  t->SetMicSpeaker(mic, owner_->GetUserId());
  if (micType == 2) private_[mic].speaking = true;
  STRU_MIC_RES_INFO& e = *t->Entry(mic);
  CChannelConfig audio;
  audio.codecId = e.audioConfig.codecType;
  audio.device = 0;
  CChannelConfig video;
  video.codecId = e.videoConfig.codecType;
  video.device = 1;
  // The stack of this client has no send side, so speaking never starts.
  if (!stack_->CreateSendChannel(0, 0, &audio) || !stack_->CreateSendChannel(1, 0, &video)) return 0;
  speaking_ = true;
  speakMicType_ = micType;
  speakMic_ = mic;
  if (micType != 2) room_.speaking = true;
  return 1;
}

int CRadioListen::StopSpeak(uint8_t micType, int16_t mic) {
  platform::MutexLock lock(lock_);
  return StopSpeakLocked(micType, mic);
}

// Acts only when type and mic match the ones speaking now, so a stop for another slot changes
// nothing. The match also guarantees that micType is a valid table index below.
int CRadioListen::StopSpeakLocked(uint8_t micType, int16_t mic) {
  if (mic < 0 || !speaking_ || speakMicType_ != micType || speakMic_ != mic || !stack_) return 0;
  stack_->RemoveSendChannel(0);
  stack_->RemoveSendChannel(1);
  if (owner_) stack_->RemoveEndPoint(owner_->GetUserId());
  tables_[micType].SetMicSpeaker(mic, 0);
  if (micType == 2) private_[mic].speaking = false;
  room_.speaking = false;
  speaking_ = false;
  return 1;
}

unsigned CRadioListen::GetSendChannelID(uint8_t media) {
  platform::MutexLock lock(lock_);
  if (!stack_ || !speaking_) return 0;
  return stack_->GetSendChannelID(media);
}

bool CRadioListen::IsSpeaking() {
  platform::MutexLock lock(lock_);
  return speaking_;
}

void CRadioListen::CheckMcsState() {
  platform::MutexLock lock(lock_);
  CheckMcsStateLocked();
}

// Sends whatever request closes the gap between wanted and confirmed state. The listening flags
// change when a reply arrives, not on sending, so an unanswered listen or stop request is repeated
// on the next pass. Without a room server address it returns before the private servers are looked
// at.
void CRadioListen::CheckMcsStateLocked() {
  if (GetMcsAddr(0, 0).sin_port == 0 || !owner_) return;
  // The local user does not listen to the room while speaking on type 0 or 1; once speaking ends,
  // the same comparison sends the listen request again.
  const bool want = room_.listenWanted && !SpeakingOnRoom();
  if (room_.loggedIn) {
    if (want && !room_.listening) {
      MEDIA_TRACE(3, "CRadioListen::CheckMcsState 广播麦发送收听");
      owner_->SendRadioResRQ(0, 0, STRU_CL_MS_RADIO_RES_RQ::kListen, owner_->GetBandWidth());
    } else if (!want && room_.listening) {
      MEDIA_TRACE(3, "CRadioListen::CheckMcsState 广播麦发送停止收听");
      owner_->SendRadioResRQ(0, 0, STRU_CL_MS_RADIO_RES_RQ::kStop, owner_->GetBandWidth());
    }
  } else {
    // The login does not depend on the listen wish: the client logs in to the room server as soon
    // as its address is known.
    const int64_t now = NowMs();
    if (now - lastLoginMs_ >= kLoginRepeatMs) {
      MEDIA_TRACE(3, "CRadioListen::CheckMcsState 广播麦发送登录");
      owner_->SendLoginMsRQ(0, 0);
      lastLoginMs_ = now;
    }
  }
  for (int16_t mic = 0; mic < tables_[2].GetCount(); ++mic) {
    ServerState& s = private_[mic];
    if (!s.listenWanted && !s.speaking) continue;
    if (!s.loggedIn) {
      owner_->SendLoginMsRQ(2, mic);
      continue;
    }
    // A private microphone the local user speaks on still needs its login, but is not listened to.
    const bool wantPrivate = s.listenWanted && !s.speaking;
    if (wantPrivate && !s.listening) {
      owner_->SendRadioResRQ(2, mic, STRU_CL_MS_RADIO_RES_RQ::kListen, owner_->GetBandWidth());
    } else if (!wantPrivate && s.listening) {
      owner_->SendRadioResRQ(2, mic, STRU_CL_MS_RADIO_RES_RQ::kStop, owner_->GetBandWidth());
    }
  }
}

// A result of 0 is ignored, which leaves the client logged out and lets the checks repeat the
// login. Types above 2 are treated as the room.
void CRadioListen::DealLoginMsRs(const STRU_CL_MS_LOGIN_RS& reply, const sockaddr_in*) {
  platform::MutexLock lock(lock_);
  if (reply.result == 0) return;
  uint8_t micType = reply.micType;
  int16_t mic = reply.mic;
  if (micType > 2) {
    micType = 0;
    mic = 0;
  }
  if (micType == 1 || micType == 2) {
    if (tables_[2].InRange(mic)) private_[mic].loggedIn = true;
    return;
  }
  room_.loggedIn = true;
  // Delays up to 1000 are replaced by the default: 1500 is taken as it is, 800 becomes 2200.
  // LossRequestAgeLocked derives its age from this value.
  jitterDelay_ = reply.jitterDelay > 1000 ? reply.jitterDelay : kDefaultJitterDelay;
  // The speakers may be known before the server answers: channels made meanwhile took the
  // default delay and would start that much later than the server's. They take its delay as
  // channels made from now on do (a speaking user's channels keep their short delay).
  if (stack_ && !speaking_) stack_->RtpStackCmd(IRtpStackV2::kSetJitterDelay, 0, jitterDelay_);
  // With the login flag now set, this sends a wanted listen request straight away instead of on
  // the next session pass.
  CheckMcsStateLocked();
}

// Returns false only for a type it does not take or a payload that does not unpack. A readable
// reply with another operation or a failed result answers true and changes nothing, so the request
// is repeated while the wish stands.
bool CRadioListen::DealUdpData(uint16_t type, const char* payload, int length, const sockaddr_in*) {
  if (type != 33) return false;
  STRU_CL_MS_RADIO_RES_RS reply;
  if (!reply.UnPack(payload, length)) {
    MEDIA_TRACE(2, "CRadioListen::DealUdpData listen reply does not unpack, length " << length);
    return false;
  }
  platform::MutexLock lock(lock_);
  uint8_t micType = reply.micType;
  int16_t mic = reply.mic;
  if (mic < 0 || micType > 2) {
    micType = 0;
    mic = 0;
  }
  if (reply.operation > 1 || reply.result != 1) return true;
  // Operation 0 confirms listening and 1 confirms the stop; this is where a request sent by
  // CheckMcsStateLocked takes effect.
  const bool listening = reply.operation == 0;
  if (micType == 2) {
    if (tables_[2].InRange(mic)) private_[mic].listening = listening;
  } else if (micType == 0) {
    room_.listening = listening;
  }
  return true;
}

// The reply carries back the send time of a report, and that time pairs it with the record
// AddSendPingRecord made when the report was built.
void CRadioListen::DealClMsStateReportRs(const STRU_CL_MS_STATE_REPORT_RS& reply, const sockaddr_in*) {
  platform::MutexLock lock(lock_);
  uint8_t micType = reply.micType;
  int16_t mic = reply.mic;
  if (micType > 2) {
    micType = 0;
    mic = 0;
  }
  if (micType == 1 || micType == 2) {
    if (tables_[2].InRange(mic)) private_[mic].ping.AddRecvPingRecord(reply.sendTime);
    return;
  }
  room_.ping.AddRecvPingRecord(reply.sendTime);
}

int32_t CRadioListen::GetJitterDelay() {
  platform::MutexLock lock(lock_);
  return jitterDelay_;
}

int CRadioListen::LossRequestAge() {
  platform::MutexLock lock(lock_);
  return LossRequestAgeLocked();
}

// Takes the 550 ms headroom off the jitter delay: 2200 gives 1650, 1500 gives 950, and 3000 is
// capped at 1650. The lower bound is 300.
int CRadioListen::LossRequestAgeLocked() {
  return std::clamp(jitterDelay_ - kLossRequestHeadroom, 300, kLossRequestAge);
}

CRadioListen::LossPass CRadioListen::CheckPackLost() {
  LossPass pass;
  pass.missing = CheckRadioMicPackLost();
  pass.statsDueMs = StateMicRecvCnt();
  return pass;
}

bool CRadioListen::CheckRadioMicPackLost() {
  platform::MutexLock lock(lock_);
  if (!room_.loggedIn || !stack_) return false;
  bool missing = false;
  int interval = 180;
  int firstAge = 300;
  // Speaking on a room microphone goes with the short jitter delay, so losses are looked for
  // sooner: from age 30 instead of 300, and at an interval of the ping time plus 15. The call
  // below keeps the interval at 80 or more, so a ping of 40 gives 80 and one of 120 gives 135.
  if (speaking_ && speakMicType_ == 0) {
    interval = room_.ping.GetPingTime() + 15;
    firstAge = 30;
  }
  uint16_t seqs[kMaxLost];
  uint16_t ages[kMaxLost];
  for (int16_t mic = 0; mic < tables_[0].GetCount(); ++mic) {
    if (tables_[0].GetCurrSpeaker(mic) == 0) continue;
    for (uint8_t media = 0; media < 2; ++media) {
      const int32_t ssrc = tables_[0].GetRtpChannelID(mic, media);
      if (ssrc == 0) continue;
      const int n =
          stack_->CheckPackLost(static_cast<unsigned>(ssrc), seqs, ages, kMaxLost, std::max(interval, 80), firstAge);
      // Asked before the test of n, so a gap that produced no report in this pass still makes the
      // caller come back soon.
      if (stack_->HasMissingPackets(static_cast<unsigned>(ssrc))) missing = true;
      if (n <= 0) continue;
      MEDIA_TRACE(3, "CRadioListen::CheckPackLost 丢包 MicType:" << 0 << " Mic id:" << mic << " 丢失个数:" << n);
      SendPackLostID(0, mic, media, static_cast<uint32_t>(ssrc), seqs, ages, std::min(n, kMaxLost));
    }
  }
  return missing;
}

// Sends one datagram per missing packet to the server of the microphone. Nothing is requested
// while the local user speaks on type 1, or when the server has no address.
void CRadioListen::SendPackLostID(uint8_t micType, int16_t mic, uint8_t media, uint32_t ssrc, const uint16_t* seqs,
                                  const uint16_t* ages, int count) {
  if (!owner_) return;
  sockaddr_in to{};
  int minAge = 0;
  if (speaking_) {
    if (speakMicType_ == 1) return;
    if (micType == 0) {
      to = GetMcsAddr(0, 0);
    } else if (micType == 2 && tables_[2].InRange(mic)) {
      to = GetMcsAddr(2, mic);
    }
  } else if (micType == 0) {
    to = GetMcsAddr(0, 0);
    // Only room packets with nobody speaking here have to reach a minimum age. At the default
    // delay, an entry aged 1700 is requested and one aged 900 is passed over.
    minAge = LossRequestAgeLocked();
  } else if (micType == 2 && tables_[2].InRange(mic)) {
    to = GetMcsAddr(2, mic);
  }
  if (to.sin_port == 0) {
    MEDIA_TRACE(2, "CRadioListen::SendPackLostID no server for mic type " << static_cast<int>(micType));
    return;
  }
  RtpLossRequest request;
  request.userId = owner_->GetUserId();
  request.media = media;
  request.ssrc = ssrc;
  request.timeStamp = CBaseNetWork::GetTickCount();
  char datagram[RtpLossRequest::kDatagramLength];
  for (int i = count - 1; i >= 0; --i) {
    if (ages[i] < minAge) continue;
    request.sequence = seqs[i];
    if (request.Build(datagram, sizeof(datagram)) > 0) owner_->SendRawData(datagram, sizeof(datagram), to);
  }
}

// Refreshes the counters at most once per period and returns when the next refresh is due: after
// one at 10000, a call at 12000 changes nothing and returns 15000. Both state reports send the
// figures stored here, so they may repeat them until the next refresh.
int64_t CRadioListen::StateMicRecvCnt() {
  platform::MutexLock lock(lock_);
  const int64_t now = NowMs();
  if (now - statsTimeMs_ < kStatsPeriodMs || !stack_) return statsTimeMs_ + kStatsPeriodMs;
  roomStates_.clear();
  privateStates_.clear();
  statsTimeMs_ = now;
  int64_t received = 0, dropped = 0, lost = 0;
  bool answered = false;
  for (uint8_t media = 0; media < 2; ++media) {
    for (int16_t mic = 0; mic < tables_[0].GetCount(); ++mic) {
      const int32_t ssrc = tables_[0].GetRtpChannelID(mic, media);
      if (ssrc == 0) continue;
      STRU_CL_CHANNEL_STATE s;
      s.ssrc = ssrc;
      if (!stack_->GetChannelRecvState(static_cast<unsigned>(ssrc), s.received, s.dropped, s.requested, s.lost)) {
        continue;
      }
      roomStates_.push_back(s);
      received += s.received;
      dropped += s.dropped;
      lost += s.lost;
      answered = true;
    }
  }
  const double divisor = static_cast<double>(lost + received - dropped);
  // Loss is the share of lost packets among those expected, with dropped ones taken out of the
  // received. 950 received, none dropped and 50 lost give 5. The divisor test avoids a division by
  // zero when no packets were counted.
  recvLossPercent_ =
      answered && divisor >= 0.001 ? static_cast<uint16_t>(static_cast<double>(lost) * 100.0 / divisor) : 0;
  for (uint8_t media = 0; media < 2; ++media) {
    for (int16_t mic = 0; mic < tables_[2].GetCount(); ++mic) {
      const int32_t ssrc = tables_[2].GetRtpChannelID(mic, media);
      if (ssrc == 0) continue;
      STRU_CL_CHANNEL_STATE s;
      s.ssrc = ssrc;
      if (stack_->GetChannelRecvState(static_cast<unsigned>(ssrc), s.received, s.dropped, s.requested, s.lost)) {
        // Keyed by ssrc so that SendStateReportToPrivateMcs can find the figures for each
        // microphone; the room's list is sent in order and needs no key.
        privateStates_[ssrc] = s;
      }
    }
  }
  return statsTimeMs_ + kStatsPeriodMs;
}

// Removes at most one expired endpoint per call. The user id is copied before the erase, and the
// return must follow it, because the erased iterator cannot be advanced.
void CRadioListen::CheckState() {
  platform::MutexLock lock(lock_);
  const int64_t now = NowMs();
  for (auto it = history_.begin(); it != history_.end(); ++it) {
    if (now - it->second <= kHistoryKeepMs) continue;
    const int64_t user = it->first;
    history_.erase(it);
    if (stack_) stack_->RemoveEndPoint(user);
    return;
  }
}

void CRadioListen::SendClMsStateReportRQ() {
  platform::MutexLock lock(lock_);
  if (!owner_) return;
  STRU_CL_MS_STATE_REPORT_V3 report;
  report.roomId = owner_->GetRoomId();
  report.userId = owner_->GetUserId();
  report.sessionKey = owner_->GetSessionKey();
  report.bandwidth = owner_->GetBandWidth();
  report.sendTime = CBaseNetWork::GetTickCount();
  report.listenFlag = room_.listenWanted && !SpeakingOnRoom() ? 1 : 0;
  report.reportKind = 1;
  report.delay = static_cast<uint16_t>(owner_->GetRoundTripTime() / 2);
  report.micType = 0;
  report.mic = 0;
  // Channels beyond the report's fixed array are left out, which keeps the copy below within
  // bounds.
  const int n = std::min<int>(static_cast<int>(roomStates_.size()), STRU_CL_MS_STATE_REPORT_V3::kMaxChannels);
  report.count = static_cast<int16_t>(n);
  for (int i = 0; i < n; ++i) report.channels[i] = roomStates_[static_cast<size_t>(i)];
  room_.ping.AddSendPingRecord(report.sendTime);
  char buffer[1024];
  const int length = report.Pack(buffer, sizeof(buffer));
  if (length > 0) owner_->SendCtrlDataToMcs(0, 0, buffer, length, false, 0);
}

int CRadioListen::SendStateReportToPrivateMcs() {
  platform::MutexLock lock(lock_);
  if (!owner_) return 0;
  int sent = 0;
  for (int16_t mic = 0; mic < tables_[2].GetCount(); ++mic) {
    ServerState& s = private_[mic];
    // Only servers in use and logged in get a report; the result counts those whose packet was
    // accepted for sending.
    if ((!s.listenWanted && !s.speaking) || !s.loggedIn) continue;
    STRU_CL_MS_STATE_REPORT_V3 report;
    report.roomId = owner_->GetRoomId();
    report.userId = owner_->GetUserId();
    report.sessionKey = owner_->GetSessionKey();
    report.bandwidth = 200;
    report.sendTime = CBaseNetWork::GetTickCount();
    report.listenFlag = s.listening ? 1 : 0;
    report.reportKind = 0;
    report.delay = static_cast<uint16_t>(s.ping.GetPingTime() / 2);
    report.micType = 2;
    report.mic = mic;
    for (uint8_t media = 0; media < 2; ++media) {
      const int32_t ssrc = tables_[2].GetRtpChannelID(mic, media);
      auto it = privateStates_.find(ssrc);
      // A channel that appeared after the last statistics pass has no figures yet and is left out
      // of the report.
      if (ssrc != 0 && it != privateStates_.end()) report.channels[report.count++] = it->second;
    }
    s.ping.AddSendPingRecord(report.sendTime);
    char buffer[1024];
    const int length = report.Pack(buffer, sizeof(buffer));
    if (length > 0 && owner_->SendUdpCtrlData(buffer, length, GetMcsAddr(2, mic), false, 0)) ++sent;
  }
  return sent;
}

int CRadioListen::GetRadioCmsState(uint16_t& delay, uint16_t& pingLoss, uint16_t& recvLoss) {
  platform::MutexLock lock(lock_);
  if (!room_.ping.IsHavePingData()) {
    delay = 1000;
    pingLoss = 100;
    recvLoss = 100;
    return 0;
  }
  delay = static_cast<uint16_t>(room_.ping.GetPingTime() / 2);
  pingLoss = room_.ping.GetPingLostPercent();
  recvLoss = recvLossPercent_;
  return 1;
}

// Speaking is stopped and the slots are emptied before stack_ is cleared, since StopSpeakLocked
// does nothing without a stack. Clearing the last login time lets the next check log in without
// waiting out the repeat gap.
void CRadioListen::Close() {
  platform::MutexLock lock(lock_);
  if (stack_ && stack_->IsOpened()) {
    if (speaking_) StopSpeakLocked(speakMicType_, speakMic_);
    for (uint8_t type = 0; type <= 2; ++type) {
      for (int16_t mic = 0; mic < tables_[type].GetCount(); ++mic) SetSpeakerInfoLocked(type, mic, 0, 0, 0);
    }
  }
  stack_ = nullptr;
  roomStates_.clear();
  privateStates_.clear();
  lastLoginMs_ = 0;
}
