#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "signalling/QVMicItem.h"

// The size of a slot's video in points.
struct VideoSize {
  double width = 0;
  double height = 0;
  bool operator==(const VideoSize&) const = default;
};

// A slot's play status, shared by the live manager and the video area. Wire values unchanged.
enum QVMicPlayStatus : int32_t {
  kMicPlayStatusEmpty = 0,        // no item in the slot (the room state's answer)
  kMicPlayStatusNew = 1,          // item made, nothing shown yet
  kMicPlayStatusNoPerformer = 2,  // the overlay for a slot without performer is shown
  kMicPlayStatusReady = 3,        // the slot's player is ready
  kMicPlayStatusNoVideo = 4,      // the overlay for a slot without video is shown
  kMicPlayStatusVideoShown = 6,   // the slot's video is shown
};

// The view model of one occupied microphone slot: the chat server's microphone record (an
// immutable snapshot from the session) and the playing state the live manager and the video
// area keep for the slot. A new item is made each time a microphone list places a record, so
// the playing state never outlives its record. Main thread only.
class QVMicUserItem {
 public:
  // The video size of a microphone without media configuration.
  static constexpr VideoSize kDefaultVideoSize{256, 210};

  QVMicUserItem(std::shared_ptr<const QVMicItem> micUser, int32_t micIndex);
  static std::shared_ptr<QVMicUserItem> initWithMicUser(std::shared_ptr<const QVMicItem> micUser, int32_t micIndex) {
    return std::make_shared<QVMicUserItem>(std::move(micUser), micIndex);
  }

  [[nodiscard]] int32_t micIndex() const { return micIndex_; }
  int32_t status = kMicPlayStatusNew;
  int64_t playID = 0;
  bool isPlaying = false;
  std::shared_ptr<const QVMicItem> micUser;

  // Derived from micUser on each read; absent without a performer (or without the source).
  [[nodiscard]] std::optional<std::string> userID() const;
  [[nodiscard]] std::optional<std::string> userName() const;
  [[nodiscard]] std::optional<std::string> userPicUrlString() const;
  // The play address; absent without the media-server address or the room id.
  [[nodiscard]] std::optional<std::string> userPlayUrlString() const;
  [[nodiscard]] VideoSize videoSize() const;

 private:
  int32_t micIndex_;
};
