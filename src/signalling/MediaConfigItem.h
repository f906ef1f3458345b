#pragma once

#include <cstdint>
#include <vector>

#include "foundation/MediaConfig.h"

struct STRU_AUDIO_CONFIG_INFO;
struct STRU_VIDEO_CONFIG_INFO;
struct STRU_CL_CAS_MEDIA_CONFIG_ID;

// The media configuration of one microphone as the chat server announces it, with the
// microphone's position; the engine takes the MediaConfig part as it is.
struct MediaConfigItem : MediaConfig {
  int32_t micIndex = 0;  // position of the video configuration in its message

  MediaConfigItem() = default;
  MediaConfigItem(int32_t index, const STRU_VIDEO_CONFIG_INFO& video, const STRU_AUDIO_CONFIG_INFO& audio);

  // One item per video configuration of a 1009 message, in order, each with the
  // message's single audio configuration.
  static std::vector<MediaConfigItem> itemsWithMediaConfig(const STRU_CL_CAS_MEDIA_CONFIG_ID& message);
};
