#pragma once

#include <cstdint>

// The media configuration of one microphone: its video and audio as the chat server announces
// them (the room's 1009 message) and as the media engine takes them for a slot. The room
// records (`MediaConfigItem`, with the microphone's position) and the engine
// (`RTPMediaConfigItem`) share this one record, so a configuration passes from room to engine
// as it is.
struct MediaConfig {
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
};
