/*
 * Connects the media library, the audio manager and the per-slot playout objects. PlayWithMicIndex
 * makes sure the library and the output run, then publishes a playout object in playouts_ and
 * attaches it as an audio source. setMicInfoForMicIndex records which user speaks on a slot, and
 * DrawMediaData uses that record to hand each decoded frame to the right playout object.
 * Configurations and speakers are kept here as well as passed on, so CreateMediaLib can replay
 * them into a new library.
 */
#include "media/QVMobileRTP.h"

#include "media/CBaseThread.h"
#include "media/CChatMediaLibV1.h"
#include "media/CMediaSettings.h"
#include "media/MediaTrace.h"
#include "media/QVAudioManager.h"
#include "media/QVMobileRTPMicTrans.h"
#include "media/QVMovieFrame.h"

namespace {
constexpr uint8_t kRoomMics = 0;  // microphone type of the room's microphones
// The two media numbers serve both as filter and play-state selectors in calls to the library and
// as the media argument it passes to DrawMediaData.
constexpr uint8_t kMediaAudio = 0;
constexpr uint8_t kMediaVideo = 1;

// Init runs here because CreateMediaLib only calls Create; the matching Uninit is made at teardown
// for this library type alone.
std::unique_ptr<IWydMediaLib> MakeDefaultLibrary() {
  auto lib = std::make_unique<CChatMediaLibV1>();
  lib->Init();
  return lib;
}
}  // namespace

// An empty factory is replaced at once, so makeLibrary_ can be called without a check.
QVMobileRTP::QVMobileRTP(std::shared_ptr<PlayoutEventOutbox> events, LibraryFactory makeLibrary)
    : events_(std::move(events)), makeLibrary_(makeLibrary ? std::move(makeLibrary) : MakeDefaultLibrary) {}

QVMobileRTP::~QVMobileRTP() {
  // The facade closes every slot and the engine first; a bridge dropped without that still
  // leaves no library thread and no bus behind.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (Playout(slot)) CloseWithMicIndex(slot);
  }
  CloseMobileRTP(false);
}

void QVMobileRTP::TakeAudioOutput() {
  // Held until CloseMobileRTP, so repeated calls from CreateMediaLib and PlayWithMicIndex cost
  // nothing.
  if (audio_) return;
  audio_ = QVAudioManager::audioManager();
  if (audio_->ActivateAudioSession()) {
    // Decoders convert to the output's rate and channel count once, so the playout copies
    // samples unchanged (mono copied into a stereo output would play at double speed).
    CMediaSettings settings = CMediaSettings::Get();
    settings.decodedAudioRate = static_cast<int>(audio_->GetSamplingRate());
    settings.decodedAudioChannels = audio_->GetNumOutputChannels();
    CMediaSettings::Set(settings);
  }
}

// True means that creation was attempted; the factory may still have returned no library.
bool QVMobileRTP::CreateIfNeeded() {
  if (library_ && library_->IsCreated()) return false;
  CreateMediaLib();
  return true;
}

void QVMobileRTP::CreateMediaLib() {
  // The output format must be known before the library makes its first decoder.
  TakeAudioOutput();
  // The old library is closed, uninitialised and destroyed before the factory makes its successor,
  // so the two never exist side by side.
  if (library_) {
    library_->Close();
    if (auto* v1 = dynamic_cast<CChatMediaLibV1*>(library_.get())) v1->Uninit(false);
    library_.reset();
  }
  library_ = makeLibrary_();
  if (!library_) return;
  // The identity is read at this point only. The setters merely store, so a changed room or user
  // reaches the library at the next creation.
  library_->Create(roomId_, userId_, nickName_.c_str(), passwordMd5_.c_str(), kMediaVersion);
  library_->SetUserSessionKey(sessionKey_);
  library_->SetMicCount(kRoomMics, kSlotCount);
  // Configuration and speakers handed down before the library existed.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const auto mic = static_cast<int16_t>(slot);
    if (audioConfigs_[static_cast<size_t>(slot)]) {
      // The library works on a local copy, so the stored configuration stays as it was handed
      // down.
      STRU_AUDIO_CONFIG_INFO a = *audioConfigs_[static_cast<size_t>(slot)];
      library_->SetAudioConfig(kRoomMics, mic, a);
    }
    if (videoConfigs_[static_cast<size_t>(slot)]) {
      STRU_VIDEO_CONFIG_INFO v = *videoConfigs_[static_cast<size_t>(slot)];
      library_->SetVideoConfig(kRoomMics, mic, v);
    }
    // Copied out first, because setMicInfoForMicIndex takes routeLock_ itself and then calls the
    // library.
    std::optional<STRU_MIC_STATE_INFO> speaker;
    {
      platform::MutexLock lock(routeLock_);
      speaker = speakers_[static_cast<size_t>(slot)];
    }
    if (speaker) setMicInfoForMicIndex(*speaker, slot);
  }
}

// May be called again for a slot that already plays: the address and filters are set anew, the
// playout object is kept, and the event is raised once more.
void QVMobileRTP::PlayWithMicIndex(int slot) {
  if (!ValidSlot(slot)) return;
  if (!library_ || !library_->IsCreated()) CreateMediaLib();
  const auto mic = static_cast<int16_t>(slot);
  if (library_) {
    library_->SetCmsAddr(kRoomMics, mic, cmsAddr_.c_str(), cmsPort_);
    // The library keeps calling this object from its own threads, so it must be closed before the
    // bridge is destroyed.
    library_->SetMadiaFilterPtr(kMediaAudio, mic, this);
    library_->SetMadiaFilterPtr(kMediaVideo, mic, this);
    if (!library_->IsCreated() || !library_->GetRadioMicListenState()) library_->SetRadioMicListenState(true);
  }
  TakeAudioOutput();
  if (!audio_->IsPlaying()) audio_->Play();

  QVRef<QVMobileRTPMicTrans> playout = Playout(slot);
  if (!playout) {
    playout = QVRef<QVMobileRTPMicTrans>::Adopt(new QVMobileRTPMicTrans(slot, events_));
    {
      platform::MutexLock lock(routeLock_);
      playouts_[static_cast<size_t>(slot)] = playout;
    }
    // Without a free bus the playout object stays in the route: pictures still reach it, but no
    // render call pulls its sound.
    if (!audio_->AddDataSource(playout.get())) {
      MEDIA_TRACE(1, "QVMobileRTP: no free audio bus for slot " << slot);
    }
  }
  playout->SetQVMobileRTPEvent(6);
}

// Works from the source outwards: the library is told to stop the slot, the route is emptied so
// DrawMediaData finds nothing, then events and the audio bus are detached. The speaker is
// forgotten too, so it must be set again before frames are routed; the stored configurations stay.
void QVMobileRTP::CloseWithMicIndex(int slot) {
  if (!ValidSlot(slot)) return;
  RemoveMediaConfigWithMicIndex(slot);
  QVRef<QVMobileRTPMicTrans> playout;
  {
    platform::MutexLock lock(routeLock_);
    playout = std::move(playouts_[static_cast<size_t>(slot)]);
    playouts_[static_cast<size_t>(slot)].reset();
    speakers_[static_cast<size_t>(slot)].reset();
  }
  if (playout) {
    playout->DetachEvents();
    if (audio_) audio_->PausePlayWithDataSource(playout.get());
    // Released, never deleted: a render call in flight holds its own reference.
  }
}

// Stops the output before the library goes; the flag has no effect. Playout objects and speakers
// are left alone, so slots are to be closed first, while audio_ can still free their buses. A
// second call does nothing.
void QVMobileRTP::CloseMobileRTP(bool) {
  if (audio_) {
    audio_->DeactivateAudioSession();
    QVAudioManager::releaseAudioManager();
    audio_ = nullptr;
  }
  if (library_) {
    library_->SetRadioMicListenState(false);
    library_->Close();
    if (auto* v1 = dynamic_cast<CChatMediaLibV1*>(library_.get())) v1->Uninit(false);
    library_.reset();
  }
}

void QVMobileRTP::SwitchAudioWithMicIndex(bool on, int slot) {
  if (auto playout = Playout(slot)) playout->SwitchAudio(on);
}

void QVMobileRTP::SwitchVideoWithMicIndex(bool on, int slot) {
  if (auto playout = Playout(slot)) playout->SwitchVideo(on);
}

void QVMobileRTP::setAudioConfigForMicIndex(const STRU_AUDIO_CONFIG_INFO& config, int slot) {
  if (!ValidSlot(slot)) return;
  // Stored even without a library, for CreateMediaLib to apply later.
  audioConfigs_[static_cast<size_t>(slot)] = config;
  STRU_AUDIO_CONFIG_INFO copy = config;
  if (library_) library_->SetAudioConfig(kRoomMics, static_cast<int16_t>(slot), copy);
}

void QVMobileRTP::setVideoConfigForMicIndex(const STRU_VIDEO_CONFIG_INFO& config, int slot) {
  if (!ValidSlot(slot)) return;
  videoConfigs_[static_cast<size_t>(slot)] = config;
  STRU_VIDEO_CONFIG_INFO copy = config;
  if (library_) library_->SetVideoConfig(kRoomMics, static_cast<int16_t>(slot), copy);
}

// The speaker is recorded before the library hears of it, so the first decoded frame already has a
// route. With user 1001 set on slot 2, DrawMediaData(1001, ...) reaches playouts_[2].
void QVMobileRTP::setMicInfoForMicIndex(const STRU_MIC_STATE_INFO& info, int slot) {
  if (!ValidSlot(slot)) return;
  {
    platform::MutexLock lock(routeLock_);
    speakers_[static_cast<size_t>(slot)] = info;
  }
  if (!library_) return;
  const auto mic = static_cast<int16_t>(slot);
  library_->SetDevPlayState(kRoomMics, mic, kMediaAudio, true);
  library_->SetDevPlayState(kRoomMics, mic, kMediaVideo, true);
  library_->SetSpeakerInfo(kRoomMics, mic, info.speakerUserId, info.audioChannelId, info.videoChannelId);
}

// Undoes only what the library was told. The stored configurations and speakers_ are untouched, so
// a library created afterwards would get them again.
void QVMobileRTP::RemoveMediaConfigWithMicIndex(int slot) {
  if (!library_ || !ValidSlot(slot)) return;
  const auto mic = static_cast<int16_t>(slot);
  library_->SetDevPlayState(kRoomMics, mic, kMediaAudio, false);
  library_->SetDevPlayState(kRoomMics, mic, kMediaVideo, false);
  library_->SetSpeakerInfo(kRoomMics, mic, 0, 0, 0);
}

int QVMobileRTP::getMicIndexWithUserId(int64_t userId) {
  platform::MutexLock lock(routeLock_);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const auto& s = speakers_[static_cast<size_t>(slot)];
    if (s && s->speakerUserId == userId) return slot;
  }
  return -1;
}

// Returns a counted reference, so the object outlives a CloseWithMicIndex that runs once the lock
// is dropped.
QVRef<QVMobileRTPMicTrans> QVMobileRTP::Playout(int slot) {
  if (!ValidSlot(slot)) return {};
  platform::MutexLock lock(routeLock_);
  return playouts_[static_cast<size_t>(slot)];
}

// DrawMediaData copies this pointer and calls it unlocked, so a replaced handler may still run for
// a frame already under way.
void QVMobileRTP::SetVideoQueuedHandler(std::function<void()> handler) {
  auto shared = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
  platform::MutexLock lock(routeLock_);
  videoQueued_ = std::move(shared);
}

std::vector<int> QVMobileRTP::GetPlayingMicTransIndexes() {
  std::vector<int> slots;
  platform::MutexLock lock(routeLock_);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (playouts_[static_cast<size_t>(slot)]) slots.push_back(slot);
  }
  return slots;
}

void QVMobileRTP::SetQVMobileRTPEventWithMicIndex(int event, int slot) {
  if (auto playout = Playout(slot)) playout->SetQVMobileRTPEvent(event);
}

// An empty result means that no slot has this speaker, or that the slot found is not playing.
QVRef<QVMobileRTPMicTrans> QVMobileRTP::RouteLocked(int64_t userId) {
  for (size_t slot = 0; slot < speakers_.size(); ++slot) {
    const auto& s = speakers_[slot];
    if (s && s->speakerUserId == userId) return playouts_[slot];  // the lowest slot wins
  }
  return {};
}

void QVMobileRTP::DrawMediaData(int64_t userId, uint8_t media, const QVMovieFrame* frame, int) {
  if (!frame) return;
  QVRef<QVMobileRTPMicTrans> playout;
  std::shared_ptr<const std::function<void()>> videoQueued;
  {
    platform::MutexLock lock(routeLock_);
    playout = RouteLocked(userId);
    videoQueued = videoQueued_;
  }
  if (!playout) return;
  const auto now = static_cast<uint32_t>(CBaseThread::GetSystemTime());
  // The argument and the frame's own type must agree before the downcast; a mismatched frame is
  // dropped.
  if (media == kMediaVideo && frame->mediaType == QVMovieFrame::kVideo) {
    playout->AddVideoFrame(static_cast<const QVVideoFrame*>(frame));
    playout->NoteVideoArrival(now);
    // Called after the picture is queued, so whoever it wakes can already find it.
    if (videoQueued) (*videoQueued)();
  } else if (media == kMediaAudio && frame->mediaType == QVMovieFrame::kAudio &&
             static_cast<const QVAudioFrame*>(frame)->data) {
    playout->AddAudioFrame(static_cast<const QVAudioFrame*>(frame));
    playout->NoteAudioArrival(now);
  }
}
