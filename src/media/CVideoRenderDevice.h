#pragma once

#include <atomic>
#include <thread>

#include "media/CPtrList.h"
#include "media/CRenderDevice.h"
#include "platform/Mutex.h"

// Pulls the video channels when their next frame falls due; each pull decodes what is due and
// hands it to the channel's media hook. Between pulls the thread sleeps until the soonest due
// time among the channels, at least kMinPullIntervalMs (a frame due but not yet readable is
// looked at again that soon) and at most kPullIntervalMs (a channel that was empty may have
// been filled since).
class CVideoRenderDevice : public CRenderDevice {
 public:
  static constexpr unsigned kPullIntervalMs = 15;
  static constexpr unsigned kMinPullIntervalMs = 2;

  CVideoRenderDevice() = default;
  ~CVideoRenderDevice() override;

  bool OpenDevice(unsigned char index) override;
  void CloseDevice() override;
  bool AddRecvChannel(CRecvChannel* channel) override;
  CRecvChannel* RemoveRecvChannel(unsigned channelId) override;
  CRecvChannel* GetRecvChannel(unsigned channelId) override;

  // One pass over the channels, under the device lock (what the thread does every 15 ms).
  void PullOnce();
  // How long the thread sleeps after a pull: until the soonest channel's next frame is due.
  unsigned NextPullDelayMs();
  int ChannelCount() { return m_channels.GetCount(); }

 private:
  void ThreadProc();
  CRecvChannel* FindLocked(unsigned channelId, bool unlink) REQUIRES(m_lock);

  CPtrList m_channels;
  platform::Mutex m_lock;  // plain: taken once per call, a pull included
  // Joined on close, so the thread never outlives the device.
  std::thread m_thread;
  std::atomic<bool> m_bStop{true};
};
