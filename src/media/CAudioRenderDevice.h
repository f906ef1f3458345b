#pragma once

#include <atomic>
#include <thread>

#include "media/CAudioMixer.h"
#include "media/CRenderDevice.h"

// Drives two mixers from one thread that wakes when the sooner of their ticks is due (every
// 20 ms); each mixer takes the channels of one PCM format.
class CAudioRenderDevice : public CRenderDevice {
 public:
  CAudioRenderDevice() = default;
  ~CAudioRenderDevice() override;

  bool OpenDevice(unsigned char index) override;
  void CloseDevice() override;
  bool AddRecvChannel(CRecvChannel* channel) override;
  CRecvChannel* RemoveRecvChannel(unsigned channelId) override;
  CRecvChannel* GetRecvChannel(unsigned channelId) override;

  // One wake of the mixing thread (without its sleep); returns when the next tick is due
  // (engine clock, ms).
  int64_t MixOnce();
  CAudioMixer& Mixer(int i) { return m_mixers[i & 1]; }
  int Running() const { return m_nRunning.load(); }

 private:
  void ThreadProc();

  CAudioMixer m_mixers[2];
  // Joined on close, so the thread never outlives the device.
  std::thread m_thread;
  std::atomic<bool> m_bStop{true};
  std::atomic<int> m_nRunning{0};
};
