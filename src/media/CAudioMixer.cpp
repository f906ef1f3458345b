/*
 * Keeps a list of channels that share one PCM format and pulls a block from them on a fixed
 * schedule. The list owns its CPcmBuffMgr entries as raw pointers, and m_lock guards it against
 * the mixing thread while channels come and go. OpenDevice starts the schedule, the first channel
 * added fixes the format and block size, and ReadAndMixSound does the timed work.
 */
#include "media/CAudioMixer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "media/CBaseThread.h"
#include "media/CPcmBuffMgr.h"
#include "media/CRecvChannel.h"
#include "media/MediaTrace.h"

CAudioMixer::~CAudioMixer() { CloseDevice(); }

void CAudioMixer::OpenDevice() {
  platform::MutexLock guard(m_lock);
  m_tickCount = 0;
  // The schedule has to start from the present: left at 0, it would lag by the whole clock reading
  // and ticks would run back to back.
  m_nextTick = CBaseThread::GetSystemTime();
}

void CAudioMixer::CloseDevice() {
  platform::MutexLock guard(m_lock);
  while (void* entry = m_entries.RemoveHead()) std::unique_ptr<CPcmBuffMgr>(static_cast<CPcmBuffMgr*>(entry));
  m_sink.CloseDevice();
}

CPcmBuffMgr* CAudioMixer::FindLocked(unsigned channelId, bool unlink) {
  POSITION pos = m_entries.GetHeadPosition();
  while (pos) {
    POSITION at = pos;
    auto* entry = static_cast<CPcmBuffMgr*>(m_entries.GetNext(pos));
    if (entry && entry->Channel() && entry->Channel()->GetChannelID() == channelId) {
      // GetNext has already moved pos on, so at still names the found node. After unlinking, the
      // caller owns the entry and must delete it.
      if (unlink) m_entries.RemoveAt(at);
      return entry;
    }
  }
  return nullptr;
}

bool CAudioMixer::AddRecvChannel(CRecvChannel* channel) {
  if (!channel) return false;
  platform::MutexLock guard(m_lock);
  // Adding the same channel twice succeeds without a second entry, while a different channel with
  // the same ID is refused.
  if (CPcmBuffMgr* existing = FindLocked(channel->GetChannelID(), false)) return existing->Channel() == channel;
  const CDeviceConfig* config = channel->GetDeviceConfig();
  if (!config) return false;
  if (m_entries.GetCount() == 0) {
    // Bytes in 20 ms: 48000 * 2 * 2 * 20 / 1000 = 3840, exactly kBlockBytes. The 64-bit arithmetic
    // keeps a large rate from wrapping before the check.
    const int64_t block = int64_t{config->sampleRate} * config->channels * (config->bitsPerSample / 8) * 20 / 1000;
    if (block > kBlockBytes) return false;
    m_sampleRate = config->sampleRate;
    m_channels = config->channels;
    m_bitsPerSample = config->bitsPerSample;
    m_blockLength = static_cast<int>(block);
    m_sink.CloseDevice();
    m_sink.SetWaveFormat(m_sampleRate, m_channels, m_bitsPerSample);
    m_sink.OpenDevice(nullptr);
  } else if (config->sampleRate != m_sampleRate || config->channels != m_channels ||
             config->bitsPerSample != m_bitsPerSample) {
    return false;
  }
  m_entries.AddTail(std::make_unique<CPcmBuffMgr>(channel).release());
  return true;
}

CRecvChannel* CAudioMixer::GetRecvChannel(unsigned channelId) {
  platform::MutexLock guard(m_lock);
  CPcmBuffMgr* entry = FindLocked(channelId, false);
  return entry ? entry->Channel() : nullptr;
}

CRecvChannel* CAudioMixer::RemoveRecvChannel(unsigned channelId) {
  platform::MutexLock guard(m_lock);
  // Declared after the guard, so the entry is destroyed while the lock is still held and after its
  // channel pointer has been read.
  std::unique_ptr<CPcmBuffMgr> entry(FindLocked(channelId, true));
  if (!entry) return nullptr;
  MEDIA_TRACE(1, "CAudioMixer::RemoveRecvChannel: " << channelId);
  if (m_entries.GetCount() == 0) m_sink.CloseDevice();
  return entry->Channel();
}

int64_t CAudioMixer::ReadAndMixSound() {
  const int64_t now = CBaseThread::GetSystemTime();
  platform::MutexLock guard(m_lock);
  if (now < m_nextTick) return m_nextTick;
  // Advancing by a fixed step rather than from now lets late ticks catch up. Every 100000 ticks,
  // about 2000 s, the schedule restarts at now and drops any backlog.
  m_nextTick += kTickMs;
  if (++m_tickCount >= 100000) {
    m_tickCount = 0;
    m_nextTick = now;
  }
  // The schedule has already advanced, so an idle mixer builds up no backlog for the next channel
  // to run through.
  if (m_entries.GetCount() == 0) return m_nextTick;
  // Ticks move in steps of 20 ms, so the 10001 ms limit is normally met after 10020 ms.
  const bool jitterCheck = m_nextTick - m_lastJitterCheck >= kJitterCheckMs;
  if (jitterCheck) m_lastJitterCheck = m_nextTick;

  int delivering = 0;
  unsigned longest = 0;
  POSITION pos = m_entries.GetHeadPosition();
  while (pos) {
    auto* entry = static_cast<CPcmBuffMgr*>(m_entries.GetNext(pos));
    if (!entry) continue;
    // A slot is used up only by a channel that delivers; from the fifth such channel on, all share
    // slot 4.
    const int slot = std::min(delivering, 4);
    unsigned delivered = 0;
    if (entry->ReadFrame(m_blocks[static_cast<size_t>(slot)].data(), static_cast<unsigned>(m_blockLength), delivered) &&
        delivered > 0) {
      // A short read leaves older bytes behind it, so the rest of the block is zeroed.
      if (delivered < static_cast<unsigned>(m_blockLength)) {
        std::memset(m_blocks[static_cast<size_t>(slot)].data() + delivered, 0,
                    static_cast<size_t>(m_blockLength) - delivered);
      }
      m_filled[static_cast<size_t>(slot)] = delivered;
      longest = std::max(longest, delivered);
      ++delivering;
    }
    if (jitterCheck && entry->Channel()) entry->Channel()->CheckJitterDelay();
  }
  if (delivering > 0) {
    m_sink.PlayWaveBuff(m_blocks[0].data(), longest);
  } else {
    std::memset(m_blocks[0].data(), 0, static_cast<size_t>(m_blockLength));
    m_sink.PlayWaveBuff(m_blocks[0].data(), static_cast<unsigned>(m_blockLength));
  }
  return m_nextTick;
}
