/*
 * Adapts the engine's stack interface to a receive-only client. Receive calls, user-data packing
 * and commands are forwarded unchanged to the one CRtpStack held by value, so its results and
 * locking rules apply here as well. Sending, encoding and recording calls are answered with fixed
 * values and keep no state. Objects come from CreateRtpStackV2 and go back through
 * ReleaseRtpStackV2.
 */
#pragma once

#include "media/CRtpStack.h"
#include "media/IRtpStackV2.h"

// The engine's RTP stack behind its interface: every receive operation goes to one CRtpStack.
class CRtpStackV2 : public IRtpStackV2 {
 public:
  int Open() override { return m_stack.Open(); }
  void Close() override { m_stack.Close(); }
  bool IsOpened() override { return m_stack.IsOpened(); }
  int AddEndpoint(long long id) override { return m_stack.AddEndpoint(id); }
  int SetEndpointCapability(long long id, unsigned c) override { return m_stack.SetEndpointCapability(id, c); }
  int GetEndpointCapability(long long id, unsigned& c) override { return m_stack.GetEndpointCapability(id, c); }
  int SetEndpointIpAddr(long long id, const char* a, unsigned short p, bool f) override {
    return m_stack.SetEndpointIpAddr(id, a, p, f);
  }
  int RemoveEndPoint(long long id) override { return m_stack.RemoveEndPoint(id); }
  int PackUserData(const char* d, int n, char* o, int& on) override { return m_stack.PackUserData(d, n, o, on); }
  int UnPackUserData(const char* d, int n, char* o, int& on) override { return m_stack.UnPackUserData(d, n, o, on); }
  // A constant, so it can be asked for before Open, unlike GetEndpointCapability, which fails
  // while the stack is closed.
  void GetLocalCapability(unsigned& c) override { c = CRtpStack::kLocalCapability; }
  int GetLocalVideoInfo(void*) override { return 0; }
  int GetLocalAudioInfo(void*) override { return 0; }
  int EnCodecMediaData(unsigned char, const char*, int) override { return 0; }
  // The 0 results here and in the next two calls come with untouched output arguments, so a caller
  // must test the result before reading them.
  int PackRtpFrame(unsigned char, char*, int&) override { return 0; }
  int GetUnSendFrame(unsigned char, char*, int&) override { return 0; }
  int GetSenderState(unsigned, int&, int&) override { return 0; }
  int CreateSendChannel(unsigned char, unsigned, CChannelConfig*) override {
    // Does no work on a channel but blocks while another thread holds the device lock, for example
    // during a device open. It must not be called with that lock held, since the mutex is not
    // recursive.
    m_stack.TouchDeviceLock();
    return 0;
  }
  unsigned GetSendChannelID(unsigned char) override {
    m_stack.TouchDeviceLock();
    return 0;
  }
  void RemoveSendChannel(unsigned char) override { m_stack.TouchDeviceLock(); }
  int GetLostFrame(unsigned id, unsigned short seq, char* out, int& n) override {
    return m_stack.GetLostFrame(id, seq, out, n);
  }
  void SetCodecQuality(unsigned char, unsigned short) override {}
  int CreateRecvChannel(long long id, unsigned char d, unsigned c, CChannelConfig* cfg) override {
    return m_stack.CreateRecvChannel(id, d, c, cfg);
  }
  void SetChannelPlayState(long long id, unsigned char d, bool on) override { m_stack.SetChannelPlayState(id, d, on); }
  void SetExtMediaProcessing(long long id, unsigned char d, IMediaProcess* h) override {
    m_stack.SetExtMediaProcessing(id, d, h);
  }
  unsigned GetRecvChannelID(long long id, unsigned char d) override { return m_stack.GetRecvChannelID(id, d); }
  void RemoveRecvChannel(long long id, unsigned char d) override { m_stack.RemoveRecvChannel(id, d); }
  int InsertRtpFrame(const char* d, int n) override { return m_stack.InsertRtpFrame(d, n); }
  bool HasMissingPackets(unsigned id) override { return m_stack.HasMissingPackets(id); }
  int CheckPackLost(unsigned id, unsigned short* s, unsigned short* a, int m, int r, int f) override {
    return m_stack.CheckPackLost(id, s, a, m, r, f);
  }
  bool GetChannelRecvState(unsigned id, int& r, int& d, int& q, int& l) override {
    return m_stack.GetChannelRecvState(id, r, d, q, l);
  }
  int BeginRecMedia(long long, const char*) override { return 0; }
  int BeginRecAudio(long long, const char*) override { return 0; }
  // This and GetCurrRecType give 1 whatever was asked before, even though both BeginRec calls
  // return 0.
  int GetCurrRecUser() override { return 1; }
  int GetCurrRecType() override { return 1; }
  void StopRecMedia() override {}
  void AppendVideoRecData(const char*, int) override {}
  void AppendAudioRecData(const char*, int) override {}
  // p1 is passed on for the interface's sake; CRtpStack ignores it.
  int RtpStackCmd(int c, int p1, int p2) override { return m_stack.RtpStackCmd(c, p1, p2); }

  // Gives direct access to the same stack the interface calls use. The reference is valid only as
  // long as this object.
  CRtpStack& Stack() { return m_stack; }

 private:
  // Its destructor runs Close, so deleting this object also removes remaining endpoints, channels
  // and devices without an explicit Close.
  CRtpStack m_stack;
};

// Makes a stack: 1 and the stack in *out, or -2 when out is null or it cannot be made.
int CreateRtpStackV2(const void* classId, CRtpStackV2** out);
// Destroys *p and sets it to null.
void ReleaseRtpStackV2(CRtpStackV2** p);
