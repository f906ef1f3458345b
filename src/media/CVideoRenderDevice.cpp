/*
 * Runs one thread that alternates between pulling every listed channel and sleeping until the next
 * frame is due. The list is shared with the callers that add, find and remove channels, and one
 * lock covers it. OpenDevice empties the list, so channels have to be added after it.
 */
#include "media/CVideoRenderDevice.h"

#include <syslog.h>

#include <algorithm>
#include <system_error>

#include "media/CBaseThread.h"
#include "media/CRecvChannel.h"
#include "media/MediaTrace.h"
#include "media/QVMovieFrame.h"

CVideoRenderDevice::~CVideoRenderDevice() { CloseDevice(); }

bool CVideoRenderDevice::OpenDevice(unsigned char) {
  // The old thread must be joined first: assigning to a std::thread that is still joinable ends
  // the process.
  CloseDevice();
  {
    platform::MutexLock guard(m_lock);
    m_channels.RemoveAll();
  }
  // Cleared before the thread starts, since ThreadProc would otherwise leave its loop at once.
  m_bStop = false;
  try {
    m_thread = std::thread(&CVideoRenderDevice::ThreadProc, this);
  } catch (const std::system_error&) {
    m_bStop = true;
    return false;
  }
  return true;
}

void CVideoRenderDevice::CloseDevice() {
  // A sleeping thread sees the flag only when it wakes, so the join can wait out one sleep of up
  // to 15 ms and any pull in progress.
  m_bStop = true;
  if (!m_thread.joinable()) return;
  m_thread.join();
  syslog(LOG_INFO, "CVideoRenderDevice 视频线程终止成功");
}

void CVideoRenderDevice::ThreadProc() {
  CBaseThread::SetCurrentThreadName("media-video");
  while (!m_bStop) {
    PullOnce();
    CBaseThread::Sleep(NextPullDelayMs());
  }
}

void CVideoRenderDevice::PullOnce() {
  // Held for the whole pass, so once RemoveRecvChannel returns, no pull is still using that
  // channel.
  platform::MutexLock guard(m_lock);
  POSITION pos = m_channels.GetHeadPosition();
  while (pos && !m_bStop.load(std::memory_order_relaxed)) {
    auto* channel = static_cast<CRecvChannel*>(m_channels.GetNext(pos));
    if (!channel) continue;
    QVMovieFrame* frame = nullptr;
    unsigned length = 0;
    channel->ReadFrame(frame, 0, length);
    if (frame) frame->release();  // the media hook retained what it keeps
  }
}

unsigned CVideoRenderDevice::NextPullDelayMs() {
  platform::MutexLock guard(m_lock);
  int32_t soonest = static_cast<int32_t>(kPullIntervalMs);
  POSITION pos = m_channels.GetHeadPosition();
  while (pos) {
    const auto* channel = static_cast<const CRecvChannel*>(m_channels.GetNext(pos));
    if (!channel) continue;
    // Negative values are skipped. Dues of 40, 7 and -1 give a sleep of 7 ms; a due of 0 is raised
    // to 2 ms.
    if (const int32_t due = channel->MsUntilDue(); due >= 0) soonest = std::min(soonest, due);
  }
  return static_cast<unsigned>(std::max(soonest, static_cast<int32_t>(kMinPullIntervalMs)));
}

CRecvChannel* CVideoRenderDevice::FindLocked(unsigned channelId, bool unlink) {
  POSITION pos = m_channels.GetHeadPosition();
  while (pos) {
    // GetNext moves pos on, so the position of this entry is kept for RemoveAt.
    POSITION at = pos;
    auto* channel = static_cast<CRecvChannel*>(m_channels.GetNext(pos));
    if (channel && channel->GetChannelID() == channelId) {
      if (unlink) {
        m_channels.RemoveAt(at);
        MEDIA_TRACE(1, "CVideoRenderDevice::RemoveRecvChannel: " << channelId);
      }
      return channel;
    }
  }
  return nullptr;
}

bool CVideoRenderDevice::AddRecvChannel(CRecvChannel* channel) {
  if (!channel) return false;
  platform::MutexLock guard(m_lock);
  // Adding the same channel twice succeeds without a second entry; a different channel with an id
  // already listed is refused.
  if (CRecvChannel* existing = FindLocked(channel->GetChannelID(), false)) return existing == channel;
  m_channels.AddTail(channel);
  return true;
}

CRecvChannel* CVideoRenderDevice::RemoveRecvChannel(unsigned channelId) {
  platform::MutexLock guard(m_lock);
  return FindLocked(channelId, true);
}

CRecvChannel* CVideoRenderDevice::GetRecvChannel(unsigned channelId) {
  platform::MutexLock guard(m_lock);
  return FindLocked(channelId, false);
}
