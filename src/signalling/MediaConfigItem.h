#pragma once

#include <cstdint>
#include <vector>

struct STRU_AUDIO_CONFIG_INFO;
struct STRU_VIDEO_CONFIG_INFO;
struct STRU_CL_CAS_MEDIA_CONFIG_ID;

// The media configuration of one microphone as the chat server announces it.
struct MediaConfigItem {
  float videoWidth = 0;
  float videoHeight = 0;
  float videoFramesPerSecond = 0;
  int8_t videoCodeType = 0;
  int16_t videoColorSpace = 0;
  int8_t videoQuality = 0;
  int8_t audioCodeType = 0;
  int32_t audioSampleRate = 0;
  int16_t audioChannels = 0;
  int16_t audioBitsPerSample = 0;
  int16_t audioBandWidth = 0;
  int16_t audioPerPackTimes = 0;
  int32_t micIndex = 0;  // position of the video configuration in its message

  MediaConfigItem() = default;
  MediaConfigItem(int32_t index, const STRU_VIDEO_CONFIG_INFO& video, const STRU_AUDIO_CONFIG_INFO& audio);

  // One item per video configuration of a 1009 message, in order, each with the
  // message's single audio configuration.
  static std::vector<MediaConfigItem> itemsWithMediaConfig(const STRU_CL_CAS_MEDIA_CONFIG_ID& message);
};
