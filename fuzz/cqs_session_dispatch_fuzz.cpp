// Feeds a room-query session, as its connection would after unframing, with bodies that carry
// one of the message ids it handles (the room list 4023, the world-gift news 4010, the bugle
// 4011) or another one, and fuzzed fields: hostile counts, lengths, ports and texts must neither
// crash nor read or write out of bounds, and what the handlers post reaches the main loop.
//
// Input: repeated [selector byte][length byte][length bytes]; the selector picks the message id,
// the bytes follow it as the body.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "SessionBodies.h"
#include "platform/TestMainLoop.h"
#include "signalling/CqsPackets.h"
#include "signalling/CqsSession.h"
#include "signalling/KUVTcpNet.h"

namespace {

constexpr std::array<uint16_t, 4> kMessageIds = {
    STRU_CL_CQS_ROOM_LIST_ID_V3::kMsgId, STRU_CL_CQS_PRESENT_GOODS_ID::kMsgId, STRU_CL_CQS_NEW_BUGLE_ID::kMsgId, 4005};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::TestMainLoop loop;  // the session's notifications go to the main loop
  static const std::shared_ptr<KUVTcpNet> net = KUVTcpNet::create();
  auto session = CqsSession::init();
  feedSessionBodies(*session, *net, kMessageIds, data, size);
  session->waitUntilDispatched();
  session->close();
  loop.runUntilIdle();
  return 0;
}
