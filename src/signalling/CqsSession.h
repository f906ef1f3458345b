#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Mutex.h"
#include "platform/TypedNotification.h"
#include "signalling/BaseSession.h"
#include "signalling/PresentGoodsItem.h"

class CqsSession;

// Notifications of the room-query session (posted on the main thread, no object).
inline constexpr const char* kRoomsInfoGotNotification = "kRoomsInfoGotNotification";
// std::vector<std::shared_ptr<const QVRoomItem>>: made on the session's thread, read on the main
// thread, never changed
inline constexpr const char* kRoomsInfoGotNotificationRoomsInfoListKey = "kRoomsInfoGotNotificationRoomsInfoListKey";
// std::shared_ptr<CqsSession>
inline constexpr const char* kRoomsInfoGotNotificationSenderKey = "kRoomsInfoGotNotificationSenderKey";
inline constexpr const char* kWorldGiftPresentNotification = "kWorldGiftPresentNotification";
inline constexpr const char* kWorldGiftPresentNotificationItemKey = "kWorldGiftPresentNotificationItemKey";
// A gift given somewhere in the community: made on the session's thread, read only after.
inline constexpr platform::TypedNotification<std::shared_ptr<const PresentGoodsItem>> kWorldGiftPresent{
    kWorldGiftPresentNotification, kWorldGiftPresentNotificationItemKey};

// What the owner of a room-query session hears, on the main thread. Both optional.
class CqsSessionDelegate {
 public:
  virtual ~CqsSessionDelegate() = default;
  virtual void cqsSessionDidConnectToHost(const std::shared_ptr<CqsSession>& /*session*/) {}
  virtual void cqsSessionDidDisconnectToHost(const std::shared_ptr<CqsSession>& /*session*/) {}
};

// One connection to a room-query server: asks for world gifts when connected and every 10 s
// after, looks rooms up on request, and turns the answers into room records and world gifts on
// the main thread. It needs no login. Used once; a lost connection ends it.
//
// Threads (see BaseSession for the session's own): main for the setters, open(), close(), the
// requests and the timer; the socket queue for the connection reports; the dispatch queue for
// the answers. Requests may be queued from any thread. The delegate is called on the main
// thread only; the answers travel to it as new records inside notifications.
class CqsSession : public BaseSession, public PresentGoodsDataSource {
 public:
  enum : int32_t { kStatusCreated = 1, kStatusReady = 2, kStatusConnected = 3 };

  static std::shared_ptr<CqsSession> init();
  struct PassKey {
   private:
    friend class CqsSession;
    PassKey() = default;
  };
  explicit CqsSession(PassKey);

  int32_t status() const { return status_; }
  void setDelegate(std::weak_ptr<CqsSessionDelegate> delegate);
  std::shared_ptr<CqsSessionDelegate> delegate() const;

  bool open() override;

  // Queues a look-up of the room's chat server (4005); a room id over 40 bytes queues nothing.
  void requestCasInfoWithRoomId(const std::string& roomId);
  // Queues an ask for world gifts (4008 of type 0).
  void sendWorldGiftRq();
  void sendInfoAskWithType(uint16_t askType);

  void tcpNet(KUVTcpNet& net, const std::string& didConnectToHost, uint16_t serverPort) override;
  void tcpNet(KUVTcpNet& net, int32_t didDisconnectWithError) override;
  using BaseSession::tcpNet;

 protected:
  void setReadyStatusIfNeeded() override;
  void dispatchRsWithData(const Bytes& body) override;
  void scheduleSendRq() override;

 private:
  std::shared_ptr<CqsSession> self();
  void dealRoomListWithBuffer(const Bytes& body);
  void dealWorldGiftWithBuffer(const Bytes& body);

  std::atomic<int32_t> status_{kStatusCreated};
  mutable platform::Mutex delegateMutex_;
  std::weak_ptr<CqsSessionDelegate> delegate_ GUARDED_BY(delegateMutex_);
};
