/*
 * Speaks to one room-query server: requests are packed into byte buffers and queued for sending,
 * and answers are told apart by message id and unpacked into records. The status climbs from
 * created to ready once a server is set, and to connected when the socket reports in; open()
 * refuses anything but ready. Connection changes reach the delegate through blocks run on the main
 * thread, while room lists and gifts go out as notifications posted there.
 */
#include "signalling/CqsSession.h"

#include <vector>

#include "dataservice/QVRoomItem.h"
#include "signalling/CqsPackets.h"
#include "signalling/SessionText.h"

namespace {
constexpr int kPackCapacity = 2048;
}

std::shared_ptr<CqsSession> CqsSession::init() { return makeShared<CqsSession>(PassKey{}); }

CqsSession::CqsSession(PassKey) {}

std::shared_ptr<CqsSession> CqsSession::self() { return std::static_pointer_cast<CqsSession>(shared_from_this()); }

void CqsSession::setDelegate(std::weak_ptr<CqsSessionDelegate> delegate) {
  platform::MutexLock lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<CqsSessionDelegate> CqsSession::delegate() const {
  platform::MutexLock lock(delegateMutex_);
  return delegate_.lock();
}

void CqsSession::setReadyStatusIfNeeded() {
  if (!svrItem()) return;
  int32_t created = kStatusCreated;
  // The exchange succeeds only from created, so a later call on a connected session leaves its
  // status alone.
  status_.compare_exchange_strong(created, kStatusReady);
}

bool CqsSession::open() {
  BaseSession::open();
  if (isClosed() || status_ != kStatusReady) return false;
  if (!startSendRqThreadIfNeeded()) session_text::logLine("isExecuting");
  startDealRsThreadIfNeeded();
  if (!isConnect()) connectToHost();
  return true;
}

void CqsSession::requestCasInfoWithRoomId(const std::string& roomId) {
  STRU_CL_CQS_ROOMSERCH_RQ rq;
  rq.roomIdCount = 1;
  const std::string text = session_text::toWire(roomId, roomId.size());
  if (!StruRecord::SetText(rq.roomIdText, text)) return;  // longer than the record holds
  rq.fixedValue = STRU_CL_CQS_ROOMSERCH_RQ::kFixedValue;
  // The id travels twice, as text above and as a number here, and roomIdCount = 1 makes Serialize
  // write just this one slot.
  rq.roomIds[0] = session_text::intValue(roomId);
  rq.value9 = 0;
  rq.value10 = 0;
  rq.entryCount = 0;
  std::vector<char> buffer(kPackCapacity);
  const int n = rq.Pack(buffer.data(), kPackCapacity);
  if (n <= 0) return;
  addSendDataToSendList(Bytes(buffer.begin(), buffer.begin() + n));
}

void CqsSession::sendWorldGiftRq() { sendInfoAskWithType(STRU_CL_CQS_INFO_ASK_RQ::kWorldGifts); }

void CqsSession::sendInfoAskWithType(uint16_t askType) {
  STRU_CL_CQS_INFO_ASK_RQ rq;
  rq.askType = askType;
  rq.fixedValue = STRU_CL_CQS_INFO_ASK_RQ::kFixedValue;
  rq.value7 = 0;
  rq.entryCount = 0;
  std::vector<char> buffer(kPackCapacity);
  const int n = rq.Pack(buffer.data(), kPackCapacity);
  // Clamped because a negative n would put the end of the range before its start.
  addSendDataToSendList(Bytes(buffer.begin(), buffer.begin() + std::max(n, 0)));
}

void CqsSession::tcpNet(KUVTcpNet&, const std::string&, uint16_t) {
  setIsConnect(true);
  status_ = kStatusConnected;
  performSelectorOnMainThread([](BaseSession& base) {
    auto& session = static_cast<CqsSession&>(base);
    if (auto d = session.delegate()) d->cqsSessionDidConnectToHost(session.self());
  });
  session_text::logLine("cqs connected");
  sendWorldGiftRq();
  // The session may be closed between the queuing of this block and its run, hence the check
  // inside it rather than before.
  performSelectorOnMainThread([](BaseSession& base) {
    if (!base.isClosed()) static_cast<CqsSession&>(base).startScheduleSendRqTimer();
  });
}

void CqsSession::tcpNet(KUVTcpNet&, int32_t) {
  // A session already closed stays silent, so the delegate hears of lost connections and not of
  // closes its owner made.
  if (isClosed()) return;
  session_text::logLine("cqs disconnected");
  close();
  performSelectorOnMainThread([](BaseSession& base) {
    auto& session = static_cast<CqsSession&>(base);
    if (auto d = session.delegate()) d->cqsSessionDidDisconnectToHost(session.self());
  });
}

void CqsSession::scheduleSendRq() { sendWorldGiftRq(); }

void CqsSession::dispatchRsWithData(const Bytes& body) {
  BaseSession::dispatchRsWithData(body);
  if (isClosed()) return;
  switch (messageIdOf(body)) {
    case STRU_CL_CQS_ROOM_LIST_ID_V3::kMsgId:
      dealRoomListWithBuffer(body);
      break;
    case STRU_CL_CQS_PRESENT_GOODS_ID::kMsgId:
      dealWorldGiftWithBuffer(body);
      break;
    case STRU_CL_CQS_NEW_BUGLE_ID::kMsgId: {
      STRU_CL_CQS_NEW_BUGLE_ID bugle;  // read and not used
      unpackBody(bugle, body);
      break;
    }
    default:
      break;
  }
}

void CqsSession::dealRoomListWithBuffer(const Bytes& body) {
  auto list = std::make_unique<STRU_CL_CQS_ROOM_LIST_ID_V3>();
  // A body cut short still yields the entries read whole before the cut.
  unpackBody(*list, body);
  std::vector<std::shared_ptr<const QVRoomItem>> rooms;
  // Only entries read whole that name a chat server (address and port not 0) become rooms.
  for (int i = 0; i < list->heldCount(); ++i) {
    if (list->isUsableRoom(i)) rooms.push_back(QVRoomItem::initWithRoomInfoV2(list->rooms[i].room));
  }
  // Posted even when no room is usable; the sender lets a receiver tell this session's answer from
  // that of a session it has replaced.
  postNotificationOnMainThread(kRoomsInfoGotNotification, {{kRoomsInfoGotNotificationRoomsInfoListKey, rooms},
                                                           {kRoomsInfoGotNotificationSenderKey, self()}});
}

void CqsSession::dealWorldGiftWithBuffer(const Bytes& body) {
  STRU_CL_CQS_PRESENT_GOODS_ID gift;
  // Unlike a room list, a gift cut short is of no use and is dropped whole.
  if (!unpackBody(gift, body)) return;
  auto item = PresentGoodsItem::initWithCqsPresentGoodsID(gift, self());
  postNotificationOnMainThread(kWorldGiftPresent.make(std::move(item)));
}
