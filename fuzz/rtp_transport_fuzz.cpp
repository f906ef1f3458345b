// Feeds arbitrary datagrams to the media transport's receive path: header parsing, the
// media-server filter, echo answers, the duplicate filter, deciphering and delivery.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/CRtpNetTrans.h"

namespace {

// Reads every delivered byte, so the sanitizers see any read past what was received.
class TouchingSink : public IRtpTransEvent {
 public:
  void OnRecvUdpData(char* payload, int length, sockaddr_in*) override {
    for (int i = 0; i < length; ++i) sum_ += static_cast<unsigned char>(payload[i]);
  }
  void OnRecvRtpData(CRtpDataFrame* packet, sockaddr_in*) override {
    const char* bytes = packet->GetBuffer();
    for (int i = 0; i < packet->GetFrameDataLen(); ++i) sum_ += static_cast<unsigned char>(bytes[i]);
  }

 private:
  unsigned sum_ = 0;
};

sockaddr_in Server() {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(9);  // discard: echoes go nowhere
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

CRtpNetTrans& Transport() {
  static TouchingSink sink;
  static CRtpNetTrans* trans = [] {
    auto* t = static_cast<CRtpNetTrans*>(CreateRtpNetTrans());
    t->SetRtpTransInfo(&sink, 6);
    t->Open("127.0.0.1", 0, 1, 1, 1);
    sockaddr_in server = Server();
    t->SetMediaServerAddrs(&server, 1);
    return t;
  }();
  return *trans;
}

}  // namespace

// First byte: bit 0 picks a foreign sender; the rest is the datagram.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  sockaddr_in from = Server();
  if (data[0] & 1) from.sin_port = htons(10);
  size_t length = size - 1;
  if (length > 2000) length = 2000;
  static CRtpDataFrame frame(CRtpNetTrans::kRecvFrameSize);
  char scratch[CRtpDataFrame::kMaxDatagram];
  size_t copied = length < static_cast<size_t>(frame.GetCapacity()) ? length : 0;
  std::memcpy(frame.GetBuffer(), data + 1, copied);
  Transport().HandleDatagram(frame, static_cast<int>(length), from, scratch, sizeof scratch);
  return 0;
}
