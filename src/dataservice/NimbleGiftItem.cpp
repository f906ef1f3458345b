/*
 * Copies a gift record field by field and puts the sent number beside it. Only gift_Num is
 * converted, so a count of 5 becomes "5"; send_Num comes from the caller and is independent of
 * that count.
 */
#include "dataservice/NimbleGiftItem.h"

NimbleGiftItem::NimbleGiftItem(const GiftItem& item, const std::string& sendNum)
    : gift_Cid(item.gift_Cid),
      gift_Cname(item.gift_Cname),
      gift_Desc(item.gift_Desc),
      gift_baseGoodId(item.gift_baseGoodId),
      gift_goodId(item.gift_goodId),
      gift_Name(item.gift_Name),
      gift_Pack(item.gift_Pack),
      gift_Price(item.gift_Price),
      gift_Unit(item.gift_Unit),
      gift_Icon(item.gift_Icon),
      gift_isSuper(item.gift_isSuper),
      gift_Num(std::to_string(item.gift_Num)),
      gift_InLiveRoom(item.gift_InLiveRoom),
      gift_EndTime(item.gift_EndTime),
      gift_Toast(item.gift_Toast),
      send_Num(sendNum) {}
