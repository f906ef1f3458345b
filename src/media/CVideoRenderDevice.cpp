#include "media/CVideoRenderDevice.h"

#include <syslog.h>

#include "media/CRecvChannel.h"
#include "media/QVMovieFrame.h"

CVideoRenderDevice::~CVideoRenderDevice() { CloseDevice(); }

bool CVideoRenderDevice::OpenDevice(unsigned char) {
  CloseDevice();
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_channels.RemoveAll();
  }
  m_bStop = false;
  {
    std::lock_guard<std::mutex> lock(m_endMutex);
    m_bRunning = true;
  }
  if (!m_thread.BeginThread(&CVideoRenderDevice::ThreadProc, this)) {
    std::lock_guard<std::mutex> lock(m_endMutex);
    m_bRunning = false;
    m_bStop = true;
    return false;
  }
  return true;
}

void CVideoRenderDevice::CloseDevice() {
  m_bStop = true;
  std::unique_lock<std::mutex> lock(m_endMutex);
  const bool wasRunning = m_bRunning;
  m_endCond.wait(lock, [this] { return !m_bRunning; });
  if (wasRunning) syslog(LOG_INFO, "CVideoRenderDevice 视频线程终止成功");
}

unsigned CVideoRenderDevice::ThreadProc(void* arg) {
  auto* self = static_cast<CVideoRenderDevice*>(arg);
  while (!self->m_bStop) {
    self->PullOnce();
    CBaseThread::Sleep(kPullIntervalMs);
  }
  std::lock_guard<std::mutex> lock(self->m_endMutex);
  self->m_bRunning = false;
  self->m_endCond.notify_all();
  return 0;
}

void CVideoRenderDevice::PullOnce() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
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

CRecvChannel* CVideoRenderDevice::Find(unsigned channelId, bool unlink) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  POSITION pos = m_channels.GetHeadPosition();
  while (pos) {
    POSITION at = pos;
    auto* channel = static_cast<CRecvChannel*>(m_channels.GetNext(pos));
    if (channel && channel->GetChannelID() == channelId) {
      if (unlink) m_channels.RemoveAt(at);
      return channel;
    }
  }
  return nullptr;
}

bool CVideoRenderDevice::AddRecvChannel(CRecvChannel* channel) {
  if (!channel) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (CRecvChannel* existing = Find(channel->GetChannelID(), false)) return existing == channel;
  m_channels.AddTail(channel);
  return true;
}

CRecvChannel* CVideoRenderDevice::RemoveRecvChannel(unsigned channelId) { return Find(channelId, true); }

CRecvChannel* CVideoRenderDevice::GetRecvChannel(unsigned channelId) { return Find(channelId, false); }
