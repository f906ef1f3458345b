#include "media/CAudioRenderDevice.h"

#include <exception>

CAudioRenderDevice::~CAudioRenderDevice() { CloseDevice(); }

bool CAudioRenderDevice::OpenDevice(unsigned char) {
  CloseDevice();
  m_mixers[0].OpenDevice();
  m_mixers[1].OpenDevice();
  m_bStop = false;
  m_nRunning = 1;  // counted before the start so that a close right after waits for it
  if (!m_thread.BeginThread(&CAudioRenderDevice::ThreadProc, this)) {
    m_nRunning = 0;
    m_bStop = true;
    return false;
  }
  return true;
}

void CAudioRenderDevice::CloseDevice() {
  m_bStop = true;
  {
    std::unique_lock<std::mutex> lock(m_endMutex);
    m_endCond.wait(lock, [this] { return m_nRunning.load() == 0; });
  }
  m_mixers[0].CloseDevice();
  m_mixers[1].CloseDevice();
}

unsigned CAudioRenderDevice::ThreadProc(void* arg) {
  auto* self = static_cast<CAudioRenderDevice*>(arg);
  try {
    while (!self->m_bStop) {
      CBaseThread::Sleep(kWakeIntervalMs);
      self->MixOnce();
    }
  } catch (const std::exception&) {
    // A failure inside a pull ends the loop; the device is closed as usual.
  }
  std::lock_guard<std::mutex> lock(self->m_endMutex);
  self->m_nRunning = 0;
  self->m_endCond.notify_all();
  return 0;
}

void CAudioRenderDevice::MixOnce() {
  m_mixers[0].ReadAndMixSound();
  m_mixers[1].ReadAndMixSound();
}

bool CAudioRenderDevice::AddRecvChannel(CRecvChannel* channel) {
  return m_mixers[0].AddRecvChannel(channel) || m_mixers[1].AddRecvChannel(channel);
}

CRecvChannel* CAudioRenderDevice::RemoveRecvChannel(unsigned channelId) {
  if (CRecvChannel* c = m_mixers[0].RemoveRecvChannel(channelId)) return c;
  return m_mixers[1].RemoveRecvChannel(channelId);
}

CRecvChannel* CAudioRenderDevice::GetRecvChannel(unsigned channelId) {
  if (CRecvChannel* c = m_mixers[0].GetRecvChannel(channelId)) return c;
  return m_mixers[1].GetRecvChannel(channelId);
}
