// The road from the chat server's microphone list to played engine slots, and the engine's
// per-slot events back to the delegate.
#include <regex>

#include "foundation/MD5Extended.h"
#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVLiveManager.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

namespace {

using liveroom::center;

// The slot must already be 0 to 2: the arrays are indexed without a bounds check, and a negative
// slot would turn into a huge index here.
size_t at(int32_t slot) { return static_cast<size_t>(slot); }

// One name per slot, such as "firstFrameWait2" for slot 2, so cancelling one slot's delayed call
// leaves the waits of the others pending.
std::string firstFrameWaitName(int32_t slot) { return "firstFrameWait" + std::to_string(slot); }

}  // namespace

// ---- Engine life ---------------------------------------------------------------------------------

void QVLiveManager::loadNewMediaLib() {
  // The old engine is closed before its replacement is made. The new one gets only a weak
  // reference to the manager, so the engine does not keep it alive.
  if (mobileRTP_) mobileRTP_->closeMobileRTP();
  mobileRTP_ = services_->makeMediaEngine();
  if (mobileRTP_) mobileRTP_->setDelegate(weak_from_this());
}

void QVLiveManager::loadNewMediaLibIfNeeded() {
  // An engine that already exists is kept, so a repeated opening notification does not interrupt
  // slots that play.
  if (!mobileRTP_) loadNewMediaLib();
}

void QVLiveManager::stopMediaLib() {
  // The waits and addresses are cleared before the engine check, so they are reset even when no
  // engine exists. The ring's playing marks and waitingForMedia_ are left untouched, and
  // onMediaServerChanged relies on this for slots that still wait.
  for (int32_t slot = 0; slot < QVRoomMicStatus::kSlotCount; ++slot) disarmFirstFrameWait(slot);
  playAddresses_ = {};
  if (!mobileRTP_) return;
  for (int32_t slot : currentPreviousNext()) mobileRTP_->closeWithMicIndex(slot);
  mobileRTP_->closeMobileRTP();
  mobileRTP_.reset();
}

void QVLiveManager::onOpenCasSession(const platform::Notification&) { loadNewMediaLibIfNeeded(); }
void QVLiveManager::onStopCasSession(const platform::Notification&) { stopMediaLib(); }

// ---- Configuring and starting ------------------------------------------------------------------

RTPMicItem QVLiveManager::getRtpMicItemWithMicItem(const QVMicItem& mic) {
  RTPMicItem item;
  item.micIndex = mic.micIndex;
  // Without a performer the speaker id keeps its default, and a missing room id becomes an empty
  // string, so the record can be built from an incomplete microphone item.
  if (mic.speakUserItem) item.speakerUserId = mic.speakUserItem->userID;
  item.audioChannelID = mic.audioChannelID;
  item.videoChannelID = mic.videoChannelID;
  item.roomId = mic.roomId.value_or(std::string());
  return item;
}

bool QVLiveManager::mediaInfoKnown() const {
  // The configuration list only has to be present; an empty list also counts as known.
  return roomMicStatus_ && roomMicStatus_->cmsAddr() && roomMicStatus_->cmsPort() && roomMicStatus_->mediaConfigList();
}

void QVLiveManager::setMediaLibConfig() {
  // Hands the engine the settings that are not tied to one start: room, user, session key, the
  // configuration of each valid slot and the server address. With no current user, the id and
  // nickname are sent as empty strings.
  if (!mobileRTP_ || !roomMicStatus_) return;
  mobileRTP_->setRoomId(currentRoomID());
  const auto user = services_->currentUser();
  mobileRTP_->setUserId(user ? user->userID : std::string());
  mobileRTP_->setUserNickName(user ? user->userName : std::string());
  mobileRTP_->setPasswordMD5(md5Hash(settings_.mediaPassword));
  mobileRTP_->setSessionKey(std::to_string(roomMicStatus_->sessionKey()));
  for (const auto& config : roomMicStatus_->mediaConfigList().value_or(std::vector<MediaConfigItem>{})) {
    // The index comes with the configuration, so an entry that names no slot is dropped before it
    // reaches the engine.
    if (!QVRoomMicStatus::isValidSlot(config.micIndex)) continue;
    mobileRTP_->setConfigItem(config, config.micIndex);  // the MediaConfig part as it is
  }
  mobileRTP_->setCmsAddr(roomMicStatus_->cmsAddr().value_or(std::string()));
  mobileRTP_->setCmsPort(roomMicStatus_->cmsPort().value_or(std::string()));
}

void QVLiveManager::setMediaLibConfigIfNeededWithIndex(int32_t slot) {
  // The settings are pushed only while the engine reports this slot as not ready; in any other
  // state the engine keeps what it was given.
  if (mobileRTP_ && mobileRTP_->getRTPCocoaEventWithMicIndex(slot) == kQVMobileRTPEventNotReady) setMediaLibConfig();
}

void QVLiveManager::updateMediaLibConfigWithMicItem(const RTPMicItem& mic) {
  if (mobileRTP_) mobileRTP_->setMicUserItem(mic, mic.micIndex);
}

void QVLiveManager::startMediaLibWithMicIndex(int32_t slot) {
  if (!roomMicStatus_ || !mobileRTP_) return;
  // Shared last step of a first play and of a retry. Callers hand over the settings and the
  // microphone record beforehand, because nothing here supplies them.
  roomMicStatus_->videoSwitch(true, slot);
  mobileRTP_->playWithMicIndex(slot);
  // The address is copied at the start, so getCurrentRtmpList shows what this player was started
  // with even if the room state changes later. A missing address is stored as empty and left out
  // of that list.
  playAddresses_[at(slot)] = roomMicStatus_->rtmpUrlStringInMicIndex(slot).value_or(std::string());
  armFirstFrameWait(slot);
}

void QVLiveManager::playWithPlayID(int64_t /*playID*/, int32_t slot) {
  if (!roomMicStatus_) return;
  // The play id is ignored: the item the ring holds for the slot decides what is played, and an
  // empty slot is a no-op.
  const auto item = roomMicStatus_->micUserItemInMicIndex(slot);
  if (!item || !item->micUser) return;
  // The slot counts as playing only once the engine was started; until the media server and
  // the configuration are known (or while no engine exists) it waits for them.
  if (!mediaInfoKnown() || !mobileRTP_) {
    // Only a weak reference is kept, so a waiting item that the ring has dropped is not kept
    // alive. playWaitingSlots picks it up later.
    waitingForMedia_[at(slot)] = item;
    return;
  }
  waitingForMedia_[at(slot)].reset();
  // The order matters: general settings, then this slot's microphone record, then the start that
  // uses both.
  setMediaLibConfigIfNeededWithIndex(slot);
  updateMediaLibConfigWithMicItem(getRtpMicItemWithMicItem(*item->micUser));
  startMediaLibWithMicIndex(item->micIndex());
  // The user's switches are applied again at every play, so a slot started after the sound was
  // turned off is also silent: userCloseAudio_ true gives switchAudio(false).
  mobileRTP_->switchAudio(!userCloseAudio_, item->micIndex());
  mobileRTP_->switchVideo(!userCloseVideo_, item->micIndex());
  // Marked last, once the engine was started. From here on onMicItemChanged leaves the slot alone
  // instead of starting it again.
  roomMicStatus_->setMicIsPlaying(true, slot);
}

void QVLiveManager::playWaitingSlots() {
  // May be called at any time: while something is still missing it returns and the waiting items
  // stay recorded.
  if (!roomMicStatus_ || !mediaInfoKnown() || !mobileRTP_) return;
  for (int32_t slot = 0; slot < QVRoomMicStatus::kSlotCount; ++slot) {
    const auto waiting = waitingForMedia_[at(slot)].lock();
    // Only the item the ring still holds: a newer list has played its own.
    if (waiting && waiting == roomMicStatus_->micUserItemInMicIndex(slot) && !waiting->isPlaying)
      playWithPlayID(0, slot);
  }
}

void QVLiveManager::retryPlayWhenNoMediaInMicIndex(int32_t slot) {
  const auto d = delegate();
  // A retry needs a delegate that takes part in starting slots; without one nothing is restarted.
  if (!d || !d->respondsToDidGotPlayerID() || !roomMicStatus_) return;
  const auto item = roomMicStatus_->micUserItemInMicIndex(slot);
  if (!item || !item->micUser || !item->userPlayUrlString()) return;
  // The engine is restarted here directly, without changing the playing mark or the audio and
  // video switches. If the media information is still unknown, only the delegate is told.
  if (mediaInfoKnown() && mobileRTP_) {
    setMediaLibConfigIfNeededWithIndex(slot);
    updateMediaLibConfigWithMicItem(getRtpMicItemWithMicItem(*item->micUser));
    startMediaLibWithMicIndex(item->micIndex());
  }
  d->didGotPlayerID(0, item->micIndex() == currentMicIndex_, static_cast<uint64_t>(item->micIndex()), true);
}

// A start that gives no picture within the wait counts as "no media": the delegate's retry
// after no media then applies.
void QVLiveManager::armFirstFrameWait(int32_t slot) {
  // Example with a fresh counter of 0: disarming makes it 1 and arming makes it 2, which the
  // delayed call remembers. A picture raises it to 3, so a call that still arrives with 2 does
  // nothing.
  disarmFirstFrameWait(slot);
  const uint64_t wait = ++firstFrameWait_[at(slot)];
  // shared_from_this needs a manager owned by a shared_ptr and throws otherwise, so no slot can be
  // started on a manager created on the stack.
  platform::RunLoop::main().performAfterDelay(shared_from_this(), firstFrameWaitName(slot),
                                              platform::seconds(settings_.firstFrameTimeoutSeconds),
                                              [slot, wait](QVLiveManager& self) {
                                                if (self.firstFrameWait_[at(slot)] != wait) return;
                                                // The count is raised before the delegate is told. A
                                                // retry made inside didNoMedia arms a new wait with
                                                // its own number, and raising the count afterwards
                                                // would void that new wait.
                                                ++self.firstFrameWait_[at(slot)];
                                                if (auto d = self.delegate()) d->didNoMedia(slot);
                                              });
}

void QVLiveManager::disarmFirstFrameWait(int32_t slot) {
  // The count is changed as well as the call cancelled, so a call that slips past the cancel still
  // finds a number that no longer matches.
  ++firstFrameWait_[at(slot)];
  platform::RunLoop::main().cancelPerforms(this, firstFrameWaitName(slot));
}

// ---- Switches and queries ----------------------------------------------------------------------

void QVLiveManager::setAllPlayerAudioEnable(bool on) {
  // The choice is stored even without an engine, and playWithPlayID applies it to slots started
  // later.
  userCloseAudio_ = !on;
  if (mobileRTP_) mobileRTP_->switchAllAudio(on);
}

void QVLiveManager::enableShowingViewVideo(bool on) {
  userCloseVideo_ = !on;
  // The switch goes to all slots of the engine, not just the shown one, and is remembered for
  // later starts.
  if (mobileRTP_) mobileRTP_->switchAllVideo(on);
}

void QVLiveManager::enableNotShowingViewVideo(bool on) {
  enablePlayerVideo(on, QVRoomMicStatus::getLastMicIndex(currentMicIndex_));
  enablePlayerVideo(on, QVRoomMicStatus::getNextMicIndex(currentMicIndex_));
}

// The flag has no effect: both values re-hand the slot's view so the video area places it.
void QVLiveManager::enablePlayerVideo(bool /*on*/, int32_t slot) {
  if (auto d = delegate()) d->didEnableVideoPlayer(getVideoViewWithIndex(slot), slot);
}

QVLiveManager::VideoView QVLiveManager::getVideoViewWithIndex(int32_t slot) const {
  // Callers pass the result straight to the delegate, so null is a normal answer for a stopped
  // engine or an index that names no slot.
  if (!mobileRTP_ || !QVRoomMicStatus::isValidSlot(slot)) return nullptr;
  return mobileRTP_->getPresentMoviewViewWithMicIndex(slot);
}

bool QVLiveManager::currentViewIsPlaying() const {
  return roomMicStatus_ && roomMicStatus_->isPlayingInMicIndex(currentMicIndex_);
}

void QVLiveManager::setMicPlayStatus(int32_t status, int32_t slot) {
  if (roomMicStatus_) roomMicStatus_->setStatus(status, slot);
}

int32_t QVLiveManager::getMicPlayStatusInMicIndex(int32_t slot) const {
  return roomMicStatus_ ? roomMicStatus_->micUserStatusInMicIndex(slot) : kMicPlayStatusEmpty;
}

int32_t QVLiveManager::currentStatus() const { return getMicPlayStatusInMicIndex(currentMicIndex_); }

bool QVLiveManager::isStandardSizeInMicIndex(int32_t slot) const {
  return roomMicStatus_ && roomMicStatus_->isStandardSizeInMicIndex(slot);
}

VideoSize QVLiveManager::videoActualSizeInMicIndex(int32_t slot) const {
  return roomMicStatus_ ? roomMicStatus_->actualVideoSizeInMicIndex(slot)
                        : QVRoomMicStatus::kActualVideoSizeOfEmptySlot;
}

std::optional<std::string> QVLiveManager::playIPAndPortOf(const std::string& playUrl) {
  // Compiled once and shared by later calls. The whole piece must match, so text before or after
  // the address and port rules a piece out.
  static const std::regex kAddressAndPort(R"(^(\d{1,3}\.){3}\d{1,3}\:\d{1,5}$)");
  size_t start = 0;
  while (start <= playUrl.size()) {
    const size_t slash = playUrl.find('/', start);
    const std::string piece = playUrl.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (std::regex_match(piece, kAddressAndPort)) return piece;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return std::nullopt;
}

std::string QVLiveManager::getCurrentRtmpList() const {
  std::string list;
  for (const auto& address : playAddresses_) {
    if (address.empty()) continue;
    // The line break goes in front of each address but the first, so the text has no trailing
    // break.
    if (!list.empty()) list += '\n';
    list += address;
  }
  return list;
}

std::optional<std::string> QVLiveManager::getMicUserPlayIPAndPortWithMicIndex(int32_t slot) const {
  if (!roomMicStatus_) return std::nullopt;
  // Reads the room state's present address, not the one recorded at the start, so it can answer
  // for a slot whose player was not started.
  const auto url = roomMicStatus_->rtmpUrlStringInMicIndex(slot);
  return url ? playIPAndPortOf(*url) : std::nullopt;
}

// ---- Microphone list and changes ---------------------------------------------------------------

void QVLiveManager::onMicListChanged(const platform::Notification&) {
  // The ring is brought up to date before the two posts, so their listeners read the new
  // microphones.
  handleMicList();
  center().post(QVLiveGotMicUsersNotificationName);
  center().post(QVLiveContactUserListChangedName);
}

void QVLiveManager::handleMicList() {
  if (!roomMicStatus_) return;
  // Slots start as free and each valid record takes one. With records for slots 0 and 2 only, slot
  // 1 stays free and is closed in the second loop.
  std::array<bool, QVRoomMicStatus::kSlotCount> free{true, true, true};
  for (const auto& mic : roomMicStatus_->micList()) {
    if (!mic) continue;
    // An index from the wire that names no slot is never used for the ring or for a key.
    if (!QVRoomMicStatus::isValidSlot(mic->micIndex)) {
      platform::Log::warn("live room: microphone record with index %d skipped", static_cast<int>(mic->micIndex));
      continue;
    }
    const int32_t slot = mic->micIndex;
    free[at(slot)] = false;
    const std::optional<std::string> performer =
        mic->speakUserItem ? std::optional<std::string>(mic->speakUserItem->userID) : std::nullopt;
    // Showing the target user's slot has to be settled before updateMicItem below: the room state
    // reports changes synchronously, and onMicItemChanged compares the slot with currentMicIndex_.
    // The first test keeps a missing performer from matching a missing target.
    if (performer && performer == roomMicStatus_->targetUserID()) currentMicIndex_ = slot;
    // The area is told to clear the slot only when this performer is not already playing there, so
    // an unchanged microphone keeps its picture when a new list arrives.
    if (!roomMicStatus_->isPlayingForMicUserID(performer, slot)) {
      if (auto d = delegate()) d->noUserOnMicFor(slot);
    }
    // The old wait is dropped before the update, because the update can lead straight to
    // playWithPlayID, which may record a new wait; a reset afterwards would lose it.
    waitingForMedia_[at(slot)].reset();
    roomMicStatus_->updateMicItem(mic, slot, QVRoomMicStatus::getMicKeyWithMicIndex(slot));
  }
  for (int32_t slot = 0; slot < QVRoomMicStatus::kSlotCount; ++slot) {
    if (!free[at(slot)]) continue;
    // A freed slot loses its wait first, so no late "no media" is reported for a microphone that
    // nobody holds.
    disarmFirstFrameWait(slot);
    waitingForMedia_[at(slot)].reset();
    playAddresses_[at(slot)].clear();
    if (mobileRTP_) mobileRTP_->closeWithMicIndex(slot);
    if (auto d = delegate()) d->noUserOnMicFor(slot);
    roomMicStatus_->setMicUserNoneInMicIndex(slot);
  }
}

void QVLiveManager::onMicItemChanged(const QVRoomMicStatus::MicUserPtr& item) {
  if (!item || !roomMicStatus_) return;
  const int32_t slot = item->micIndex();
  // A slot that already plays is left running; only an idle one goes on to be started.
  if (roomMicStatus_->isPlayingInMicIndex(slot)) return;
  const auto d = delegate();
  if (d && d->respondsToDidGotPlayerID()) {
    // The delegate decides when to play and answers with playWithPlayID. Without such a delegate
    // the manager marks the slot ready and plays it at once.
    d->didGotPlayerID(0, slot == currentMicIndex_, static_cast<uint64_t>(slot), false);
    return;
  }
  roomMicStatus_->setMicStatus(kMicPlayStatusReady, slot);
  playWithPlayID(0, slot);
}

// ---- Media server and configuration --------------------------------------------------------------

void QVLiveManager::onCasLoginSuccess(const platform::Notification&) { playWaitingSlots(); }

// A new media server: the engine is made again and the slots that played (or waited) are
// played on the new server from the start.
void QVLiveManager::onMediaServerChanged(const platform::Notification&) {
  if (!roomMicStatus_) return;
  // The playing slots are noted before the engine is stopped. With slots 0 and 1 playing and 2
  // waiting, the list holds 0 and 1, and slot 2 is started by the final playWaitingSlots.
  std::vector<int32_t> replay;
  for (int32_t slot = 0; slot < QVRoomMicStatus::kSlotCount; ++slot) {
    if (roomMicStatus_->isPlayingInMicIndex(slot)) replay.push_back(slot);
  }
  // With no engine none is made here; the replayed slots are then recorded as waiting by
  // playWithPlayID.
  if (mobileRTP_) {
    stopMediaLib();
    loadNewMediaLib();
  }
  for (int32_t slot : replay) {
    // The mark is cleared before playing: if the new server's data is incomplete, the slot is put
    // on the waiting list, and playWaitingSlots skips items still marked as playing.
    roomMicStatus_->setMicIsPlaying(false, slot);
    playWithPlayID(0, slot);
  }
  playWaitingSlots();
}

// ---- Engine events --------------------------------------------------------------------------------

void QVLiveManager::mediaEngineEventChange(int /*previousEvent*/, int currentEvent, int micIndex) {
  // The index comes from the engine and is used for array access below, so one that names no slot
  // is dropped first.
  if (!QVRoomMicStatus::isValidSlot(micIndex)) return;
  // "No audio" ends the wait too, since it is treated as a started picture below. "No video" does
  // not end it, so the timeout can still report the slot.
  if (currentEvent == kQVMobileRTPEventPlaying || currentEvent == kQVMobileRTPEventNoAudio)
    disarmFirstFrameWait(micIndex);
  // The engine has reported the missing media itself, so the wait is ended to keep didNoMedia from
  // being sent a second time by the timeout. This happens before the delegate check, so waits also
  // end when no delegate is set.
  if (currentEvent == kQVMobileRTPEventNeither) disarmFirstFrameWait(micIndex);
  const auto d = delegate();
  if (!d) return;
  switch (currentEvent) {
    case kQVMobileRTPEventReady:
      d->didFinishedInitPlayer(micIndex);
      break;
    case kQVMobileRTPEventPlaying:
    case kQVMobileRTPEventNoAudio:
      d->didVideoStartToRenderForPlayerID(0, getVideoViewWithIndex(micIndex), micIndex);
      break;
    case kQVMobileRTPEventNoVideo:
      d->didLostPlayerVideoView(getVideoViewWithIndex(micIndex), micIndex);
      break;
    case kQVMobileRTPEventNeither:
      d->didNoMedia(micIndex);
      break;
    default:
      break;
  }
}

// ---- Pages ----------------------------------------------------------------------------------------

void QVLiveManager::pageChanged(int32_t otherSlot) {
  if (!roomMicStatus_) return;
  // Expects currentMicIndex_ to be the newly shown slot already. If that slot plays, video is
  // switched on again, which also clears an earlier userCloseVideo_, and its view is handed over.
  if (roomMicStatus_->isPlayingInMicIndex(currentMicIndex_)) {
    enableShowingViewVideo(true);
    if (auto d = delegate()) d->didGotVideoReadyForVideoView(getVideoViewWithIndex(currentMicIndex_), currentMicIndex_);
  }
  // The slot just left is only handed to the area to be placed again; its player keeps running.
  if (roomMicStatus_->isPlayingInMicIndex(otherSlot)) enablePlayerVideo(false, otherSlot);
}

// The shown slot is now the new current slot's next one.
void QVLiveManager::onChangedLeftMic(const platform::Notification&) {
  pageChanged(QVRoomMicStatus::getNextMicIndex(currentMicIndex_));
}
void QVLiveManager::onChangedRightMic(const platform::Notification&) {
  // Mirror of the left change: after moving to the right, the slot shown before is the one
  // preceding the new current slot.
  pageChanged(QVRoomMicStatus::getLastMicIndex(currentMicIndex_));
}

void QVLiveManager::onRecoverCurrentPlay(const platform::Notification&) {
  // Posted before the delegate check, so listeners hear it even when no video area is attached.
  center().post(QVLivePlayerHasStartedNotificationName);
  const auto d = delegate();
  if (!d || !roomMicStatus_) return;
  for (int32_t slot : currentPreviousNext()) {
    if (roomMicStatus_->isPlayingInMicIndex(slot)) {
      d->didNeedRecoverPlay(slot, getVideoViewWithIndex(slot), true);
    } else {
      // Slots that do not play are reported too, with a null view, so the area gets an answer for
      // them as well.
      d->didNeedRecoverPlay(slot, nullptr, false);
    }
  }
}
