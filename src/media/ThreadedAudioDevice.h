#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "media/NullAudioDevice.h"

// A device with a real-time pace: its thread pulls N frames every N / rate seconds of the
// engine clock and hands each cycle to Consume (which plays nothing here).
class ThreadedAudioDevice : public NullAudioDevice {
 public:
  explicit ThreadedAudioDevice(unsigned framesPerCycle = kDefaultFrames) : m_nFrames(framesPerCycle) {}
  ~ThreadedAudioDevice() override;

  bool Start() override;
  void Stop() override;
  void Close() override;
  uint64_t Cycles() const { return m_nCycles.load(); }

 protected:
  // Called on the device thread after each cycle with the buffers just filled.
  virtual void Consume(unsigned) {}

 private:
  void Run();

  unsigned m_nFrames;
  std::thread m_thread;
  std::atomic<bool> m_bStop{true};
  std::atomic<uint64_t> m_nCycles{0};
};
