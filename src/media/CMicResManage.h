#pragma once

#include <cstdint>
#include <memory>

#include "media/STRU_MIC_RES_INFO.h"

// One table of microphones: a fixed number of entries made at Create, of which the first
// `count` are in use. Entries never move, since receive channels point at them.
class CMicResManage {
 public:
  bool Create(int capacity);
  void Close();
  int GetCapacity() const { return capacity_; }
  int16_t GetCount() const { return count_; }
  // Count from 0 to the capacity, else ignored; entries between the old and the new count
  // are reset.
  void SetMicResCount(int16_t count);
  bool InRange(int16_t mic) const { return mic >= 0 && mic < count_; }
  // The entry of a microphone in use, or null.
  STRU_MIC_RES_INFO* Entry(int16_t mic) { return InRange(mic) ? &entries_[mic] : nullptr; }

  int64_t GetCurrSpeaker(int16_t mic) const { return InRange(mic) ? entries_[mic].speaker : -1; }
  void SetMicSpeaker(int16_t mic, int64_t user);
  // The first entry in use whose speaker is `user` gets the id; false when none.
  bool SetSpeakerChannelID(int64_t user, uint8_t media, int32_t id);
  // The channel id, or 0 without speaker.
  int32_t GetRtpChannelID(int16_t mic, uint8_t media) const;
  void SetVideoConfig(int16_t mic, const STRU_VIDEO_CONFIG_INFO& config);
  void SetDevPlayState(int16_t mic, uint8_t media, bool on);
  bool GetDevPlayState(int16_t mic, uint8_t media) const;

 private:
  int capacity_ = 0;
  int16_t count_ = 0;
  std::unique_ptr<STRU_MIC_RES_INFO[]> entries_;
};
