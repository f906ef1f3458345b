#include "dataservice/GiftItem.h"

std::string GiftItem::description() const {
  std::string out;
  for (const auto* field :
       {&gift_Cid, &gift_Cname, &gift_Desc, &gift_baseGoodId, &gift_goodId, &gift_isSuper, &gift_Icon}) {
    if (!out.empty()) out += ",";
    out += field->value_or("(null)");
  }
  return out;
}
