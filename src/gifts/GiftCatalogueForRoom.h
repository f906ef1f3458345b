#pragma once

#include <memory>

#include "roomkit/RoomStores.h"

// The gift catalogue store (GiftDataBase::sharedDataBase()) as the room reads it; app/ installs
// it in RoomStores. Main thread only.
std::shared_ptr<RoomGiftCatalogue> makeGiftCatalogueForRoom();
