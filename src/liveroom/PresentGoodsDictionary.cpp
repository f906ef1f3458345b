/*
 * Flattens a gift event and its catalogue entry into the key/value form the chat boards read,
 * taking sender, receiver and gift in turn and skipping a part whose source is null or empty.
 */
#include "liveroom/PresentGoodsDictionary.h"

#include "liveroom/LiveRoomNotifications.h"

platform::UserInfo presentGoodsDictionary(const PresentGoodsItem& event, const std::optional<GiftItem>& gift,
                                          ReceiverEquipWord receiverWord) {
  platform::UserInfo dict;
  if (const auto& src = event.srcUserItem) {
    dict[PRESENT_INROOM_SRCUSER_NAME_KEY] = src->userName;
    dict[PRESENT_INROOM_SRCUSER_ID_KEY] = src->userID;
    dict[PRESENT_INROOM_DEVICE_KEY] = src->deviceName;
    dict[PRESENT_INROOM_SRCUSEREQUIPSTATE_KEY] = src->userEquipState;
    // Under kSenders this key depends on the sender alone, so it is set even when the event has no
    // receiver.
    if (receiverWord == ReceiverEquipWord::kSenders) dict[PRESENT_INROOM_DSTUSEREQUIPSTATE_KEY] = src->userEquipState;
  }
  if (const auto& dst = event.dstUserItem) {
    dict[PRESENT_INROOM_DSTUSER_NAME_KEY] = dst->userName;
    dict[PRESENT_INROOM_DSTUSER_ID_KEY] = dst->userID;
    if (receiverWord == ReceiverEquipWord::kReceivers) dict[PRESENT_INROOM_DSTUSEREQUIPSTATE_KEY] = dst->userEquipState;
  }
  if (gift) {
    if (gift->gift_Name) dict[PRESENT_INROOM_GIFT_NAME_KEY] = *gift->gift_Name;
    if (gift->gift_Icon) dict[PRESENT_INROOM_GIFT_URL_KEY] = *gift->gift_Icon;
    if (gift->gift_Unit) dict[PRESENT_INROOM_GIFT_UNIT_KEY] = *gift->gift_Unit;
  }
  // Id and number come from the event itself, so both are present without a catalogue gift; a
  // goodNumber of 5 is stored as the text "5".
  dict[PRESENT_INROOM_GIFT_ID_KEY] = event.baseGoodId;
  dict[PRESENT_INROOM_GIFT_NUMBER_KEY] = std::to_string(event.goodNumber);
  return dict;
}
