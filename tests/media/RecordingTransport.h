#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/CBaseThread.h"
#include "media/IRtpNetTrans.h"

namespace mediatest {

// What a RecordingTransport saw; shared with the test, so it outlives the transport the
// library releases in Close.
struct TransportLog {
  struct EchoSend {
    sockaddr_in to{};
    bool allowed = false;  // the destination was in the address filter when it was sent
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint16_t> openPorts;  // one per Open call
  std::vector<EchoSend> echoSends;
  // Raw datagrams (SendRtpData: media answers, loss requests), with the engine clock's time
  // of the call, when recordRawSends is set.
  struct RawSend {
    std::string bytes;
    sockaddr_in to{};
    int64_t atMs = 0;
  };
  bool recordRawSends = false;
  std::vector<RawSend> rawSends;
  std::vector<sockaddr_in> filter;  // the last address list handed to the transport
  int controlArrivals = 0;          // control payloads that reached the library
  int mediaHandled = 0;             // media datagrams the library has taken in
  // Send rate the library reads (kbit/s); unset: the real transport's figure.
  std::optional<float> sendRate;
  // After each need-echo send, wait (bounded, real time) until a further control payload
  // has passed the real transport's filter, so a reply that comes at once has either
  // arrived or been dropped before the sending call returns.
  bool awaitReplyAfterEchoSend = false;

  static bool Same(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
  }
};

// A real transport with a recorder around it: every call goes through to the transport the
// library would make itself; opens, need-echo sends, the address filter and arriving
// control payloads are noted in the shared log.
class RecordingTransport : public IRtpNetTrans, private IRtpTransEvent {
 public:
  explicit RecordingTransport(std::shared_ptr<TransportLog> log) : log_(std::move(log)), real_(CreateRtpNetTrans()) {}
  ~RecordingTransport() override { ReleasRtpNetTrans(real_); }
  RecordingTransport(const RecordingTransport&) = delete;
  RecordingTransport& operator=(const RecordingTransport&) = delete;

  void SetRtpTransInfo(IRtpTransEvent* sink, uint8_t tries) override {
    sink_ = sink;
    real_->SetRtpTransInfo(this, tries);
  }
  int Open(const char* localAddr, uint16_t port, uint16_t recvThreads, uint16_t reserved,
           uint16_t sendThreads) override {
    {
      std::lock_guard lock(log_->mutex);
      log_->openPorts.push_back(port);
    }
    return real_->Open(localAddr, port, recvThreads, reserved, sendThreads);
  }
  int SetSocketBuffSize(int r, int s) override { return real_->SetSocketBuffSize(r, s); }
  void SetRtpCacheSize(int r, int s) override { real_->SetRtpCacheSize(r, s); }
  bool IsOpened() override { return real_->IsOpened(); }
  int Close() override { return real_->Close(); }
  int DirectSendRtpData(const char* b, int n, const sockaddr_in* to) override {
    return real_->DirectSendRtpData(b, n, to);
  }
  int SendRtpData(const char* b, int n, const sockaddr_in* to) override {
    {
      std::lock_guard lock(log_->mutex);
      if (log_->recordRawSends && b && n > 0 && to) {
        log_->rawSends.push_back({std::string(b, static_cast<size_t>(n)), *to, CBaseThread::GetSystemTime()});
      }
    }
    return real_->SendRtpData(b, n, to);
  }
  int SendDataByRtp(const char* d, int n, const sockaddr_in* to, uint8_t c) override {
    return real_->SendDataByRtp(d, n, to, c);
  }
  int SendDataByRtp(int s, const char* d, int n, const sockaddr_in* to, uint8_t c) override {
    return real_->SendDataByRtp(s, d, n, to, c);
  }
  int SendDataByRtpNeedEcho(const char* d, int n, const sockaddr_in* to, uint8_t mark) override {
    int arrivalsBefore = 0;
    {
      std::lock_guard lock(log_->mutex);
      bool allowed = false;
      for (const auto& a : log_->filter) allowed = allowed || TransportLog::Same(a, *to);
      log_->echoSends.push_back({*to, allowed});
      arrivalsBefore = log_->controlArrivals;
    }
    const int sent = real_->SendDataByRtpNeedEcho(d, n, to, mark);
    std::unique_lock lock(log_->mutex);
    if (log_->awaitReplyAfterEchoSend) {
      log_->changed.wait_for(lock, std::chrono::seconds(3), [&] { return log_->controlArrivals > arrivalsBefore; });
    }
    return sent;
  }
  int DecryptRtpFrame(CRtpDataFrame* p, char* out, int capacity) override {
    return real_->DecryptRtpFrame(p, out, capacity);
  }
  int GetFluxCount(float& sendRate, float& recvRate) override {
    const int span = real_->GetFluxCount(sendRate, recvRate);
    std::lock_guard lock(log_->mutex);
    if (log_->sendRate) sendRate = *log_->sendRate;
    return span;
  }
  uint16_t GetBindedPort() override { return real_->GetBindedPort(); }
  void Dump() override { real_->Dump(); }
  IEncrypt* GetEncrypt() override { return real_->GetEncrypt(); }
  void SetMediaServerAddrs(const sockaddr_in* addrs, int count) override {
    {
      std::lock_guard lock(log_->mutex);
      log_->filter.assign(addrs, addrs + count);
    }
    real_->SetMediaServerAddrs(addrs, count);
  }

 private:
  // Arrivals are noted before the library handles them: the sender may hold a lock the
  // handler needs until its send returns.
  void OnRecvUdpData(char* payload, int length, sockaddr_in* from) override {
    {
      std::lock_guard lock(log_->mutex);
      ++log_->controlArrivals;
    }
    log_->changed.notify_all();
    if (IRtpTransEvent* sink = sink_) sink->OnRecvUdpData(payload, length, from);
  }
  void OnRecvRtpData(CRtpDataFrame* packet, sockaddr_in* from) override {
    if (IRtpTransEvent* sink = sink_) sink->OnRecvRtpData(packet, from);
    {
      std::lock_guard lock(log_->mutex);
      ++log_->mediaHandled;
    }
    log_->changed.notify_all();
  }

  std::shared_ptr<TransportLog> log_;
  IRtpNetTrans* real_;
  std::atomic<IRtpTransEvent*> sink_{nullptr};  // set after the receive threads started
};

}  // namespace mediatest
