#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/RequestItem.h"

// What the room screen takes from the rest of the application besides the live manager: its
// HTTP requests (through DataCenter), the room-query manager's chat-server look-up, the
// network kind, the login state, the usage log and the wall clock. DefaultLiveRoomScreenServices
// answers with the real subsystems; unit tests with a recording double. Main thread only.
class LiveRoomScreenServices {
 public:
  using Target = std::weak_ptr<void>;
  // The network kind of `reachabilityStatus`.
  enum NetworkKind : int { kWifi = 0, kMobile = 1, kNone = 2 };

  virtual ~LiveRoomScreenServices() = default;

  virtual void searchRoom(const std::string& keyword, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  virtual void roomInfo(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  virtual void followRoomState(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  virtual void followRoom(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  virtual void unfollowRoom(const std::string& roomId, Target target, ResponseHandler ok, ResponseHandler fail) = 0;
  // Drops every request made for `target`: its answers never arrive.
  virtual void cancelRequests(const std::shared_ptr<void>& target) = 0;
  // The room-query manager's chat-server look-up; answered by its notifications.
  virtual void requestCasAddr(const std::string& roomId) = 0;
  // The user's package gifts are fetched again (the gift panel reads them).
  virtual void sendPackageGiftInfoRequest() = 0;
  [[nodiscard]] virtual int reachabilityStatus() = 0;
  [[nodiscard]] virtual bool checkNetIsEnable() = 0;
  [[nodiscard]] virtual bool isLogin() = 0;
  [[nodiscard]] virtual std::string currentUserId() = 0;
  // Usage log of the live room (LogCenter), six values.
  virtual void logRoomLive(int32_t code, const std::optional<std::string>& v1, const std::optional<std::string>& v2,
                           const std::optional<std::string>& v3) = 0;
  // Milliseconds since 1970.
  [[nodiscard]] virtual int64_t nowMs() = 0;
};

// The real subsystems.
std::shared_ptr<LiveRoomScreenServices> makeDefaultLiveRoomScreenServices();
