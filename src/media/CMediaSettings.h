#pragma once

#include <cstdint>
#include <string>

// Settings of the media engine, read when a transport opens or the library picks a port.
struct CMediaSettings {
  // Keys the control-message cipher with its first 16 characters. Secret: never logged.
  std::string controlKey = "{7C1F9A53-B26E-4F08-8D31-5E6B9C0F2A47}";
  // Local UDP ports the media library picks from; a first port of 0 lets the system
  // choose, so that parallel runs on one machine do not collide.
  uint16_t localPortFirst = 2000;
  uint16_t localPortLast = 4499;
  // The audio output's rate and channel count: decoders convert to it once, so the playout
  // copies decoded samples to the device unchanged. The engine bridge sets it from the
  // device before it makes the media library.
  int decodedAudioRate = 48000;
  int decodedAudioChannels = 2;
  // Video more than this behind its speaker's audio and behind its own time (ms) catches up at
  // the newest key frame that is due. A channel reads it when it is made.
  int32_t videoLagLimitMs = 1000;
  // Sound a playout object keeps queued behind the newest frame (ms); older frames are
  // dropped. Below the 300 ms sync window, above a device cycle plus a mixer tick's burst.
  // Read when a playout object is made.
  int32_t queuedAudioLimitMs = 200;

  static CMediaSettings Get();
  static void Set(const CMediaSettings& settings);
};
