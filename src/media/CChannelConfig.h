#pragma once

#include <cstdint>

class IMediaProcess;

// The description of one received stream, given when its receive channel is made.
struct CChannelConfig {
  static constexpr uint8_t kCodecAAC = 7;
  static constexpr uint8_t kCodecH264 = 26;

  uint8_t codecId = 0;
  int32_t jitterDelay = 120;     // ms, initial buffering delay
  int32_t maxJitterDelay = 480;  // ms, sizes the ring
  IMediaProcess* mediaHook = nullptr;
  uint8_t device = 0;  // 0 audio, 1 video
  // Video.
  int16_t width = 0;
  int16_t height = 0;
  int16_t colorSpace = 0;
  // Audio: the PCM format the room announces.
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint16_t bitRate = 0;  // kbit/s
};

// What a decoder manager reports about its stream (video fields or audio fields by device).
struct CDeviceConfig {
  uint8_t device = 0;
  int16_t width = 0;
  int16_t height = 0;
  int16_t colorSpace = 0;
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
};

// Picture sizes from the room are used only inside 16..4096 pixels; otherwise 320 x 240.
struct VideoSize {
  int16_t width;
  int16_t height;
};
inline VideoSize ValidVideoSize(int16_t width, int16_t height) {
  auto ok = [](int16_t v) { return v >= 16 && v <= 4096; };
  if (ok(width) && ok(height)) return {width, height};
  return {320, 240};
}
