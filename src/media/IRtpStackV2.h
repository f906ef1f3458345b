#pragma once

#include "media/CChannelConfig.h"

class IMediaProcess;

// The receive side of the media engine as the media library sees it. The send, encode and
// record operations are empty in this client: it only receives.
class IRtpStackV2 {
 public:
  virtual int Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpened() = 0;
  virtual int AddEndpoint(long long id) = 0;
  virtual int SetEndpointCapability(long long id, unsigned capability) = 0;
  virtual int GetEndpointCapability(long long id, unsigned& capability) = 0;
  virtual int SetEndpointIpAddr(long long id, const char* address, unsigned short port, bool flag) = 0;
  virtual int RemoveEndPoint(long long id) = 0;
  virtual int PackUserData(const char* data, int length, char* out, int& outLength) = 0;
  virtual int UnPackUserData(const char* datagram, int length, char* out, int& outLength) = 0;
  virtual void GetLocalCapability(unsigned& capability) = 0;
  virtual int GetLocalVideoInfo(void* info) = 0;
  virtual int GetLocalAudioInfo(void* info) = 0;
  virtual int EnCodecMediaData(unsigned char device, const char* data, int length) = 0;
  virtual int PackRtpFrame(unsigned char device, char* out, int& outLength) = 0;
  virtual int GetUnSendFrame(unsigned char device, char* out, int& outLength) = 0;
  virtual int GetSenderState(unsigned channelId, int& sent, int& resent) = 0;
  virtual int CreateSendChannel(unsigned char device, unsigned channelId, CChannelConfig* config) = 0;
  virtual unsigned GetSendChannelID(unsigned char device) = 0;
  virtual void RemoveSendChannel(unsigned char device) = 0;
  virtual int GetLostFrame(unsigned channelId, unsigned short sequence, char* out, int& length) = 0;
  virtual void SetCodecQuality(unsigned char device, unsigned short quality) = 0;
  virtual int CreateRecvChannel(long long id, unsigned char device, unsigned channelId, CChannelConfig* config) = 0;
  virtual void SetChannelPlayState(long long id, unsigned char device, bool on) = 0;
  virtual void SetExtMediaProcessing(long long id, unsigned char device, IMediaProcess* hook) = 0;
  virtual unsigned GetRecvChannelID(long long id, unsigned char device) = 0;
  virtual void RemoveRecvChannel(long long id, unsigned char device) = 0;
  // 1 when the datagram was stored, 2 when stored with packets before it missing (a gap the
  // loss reports will ask for), 0 when refused.
  virtual int InsertRtpFrame(const char* datagram, int length) = 0;
  virtual int CheckPackLost(unsigned channelId, unsigned short* seqs, unsigned short* ages, int maximum,
                            int reReportInterval, int firstReportAge) = 0;
  // Whether the channel missed packets at its last CheckPackLost or has missed some since (the
  // loss reports then want another pass soon).
  virtual bool HasMissingPackets(unsigned channelId) = 0;
  virtual bool GetChannelRecvState(unsigned channelId, int& received, int& dropped, int& requested, int& lost) = 0;
  virtual int BeginRecMedia(long long id, const char* path) = 0;
  virtual int BeginRecAudio(long long id, const char* path) = 0;
  virtual int GetCurrRecUser() = 0;
  virtual int GetCurrRecType() = 0;
  virtual void StopRecMedia() = 0;
  virtual void AppendVideoRecData(const char* data, int length) = 0;
  virtual void AppendAudioRecData(const char* data, int length) = 0;
  // Command kSetJitterDelay with p2 not 0: every receive channel plays p2 ms behind.
  static constexpr int kSetJitterDelay = 3;
  virtual int RtpStackCmd(int command, int p1, int p2) = 0;
  virtual ~IRtpStackV2() = default;
};
