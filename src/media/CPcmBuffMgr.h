#pragma once

class CRecvChannel;

// One mixer entry: pulls its channel on every mixer tick. Decoded audio reaches the output
// through the channel's media hook, so an entry delivers no PCM of its own to the mixer.
class CPcmBuffMgr {
 public:
  static constexpr unsigned kPullCapacity = 16392;

  explicit CPcmBuffMgr(CRecvChannel* channel) : m_pChannel(channel) {}

  // Pulls every due frame of the channel; `delivered` is the PCM bytes written to `out`.
  bool ReadFrame(char* out, unsigned wanted, unsigned& delivered);
  CRecvChannel* Channel() const { return m_pChannel; }

 private:
  CRecvChannel* m_pChannel;
};
