#pragma once

class CRecvChannel;

// A play device: its thread pulls decoded frames out of the receive channels added to it.
// A device never owns or destroys its channels.
class CRenderDevice {
 public:
  virtual ~CRenderDevice() = default;
  virtual bool OpenDevice(unsigned char index) = 0;
  virtual void CloseDevice() = 0;
  virtual bool AddRecvChannel(CRecvChannel* channel) = 0;
  // Unlinks the channel; returns it, or null when it is not there. Waits for a pull in progress.
  virtual CRecvChannel* RemoveRecvChannel(unsigned channelId) = 0;
  virtual CRecvChannel* GetRecvChannel(unsigned channelId) = 0;
};
