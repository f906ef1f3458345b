#pragma once

#include <array>
#include <cstdint>

#include "media/CAudioPlayer.h"
#include "media/CPtrList.h"
#include "platform/Mutex.h"

class CRecvChannel;
class CPcmBuffMgr;

// Takes the audio channels of one PCM format and, every 20 ms, pulls each of them; every
// 10 s it runs their jitter check.
class CAudioMixer {
 public:
  static constexpr int kBlockBytes = 3840;  // 20 ms of 48 kHz stereo 16-bit
  static constexpr int kTickMs = 20;
  static constexpr int64_t kJitterCheckMs = 10001;

  CAudioMixer() = default;
  ~CAudioMixer();
  CAudioMixer(const CAudioMixer&) = delete;
  CAudioMixer& operator=(const CAudioMixer&) = delete;

  void OpenDevice();
  void CloseDevice();
  // Takes a channel of this mixer's format (the first channel sets the format); false for
  // another format, so the device can offer it to its other mixer.
  bool AddRecvChannel(CRecvChannel* channel);
  CRecvChannel* GetRecvChannel(unsigned channelId);
  CRecvChannel* RemoveRecvChannel(unsigned channelId);
  // Does a tick when one is due; returns when the next one is due (engine clock, ms).
  int64_t ReadAndMixSound();

  int EntryCount() { return m_entries.GetCount(); }
  uint32_t TickCount() const { return m_tickCount; }
  uint32_t SampleRate() const { return m_sampleRate; }
  uint16_t Channels() const { return m_channels; }
  uint16_t BitsPerSample() const { return m_bitsPerSample; }
  const CAudioPlayer& Sink() const { return m_sink; }

 private:
  CPcmBuffMgr* FindLocked(unsigned channelId, bool unlink) REQUIRES(m_lock);

  uint32_t m_sampleRate = 0;
  uint16_t m_channels = 0;
  uint16_t m_bitsPerSample = 0;
  int m_blockLength = 0;
  CPtrList m_entries;
  platform::Mutex m_lock;  // plain: taken once per call, a mixing tick included
  std::array<std::array<char, kBlockBytes>, 5> m_blocks{};
  std::array<unsigned, 5> m_filled{};
  CAudioPlayer m_sink;
  int64_t m_nextTick = 0;
  int64_t m_lastJitterCheck = 0;
  uint32_t m_tickCount = 0;
};
