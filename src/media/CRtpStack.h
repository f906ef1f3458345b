#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "media/CChannelConfig.h"
#include "media/CEndpointList.h"
#include "media/CRenderDevice.h"
#include "media/GUID.h"
#include "platform/Mutex.h"

class IMediaProcess;

// Keeps the remote speakers, their receive channels and the two play devices (0 audio,
// 1 video), and hands each media packet to the channel of its SSRC.
// Lock order: endpoint list, then the device lock, then a play device's own, then a channel. No
// lock is taken twice: an operation that needs another one's work under the list lock calls its
// REQUIRES form (DropChannel).
class CRtpStack {
 public:
  static constexpr unsigned kLocalCapability = 0x1D6000BF;

  CRtpStack();
  ~CRtpStack();
  CRtpStack(const CRtpStack&) = delete;
  CRtpStack& operator=(const CRtpStack&) = delete;

  int Open();
  void Close();
  bool IsOpened() const { return m_bOpened; }
  int AddEndpoint(long long id);
  int SetEndpointCapability(long long id, unsigned capability);
  int GetEndpointCapability(long long id, unsigned& capability);
  int SetEndpointIpAddr(long long id, const char* address, unsigned short port, bool flag);
  int RemoveEndPoint(long long id);
  int PackUserData(const char* data, int length, char* out, int& outLength);
  int UnPackUserData(const char* datagram, int length, char* out, int& outLength);
  int CreateRecvChannel(long long id, unsigned char device, unsigned channelId, CChannelConfig* config);
  void SetChannelPlayState(long long id, unsigned char device, bool on);
  void SetExtMediaProcessing(long long id, unsigned char device, IMediaProcess* hook);
  unsigned GetRecvChannelID(long long id, unsigned char device);
  void RemoveRecvChannel(long long id, unsigned char device);
  int InsertRtpFrame(const char* datagram, int length);
  int CheckPackLost(unsigned channelId, unsigned short* seqs, unsigned short* ages, int maximum, int reReportInterval,
                    int firstReportAge);
  bool HasMissingPackets(unsigned channelId);
  bool GetChannelRecvState(unsigned channelId, int& received, int& dropped, int& requested, int& lost);
  int GetLostFrame(unsigned channelId, unsigned short sequence, char* out, int& length);
  int RtpStackCmd(int command, int p1, int p2);
  // Takes and releases the device lock (the send side is empty in this client).
  void TouchDeviceLock() EXCLUDES(m_deviceLock) { platform::MutexLock guard(m_deviceLock); }

  // The play device of an index (0 audio, 1 video), or null while closed.
  CRenderDevice* PlayDevice(unsigned char index) EXCLUDES(m_deviceLock);

 private:
  bool OpenPlayDevice(unsigned char index) EXCLUDES(m_deviceLock);
  void ClosePlayDevice(unsigned char index) EXCLUDES(m_deviceLock);
  // Takes the endpoint's channel of a device out of the list and its play device, closes it
  // and destroys it.
  void DropChannel(STRU_ENDPOINT_INFO& endpoint, unsigned char device) REQUIRES(m_endpoints.lock)
      EXCLUDES(m_deviceLock);

  CEndpointList m_endpoints;
  platform::Mutex m_deviceLock ACQUIRED_AFTER(m_endpoints.lock);
  std::array<std::unique_ptr<CRenderDevice>, 2> m_devices GUARDED_BY(m_deviceLock);
  bool m_bOpened = false;
  uint16_t m_packetCounter;
  std::unique_ptr<GUID> m_pDeviceGuid;  // never set in this client
};
