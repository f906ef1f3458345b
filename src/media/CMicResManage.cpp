/*
 * Keeps the microphone table in one array allocated by Create and checks each microphone index
 * against the count in use, not the capacity. A new table has count 0, so SetMicResCount must
 * follow Create before an entry can be reached.
 */
#include "media/CMicResManage.h"

#include <algorithm>

bool CMicResManage::Create(int capacity) {
  // An existing table is not replaced; Close has to come first.
  if (entries_ || capacity <= 0) return false;
  entries_ = std::make_unique<STRU_MIC_RES_INFO[]>(static_cast<size_t>(capacity));
  capacity_ = capacity;
  return true;
}

void CMicResManage::Close() {
  // Frees the entries, so pointers obtained from Entry are invalid from here on.
  entries_.reset();
  capacity_ = 0;
  count_ = 0;
}

void CMicResManage::SetMicResCount(int16_t count) {
  if (count < 0 || count > capacity_) return;
  // Works in both directions: going from 4 to 2 or from 2 to 4 resets entries 2 and 3.
  for (int i = std::min<int>(count, count_); i < std::max<int>(count, count_); ++i) entries_[i].ResetState();
  count_ = count;
}

void CMicResManage::SetMicSpeaker(int16_t mic, int64_t user) {
  if (!InRange(mic)) return;
  entries_[mic].speaker = user;
  // The channel ids belonged to the previous speaker.
  entries_[mic].audioChannelId = 0;
  entries_[mic].videoChannelId = 0;
}

bool CMicResManage::SetSpeakerChannelID(int64_t user, uint8_t media, int32_t id) {
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].speaker != user) continue;
    (media == 0 ? entries_[i].audioChannelId : entries_[i].videoChannelId) = id;
    return true;
  }
  return false;
}

int32_t CMicResManage::GetRtpChannelID(int16_t mic, uint8_t media) const {
  if (!InRange(mic) || entries_[mic].speaker == 0) return 0;
  return media == 0 ? entries_[mic].audioChannelId : entries_[mic].videoChannelId;
}

void CMicResManage::SetVideoConfig(int16_t mic, const STRU_VIDEO_CONFIG_INFO& config) {
  if (InRange(mic)) entries_[mic].videoConfig = config;
}

void CMicResManage::SetDevPlayState(int16_t mic, uint8_t media, bool on) {
  if (!InRange(mic)) return;
  (media == 0 ? entries_[mic].audioPlay : entries_[mic].videoPlay) = on;
}

bool CMicResManage::GetDevPlayState(int16_t mic, uint8_t media) const {
  if (!InRange(mic)) return false;
  return media == 0 ? entries_[mic].audioPlay : entries_[mic].videoPlay;
}
