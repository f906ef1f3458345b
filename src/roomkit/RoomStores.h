#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"
#include "roomkit/GiftResources.h"

class QVRoomItem;

// The local stores of other subsystems that the room reads and writes: the gift catalogue, its
// resources and the package gifts (gifts), and the visited-room history (app shell). app/
// installs the real stores; without them the catalogue knows no gift (look-ups answer nothing at
// once), no gift has an animation file or a package, and visits are not recorded.
// Main thread only.

class RoomGiftCatalogue {
 public:
  using ItemCompletion = std::function<void(std::optional<GiftItem>)>;
  using ListCompletion = std::function<void(std::vector<GiftItem>)>;
  virtual ~RoomGiftCatalogue() = default;
  // The first gift with that base goods id, or nothing; the answer comes on the main thread.
  virtual void selectGiftItemWithGiftId(const std::string& baseGoodId, ItemCompletion completed) = 0;
  [[nodiscard]] virtual std::optional<GiftItem> getGiftItemWithGiftId(const std::string& baseGoodId) = 0;
  // The gifts with an animation of their own ("super" gifts).
  virtual void selectSuperGiftList(ListCompletion completed) = 0;
};

class RoomVisitHistory {
 public:
  virtual ~RoomVisitHistory() = default;
  // Records a visit of `room` now.
  virtual void insertVisterRoomItem(const QVRoomItem& room) = 0;
};

struct RoomStores {
  std::shared_ptr<RoomGiftCatalogue> giftCatalogue;
  std::shared_ptr<RoomVisitHistory> visitHistory;
  std::shared_ptr<GiftResourceManager> giftResources;
  std::shared_ptr<PackageGiftManager> packageGifts;

  // The stores in use for the run (none until app/ installs them).
  static RoomStores& shared();
  // Shortcuts that answer "nothing" when no store is installed.
  static void selectGiftItemWithGiftId(const std::string& baseGoodId, RoomGiftCatalogue::ItemCompletion completed);
  [[nodiscard]] static std::optional<GiftItem> getGiftItemWithGiftId(const std::string& baseGoodId);
  static void selectSuperGiftList(RoomGiftCatalogue::ListCompletion completed);
  static void insertVisterRoomItem(const QVRoomItem& room);
};
