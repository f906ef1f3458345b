// Feeds a chat session, as its connection would after unframing, with bodies that carry a
// known message id and fuzzed fields: every handler of the dispatch table meets hostile records
// (counts, lengths, ids, texts) and must neither crash nor read or write out of bounds. One input
// is a sequence of bodies, so handlers also meet each other's leftovers (members, microphones).
//
// Input: repeated [selector byte][length byte][length bytes]; the selector picks the message id,
// the bytes follow it as the body.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "SessionBodies.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserItem.h"
#include "platform/TestMainLoop.h"
#include "signalling/CasSession.h"
#include "signalling/KUVTcpNet.h"

namespace {

constexpr std::array<uint16_t, 32> kMessageIds = {1002, 1005, 1006, 1007, 1009, 1011, 1013, 1015, 1016, 1024, 1025,
                                                  1026, 1029, 1030, 1031, 1033, 1040, 1041, 1046, 1047, 1057, 1157,
                                                  1173, 1174, 1175, 1176, 1179, 1180, 1183, 1184, 1185, 20001};

std::shared_ptr<CasSession> makeSession() {
  auto session = CasSession::initWithIspType(1);
  auto user = std::make_shared<UserItem>();
  user->userID = "10001";
  user->userName = "fuzz";
  session->setUserItem(user);
  auto room = std::make_shared<QVRoomItem>();
  room->roomId = "12345";
  session->setRoomItem(room);
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::TestMainLoop loop;  // the session's notifications go to the main loop
  static const std::shared_ptr<KUVTcpNet> net = KUVTcpNet::create();
  auto session = makeSession();
  feedSessionBodies(*session, *net, kMessageIds, data, size);
  session->waitUntilDispatched();
  session->close();
  loop.runUntilIdle();
  return 0;
}
