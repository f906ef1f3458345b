/*
 * Builds a microphone slot from either a full state record or a shorter speaker-channel record.
 * Both constructors first copy the record and resolve users, then ask the data source for the
 * media-server address, room id and video configuration. rtmpUrl() later joins the stored address
 * and room id without asking the source again.
 */
#include "signalling/QVMicItem.h"

#include "foundation/RoomMediaRecords.h"
#include "signalling/CasMicMessages.h"
#include "signalling/RoomEventUsers.h"

std::optional<std::string> MicItemDataSource::getRTMPAddrWithMicItem(QVMicItem&) { return std::nullopt; }
std::optional<std::string> MicItemDataSource::getRoomIdMicItem(QVMicItem&) { return std::nullopt; }
std::optional<MediaConfigItem> MicItemDataSource::getVideoConfigItemWithMicIndex(int) { return std::nullopt; }

// The two load calls come last because the source receives this item by reference: by then its
// index, users and channels are set, while the address, room id and video configuration are still
// empty.
QVMicItem::QVMicItem(const STRU_MIC_STATE_INFO& info, const std::shared_ptr<MicItemDataSource>& source)
    : micIndex(info.micIndex), micState(info.micState), dataSource(source) {
  managerUserItem = RoomEventUsers::userFor(source, info.managerUserId, RoomEventUsers::AnonymousGiver::kKept);
  speakUserItem = RoomEventUsers::userFor(source, info.speakerUserId, RoomEventUsers::AnonymousGiver::kKept);
  micTime = info.micTime;
  audioChannelID = std::to_string(info.audioChannelId);
  videoChannelID = std::to_string(info.videoChannelId);
  loadFmsAddr();
  loadVideoConfig();
}

// This record fills no manager, state or time, so managerUserItem stays null and micState and
// micTime stay 0.
QVMicItem::QVMicItem(const STRU_CL_CAS_SPEAKER_CHANNEL_ID& info, const std::shared_ptr<MicItemDataSource>& source)
    : micIndex(info.micIndex), dataSource(source) {
  speakUserItem = RoomEventUsers::userFor(source, info.speakerUserId, RoomEventUsers::AnonymousGiver::kKept);
  audioChannelID = std::to_string(info.audioChannelId);
  videoChannelID = std::to_string(info.videoChannelId);
  loadFmsAddr();
  loadVideoConfig();
}

std::shared_ptr<QVMicItem> QVMicItem::initWithMicStateStru(const STRU_MIC_STATE_INFO& info,
                                                           const std::shared_ptr<MicItemDataSource>& source) {
  return std::make_shared<QVMicItem>(info, source);
}

std::shared_ptr<QVMicItem> QVMicItem::initWithSpeakerChannelStru(const STRU_CL_CAS_SPEAKER_CHANNEL_ID& info,
                                                                 const std::shared_ptr<MicItemDataSource>& source) {
  return std::make_shared<QVMicItem>(info, source);
}

void QVMicItem::loadFmsAddr() {
  // Locking once keeps the source alive across both questions. If it is already gone, the values
  // loaded earlier remain.
  auto source = dataSource.lock();
  if (!source) return;
  auto addr = source->getRTMPAddrWithMicItem(*this);
  auto room = source->getRoomIdMicItem(*this);
  // The pair is replaced together or not at all, so a new address never ends up beside an old room
  // id.
  if (addr && room) {
    fmsAddr = std::move(addr);
    roomId = std::move(room);
  }
}

void QVMicItem::loadVideoConfig() {
  // Unlike the address, the configuration is overwritten even when the source answers nothing,
  // which clears an earlier one; only a vanished source leaves it as it was.
  if (auto source = dataSource.lock()) videoConfigItem = source->getVideoConfigItemWithMicIndex(micIndex);
}

std::optional<std::string> QVMicItem::rtmpUrl() const {
  if (!fmsAddr || !roomId) return std::nullopt;
  // Stream names count microphones from 1: room id 100 with micIndex 0 gives
  // "stream_room_100_1_v". The addition is done in int, so the largest int16_t index does not
  // overflow.
  return "rtmp://" + *fmsAddr + "/chat/stream_room_" + *roomId + "_" + std::to_string(micIndex + 1) + "_v";
}
