/*
 * Runs two mixers from one thread, which repeats MixOnce and sleeps until the earlier due time.
 * Channel calls try the first mixer and then the second, and rely on each mixer's own lock against
 * the thread.
 */
#include "media/CAudioRenderDevice.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "media/CBaseThread.h"
#include "media/MediaTrace.h"

CAudioRenderDevice::~CAudioRenderDevice() { CloseDevice(); }

bool CAudioRenderDevice::OpenDevice(unsigned char) {
  CloseDevice();
  m_mixers[0].OpenDevice();
  m_mixers[1].OpenDevice();
  // Must be cleared before the thread starts, or ThreadProc could see the stop flag and leave at
  // once.
  m_bStop = false;
  try {
    m_thread = std::thread(&CAudioRenderDevice::ThreadProc, this);
  } catch (const std::system_error&) {
    m_bStop = true;
    return false;
  }
  return true;
}

void CAudioRenderDevice::CloseDevice() {
  m_bStop = true;
  // Joining before the mixers close means no tick runs on a closed mixer. The mixing thread must
  // not call this itself, as it cannot join itself.
  if (m_thread.joinable()) m_thread.join();
  m_mixers[0].CloseDevice();
  m_mixers[1].CloseDevice();
  MEDIA_TRACE(1, "CAudioRenderDevice::CloseDevice");
}

void CAudioRenderDevice::ThreadProc() {
  CBaseThread::SetCurrentThreadName("media-audio");
  ++m_nRunning;
  try {
    while (!m_bStop) {
      const int64_t due = MixOnce();
      const int64_t now = CBaseThread::GetSystemTime();
      // A tick already due (the thread was held up) runs at once, so the ticks catch up.
      if (due > now) CBaseThread::Sleep(static_cast<unsigned>(std::min<int64_t>(due - now, CAudioMixer::kTickMs)));
    }
  } catch (const std::exception&) {
    // A failure inside a pull ends the loop; the device is closed as usual.
  }
  --m_nRunning;
}

int64_t CAudioRenderDevice::MixOnce() {
  const int64_t first = m_mixers[0].ReadAndMixSound();
  // Both mixers get their tick on each call, whichever is due first.
  return std::min(first, m_mixers[1].ReadAndMixSound());
}

bool CAudioRenderDevice::AddRecvChannel(CRecvChannel* channel) {
  // With 48 kHz in the first mixer, a 44.1 kHz channel falls through to the second; a third format
  // is refused while both hold channels.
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
