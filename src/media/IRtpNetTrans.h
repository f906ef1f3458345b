#pragma once

#include <netinet/in.h>

#include <cstdint>

class CRtpDataFrame;
class IEncrypt;

// Receives what the transport's receive threads take off the wire. Several receive
// threads may call at the same time; the packet and the address are valid only during
// the call.
class IRtpTransEvent {
 public:
  virtual ~IRtpTransEvent() = default;
  // One control message, already deciphered and, when it asked for one, echoed.
  virtual void OnRecvUdpData(char* payload, int length, sockaddr_in* from) { (void)payload, (void)length, (void)from; }
  // One packet of any payload type other than the control type.
  virtual void OnRecvRtpData(CRtpDataFrame* packet, sockaddr_in* from) { (void)packet, (void)from; }
};

// The engine's UDP endpoint towards the media servers.
class IRtpNetTrans {
 public:
  virtual ~IRtpNetTrans() = default;
  virtual void SetRtpTransInfo(IRtpTransEvent* sink, uint8_t tries) = 0;
  virtual int Open(const char* localAddr, uint16_t port, uint16_t recvThreads, uint16_t reserved,
                   uint16_t sendThreads) = 0;
  virtual int SetSocketBuffSize(int recvBytes, int sendBytes) = 0;
  virtual void SetRtpCacheSize(int recvCache, int sendCache) = 0;
  virtual bool IsOpened() = 0;
  virtual int Close() = 0;
  virtual int DirectSendRtpData(const char* bytes, int length, const sockaddr_in* to) = 0;
  virtual int SendRtpData(const char* bytes, int length, const sockaddr_in* to) = 0;
  virtual int SendDataByRtp(const char* data, int length, const sockaddr_in* to, uint8_t cipher) = 0;
  virtual int SendDataByRtp(int socket, const char* data, int length, const sockaddr_in* to, uint8_t cipher) = 0;
  virtual int SendDataByRtpNeedEcho(const char* data, int length, const sockaddr_in* to, uint8_t mark) = 0;
  virtual int DecryptRtpFrame(CRtpDataFrame* packet, char* out, int capacity) = 0;
  virtual int GetFluxCount(float& sendRate, float& recvRate) = 0;
  virtual uint16_t GetBindedPort() = 0;
  virtual void Dump() = 0;
  virtual IEncrypt* GetEncrypt() = 0;
  // The media servers this transport talks to. Datagrams from any other address and port
  // are dropped unread, so nobody else can inject packets or have the client echo or
  // resend to a third party. Replaces the previous list; an empty list drops everything.
  virtual void SetMediaServerAddrs(const sockaddr_in* addrs, int count) = 0;
};

// Makes a transport; null when it cannot be made.
IRtpNetTrans* CreateRtpNetTrans();
// Destroys a transport (closing it when still open) and clears the pointer.
void ReleasRtpNetTrans(IRtpNetTrans*& trans);
