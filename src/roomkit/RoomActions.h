#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "roomkit/RoomRouter.h"

// A gift a panel asks the room to send.
struct GiftOrder {
  enum class Source : int32_t { kCatalogue = 0, kPackage = 1 };
  int64_t goodId = 0;
  int32_t baseGoodId = 0;
  int32_t count = 1;
  int64_t receiverId = 0;
  bool isPrivate = false;
  Source source = Source::kCatalogue;
};

// What a room panel asks of its room: the room screen implements it (over the live manager and
// its navigation stack), so a panel needs neither. Held by the room context; an action after
// the room screen went does nothing. Main thread only.
class RoomActions {
 public:
  virtual ~RoomActions() = default;
  // A chat line to `receiverId` (0: everybody), on the private board when `isPrivate`.
  virtual void sendText(const std::string& text, int64_t receiverId, bool isPrivate) = 0;
  virtual void sendGift(const GiftOrder& order) = 0;
  virtual void sendFlowers(int64_t receiverId, int32_t count) = 0;
  // Pushes the route's screen on the room's navigation stack; false when none was made.
  virtual bool open(const RoomRoute& route) = 0;
  // True when the user is logged in; otherwise the room asks them to log in and answers false.
  [[nodiscard]] virtual bool requireLogin() = 0;
  // A short text over the room (the tips bubble).
  virtual void showTip(const std::string& text) = 0;
};
