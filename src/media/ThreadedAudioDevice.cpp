/*
 * Paces audio pulls with one worker thread. Start launches Run, which pulls and consumes one block
 * per cycle until Stop sets the shared flag and joins.
 */
#include "media/ThreadedAudioDevice.h"

#include <system_error>

#include "media/CBaseThread.h"

ThreadedAudioDevice::~ThreadedAudioDevice() { Stop(); }

bool ThreadedAudioDevice::Start() {
  Stop();
  if (!NullAudioDevice::Start()) return false;
  // Cleared before the thread exists, because Run leaves its loop as soon as it reads true.
  m_bStop = false;
  try {
    m_thread = std::thread(&ThreadedAudioDevice::Run, this);
  } catch (const std::system_error&) {
    m_bStop = true;
    NullAudioDevice::Stop();
    return false;
  }
  return true;
}

void ThreadedAudioDevice::Stop() {
  m_bStop = true;
  if (m_thread.joinable()) m_thread.join();
  NullAudioDevice::Stop();
}

void ThreadedAudioDevice::Close() {
  Stop();
  NullAudioDevice::Close();
}

void ThreadedAudioDevice::Run() {
  CBaseThread::SetCurrentThreadName("audio-paced");
  // Cycles are due at start + k x N / rate; the whole-millisecond sleeps never drift.
  const int64_t start = CBaseThread::GetSystemTime();
  const int64_t rate = m_format.sampleRate;
  uint64_t k = 0;
  while (!m_bStop) {
    // Computed from the cycle count, so rounding never accumulates: 480 frames at 48000 Hz put k =
    // 3 at start + 30. A late thread runs the overdue cycles without sleeping.
    const int64_t due = start + static_cast<int64_t>(k * m_nFrames * 1000 / static_cast<uint64_t>(rate));
    const int64_t now = CBaseThread::GetSystemTime();
    if (now < due) {
      CBaseThread::Sleep(static_cast<unsigned>(due - now));
      continue;
    }
    Pull(m_nFrames);
    Consume(m_nFrames);
    ++k;
    ++m_nCycles;
  }
}
