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

}  // namespace
