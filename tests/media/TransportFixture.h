#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/IRtpNetTrans.h"
#include "media/ScriptedMediaServer.h"
#include "media/SimClock.h"
#include "media/TransportTestKit.h"

namespace mediatest {

// An open transport with one receive and one send thread on a simulated clock, talking
// to a scripted media server. With one thread each way, datagrams are handled in the
// order they were sent, so marker datagrams serve as barriers.
class TransportFixture : public ::testing::Test {
 protected:
  static constexpr int64_t kStart = 1'700'000'000'000;  // whole seconds
  static constexpr uint32_t kToServerMarker = 0xF1F1F1F1;
  static constexpr uint32_t kToClientMarkerBase = 0xF2000000;

  void SetUp() override;
  void TearDown() override;

  // Returns once everything the transport queued so far has reached the server.
  void FlushToServer() { FlushTo(server); }
  // Returns once everything the transport queued so far for peer has been recorded by it.
  void FlushTo(ScriptedMediaServer& peer);
  // Returns once the transport has handled everything the server sent it so far.
  void FlushToClient() { FlushFrom(server); }
  // The same for what peer sent: datagrams from different sockets may overtake each other
  // on the way, so only a marker from the same peer is a barrier for them.
  void FlushFrom(ScriptedMediaServer& peer);
  // What the server received, without the barrier markers.
  std::vector<ScriptedMediaServer::Datagram> ServerGot() { return GotBy(server); }
  // What peer received, without the barrier markers.
  static std::vector<ScriptedMediaServer::Datagram> GotBy(ScriptedMediaServer& peer);
  // Advances the clock in 40 ms steps, letting every resulting datagram arrive per step.
  void Step(int64_t ms);
  void AllowServers(const std::vector<const ScriptedMediaServer*>& servers);

  SimClock clock{kStart};
  ScopedEngineClock scopedClock{&clock};
  ScriptedMediaServer server;
  RecordingSink sink;
  IRtpNetTrans* trans = nullptr;
  sockaddr_in client{};

 private:
  uint32_t markers_ = 0;
};

}  // namespace mediatest
