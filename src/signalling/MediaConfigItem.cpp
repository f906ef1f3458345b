/*
 * Turns one media-configuration message into a list of items the engine can use. Each video entry
 * is paired with the same audio settings, so the audio values repeat in every item.
 */
#include "signalling/MediaConfigItem.h"

#include "foundation/RoomMediaRecords.h"

// The values fill MediaConfig by position, so their order must follow its declaration. Braces
// refuse implicit narrowing, hence the explicit casts.
MediaConfigItem::MediaConfigItem(int32_t index, const STRU_VIDEO_CONFIG_INFO& video,
                                 const STRU_AUDIO_CONFIG_INFO& audio)
    : MediaConfig{static_cast<float>(video.width),
                  static_cast<float>(video.height),
                  static_cast<float>(video.framesPerSecond),
                  static_cast<int8_t>(video.codecType),
                  video.colorSpace,
                  static_cast<int8_t>(video.quality),
                  static_cast<int8_t>(audio.codecType),
                  static_cast<int32_t>(audio.sampleRate),
                  static_cast<int16_t>(audio.channels),
                  static_cast<int16_t>(audio.bitsPerSample),
                  static_cast<int16_t>(audio.bandwidth),
                  static_cast<int16_t>(audio.perPacketTime)},
      micIndex(index) {}

std::vector<MediaConfigItem> MediaConfigItem::itemsWithMediaConfig(const STRU_CL_CAS_MEDIA_CONFIG_ID& message) {
  std::vector<MediaConfigItem> items;
  // Capping at kMaxVideos keeps a larger announced count from reading past the videos array; a
  // count of zero gives an empty list.
  const int count = message.videoCount < message.kMaxVideos ? message.videoCount : message.kMaxVideos;
  for (int i = 0; i < count; ++i) items.emplace_back(i, message.videos[i], message.audio);
  return items;
}
