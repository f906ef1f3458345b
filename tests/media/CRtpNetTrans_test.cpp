#include "media/CRtpNetTrans.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "media/RtpOracle.h"
#include "media/TransportFixture.h"
#include "support/TestSupport.h"

namespace {

using namespace std::string_literals;
using mediatest::Hex;
using mediatest::Le16;
using mediatest::Le32;
using mediatest::LoopbackAddress;
using mediatest::OracleDatagram;
using mediatest::PythonCipher;
using mediatest::ScriptedMediaServer;

class CRtpNetTransTest : public mediatest::TransportFixture {
 protected:
  std::vector<std::string> Control() {
    std::vector<std::string> out;
    for (const auto& c : sink.Control()) out.push_back(c.bytes);
    return out;
  }
  std::vector<mediatest::RecordingSink::Delivery> Media() {
    std::vector<mediatest::RecordingSink::Delivery> out;
    for (auto& m : sink.Media()) {
      if (Le32(m.bytes, 8) < kToClientMarkerBase) out.push_back(std::move(m));
    }
    return out;
  }
  // A control datagram from the server side, written by the independent encoder.
  static std::string ControlDatagram(uint16_t seq, int profile, const std::string& payload, bool pad = false) {
    return OracleDatagram(R"({"x":true,"pt":103,"seq":)" + std::to_string(seq) + R"(,"profile":)" +
                          std::to_string(profile) + (pad ? R"(,"p":true)" : "") + R"(,"payload":")" + Hex(payload) +
                          "\"}");
  }
};

TEST_F(CRtpNetTransTest, ControlMessagesWithoutEchoAreEncipheredWithTheControlKey) {
  const std::string five("\x5a\x00\x01\x02\x03", 5);
  const std::string full(1200, 'k');
  ASSERT_EQ(trans->SendDataByRtp(five.data(), 5, &server.Address(), 1), 1);
  ASSERT_EQ(trans->SendDataByRtp(full.data(), 1200, &server.Address(), 0), 1);
  ASSERT_EQ(trans->SendDataByRtp(full.data(), 1200, &server.Address(), 1), 1);
  EXPECT_EQ(trans->SendDataByRtp(full.data(), 1201, &server.Address(), 0), 0);
  FlushToServer();
  auto got = ServerGot();
  ASSERT_EQ(got.size(), 3u);

  const std::string& small = got[0].bytes;
  ASSERT_EQ(small.size(), 16u + 16 + 1);
  EXPECT_EQ(Hex(small.substr(0, 4)), "f0670100");  // version 3, P, X; PT 103; first sequence 1
  EXPECT_EQ(Le32(small, 4), static_cast<uint32_t>(kStart));
  EXPECT_EQ(Hex(small.substr(8, 8)), "0000000000000000");  // SSRC 0, profile 0, extension length 0
  EXPECT_EQ(static_cast<uint8_t>(small.back()), 11);       // 16 enciphered bytes for 5
  auto plain = PythonCipher("dec", {small.substr(16, 16), got[1].bytes.substr(16), got[2].bytes.substr(16, 1200)});
  EXPECT_EQ(plain[0], five + std::string(11, '\0'));

  ASSERT_EQ(got[1].bytes.size(), 16u + 1200);
  EXPECT_EQ(Hex(got[1].bytes.substr(0, 4)), "d0670200");  // no P without the cipher flag
  EXPECT_EQ(plain[1], full);

  ASSERT_EQ(got[2].bytes.size(), 16u + 1200 + 1);
  EXPECT_EQ(static_cast<uint8_t>(got[2].bytes[0]), 0xF0);
  EXPECT_EQ(got[2].bytes.back(), '\0');
  EXPECT_EQ(plain[2], full);
}

TEST_F(CRtpNetTransTest, EchoWantingPacketIsResentAtGrowingIntervalsUntilItsTriesRunOut) {
  struct Case {
    uint8_t tries;
    size_t transmissions;
  };
  uint16_t firstSequence = 1;
  for (Case c : {Case{6, 8}, Case{1, 5}, Case{3, 5}}) {
    trans->SetRtpTransInfo(&sink, c.tries);
    const std::string login = "\x1e\x00login"s;
    const int64_t sentAt = clock.Now();
    ASSERT_EQ(trans->SendDataByRtpNeedEcho(login.data(), static_cast<int>(login.size()), &server.Address(), 0), 1);
    FlushToServer();
    Step(2000);
    std::vector<ScriptedMediaServer::Datagram> mine;
    for (auto& d : ServerGot()) {
      if (Le16(d.bytes, 2) == firstSequence) mine.push_back(d);
    }
    ASSERT_EQ(mine.size(), c.transmissions) << "tries " << int(c.tries);
    EXPECT_EQ(Hex(mine[0].bytes.substr(0, 2)), "d067");
    EXPECT_EQ(Le16(mine[0].bytes, 12), 1);  // profile: echo wanted
    EXPECT_EQ(mine[0].bytes.substr(16), login);
    EXPECT_EQ(mine[0].at, sentAt);
    for (size_t k = 1; k < mine.size(); ++k) {
      // The stored datagram goes out unchanged, k x 120 ms after the first send (the resend
      // thread wakes when it falls due; the datagram may reach the server a little later).
      EXPECT_EQ(mine[k].bytes, mine[0].bytes);
      int64_t offset = mine[k].at - sentAt;
      EXPECT_GT(offset, 120 * static_cast<int64_t>(k)) << k;
      EXPECT_LE(offset, 120 * static_cast<int64_t>(k) + 40) << k;
    }
    ++firstSequence;
  }
}

TEST_F(CRtpNetTransTest, ResendThreadWakesOnlyWhenAResendOrTheLoadCheckIsDue) {
  const int idle = clock.SleepCountOf("media-resend");
  ASSERT_TRUE(clock.Advance(3000));
  EXPECT_EQ(clock.SleepCountOf("media-resend") - idle, 1) << "only the load check at 2001 ms";

  const int before = clock.SleepCountOf("media-resend");
  const std::string login = "\x1e\x00login"s;
  ASSERT_EQ(trans->SendDataByRtpNeedEcho(login.data(), static_cast<int>(login.size()), &server.Address(), 0), 1);
  Step(1000);
  EXPECT_EQ(ServerGot().size(), 8u);  // the send and six tries of resends, the last one past the limit
  // Woken by the new packet, then at each of its seven resends; the next load check is later.
  EXPECT_EQ(clock.SleepCountOf("media-resend") - before, 8);
}

TEST_F(CRtpNetTransTest, EchoStopsTheResendsAndMarkFlagAppendsAZeroPadByte) {
  server.SetAutoEcho(true);
  const std::string answer = "\x66\x00opaque"s;
  ASSERT_EQ(trans->SendDataByRtpNeedEcho(answer.data(), static_cast<int>(answer.size()), &server.Address(), 1), 1);
  ASSERT_TRUE(server.WaitForCount(1));
  FlushToClient();  // the echo has been handled
  Step(1200);
  auto got = ServerGot();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Hex(got[0].bytes.substr(0, 2)), "f067");
  EXPECT_EQ(got[0].bytes.substr(16), answer + std::string(1, '\0'));
}

TEST_F(CRtpNetTransTest, EchoFromAnotherAddressDoesNotStopTheResends) {
  ScriptedMediaServer other;
  other.SetAutoEcho(true);
  AllowServers({&server, &other});
  const std::string login = "\x1e\x00login"s;
  ASSERT_EQ(trans->SendDataByRtpNeedEcho(login.data(), static_cast<int>(login.size()), &server.Address(), 0), 1);
  FlushToServer();
  // The same echo, but from the other server's port.
  std::string echo = ServerGot()[0].bytes.substr(0, 16);
  echo[0] = static_cast<char>(0xD0);
  echo[12] = 2;
  other.SendTo(client, echo + "EC");
  FlushFrom(other);
  Step(400);
  EXPECT_EQ(ServerGot().size(), 4u);  // first send and resends at 160, 280, 400
}

TEST_F(CRtpNetTransTest, ReceivedEchoWantingPacketIsEchoedEveryTimeAndDeliveredOncePerSender) {
  ScriptedMediaServer other;
  AllowServers({&server, &other});
  const std::string message = "\x1f\x00reply"s;
  const std::string packet = ControlDatagram(500, 1, message);

  server.SendTo(client, packet);
  server.SendTo(client, packet);  // a resend: echoed again, not delivered again
  FlushToClient();
  EXPECT_EQ(Control(), std::vector<std::string>{message});

  other.SendTo(client, packet);  // same sequence number from another sender
  FlushFrom(other);
  EXPECT_EQ(Control().size(), 2u);

  ASSERT_TRUE(clock.Advance(4000));
  server.SendTo(client, packet);  // 4 s later: still a duplicate, and seen again now
  FlushToClient();
  EXPECT_EQ(Control().size(), 2u);
  ASSERT_TRUE(clock.Advance(6000));
  server.SendTo(client, packet);  // more than 5 s after it was last seen
  FlushToClient();
  EXPECT_EQ(Control().size(), 3u);

  FlushToServer();
  FlushTo(other);
  auto echoes = ServerGot();
  ASSERT_EQ(echoes.size(), 4u);
  for (const auto& echo : echoes) {
    ASSERT_EQ(echo.bytes.size(), 18u);
    EXPECT_EQ(Hex(echo.bytes.substr(0, 4)), "d067f401");           // X, PT 103, the packet's sequence 500
    EXPECT_EQ(Hex(echo.bytes.substr(8)), "00000000020000004543");  // SSRC 0, profile 2, "EC"
  }
  EXPECT_EQ(GotBy(other).size(), 1u);
}

TEST_F(CRtpNetTransTest, EncipheredControlPayloadsRoundTrip) {
  std::vector<std::string> messages;
  for (size_t length : {1u, 15u, 16u, 17u, 100u, 1200u}) {
    std::string m(length, '\0');
    for (size_t i = 0; i < length; ++i) m[i] = static_cast<char>(i * 7 + length);
    messages.push_back(m);
  }
  auto enciphered = PythonCipher("enc", messages);
  uint16_t seq = 10;
  for (size_t i = 0; i < messages.size(); ++i) {
    std::string payload = enciphered[i];
    payload.push_back(static_cast<char>(payload.size() - messages[i].size()));
    server.SendTo(client, ControlDatagram(seq++, 0, payload, true));
  }
  FlushToClient();
  EXPECT_EQ(Control(), messages);
}

TEST_F(CRtpNetTransTest, MalformedDatagramsAreDroppedAndTheThreadGoesOn) {
  std::string block = PythonCipher("enc", {"sixteen bytes!!!"})[0];
  std::vector<std::string> bad = {
      OracleDatagram(R"({"pt":96,"ssrc":7,"payload":"0102","truncate":11})"),
      OracleDatagram(R"({"x":true,"pt":103,"truncate":12})"),
      OracleDatagram(R"({"pt":96,"ssrc":7})"),  // header only, no payload
      OracleDatagram(R"({"x":true,"pt":103,"extlen":100,"extdata":"","payload":"0102"})"),
      OracleDatagram(R"({"x":true,"pt":96,"extlen":-4,"extdata":"","payload":"01020304"})"),
      OracleDatagram(R"({"x":true,"pt":103,"extlen":-32768,"extdata":"","payload":"01020304"})"),
      OracleDatagram(R"({"cc":15,"x":true,"pt":96,"payload":"01","truncate":40})"),
      ControlDatagram(20, 0, block + "\x10", true),                              // pad count above 15
      ControlDatagram(21, 0, block + "\xff", true),                              // pad count above the payload
      ControlDatagram(22, 0, std::string("\x01\x02\x03\x04\x05\x00", 6), true),  // not whole blocks
      ControlDatagram(23, 0, std::string(1, '\0'), true),                        // only the pad byte
      OracleDatagram(R"({"pt":96,"ssrc":7,"payload":")" + std::string(2 * 1549, 'a') + "\"}"),  // 1561 bytes
  };
  ASSERT_EQ(bad.back().size(), 1561u);
  for (const auto& d : bad) server.SendTo(client, d);
  server.SendTo(client, ControlDatagram(30, 0, "OK"));
  std::string full = OracleDatagram(R"({"pt":96,"ssrc":8,"payload":")" + std::string(2 * 1548, 'b') + "\"}");
  ASSERT_EQ(full.size(), 1560u);
  server.SendTo(client, full);
  FlushToClient();
  EXPECT_EQ(Control(), std::vector<std::string>{"OK"});
  auto media = Media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].bytes, full);
}

TEST_F(CRtpNetTransTest, MediaPacketsReachTheSinkWithTheSenderBehindThem) {
  std::string loss =
      OracleDatagram(R"({"pt":104,"seq":77,"ssrc":1234,"payload":")" + Hex(std::string(16, '\x01')) + "\"}");
  std::string video = OracleDatagram(
      R"({"cc":1,"x":true,"profile":3,"extlen":4,"m":true,"pt":96,"seq":9,"ssrc":55,"payload":"00000001"})");
  server.SendTo(client, loss);
  server.SendTo(client, video);
  FlushToClient();
  auto media = Media();
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(media[0].bytes, loss);
  EXPECT_EQ(media[1].bytes, video);
  for (const auto& m : media) {
    EXPECT_TRUE(m.senderBehindDatagram);
    EXPECT_EQ(m.from.sin_port, server.Address().sin_port);
  }
  EXPECT_TRUE(Control().empty());
}

TEST_F(CRtpNetTransTest, DatagramsFromForeignAddressesAreNeitherDeliveredNorAnswered) {
  ScriptedMediaServer stranger;
  stranger.SetAutoEcho(true);
  stranger.SendTo(client, ControlDatagram(40, 1, "\x66\x00inject"s));
  stranger.SendTo(client, OracleDatagram(R"({"pt":104,"seq":1,"ssrc":5,"payload":")" + std::string(32, '0') + "\"}"));
  stranger.SendTo(client, OracleDatagram(R"({"pt":96,"ssrc":5,"payload":"01"})"));
  // An echo from the stranger must not cancel the resends of a packet sent to the server.
  ASSERT_EQ(trans->SendDataByRtpNeedEcho("ab", 2, &server.Address(), 0), 1);
  FlushToServer();
  std::string echo = ServerGot()[0].bytes.substr(0, 16);
  echo[12] = 2;
  stranger.SendTo(client, echo + "EC");
  FlushToClient();
  FlushToServer();
  EXPECT_TRUE(Control().empty());
  EXPECT_TRUE(Media().empty());
  EXPECT_TRUE(stranger.Received().empty());
  Step(200);
  EXPECT_EQ(ServerGot().size(), 2u);

  // Once the list no longer names it, the server is a stranger too.
  AllowServers({&stranger});
  server.SendTo(client, ControlDatagram(41, 0, "late"));
  stranger.SendTo(client, OracleDatagram(R"({"pt":96,"ssrc":6,"payload":"01"})"));
  ASSERT_TRUE(sink.WaitForMediaSsrc(6));
  EXPECT_TRUE(Control().empty());
}

TEST_F(CRtpNetTransTest, SendsAreRefusedWhileClosedAndToEmptyAddresses) {
  sockaddr_in nowhere{};
  EXPECT_EQ(trans->DirectSendRtpData("abc", 3, &nowhere), 0);
  sockaddr_in noPort = server.Address();
  noPort.sin_port = 0;
  EXPECT_EQ(trans->DirectSendRtpData("abc", 3, &noPort), 0);
  EXPECT_EQ(trans->DirectSendRtpData("abcdefghijklm", 13, &server.Address()), 1);
  EXPECT_EQ(trans->SendDataByRtp(nullptr, 3, &server.Address(), 0), 0);

  clock.RunFree();
  trans->Close();
  EXPECT_FALSE(trans->IsOpened());
  EXPECT_EQ(trans->SendDataByRtp("abc", 3, &server.Address(), 0), 0);
  EXPECT_EQ(trans->SendDataByRtpNeedEcho("abc", 3, &server.Address(), 0), 0);
  EXPECT_EQ(trans->DirectSendRtpData("abc", 3, &server.Address()), 0);
  EXPECT_EQ(trans->SendRtpData("abc", 3, &server.Address()), 1);  // queued sends refuse later
  EXPECT_EQ(trans->GetEncrypt(), nullptr);
}

TEST_F(CRtpNetTransTest, TrafficRatesAfterMoreThanOneSecond) {
  std::string datagram(1000, 'x');
  float send = -1;
  float recv = -1;
  for (int i = 0; i < 4; ++i) trans->DirectSendRtpData(datagram.data(), 1000, &server.Address());
  ASSERT_TRUE(clock.Advance(1000));
  EXPECT_EQ(trans->GetFluxCount(send, recv), 0);
  EXPECT_EQ(send, -1);  // untouched
  ASSERT_TRUE(clock.Advance(1000));
  EXPECT_EQ(trans->GetFluxCount(send, recv), 2000);
  EXPECT_FLOAT_EQ(send, 4000.0f * 8000 / 1024 / 2000);
  EXPECT_FLOAT_EQ(recv, 0.0f);
}

TEST_F(CRtpNetTransTest, ReceiveThreadsFollowTheReceiveRate) {
  auto& concrete = *static_cast<CRtpNetTrans*>(trans);
  auto waitForThreads = [&](int n) {
    for (int spins = 0; concrete.GetRecvThreadCount() != n && spins < 5000000; ++spins) std::this_thread::yield();
    return concrete.GetRecvThreadCount() == n;
  };
  ASSERT_TRUE(waitForThreads(1));
  // About 1.1 MB before the first load check at 2040 ms: a little over 4096 kbit/s.
  std::string packet = OracleDatagram(R"({"pt":96,"ssrc":4,"payload":")" + std::string(2 * 1548, 'c') + "\"}");
  for (int batch = 0; batch < 15; ++batch) {
    for (int i = 0; i < 50; ++i) server.SendTo(client, packet);
    FlushToClient();
  }
  Step(2040);
  EXPECT_TRUE(waitForThreads(2));
  // The rate halves by the next check: one thread fewer, which leaves after its next datagram.
  Step(2040);
  // Which blocked thread gets a datagram is up to the system, and the one that just handled
  // one may take the next as well. Held inside the sink, the first cannot: the second
  // datagram goes to the other thread, so each has had one.
  // The step's own barrier datagrams reach the threads after the check too, so the surplus
  // thread may already have taken one and left; then the second datagram waits in the socket
  // for the thread held now.
  sink.HoldMedia(true);
  server.SendTo(client, OracleDatagram(R"({"pt":96,"ssrc":5,"payload":"01"})"));
  ASSERT_TRUE(sink.WaitForHeldMedia(1));
  server.SendTo(client, OracleDatagram(R"({"pt":96,"ssrc":6,"payload":"01"})"));
  if (!sink.WaitForHeldMedia(2)) {
    EXPECT_EQ(concrete.GetRecvThreadCount(), 1);
  }
  sink.HoldMedia(false);
  EXPECT_TRUE(waitForThreads(1));
}

}  // namespace
