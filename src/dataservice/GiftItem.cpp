#include "dataservice/GiftItem.h"

std::string GiftItem::description() const {
  std::string out;
  bool first = true;
  for (const auto* field :
       {&gift_Cid, &gift_Cname, &gift_Desc, &gift_baseGoodId, &gift_goodId, &gift_isSuper, &gift_Icon}) {
    // Seven fields, six commas, whatever the fields hold (an empty text is a field too).
    if (!first) out += ",";
    first = false;
    out += field->value_or("(null)");
  }
  return out;
}
