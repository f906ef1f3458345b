#pragma once

// Posted by the gift panel once the room confirmed one of its own sends (no object): the sent
// gift (a GiftItem) under "giftInfo" and its count as decimal text under "giftNumber". The
// quick-gift button remembers it.
inline constexpr char GiftSendEventCompletedNotification[] = "GiftSendEventCompletedNotification";
inline constexpr char kGiftSendEventGiftInfoKey[] = "giftInfo";
inline constexpr char kGiftSendEventGiftNumberKey[] = "giftNumber";
