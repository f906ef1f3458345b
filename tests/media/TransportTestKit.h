#pragma once

#include <netinet/in.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "media/IRtpNetTrans.h"

namespace mediatest {

// Collects what a transport delivers.
class RecordingSink : public IRtpTransEvent {
 public:
  struct Delivery {
    std::string bytes;  // control payload, or the whole media datagram
    sockaddr_in from{};
    bool senderBehindDatagram = false;  // media: the address was found behind the datagram
  };

  void OnRecvUdpData(char* payload, int length, sockaddr_in* from) override;
  void OnRecvRtpData(CRtpDataFrame* packet, sockaddr_in* from) override;

  std::vector<Delivery> Control();
  std::vector<Delivery> Media();
  // Waits (real time, bounded) until a media datagram with this SSRC arrived.
  bool WaitForMediaSsrc(uint32_t ssrc);
  bool WaitForControlCount(size_t n);
  // While on, a receive thread delivering a media datagram stays inside the sink, so a
  // test knows which threads are busy.
  void HoldMedia(bool on);
  // Waits (real time, bounded) until n threads are held inside the sink.
  bool WaitForHeldMedia(int n);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Delivery> control_;
  std::vector<Delivery> media_;
  bool holdMedia_ = false;
  int heldMedia_ = 0;
};

// The first 16 characters of the configured control key, as hex, for the Python cipher.
std::string ControlKeyHex();
// AES-128-ECB with the control key through Python ("enc" zero-fills), as raw bytes.
std::vector<std::string> PythonCipher(const std::string& mode, const std::vector<std::string>& bodies);

std::string Hex(const std::string& bytes);
uint16_t Le16(const std::string& bytes, size_t at);
uint32_t Le32(const std::string& bytes, size_t at);

}  // namespace mediatest
