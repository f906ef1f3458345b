/*
 * Builds ready-made audio and video channel descriptions for device 0 and device 1. Both start
 * with a jitter delay of 120 and a maximum of 480, and a test overrides just the arguments it
 * cares about.
 */
#pragma once
// Channel descriptions as the microphone listening gives them, for tests.

#include "media/CChannelConfig.h"

namespace mediatest {

inline CChannelConfig audioConfig(int jitter = 120, int maxJitter = 480, uint32_t rate = 48000, uint16_t channels = 2) {
  CChannelConfig c;
  c.codecId = CChannelConfig::kCodecAAC;
  c.device = 0;
  c.jitterDelay = jitter;
  c.maxJitterDelay = maxJitter;
  c.sampleRate = rate;
  c.channels = channels;
  c.bitsPerSample = 16;
  c.bitRate = 32;
  return c;
}

inline CChannelConfig videoConfig(int16_t w = 320, int16_t h = 240, int jitter = 120, int maxJitter = 480) {
  CChannelConfig c;
  c.codecId = CChannelConfig::kCodecH264;
  c.device = 1;
  c.jitterDelay = jitter;
  c.maxJitterDelay = maxJitter;
  c.width = w;
  c.height = h;
  c.colorSpace = 24;
  return c;
}

}  // namespace mediatest
