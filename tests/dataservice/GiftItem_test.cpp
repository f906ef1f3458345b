/*
 * Checks that description joins seven gift fields with commas in a fixed order, printing (null)
 * for an unset field and nothing for an empty one, so the two cases can be told apart.
 */
#include "dataservice/GiftItem.h"

#include <gtest/gtest.h>

namespace {

TEST(GiftItem, DescriptionPrintsAbsentFields) {
  GiftItem g;
  EXPECT_EQ(g.gift_Num, 0);
  EXPECT_FALSE(g.gift_InLiveRoom);
  g.gift_Cid = "3";
  g.gift_baseGoodId = "6542";
  g.gift_isSuper = "";
  EXPECT_EQ(g.description(), "3,(null),(null),6542,(null),,(null)");
}

TEST(GiftItem, DescriptionKeepsSevenFieldsWhenLeadingOnesAreEmpty) {
  GiftItem g;
  g.gift_Cid = "";
  g.gift_Cname = "";
  g.gift_Desc = "d";
  g.gift_Icon = "";
  EXPECT_EQ(g.description(), ",,d,(null),(null),(null),");
  GiftItem empty;
  for (auto* field : {&empty.gift_Cid, &empty.gift_Cname, &empty.gift_Desc, &empty.gift_baseGoodId, &empty.gift_goodId,
                      &empty.gift_isSuper, &empty.gift_Icon}) {
    *field = "";
  }
  // Seven empty fields leave just six commas.
  EXPECT_EQ(empty.description(), ",,,,,,");
}

}  // namespace
