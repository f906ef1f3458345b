#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/CBaseThread.h"
#include "media/CEngineAlarm.h"
#include "media/CEvent.h"
#include "media/CResendPackMgr.h"
#include "media/CRtpDataFrame.h"
#include "media/CRtpFluxCount.h"
#include "media/CRtpFramePool.h"
#include "media/CSendTaskThread.h"
#include "media/CTimeStamp.h"
#include "media/IRtpNetTrans.h"
#include "platform/Mutex.h"

// One UDP socket towards the media servers: receive threads sort datagrams into control
// messages and media packets, send threads put queued datagrams on the wire, and control
// packets that ask for an echo are resent until it arrives or their tries run out.
//
// Threads:
// - The owner (the media library, on the application's main thread) calls Open, Close,
//   SetRtpTransInfo, SetSocketBuffSize, SetRtpCacheSize and SetMediaServerAddrs, one call
//   at a time. Close returns once no thread of the transport runs any more.
// - Any thread may send (SendRtpData, SendDataByRtp, SendDataByRtpNeedEcho,
//   DirectSendRtpData) and read the figures (GetFluxCount, GetBindedPort, IsOpened) while
//   the transport is open: the library's session thread, the owner, and the receive
//   threads when they answer. Sends after Close are refused.
// - Receive threads (2 to kMaxRecvThreads, started by Open and by the load check) run
//   RecvLoop → HandleDatagram and call the sink (IRtpTransEvent) concurrently, never under
//   a lock of the transport.
// - The resend thread runs ResendPass when a stored packet's resend falls due (a new one rings
//   it awake) and the load check every kLoadCheckMs, which may start receive threads.
// - The send threads (CSendTaskThread) put queued datagrams on the socket.
//
// Shared state and what guards it: each mutex below guards the fields annotated with it
// (checked by clang's -Wthread-safety). Single values read without a lock are atomics:
// the sink, the socket, the bound port, the open flag, the try limit, the receive-thread
// targets and the resend count. boundAddr_ is touched by the owner only. The pools, the
// resend records, the flux counter and the duplicate filter keep their own locks. No two
// of the mutexes below are ever held together; resendLock_ is held while a packet is
// queued on the send threads (their queue lock inside it), so a table entry always exists
// before its echo can come.
class CRtpNetTrans final : public IRtpNetTrans {
 public:
  static constexpr int kMaxControlMessage = 1200;
  static constexpr int kMaxRecvThreads = 20;
  static constexpr int kRecvFrameSize = CRtpDataFrame::kMaxDatagram + 16;  // room for the sender address
  static constexpr int kControlHeader = 16;
  static constexpr int64_t kResendIntervalMs = 120;
  static constexpr int64_t kLoadCheckMs = 2000;
  static constexpr int kFluxSpanMs = 20000;
  static constexpr int kKbitPerRecvThread = 4096;
  enum : short { kProfilePlain = 0, kProfileNeedEcho = 1, kProfileEcho = 2 };

  CRtpNetTrans();
  ~CRtpNetTrans() override;

  void SetRtpTransInfo(IRtpTransEvent* sink, uint8_t tries) override;
  int Open(const char* localAddr, uint16_t port, uint16_t recvThreads, uint16_t reserved,
           uint16_t sendThreads) override;
  int SetSocketBuffSize(int recvBytes, int sendBytes) override;
  void SetRtpCacheSize(int recvCache, int sendCache) override;
  bool IsOpened() override { return opened_; }
  int Close() override;
  int DirectSendRtpData(const char* bytes, int length, const sockaddr_in* to) override;
  int SendRtpData(const char* bytes, int length, const sockaddr_in* to) override;
  int SendDataByRtp(const char* data, int length, const sockaddr_in* to, uint8_t cipher) override;
  int SendDataByRtp(int socket, const char* data, int length, const sockaddr_in* to, uint8_t cipher) override;
  int SendDataByRtpNeedEcho(const char* data, int length, const sockaddr_in* to, uint8_t mark) override;
  int DecryptRtpFrame(CRtpDataFrame* packet, char* out, int capacity) override;
  int GetFluxCount(float& sendRate, float& recvRate) override { return flux_.GetFluxCount(sendRate, recvRate); }
  uint16_t GetBindedPort() override { return boundPort_; }
  void Dump() override { resendCount_ = 0; }
  IEncrypt* GetEncrypt() override;
  void SetMediaServerAddrs(const sockaddr_in* addrs, int count) override;

  // Receive threads running now.
  int GetRecvThreadCount();
  // Handles one received datagram of length bytes that lies in frame's buffer (capacity
  // at least kRecvFrameSize), as a receive thread does: drops it when malformed or not
  // from a media server, else answers, filters, deciphers and delivers it. scratch
  // receives deciphered control payloads. Public so the parser can be fuzzed and timed.
  void HandleDatagram(CRtpDataFrame& frame, int length, sockaddr_in& from, char* scratch, int scratchSize);

 private:
  void RecvLoop();
  void ResendLoop();
  // Resends what is due at `now`; returns when the next resend falls due (kNever: none stored).
  int64_t ResendPass(int64_t now);
  void CheckLoad();
  void AdjustRecvThreads(float recvRate);
  void StartRecvThreads();
  void StopRecvThreads();
  void JoinEndedRecvThreads() REQUIRES(recvCountLock_);
  bool Bind(const char* localAddr, uint16_t port);
  void CloseSocket();

  void DispatchControl(CRtpDataFrame& frame, sockaddr_in& from, char* scratch, int scratchSize);
  void SendEcho(const CRtpDataFrame& packet, const sockaddr_in& to);
  void OnEcho(const CRtpDataFrame& echo, const sockaddr_in& from);
  // Writes a fresh control header (16 bytes, X set, extension length 0).
  void WriteControlHeader(CRtpDataFrame& frame, short profile, uint16_t sequence);
  uint16_t NextSequence();
  bool IsMediaServer(const sockaddr_in& from);
  static uint64_t ResendKey(const sockaddr_in& to, uint16_t sequence);

  std::atomic<IRtpTransEvent*> sink_{nullptr};
  std::atomic<int> socket_{-1};
  std::string boundAddr_;
  std::atomic<uint16_t> boundPort_{0};
  std::atomic<bool> opened_{false};

  platform::Mutex sequenceLock_;
  uint16_t controlCounter_ GUARDED_BY(sequenceLock_) = 0;

  // Made by Open and released by Close; senders and decipherers use it under the lock (the
  // cipher serialises its own work, so the lock only keeps it alive).
  platform::Mutex cipherLock_;
  IEncrypt* cipher_ GUARDED_BY(cipherLock_) = nullptr;

  std::atomic<uint8_t> tryLimit_{6};
  // Control packets waiting for their echo, by destination and sequence number.
  platform::Mutex resendLock_;
  std::map<uint64_t, std::unique_ptr<STRU_RESEND_PACKET_INFO>> resendTable_ GUARDED_BY(resendLock_);
  CResendPackMgr resendRecords_;
  CTimeStamp duplicateFilter_;
  CRtpFluxCount flux_;

  platform::Mutex recvCountLock_;
  std::condition_variable recvCountChanged_;
  int recvRunning_ GUARDED_BY(recvCountLock_) = 0;
  // Started but not yet counted as running; Close waits for them too.
  int recvPending_ GUARDED_BY(recvCountLock_) = 0;
  std::atomic<int> recvMinimum_{0};
  std::atomic<int> recvTarget_{0};
  // Every thread is joined (on restart or in Close), so none outlives the transport.
  std::vector<std::thread> recvThreads_ GUARDED_BY(recvCountLock_);
  // Past their last touch of the transport.
  std::vector<std::thread::id> recvEnded_ GUARDED_BY(recvCountLock_);

  platform::Mutex resendRunLock_;
  std::condition_variable resendRunChanged_;
  bool resendRunning_ GUARDED_BY(resendRunLock_) = false;
  std::thread resendThread_ GUARDED_BY(resendRunLock_);
  std::atomic<int> resendCount_{0};
  // Wakes the resend thread for a packet stored while it waited, and at Close.
  CEngineAlarm resendAlarm_;

  CRtpFramePool recvPool_{10};
  CRtpFramePool sendPool_{5};
  CSendTaskThread sendThreads_;
  CEvent event_;

  // The media servers datagrams are taken from: address and port as stored in sockaddr_in.
  platform::Mutex serversLock_;
  std::vector<std::pair<uint32_t, uint16_t>> servers_ GUARDED_BY(serversLock_);
};
