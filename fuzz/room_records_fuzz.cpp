// Feeds arbitrary bodies to the UnPack of every room-protocol record: no crash,
// no read past the body (the body is copied to a buffer of exactly its size).
// The first input byte picks the record, so each one is explored on its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/RoomMediaRecords.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasManagerMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasMicMessages.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasRoomMessages.h"
#include "signalling/CqsPackets.h"

namespace {

template <class R>
void unpack(const uint8_t* data, size_t size) {
  std::vector<char> body(data, data + size);
  auto record = std::make_unique<R>();
  record->UnPack(body.empty() ? nullptr : body.data(), static_cast<int>(body.size()));
  // Writing it back exercises the counts as they were read.
  std::vector<char> out(4096);
  StruRecord::Pack(*record, R::kMsgId, out.data(), static_cast<int>(out.size()));
}

void unpackChatLine(const uint8_t* data, size_t size) {
  // The chat line's content is split after the unpack, inside its own length.
  std::vector<char> body(data, data + size);
  auto line = std::make_unique<STRU_CL_CAS_MESSAGE_DATA_ID>();
  if (line->UnPack(body.empty() ? nullptr : body.data(), static_cast<int>(body.size()))) line->unpackDataBuff();
}

using Unpacker = void (*)(const uint8_t*, size_t);

template <class... R>
constexpr std::array<Unpacker, sizeof...(R) + 1> unpackers() {
  return {unpack<R>..., unpackChatLine};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr auto kUnpackers =
      unpackers<STRU_CL_CAS_LOGIN_ROOM_RQ_V3, STRU_CL_CAS_SERVER_INFO_RQ, STRU_CL_CAS_MANAGER_ON_USER_RQ,
                STRU_CL_CAS_USER_STATE_CHG_ID, STRU_CL_CAS_RES_REQUEST_RQ, STRU_CL_CAS_ALIVE_ID,
                STRU_CL_CAS_PRESENT_GOODS_RQ, STRU_CAS_CL_PACKAGE_PRESENT_RQ, STRU_CL_CAS_MESSAGE_DATA_ID_V2,
                STRU_CL_CAS_ASK_ACTION_RQ, STRU_CL_CAS_ASK_ACTION_RQ_V2, STRU_CL_CAS_ASK_ACTION_RQ_V3,
                STRU_CL_CAS_MEDIA_CONFIG_ID, STRU_CL_CAS_LOGIN_ROOM_RS, STRU_CL_CAS_ENTRY_NEWUSER_ID,
                STRU_CL_CAS_LEAVE_USER_ID, STRU_CL_CAS_USER_INFO_CHG_ID, STRU_CL_CAS_ROOM_PROPERTY_ID,
                STRU_CL_CAS_MANAGER_ON_ROOM_ID, STRU_CL_CAS_CMS_INFO_ID, STRU_CL_CAS_KING_KICK_RS,
                STRU_CL_CAS_USER_INFO_LIST_ID_V4, STRU_CL_CAS_USER_INFO_LIST_ID_V5, STRU_CL_CAS_MIC_ORDER_ID,
                STRU_CL_CAS_MIC_STATE_ID, STRU_CL_CAS_SPEAKER_CHANNEL_ID, STRU_CL_CAS_SERVER_ADDR_ID,
                STRU_CL_CAS_MANAGER_ON_USER_ID, STRU_CL_CAS_MANAGER_ON_USER_ID_V2, STRU_CL_CAS_SEND_NOTIFY_ID_V2,
                STRU_CL_CAS_ASK_ACTION_RS, STRU_CL_CAS_ASK_ACTION_RS_V2, STRU_CL_CAS_ASK_ACTION_RS_V3,
                STRU_CL_CAS_PRESENT_GOODS_RS, STRU_CL_CAS_PRESENT_GOODS_ID, STRU_CL_CAS_PRESENT_GOODS_ID_V4,
                STRU_CL_CAS_PRESENT_GOODS_ID_V5, STRU_SVR_ACS_PACKAGE_PRESENT_RS, STRU_CL_CQS_CATEGORY_RQ,
                STRU_CL_CQS_ROOMSERCH_RQ, STRU_CL_CQS_INFO_ASK_RQ, STRU_CL_CQS_PRESENT_GOODS_ID,
                STRU_CL_CQS_NEW_BUGLE_ID, STRU_CL_CQS_ROOM_LIST_ID_V3>();
  if (size == 0) return 0;
  kUnpackers[data[0] % kUnpackers.size()](data + 1, size - 1);
  return 0;
}
