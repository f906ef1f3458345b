/*
 * Runs a real transport against a scripted server on the loopback address, with several receive
 * and send threads at once. Opened prepares the pair, and the tests send in one or both
 * directions, then wait on the sink or the server, because delivery happens on other threads.
 * Other tests close the transport while its threads are blocked or still starting, and check that
 * it can be opened again after a close or a failed open.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "media/CRtpNetTrans.h"
#include "media/RtpOracle.h"
#include "media/ScriptedMediaServer.h"
#include "media/TransportTestKit.h"

// Real-time loopback runs of the transport's threads (the sanitizer builds check them).
namespace {

using mediatest::Le16;
using mediatest::LoopbackAddress;
using mediatest::ScriptedMediaServer;

// The sink is set before Open, so it is in place when the receive threads start. The client
// address can be built only after Open, because port 0 lets the system choose the port.
struct Opened {
  Opened(uint16_t recvThreads, uint16_t sendThreads) : trans(CreateRtpNetTrans()) {
    trans->SetRtpTransInfo(&sink, 6);
    opened = trans->Open(nullptr, 0, recvThreads, 1, sendThreads);
    trans->SetMediaServerAddrs(&server.Address(), 1);
    client = LoopbackAddress(trans->GetBindedPort());
  }
  // This body runs before the members are destroyed, so the threads end while the sink and server
  // still exist.
  ~Opened() {
    trans->Close();
    ReleasRtpNetTrans(trans);
  }
  CRtpNetTrans& Concrete() { return *static_cast<CRtpNetTrans*>(trans); }

  ScriptedMediaServer server;
  mediatest::RecordingSink sink;
  IRtpNetTrans* trans;
  int opened = 0;
  sockaddr_in client{};
};

// Gives up after 60 seconds, so a thread that fails to start or leave fails the test instead of
// hanging it.
bool WaitForRecvThreads(CRtpNetTrans& trans, int n) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (trans.GetRecvThreadCount() != n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(CRtpNetTransLoopback, ControlTrafficBothWaysWithSeveralReceiveThreads) {
  Opened o(4, 2);
  ASSERT_EQ(o.opened, 1);
  o.server.SetAutoEcho(true);
  constexpr int kCount = 60;
  // The server's echo-wanting packets, and the client's own, at the same time.
  std::vector<std::string> packets;
  std::vector<std::string> descriptions;
  for (int i = 0; i < kCount; ++i) {
    // Sequences 1000 to 1059 are distinct because a repeated number from the same sender counts as
    // a resend and is not delivered again.
    descriptions.push_back(R"({"x":true,"pt":103,"seq":)" + std::to_string(1000 + i) + R"(,"profile":1,"payload":")" +
                           mediatest::Hex("msg" + std::to_string(i)) + "\"}");
  }
  packets = mediatest::OracleDatagrams(descriptions);
  std::thread serverSide([&] {
    for (const auto& p : packets) o.server.SendTo(o.client, p);
  });
  for (int i = 0; i < kCount; ++i) {
    std::string m = "req" + std::to_string(i);
    ASSERT_EQ(o.trans->SendDataByRtpNeedEcho(m.data(), static_cast<int>(m.size()), &o.server.Address(), 0), 1);
  }
  serverSide.join();
  ASSERT_TRUE(o.sink.WaitForControlCount(kCount));
  std::set<std::string> delivered;
  for (const auto& c : o.sink.Control()) delivered.insert(c.bytes);
  EXPECT_EQ(delivered.size(), static_cast<size_t>(kCount));
  EXPECT_TRUE(delivered.count("msg0") && delivered.count("msg59"));

  // Every server packet was echoed, and every client packet reached the server.
  std::set<uint16_t> echoed;
  std::set<uint16_t> requests;
  ASSERT_TRUE(o.server.WaitUntil([&](const std::vector<ScriptedMediaServer::Datagram>& received) {
    // The predicate may run many times over the whole list, so both sets are rebuilt each time.
    // Resends keep their sequence number and collapse into one entry.
    echoed.clear();
    requests.clear();
    for (const auto& d : received) {
      // An echo is a 16-byte header plus "EC", 18 bytes in all. Byte 12 is the low byte of the
      // profile: 2 marks an echo, 1 a packet that wants one.
      if (d.bytes.size() == 18 && d.bytes[12] == 2) echoed.insert(Le16(d.bytes, 2));
      if (d.bytes.size() > 16 && d.bytes[12] == 1) requests.insert(Le16(d.bytes, 2));
    }
    return echoed.size() == kCount && requests.size() == kCount;
  }));
}

TEST(CRtpNetTransLoopback, CloseEndsThreadsBlockedInReceive) {
  Opened o(20, 15);
  ASSERT_EQ(o.opened, 1);
  // Without this wait, Close could run before all 20 threads had started.
  ASSERT_TRUE(WaitForRecvThreads(o.Concrete(), 20));
  EXPECT_EQ(o.trans->Close(), 1);
  EXPECT_EQ(o.Concrete().GetRecvThreadCount(), 0);
  EXPECT_FALSE(o.trans->IsOpened());
  // Opened again after closing, it works as before.
  ASSERT_EQ(o.trans->Open("127.0.0.1", 0, 2, 1, 1), 1);
  o.client = LoopbackAddress(o.trans->GetBindedPort());
  // Neither the sink nor the server list is set again, so both must outlast Close for this packet
  // to arrive.
  o.server.SendTo(o.client, mediatest::OracleDatagram(R"({"pt":96,"ssrc":3,"payload":"01"})"));
  EXPECT_TRUE(o.sink.WaitForMediaSsrc(3));
}

TEST(CRtpNetTransLoopback, CloseRightAfterOpenLeavesNoThreadBehind) {
  for (int round = 0; round < 10; ++round) {
    IRtpNetTrans* trans = CreateRtpNetTrans();
    ASSERT_EQ(trans->Open("127.0.0.1", 0, 20, 1, 15), 1);
    ReleasRtpNetTrans(trans);  // closes first
    EXPECT_EQ(trans, nullptr);
  }
}

TEST(CRtpNetTransLoopback, OpenFailsCleanlyAndCanBeRetried) {
  ScriptedMediaServer taken;  // holds a port on 127.0.0.1
  IRtpNetTrans* trans = CreateRtpNetTrans();
  EXPECT_EQ(trans->Open("127.0.0.1", ntohs(taken.Address().sin_port), 2, 1, 1), 0);
  EXPECT_FALSE(trans->IsOpened());
  EXPECT_EQ(trans->Open("300.1.2.3", 0, 2, 1, 1), 0);
  EXPECT_EQ(trans->Open("127.0.0.1 extra text", 0, 2, 1, 1), 0);
  // The same object must open after three failures: a port in use, an octet above 255 and text
  // after the address.
  EXPECT_EQ(trans->Open("127.0.0.1", 0, 2, 1, 1), 1);
  EXPECT_NE(trans->GetBindedPort(), 0);
  EXPECT_NE(trans->GetEncrypt(), nullptr);
  ReleasRtpNetTrans(trans);
}

}  // namespace
