// Datagrams parsed and dispatched per second by the media transport, control and media,
// beside a bare recvfrom loop that takes the same loopback traffic in the same run.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "media/CRtpNetTrans.h"

namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

int BoundSocket(sockaddr_in& address) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  address = Loopback(0);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  int big = 4 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  return fd;
}

std::string Media(uint16_t seq) {
  std::string d(12 + 1000, 'm');
  d[0] = static_cast<char>(0xC0);
  d[1] = 96;
  d[2] = static_cast<char>(seq);
  d[3] = static_cast<char>(seq >> 8);
  std::memset(&d[4], 0, 8);
  d[8] = 7;
  return d;
}

std::string Control(uint16_t seq) {
  std::string d(16, '\0');
  d[0] = static_cast<char>(0xD0);
  d[1] = 103;
  d[2] = static_cast<char>(seq);
  d[3] = static_cast<char>(seq >> 8);
  return d + std::string(40, 'c');  // plain, profile 0
}

class CountingSink : public IRtpTransEvent {
 public:
  void OnRecvUdpData(char*, int, sockaddr_in*) override { ++count; }
  void OnRecvRtpData(CRtpDataFrame*, sockaddr_in*) override { ++count; }
  std::atomic<int64_t> count{0};
};

constexpr int kBatch = 64;
// The transport delivers a control packet once per (sequence number, sender) within 5 s, so
// a run that sent more than 65,536 control packets from one sender would see its 16-bit
// sequence wrap and every later packet dropped as a repeat. Control runs stop short of
// that: the receive benchmark would otherwise wait for ever for packets that never come,
// and the parse benchmark would time the drop path.
constexpr int kControlPacketsPerRun = 64000;
static_assert(kControlPacketsPerRun < 65536);
constexpr int kControlBatchesPerRun = kControlPacketsPerRun / kBatch;

// Sends batches from a sender socket and waits until the receiver has counted them.
template <typename Received>
void RunBatches(benchmark::State& state, int sender, const sockaddr_in& to, bool control, Received received) {
  uint16_t seq = 0;
  int64_t expected = received();
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      std::string d = control ? Control(seq++) : Media(seq++);
      ::sendto(sender, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    expected += kBatch;
    while (received() < expected) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_BareRecvfrom(benchmark::State& state) {
  sockaddr_in senderAddr{};
  sockaddr_in receiverAddr{};
  int sender = BoundSocket(senderAddr);
  int receiver = BoundSocket(receiverAddr);
  std::atomic<int64_t> count{0};
  std::atomic<bool> stop{false};
  std::thread loop([&] {
    char buffer[1560];
    while (!stop) {
      sockaddr_in from{};
      socklen_t length = sizeof from;
      if (::recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length) > 0) ++count;
    }
  });
  RunBatches(state, sender, receiverAddr, state.range(0) == 1, [&] { return count.load(); });
  stop = true;
  ::sendto(sender, " ", 1, 0, reinterpret_cast<const sockaddr*>(&receiverAddr), sizeof receiverAddr);
  loop.join();
  ::close(sender);
  ::close(receiver);
}

void BM_TransportReceive(benchmark::State& state) {
  sockaddr_in senderAddr{};
  int sender = BoundSocket(senderAddr);
  CountingSink sink;
  IRtpNetTrans* trans = CreateRtpNetTrans();
  trans->SetRtpTransInfo(&sink, 6);
  trans->Open("127.0.0.1", 0, 1, 1, 1);
  trans->SetMediaServerAddrs(&senderAddr, 1);
  sockaddr_in to = Loopback(trans->GetBindedPort());
  RunBatches(state, sender, to, state.range(0) == 1, [&] { return sink.count.load(); });
  ReleasRtpNetTrans(trans);
  ::close(sender);
}

// The parse and dispatch step alone, without the socket.
void BM_HandleDatagram(benchmark::State& state) {
  CountingSink sink;
  auto* trans = static_cast<CRtpNetTrans*>(CreateRtpNetTrans());
  trans->SetRtpTransInfo(&sink, 6);
  trans->Open("127.0.0.1", 0, 1, 1, 1);
  sockaddr_in from = Loopback(9);
  trans->SetMediaServerAddrs(&from, 1);
  CRtpDataFrame frame(CRtpNetTrans::kRecvFrameSize);
  char scratch[CRtpDataFrame::kMaxDatagram];
  uint16_t seq = 0;
  for (auto _ : state) {
    std::string d = state.range(0) == 1 ? Control(seq++) : Media(seq++);
    std::memcpy(frame.GetBuffer(), d.data(), d.size());
    trans->HandleDatagram(frame, static_cast<int>(d.size()), from, scratch, sizeof scratch);
  }
  state.SetItemsProcessed(state.iterations());
  IRtpNetTrans* base = trans;
  ReleasRtpNetTrans(base);
}

}  // namespace

// Argument: 0 media, 1 control. Control runs have a fixed length below a sequence wrap.
BENCHMARK(BM_BareRecvfrom)->Arg(0)->UseRealTime();
BENCHMARK(BM_BareRecvfrom)->Arg(1)->Iterations(kControlBatchesPerRun)->UseRealTime();
BENCHMARK(BM_TransportReceive)->Arg(0)->UseRealTime();
BENCHMARK(BM_TransportReceive)->Arg(1)->Iterations(kControlBatchesPerRun)->UseRealTime();
BENCHMARK(BM_HandleDatagram)->Arg(0);
BENCHMARK(BM_HandleDatagram)->Arg(1)->Iterations(kControlPacketsPerRun);
