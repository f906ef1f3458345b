#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include <mutex>
#include "media/CPtrList.h"
#include "media/CRenderDevice.h"

// Pulls every video channel every 15 ms; each pull decodes what is due and hands it to the
// channel's media hook.
class CVideoRenderDevice : public CRenderDevice {
 public:
  static constexpr unsigned kPullIntervalMs = 15;

  CVideoRenderDevice() = default;
  ~CVideoRenderDevice() override;

  bool OpenDevice(unsigned char index) override;
  void CloseDevice() override;
  bool AddRecvChannel(CRecvChannel* channel) override;
  CRecvChannel* RemoveRecvChannel(unsigned channelId) override;
  CRecvChannel* GetRecvChannel(unsigned channelId) override;

  // One pass over the channels, under the device lock (what the thread does every 15 ms).
  void PullOnce();
  int ChannelCount() { return m_channels.GetCount(); }

 private:
  void ThreadProc();
  CRecvChannel* Find(unsigned channelId, bool unlink);

  CPtrList m_channels;
  std::recursive_mutex m_lock;
  // Joined on close, so the thread never outlives the device.
  std::thread m_thread;
  std::atomic<bool> m_bStop{true};
};
