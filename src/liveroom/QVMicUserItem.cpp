/*
 * Reads the slot's user, play address and video size out of the microphone record on each call and
 * stores nothing derived, so answers follow whatever `micUser` holds.
 */
#include "liveroom/QVMicUserItem.h"

QVMicUserItem::QVMicUserItem(std::shared_ptr<const QVMicItem> micUser, int32_t micIndex)
    : micUser(std::move(micUser)), micIndex_(micIndex) {}

std::optional<std::string> QVMicUserItem::userID() const {
  if (!micUser || !micUser->speakUserItem) return std::nullopt;
  return micUser->speakUserItem->userID;
}

std::optional<std::string> QVMicUserItem::userName() const {
  if (!micUser || !micUser->speakUserItem) return std::nullopt;
  return micUser->speakUserItem->userName;
}

std::optional<std::string> QVMicUserItem::userPicUrlString() const {
  if (!micUser || !micUser->speakUserItem) return std::nullopt;
  return micUser->speakUserItem->userIcon;
}

// Needs the record but no performer, so a slot nobody speaks in can still have an address.
std::optional<std::string> QVMicUserItem::userPlayUrlString() const {
  if (!micUser) return std::nullopt;
  return micUser->rtmpUrl();
}

VideoSize QVMicUserItem::videoSize() const {
  // Only a missing configuration gives 256 x 210; sizes in an existing one pass unchecked, even 0
  // x 0.
  if (!micUser || !micUser->videoConfigItem) return kDefaultVideoSize;
  return VideoSize{micUser->videoConfigItem->videoWidth, micUser->videoConfigItem->videoHeight};
}
