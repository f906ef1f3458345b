#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// Room-protocol records that the chat server sends and the media engine keeps:
// per-microphone sound and picture settings, server addresses, microphone states
// and the media-configuration message 1009.

// One microphone's sound settings: 13 bytes on the wire.
struct STRU_AUDIO_CONFIG_INFO {
  uint8_t codecType = 0;
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint16_t bandwidth = 0;
  uint16_t perPacketTime = 0;

  bool Serialize(CStdSerialize& s);
};

// One microphone's picture settings: 10 bytes on the wire.
struct STRU_VIDEO_CONFIG_INFO {
  uint8_t codecType = 0;
  int16_t width = 0;
  int16_t height = 0;
  int16_t colorSpace = 0;
  int16_t framesPerSecond = 0;
  uint8_t quality = 0;

  bool Serialize(CStdSerialize& s);
};

// One server of a server list: 12 + n bytes on the wire.
struct STRU_SVR_ADDR_INFO {
  static constexpr uint16_t kMediaServerType = 39;

  uint16_t serverType = 0;
  int serverId = 0;
  uint8_t thirdValue = 0;  // not interpreted
  uint8_t ispClass = 0;    // network-operator class
  char address[16] = {};   // dotted IPv4, at most 15 bytes
  uint16_t port = 0;

  bool Serialize(CStdSerialize& s);
};

// One microphone as the chat server describes it: 32 bytes on the wire.
struct STRU_MIC_STATE_INFO {
  int16_t micIndex = 0;
  int micState = 0;
  int64_t managerUserId = 0;
  int16_t micTime = 0;
  int64_t speakerUserId = 0;  // 0 when the slot is empty
  int audioChannelId = 0;
  int videoChannelId = 0;

  bool Serialize(CStdSerialize& s);
};

// Message 1009: one audio configuration for all microphones and one video
// configuration per microphone.
struct STRU_CL_CAS_MEDIA_CONFIG_ID {
  static constexpr uint16_t kMsgId = 1009;
  static constexpr int kMaxVideos = 5;
  static constexpr uint8_t kDefaultOptionB = 3;

  int leadingValue = 0;  // not interpreted
  STRU_AUDIO_CONFIG_INFO audio;
  uint8_t videoCount = 0;  // lowered to 5 when more are announced
  STRU_VIDEO_CONFIG_INFO videos[kMaxVideos];
  uint8_t optionA = 0;  // optional, not interpreted
  uint8_t optionB = kDefaultOptionB;

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length);
};
