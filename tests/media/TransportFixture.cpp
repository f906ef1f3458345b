/*
 * Opens a transport on loopback and gives tests barriers in both directions. Each flush sends a
 * 13-byte marker with a fresh number along the same path as the data and waits for it at the far
 * end; Step pairs clock advances with such flushes. SetUp has to finish before time moves, and
 * TearDown frees the clock before closing the transport.
 */
#include "media/TransportFixture.h"

#include "media/RtpOracle.h"

namespace mediatest {

void TransportFixture::SetUp() {
  trans = CreateRtpNetTrans();
  ASSERT_NE(trans, nullptr);
  trans->SetRtpTransInfo(&sink, 6);
  ASSERT_EQ(trans->Open("127.0.0.1", 0, 1, 1, 1), 1);
  AllowServers({&server});
  client = LoopbackAddress(trans->GetBindedPort());
  // An Advance made before this thread sleeps could find no deadline and jump straight to its
  // target.
  ASSERT_TRUE(clock.WaitForSleepers(1));  // the resend thread
}

void TransportFixture::TearDown() {
  clock.RunFree();
  sink.HoldMedia(false);  // a test that stopped early must not leave a thread held
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so trans may still be null.
  if (trans) {
    trans->Close();
    ReleasRtpNetTrans(trans);
  }
}

void TransportFixture::AllowServers(const std::vector<const ScriptedMediaServer*>& servers) {
  std::vector<sockaddr_in> addrs;
  for (const auto* s : servers) addrs.push_back(s->Address());
  trans->SetMediaServerAddrs(addrs.data(), static_cast<int>(addrs.size()));
}

void TransportFixture::FlushTo(ScriptedMediaServer& peer) {
  uint32_t id = ++markers_;
  std::string marker(13, '\0');
  marker[0] = static_cast<char>(0xC0);
  marker[1] = 99;
  for (int i = 0; i < 4; ++i) {
    // Little-endian, as Le32 reads it back: id 258 gives the bytes 2, 1, 0, 0.
    marker[4 + i] = static_cast<char>(id >> (8 * i));
    marker[8 + i] = static_cast<char>(kToServerMarker >> (8 * i));
  }
  trans->SendRtpData(marker.data(), static_cast<int>(marker.size()), &peer.Address());
  ASSERT_TRUE(peer.WaitFor([&](const ScriptedMediaServer::Datagram& d) {
    return d.bytes.size() == 13 && Le32(d.bytes, 8) == kToServerMarker && Le32(d.bytes, 4) == id;
  }));
}

void TransportFixture::FlushFrom(ScriptedMediaServer& peer) {
  uint32_t ssrc = kToClientMarkerBase + ++markers_;
  std::string marker(13, '\0');
  marker[0] = static_cast<char>(0xC0);
  marker[1] = 98;
  for (int i = 0; i < 4; ++i) marker[8 + i] = static_cast<char>(ssrc >> (8 * i));
  peer.SendTo(client, marker);
  ASSERT_TRUE(sink.WaitForMediaSsrc(ssrc));
}

std::vector<ScriptedMediaServer::Datagram> TransportFixture::GotBy(ScriptedMediaServer& peer) {
  std::vector<ScriptedMediaServer::Datagram> out;
  for (auto& d : peer.Received()) {
    if (!(d.bytes.size() == 13 && Le32(d.bytes, 8) == kToServerMarker)) out.push_back(std::move(d));
  }
  return out;
}

void TransportFixture::Step(int64_t ms) {
  // Time moves in whole steps, so Step(100) advances it by 120 ms.
  for (int64_t done = 0; done < ms; done += 40) {
    ASSERT_TRUE(clock.Advance(40));
    FlushToServer();
  }
}

}  // namespace mediatest
