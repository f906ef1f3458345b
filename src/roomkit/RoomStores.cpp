/*
 * Forwards gift look-ups and visit records to the installed stores, which are looked up anew on
 * each call, so an exchanged store takes effect at once.
 */
#include "roomkit/RoomStores.h"

RoomStores& RoomStores::shared() {
  static RoomStores stores;
  return stores;
}

void RoomStores::selectGiftItemWithGiftId(const std::string& baseGoodId, RoomGiftCatalogue::ItemCompletion completed) {
  if (const auto& catalogue = shared().giftCatalogue) {
    catalogue->selectGiftItemWithGiftId(baseGoodId, std::move(completed));
  } else if (completed) {
    // With no catalogue the completion runs before this method returns, so callers must be ready
    // for that.
    completed(std::nullopt);
  }
}

std::optional<GiftItem> RoomStores::getGiftItemWithGiftId(const std::string& baseGoodId) {
  const auto& catalogue = shared().giftCatalogue;
  return catalogue ? catalogue->getGiftItemWithGiftId(baseGoodId) : std::nullopt;
}

void RoomStores::selectSuperGiftList(RoomGiftCatalogue::ListCompletion completed) {
  if (const auto& catalogue = shared().giftCatalogue) {
    catalogue->selectSuperGiftList(std::move(completed));
  } else if (completed) {
    // An empty list stands for no catalogue; a null completion is skipped, since calling one
    // throws.
    completed({});
  }
}

void RoomStores::insertVisterRoomItem(const QVRoomItem& room) {
  if (const auto& history = shared().visitHistory) history->insertVisterRoomItem(room);
}
