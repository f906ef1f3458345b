// Building the response models from reply objects.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dataservice/BanneretItem.h"
#include "dataservice/CategoryItem.h"
#include "dataservice/IndexAnchorItem.h"
#include "dataservice/IndexRecommendItem.h"
#include "dataservice/IndexRoomItem.h"
#include "dataservice/LuckyDrawGiftItem.h"
#include "dataservice/NobilityItem.h"
#include "dataservice/PushSettingItem.h"
#include "dataservice/PushVisitedItem.h"
#include "dataservice/QVActivityItem.h"
#include "dataservice/QVNewbieTaskItem.h"
#include "dataservice/RechargeItem.h"
#include "dataservice/UserItem.h"
#include "support/CommaLocale.h"

namespace {

using Json = nlohmann::ordered_json;

// Each test parses a small JSON literal, hands it to a response model's constructor and reads the
// public fields back, so the conversion rules are pinned without a server. The cases run from an
// empty object through flags, nested lists, colours and rectangles to recharge lists and order
// signing. The tests share no objects, but two of them touch process-wide state, the locale and
// the signing constant.
TEST(ResponseModels, EmptyObjectGivesEmptyTextsAndDefaults) {
  const Json empty = Json::object();
  const IndexRoomItem room(empty);
  EXPECT_EQ(room.index_roomId, "");
  EXPECT_FALSE(room.isSingleRoom);
  EXPECT_TRUE(room.rankList.empty());
  const CategoryItem category(empty);
  // A missing list stays an unset optional, which differs from a list that came empty:
  // "tablist":[] gives a set optional holding no tabs.
  EXPECT_FALSE(category.categoryIndexTabsArray.has_value());
  const IndexRecommendItem section(empty);
  EXPECT_FALSE(section.lists.has_value());
  EXPECT_EQ(section.sectionColor, (RGBAColor{0, 0, 0, 1}));
  const LuckyDrawGiftItem prize(empty);
  EXPECT_EQ(prize.prizeFrame, RectD{});
  EXPECT_FALSE(prize.isRedDiamondPrize);
  // The prize id is appended to this prefix, so no id leaves the bare name and id 12 gives
  // "prize_normal12".
  EXPECT_EQ(prize.imageName, "prize_normal");
}

TEST(ResponseModels, FlagsReadNumbersAndTexts) {
  struct Row {
    const char* json;
    bool single;
    bool rookie;
  };
  // The first two rows swap number and text between the keys, so a reader that took just one JSON
  // type would fail one of them. The last row has a null micnum and no rookie at all, and both
  // flags come out false.
  for (const Row& row :
       {Row{R"({"micnum":1,"rookie":"1"})", true, true}, Row{R"({"micnum":"1","rookie":1})", true, true},
        Row{R"({"micnum":3,"rookie":"0"})", false, false}, Row{R"({"micnum":null})", false, false}}) {
    SCOPED_TRACE(row.json);
    const IndexRoomItem room(Json::parse(row.json));
    EXPECT_EQ(room.isSingleRoom, row.single);
    EXPECT_EQ(room.isNewAnchor, row.rookie);
  }
  EXPECT_TRUE(IndexAnchorItem(Json::parse(R"({"state":1})")).isSubscribed);
  EXPECT_FALSE(IndexAnchorItem(Json::parse(R"({"state":"2"})")).isSubscribed);
}

TEST(ResponseModels, RoomRanksAndTextsOfNumbers) {
  const IndexRoomItem room(Json::parse(R"({"roomid":300,"roomname":null,"ranklist":[{"rank":3,"gifturl":"g"}]})"));
  EXPECT_EQ(room.index_roomId, "300");
  EXPECT_EQ(room.index_roomName, "");
  ASSERT_EQ(room.rankList.size(), 1u);
  // The rank is appended to two prefixes, one for each image name, so rank 3 ends both in "_3".
  EXPECT_EQ(room.rankList[0].rankImgString, "index_weekRankMark_3");
  EXPECT_EQ(room.rankList[0].roomRankImgString, "room_weekRankMark_3");
}

TEST(ResponseModels, CategoryTabsCarryTheCategoryId) {
  const CategoryItem category(Json::parse(R"({"cat_id":"7","tablist":[{"id":1,"tab_url":"http://u?a=1"},{"id":2}]})"));
  ASSERT_TRUE(category.categoryIndexTabsArray.has_value());
  ASSERT_EQ(category.categoryIndexTabsArray->size(), 2u);
  // The id comes from the enclosing category's cat_id, handed down to the tabs, since the tab
  // objects carry only their own id.
  EXPECT_EQ((*category.categoryIndexTabsArray)[1].indexTabs_cId, "7");
  EXPECT_EQ((*category.categoryIndexTabsArray)[0].indexTabs_requestUrl, "http://u?a=1");
  EXPECT_TRUE(CategoryItem(Json::parse(R"({"tablist":[]})")).categoryIndexTabsArray->empty());
}

TEST(ResponseModels, SectionColour) {
  IndexRecommendItem section(Json::parse(R"({"cat_color":"255,128,0","list":[{"roomid":"1"}]})"));
  EXPECT_DOUBLE_EQ(section.sectionColor.red, 1.0);
  EXPECT_NEAR(section.sectionColor.green, 128.0 / 255.0, 1e-6);
  ASSERT_TRUE(section.lists.has_value());
  EXPECT_EQ(section.lists->at(0).index_roomId, "1");
  section.cofingColorWithStr("10,20");  // two parts leave it
  // Red is still 255/255 from the constructor. Had the first of the two parts been applied, it
  // would be 10/255, about 0.04.
  EXPECT_DOUBLE_EQ(section.sectionColor.red, 1.0);
}

TEST(ResponseModels, PrizeOfTheBoardAndOfADraw) {
  const LuckyDrawGiftItem prize(Json::parse(
      R"({"red_diamond_user":"  +007","prize_id":12,"prize_frame":"{{1.5, 2}, {30, 40}}","award":5,"egg":"3"})"));
  // The text "  +007" counts as a number: leading spaces, the sign and zeros are passed over and 7
  // is not zero. The text "no" holds no number and gives false.
  EXPECT_TRUE(prize.isRedDiamondPrize);
  EXPECT_EQ(prize.imageName, "prize_normal12");
  EXPECT_EQ(prize.prizeFrame, (RectD{1.5, 2, 30, 40}));
  // This id comes from "award" and is separate from prize_id, which is 12 here and goes into the
  // image name.
  EXPECT_EQ(prize.lotterypPrizeID, "5");
  EXPECT_FALSE(LuckyDrawGiftItem(Json::parse(R"({"red_diamond_user":"no"})")).isRedDiamondPrize);
}

// Numbers inside texts of a reply read with a "." whatever the process's locale.
TEST(ResponseModels, NumbersInTextsReadTheSameUnderACommaLocale) {
  testsupport::CommaLocale comma;
  // Without an active comma locale the next check would pass whatever the parser does, so the test
  // stops here instead.
  ASSERT_TRUE(comma.active());
  // A parser that followed the locale would stop at the "." and read 1.5 as 1.
  EXPECT_EQ(LuckyDrawGiftItem::rectFromString("{{1.5, 2.25}, {30.5, 40}}"), (RectD{1.5, 2.25, 30.5, 40}));
}

TEST(ResponseModels, RechargeListsInPriceOrderAndByPurchasePage) {
  const Json content = Json::parse(R"({
    "1":[10,"30"], "2":{"8":[50,100],"36":[20]},
    "3":{"30":["p30",300],"6":["p6"],"128":["p128",1280]},
    "5":[["12","g1","30","month"]], "6":[["25","g2","90","season","iap2"]], "7":[100,"200"]})");
  // The second argument picks the red diamond list: "0" takes the one under "5", and the other
  // values tried below take the one under "6".
  const RechargeItem web(content, "0");
  ASSERT_EQ(web.rechargeIAPItems.size(), 3u);
  // The reply lists 30, 6, 128 and the model sorts by numeric price to 6, 30, 128. Sorting as text
  // would put 128 first.
  EXPECT_EQ(web.rechargeIAPItems[0].rmb, "6");
  // The entry for 6 holds only an id, so its missing coin amount reads as an empty text.
  EXPECT_EQ(web.rechargeIAPItems[0].kuvCoins, "");
  EXPECT_EQ(web.rechargeIAPItems[2].iapId, "p128");
  ASSERT_EQ(web.rechargeRedDiamondsItems.size(), 1u);
  EXPECT_EQ(web.rechargeRedDiamondsItems[0].goodId, "g1");
  // Rows under "5" have four elements, and the fifth, which would be the iapId, reads as empty.
  EXPECT_EQ(web.rechargeRedDiamondsItems[0].iapId, "");
  EXPECT_EQ(web.rechargeAlipayItems, (std::vector<std::string>{"10", "30"}));
  EXPECT_EQ(web.rechargePhoneItem.CMCCItems, (std::vector<std::string>{"50", "100"}));
  EXPECT_FALSE(web.rechargePhoneItem.CUCCItems.has_value());
  EXPECT_EQ(web.rechargeUnionPayItem.unionPayList, (std::vector<std::string>{"100", "200"}));
  for (const char* page : {"1", "", "x"}) {
    const RechargeItem store(content, page);
    ASSERT_EQ(store.rechargeRedDiamondsItems.size(), 1u);
    EXPECT_EQ(store.rechargeRedDiamondsItems[0].iapId, "iap2");
  }
  EXPECT_TRUE(RechargeItem(Json::parse("{}"), "0").rechargeIAPItems.empty());
}

TEST(ResponseModels, NobilityKeepsValuesAsTheyCome) {
  const NobilityItem page(
      Json::parse(R"({"nobility":{"curr_banneret":3},"noblist":[{"carimg":"c","level":2},{"carname":"X"}]})"), "9");
  EXPECT_EQ(page.userItem->userID, "9");
  EXPECT_EQ(page.currBanneret, "3");
  EXPECT_FALSE(page.gradesCharge.has_value());
  ASSERT_EQ(page.banneretItemArray.size(), 2u);
  // Unlike the room texts, a missing carname stays unset instead of turning into an empty text.
  EXPECT_FALSE(page.banneretItemArray[0].carname.has_value());
  EXPECT_EQ(page.banneretItemArray[1].carname, "X");
}

TEST(ResponseModels, ActivitiesTasksPushes) {
  const QVActivityItem banner(Json::parse(R"({"desc":null,"activity_id":12})"));
  EXPECT_EQ(banner.activityTextDescription, "");
  EXPECT_EQ(banner.activityId, "12");
  const QVNewbieTaskItem task(Json::parse(R"({"task_name":"t","state":1})"));
  EXPECT_EQ(task.taskDesc, task.taskName);
  EXPECT_EQ(PushVisitedItem(Json::parse(R"({"pushId":"p"})")).act_id, "");
  EXPECT_EQ(PushSettingItem(Json::parse(R"({"is_open":1})")).mdrStart, "");
}

}  // namespace

#include "dataservice/RechargeOrderSign.h"
#include "support/TestSupport.h"

namespace {

TEST(RechargeOrderSignTest, SignIsTheMd5OfTheFieldsAndTheConstant) {
  // The constant is shared by the whole process, so it is saved here and put back before the first
  // assertion, which could leave the test early.
  const std::string saved = RechargeOrderSign::signingConstant();
  RechargeOrderSign::setSigningConstant("ABCDEFGHIJK");
  const std::string sign = RechargeOrderSign::signWithFields({"1", "10", "42", "2"});
  RechargeOrderSign::setSigningConstant(saved);
  // The expected digest is computed independently: the fields joined by "|" with the constant
  // last, and no newline at the end.
  const auto oracle = testsupport::runProcess({"md5sum"}, "1|10|42|2|ABCDEFGHIJK");
  ASSERT_EQ(oracle.exitCode, 0);
  // md5sum prints 32 hex digits and then a file name, so only the digits are compared.
  EXPECT_EQ(sign, oracle.out.substr(0, 32));
}

}  // namespace
