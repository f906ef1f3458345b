/*
 * Turns a session's textual identity, server and per-slot settings into typed calls on the engine
 * bridge, and turns engine events back into delegate calls. Each setter passes its value down,
 * keeps it, then re-evaluates readiness; the identity setters also ask for the engine once all
 * five identity values are present. Events go into the shared outbox and come out in reportEvent,
 * which updates the per-slot map that playWithMicIndex and closeWithMicIndex test. Pictures are
 * pulled from each playing slot by handDueVideoFrames and pushed to the sink.
 */
#include "media/QVMobileRTP_Cocoa.h"

#include <atomic>
#include <charconv>

#include "media/PlayoutEventOutbox.h"
#include "media/QVMobileRTPMicTrans.h"
#include "platform/RunLoop.h"

namespace {

// The decimal value of a text; 0 when it holds none.
int64_t DecimalValue(const std::string& text) {
  // from_chars leaves this 0 untouched when it finds no digits or the number overflows. It stops
  // at the first non-digit, so " +42x" gives 42, and it accepts a minus but no plus, hence the
  // skipping of '+' below.
  int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && *first == ' ') ++first;
  if (first != last && *first == '+') ++first;
  std::from_chars(first, last, value);
  return value;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < QVMobileRTP_Cocoa::kSlotCount; }

STRU_AUDIO_CONFIG_INFO AudioRecord(const RTPMediaConfigItem& item) {
  STRU_AUDIO_CONFIG_INFO a;
  a.codecType = static_cast<uint8_t>(item.audioCodeType);
  a.sampleRate = static_cast<uint32_t>(item.audioSampleRate);
  a.channels = static_cast<uint16_t>(item.audioChannels);
  a.bitsPerSample = static_cast<uint16_t>(item.audioBitsPerSample);
  a.bandwidth = static_cast<uint16_t>(item.audioBandWidth);
  a.perPacketTime = static_cast<uint16_t>(item.audioPerPackTimes);
  return a;
}

STRU_VIDEO_CONFIG_INFO VideoRecord(const RTPMediaConfigItem& item) {
  STRU_VIDEO_CONFIG_INFO v;
  v.codecType = static_cast<uint8_t>(item.videoCodeType);
  v.width = static_cast<int16_t>(static_cast<int32_t>(item.videoWidth));  // truncated toward zero
  v.height = static_cast<int16_t>(static_cast<int32_t>(item.videoHeight));
  v.colorSpace = item.videoColorSpace;
  v.framesPerSecond = static_cast<int16_t>(static_cast<int32_t>(item.videoFramesPerSecond));
  v.quality = static_cast<uint8_t>(item.videoQuality);
  return v;
}

}  // namespace

std::shared_ptr<QVMobileRTP_Cocoa> QVMobileRTP_Cocoa::create(QVMobileRTP::LibraryFactory makeLibrary) {
  std::shared_ptr<QVMobileRTP_Cocoa> facade(new QVMobileRTP_Cocoa());
  // The callbacks below hold the facade weakly because the facade owns the outbox and the bridge;
  // a strong reference would form a cycle and the destructor would never run.
  std::weak_ptr<QVMobileRTP_Cocoa> weak = facade;
  facade->events_ = std::make_shared<PlayoutEventOutbox>([weak](int event, int slot) {
    if (auto f = weak.lock()) f->reportEvent(event, slot);
  });
  facade->qvMobileRTP_ = std::make_unique<QVMobileRTP>(facade->events_, std::move(makeLibrary));
  // Render threads: one post per burst of pictures. The thread never locks the facade (it would
  // hold the last reference at times); the post does, on the main thread.
  auto posted = std::make_shared<std::atomic<bool>>(false);
  facade->qvMobileRTP_->SetVideoQueuedHandler([weak, posted] {
    // Only the caller that flips the flag from false posts; further pictures ride on the post
    // already pending. The flag is shared, so it outlives the facade if a post is still waiting.
    if (posted->exchange(true)) return;
    platform::RunLoop::main().postAsync([weak, posted] {
      // Cleared before the sink is told: a picture queued during that call then posts again,
      // whereas clearing afterwards could lose its wake-up.
      posted->store(false);
      if (auto f = weak.lock()) f->videoFramesQueued();
    });
  });
  return facade;
}

QVMobileRTP_Cocoa::~QVMobileRTP_Cocoa() {
  // The last strong reference is gone here, so weak.lock() fails and events raised while closing
  // no longer reach the delegate.
  qvMobileRTP_.reset();  // closes what the owner left open
}

void QVMobileRTP_Cocoa::setRoomId(std::string roomId) {
  qvMobileRTP_->SetRoomId(static_cast<int32_t>(DecimalValue(roomId)));
  roomId_ = std::move(roomId);
  setAllMicReadyStatusIfAvailable();
  loadInitMobileRTPIfAvailable();
}

void QVMobileRTP_Cocoa::setUserId(std::string userId) {
  qvMobileRTP_->SetUserId(DecimalValue(userId));
  userId_ = std::move(userId);
  setAllMicReadyStatusIfAvailable();
  loadInitMobileRTPIfAvailable();
}

void QVMobileRTP_Cocoa::setPasswordMD5(std::string md5) {
  qvMobileRTP_->SetPasswordMD5(md5);
  passwordMD5_ = std::move(md5);
  setAllMicReadyStatusIfAvailable();
  loadInitMobileRTPIfAvailable();
}

void QVMobileRTP_Cocoa::setUserNickName(std::optional<std::string> nick) {
  // A missing nickname is stored as an empty text, which still counts as set: the checks below ask
  // whether a value is present, not what it holds.
  userNickName_ = nick.value_or("");
  qvMobileRTP_->SetNickName(*userNickName_);
  setAllMicReadyStatusIfAvailable();
  loadInitMobileRTPIfAvailable();
}

void QVMobileRTP_Cocoa::setSessionKey(std::string key) {
  qvMobileRTP_->SetSessionKey(static_cast<int32_t>(DecimalValue(key)));
  sessionKey_ = std::move(key);
  setAllMicReadyStatusIfAvailable();
  loadInitMobileRTPIfAvailable();
}

void QVMobileRTP_Cocoa::setCmsAddr(std::string addr) {
  qvMobileRTP_->SetCmsAddr(addr);
  cmsAddr_ = std::move(addr);
  // The address and port count towards readiness but not towards creating the engine, so
  // loadInitMobileRTPIfAvailable is not called for them.
  setAllMicReadyStatusIfAvailable();
}

void QVMobileRTP_Cocoa::setCmsPort(std::string port) {
  qvMobileRTP_->SetCmsPort(static_cast<uint16_t>(DecimalValue(port)));
  cmsPort_ = std::move(port);
  setAllMicReadyStatusIfAvailable();
}

bool QVMobileRTP_Cocoa::setConfigItem(const RTPMediaConfigItem& item, int micIndex) {
  if (!ValidSlot(micIndex)) return false;
  configItemsDict_[micIndex] = item;
  qvMobileRTP_->setAudioConfigForMicIndex(AudioRecord(item), micIndex);
  qvMobileRTP_->setVideoConfigForMicIndex(VideoRecord(item), micIndex);
  setReadyStatusIfAvailableWithMicIndex(micIndex);
  return true;
}

bool QVMobileRTP_Cocoa::setMicUserItem(const RTPMicItem& item, int micIndex) {
  if (!ValidSlot(micIndex)) return false;
  micUserItemsDict_[micIndex] = item;
  STRU_MIC_STATE_INFO info;
  info.micIndex = static_cast<int16_t>(micIndex);
  info.speakerUserId = DecimalValue(item.speakerUserId);
  // Keeps the low 32 bits, so an unsigned id above the signed range survives as a bit pattern:
  // "3000000000" becomes -1294967296.
  info.audioChannelId = static_cast<int>(static_cast<int32_t>(DecimalValue(item.audioChannelID)));
  info.videoChannelId = static_cast<int>(static_cast<int32_t>(DecimalValue(item.videoChannelID)));
  qvMobileRTP_->setMicInfoForMicIndex(info, micIndex);
  setReadyStatusIfAvailableWithMicIndex(micIndex);
  return true;
}

bool QVMobileRTP_Cocoa::playWithMicIndex(int micIndex) {
  // A slot with no reported event reads as not ready, which also turns away an index that was
  // never set up.
  if (getRTPCocoaEventWithMicIndex(micIndex) == kQVMobileRTPEventNotReady) return false;
  qvMobileRTP_->PlayWithMicIndex(micIndex);
  return true;
}

bool QVMobileRTP_Cocoa::closeWithMicIndex(int micIndex) {
  const int event = getRTPCocoaEventWithMicIndex(micIndex);
  if (event == kQVMobileRTPEventNotReady || event == kQVMobileRTPEventReady) return false;
  qvMobileRTP_->CloseWithMicIndex(micIndex);
  // The slot must go back to not ready first, since the next call raises ready only from that
  // state. With the settings still complete, a playing slot reports 2 to 0, then 0 to 1, and can
  // be played again.
  setRTPCocoaEvent(kQVMobileRTPEventNotReady, micIndex);
  setReadyStatusIfAvailableWithMicIndex(micIndex);
  return true;
}

bool QVMobileRTP_Cocoa::closeMobileRTP() {
  qvMobileRTP_->CloseMobileRTP(false);
  return true;
}

void QVMobileRTP_Cocoa::switchAudio(bool on, int micIndex) { qvMobileRTP_->SwitchAudioWithMicIndex(on, micIndex); }
void QVMobileRTP_Cocoa::switchVideo(bool on, int micIndex) { qvMobileRTP_->SwitchVideoWithMicIndex(on, micIndex); }

void QVMobileRTP_Cocoa::switchAllAudio(bool on) {
  for (int slot = 0; slot < kSlotCount; ++slot) switchAudio(on, slot);
}

void QVMobileRTP_Cocoa::switchAllVideo(bool on) {
  for (int slot = 0; slot < kSlotCount; ++slot) switchVideo(on, slot);
}

int QVMobileRTP_Cocoa::getRTPCocoaEventWithMicIndex(int micIndex) const {
  auto it = rtpCocoaEventsDict_.find(micIndex);
  return it == rtpCocoaEventsDict_.end() ? kQVMobileRTPEventNotReady : it->second;
}

std::optional<platform::TimePoint> QVMobileRTP_Cocoa::handDueVideoFrames(platform::TimePoint now) {
  std::optional<platform::TimePoint> next;
  for (int slot : qvMobileRTP_->GetPlayingMicTransIndexes()) {
    // The reference keeps the playout object alive through the sink call, even if the slot is
    // closed during it.
    QVRef<QVMobileRTPMicTrans> playout = qvMobileRTP_->Playout(slot);  // a delegate may close the slot meanwhile
    if (!playout) continue;
    if (SharedVideoFrame frame = playout->TakeDueVideoFrame(now)) {
      if (auto sink = videoSink_.lock()) sink->drawVideoFrame(slot, frame);
    }
    // Asked after the due picture was taken, so the answer concerns what is left in the queue. The
    // earliest slot wins: checks due in 40 ms and 10 ms give 10 ms.
    if (auto check = playout->NextVideoCheck(now); check && (!next || *check < *next)) next = check;
  }
  return next;
}

void QVMobileRTP_Cocoa::videoFramesQueued() {
  if (auto sink = videoSink_.lock()) sink->videoFramesWaiting();
}

void QVMobileRTP_Cocoa::setRTPCocoaEvent(int event, int micIndex) {
  events_->Raise(event, micIndex);
  events_->DrainOnMain();  // earlier events of other threads first, then this one
}

void QVMobileRTP_Cocoa::reportEvent(int event, int micIndex) {
  // Both maps are updated before the delegate runs, because it may call back in: on a ready report
  // it can call playWithMicIndex at once, which must already see the new event.
  rtpCocoaEventsDict_[micIndex] = event;
  auto prev = previousRtpCocoaEventsDict_.find(micIndex);
  const int previous = prev == previousRtpCocoaEventsDict_.end() ? kQVMobileRTPEventNotReady : prev->second;
  previousRtpCocoaEventsDict_[micIndex] = event;
  if (auto delegate = delegate_.lock()) delegate->qvMobileRTPCocoaEventChange(*this, previous, event, micIndex);
}

void QVMobileRTP_Cocoa::loadInitMobileRTPIfAvailable() {
  // Runs again on every later identity change, so it relies on CreateIfNeeded tolerating repeated
  // calls.
  if (roomId_ && userId_ && userNickName_ && passwordMD5_ && sessionKey_) qvMobileRTP_->CreateIfNeeded();
}

void QVMobileRTP_Cocoa::setReadyStatusIfAvailableWithMicIndex(int micIndex) {
  const bool complete = roomId_ && userId_ && passwordMD5_ && userNickName_ && configItemsDict_.count(micIndex) &&
                        micUserItemsDict_.count(micIndex) && cmsAddr_ && cmsPort_ && sessionKey_;
  const int current = getRTPCocoaEventWithMicIndex(micIndex);
  // Only the step between not ready and ready is decided here; a slot that is playing or stalled
  // keeps its event when a setting is replaced.
  if (complete && current == kQVMobileRTPEventNotReady) {
    // Makes the delegate's previous event match the state being left, so it is told 0 to 1.
    previousRtpCocoaEventsDict_[micIndex] = kQVMobileRTPEventNotReady;
    setRTPCocoaEvent(kQVMobileRTPEventReady, micIndex);
  } else if (!complete && current == kQVMobileRTPEventReady) {
    previousRtpCocoaEventsDict_[micIndex] = kQVMobileRTPEventReady;
    setRTPCocoaEvent(kQVMobileRTPEventNotReady, micIndex);
  }
}

void QVMobileRTP_Cocoa::setAllMicReadyStatusIfAvailable() {
  for (int slot = 0; slot < kSlotCount; ++slot) setReadyStatusIfAvailableWithMicIndex(slot);
}
