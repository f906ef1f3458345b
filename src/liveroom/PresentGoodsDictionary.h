#pragma once

#include <optional>

#include "dataservice/GiftItem.h"
#include "platform/Notification.h"
#include "signalling/PresentGoodsItem.h"

// Whose attribute word the receiver's equipment key carries: a room gift event carries the
// sender's in both keys, a package gift the receiver's own.
enum class ReceiverEquipWord { kSenders, kReceivers };

// The dictionary of a gift event that the chat boards draw ("PRESENT_INROOM_…" keys): a key only
// where its value is there; names, icon and unit from `gift` when the catalogue holds it.
platform::UserInfo presentGoodsDictionary(const PresentGoodsItem& event, const std::optional<GiftItem>& gift,
                                          ReceiverEquipWord receiverWord);
