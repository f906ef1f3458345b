/*
 * Passes the room's gift lookups on to the shared gift store. The store is asked for at each call,
 * so the adapter holds no state of its own.
 */
#include "gifts/GiftCatalogueForRoom.h"

#include "gifts/GiftDataBase.h"

namespace {

class GiftCatalogueForRoom : public RoomGiftCatalogue {
 public:
  void selectGiftItemWithGiftId(const std::string& baseGoodId, ItemCompletion completed) override {
    GiftDataBase::sharedDataBase()->selectGiftItemWithGiftId(baseGoodId, std::move(completed));
  }
  std::optional<GiftItem> getGiftItemWithGiftId(const std::string& baseGoodId) override {
    return GiftDataBase::sharedDataBase()->getGiftItemWithGiftId(baseGoodId);
  }
  // A list that could not be read reaches the room as an empty one, just like a catalogue without
  // super gifts.
  void selectSuperGiftList(ListCompletion completed) override {
    GiftDataBase::sharedDataBase()->selectSuperGiftListCompleted(
        [completed = std::move(completed)](std::optional<std::vector<GiftItem>> list) {
          completed(list ? std::move(*list) : std::vector<GiftItem>{});
        });
  }
};

}  // namespace

std::shared_ptr<RoomGiftCatalogue> makeGiftCatalogueForRoom() { return std::make_shared<GiftCatalogueForRoom>(); }
