// The simple response records: which JSON key fills which field, and the text rule every
// text field follows (a text as it is, a number's decimal text, booleans "1"/"0", null or
// a missing key the empty text).
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dataservice/FirstRechargeActItem.h"
#include "dataservice/IndexAnchorItem.h"
#include "dataservice/IndexTabsItem.h"
#include "dataservice/LuckyStarItem.h"
#include "dataservice/MessageDetailItem.h"
#include "dataservice/MessageItem.h"
#include "dataservice/QVActivityItem.h"
#include "dataservice/QVRoomUserListZoneItem.h"
#include "dataservice/RoomFansItem.h"

namespace {

using Json = nlohmann::ordered_json;
using Read = std::function<std::string(const Json&)>;

// Runs one table of record, key and reader rows through the same checks, so a further text field
// needs a row and not a test. For each row, objectOf builds an object with all the keys the table
// lists for that record, each with its own value, and the reader constructs the record from it and
// returns one field. A field wired to a neighbour's key therefore shows the neighbour's value. A
// second pass feeds the same readers objects with no key or a single one. The category id and the
// subscribed flag do not follow the text rule and are tested apart.
struct Field {
  const char* record;
  const char* key;
  Read read;  // builds the record from the object and answers the field
};

template <typename Item, typename Member>
Read field(Member member) {
  // The record is a temporary that dies at the end of this statement. The lambda returns by value,
  // so the field is copied out before that happens.
  return [member](const Json& object) { return Item(object).*member; };
}

const std::vector<Field>& table() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. The IndexTabsItem rows use lambdas of their own because that constructor takes a second
  // argument, which field() cannot pass; the "c" given there plays no part in the fields read.
  static const std::vector<Field> fields = {
      {"RoomFansItem", "nickname", field<RoomFansItem>(&RoomFansItem::fansNickName)},
      {"RoomFansItem", "coins", field<RoomFansItem>(&RoomFansItem::fansCoinsNumber)},
      {"RoomFansItem", "kuvkuv_id", field<RoomFansItem>(&RoomFansItem::fansNickNameId)},
      {"MessageItem", "notice_id", field<MessageItem>(&MessageItem::messageId)},
      {"MessageItem", "type", field<MessageItem>(&MessageItem::messageType)},
      {"MessageItem", "type_name", field<MessageItem>(&MessageItem::messageName)},
      {"MessageItem", "num", field<MessageItem>(&MessageItem::messageNum)},
      {"MessageItem", "content", field<MessageItem>(&MessageItem::messageContent)},
      {"MessageItem", "timestamp", field<MessageItem>(&MessageItem::messageTimestamp)},
      {"MessageItem", "icon", field<MessageItem>(&MessageItem::messageIconUrl)},
      {"MessageDetailItem", "notice_id", field<MessageDetailItem>(&MessageDetailItem::messageId)},
      {"MessageDetailItem", "img", field<MessageDetailItem>(&MessageDetailItem::messageIconUrl)},
      {"MessageDetailItem", "content", field<MessageDetailItem>(&MessageDetailItem::messageContent)},
      {"MessageDetailItem", "act_type", field<MessageDetailItem>(&MessageDetailItem::messageType)},
      {"MessageDetailItem", "param", field<MessageDetailItem>(&MessageDetailItem::messageParam)},
      {"MessageDetailItem", "timestamp", field<MessageDetailItem>(&MessageDetailItem::messageTime)},
      {"MessageDetailItem", "act_id", field<MessageDetailItem>(&MessageDetailItem::messageActiveId)},
      {"LuckyStarItem", "kuvkuv_name", field<LuckyStarItem>(&LuckyStarItem::kuvkuv_name)},
      {"LuckyStarItem", "red_diamond_level", field<LuckyStarItem>(&LuckyStarItem::red_diamond_level)},
      {"LuckyStarItem", "name", field<LuckyStarItem>(&LuckyStarItem::name)},
      {"QVRoomUserListZoneItem", "kuvkuv_id", field<QVRoomUserListZoneItem>(&QVRoomUserListZoneItem::zoneUserid)},
      {"QVRoomUserListZoneItem", "portrait", field<QVRoomUserListZoneItem>(&QVRoomUserListZoneItem::zoneUserportrait)},
      {"IndexTabsItem", "id", [](const Json& o) { return IndexTabsItem(o, "c").indexTabs_id; }},
      {"IndexTabsItem", "title", [](const Json& o) { return IndexTabsItem(o, "c").indexTabs_title; }},
      {"IndexTabsItem", "tab_url", [](const Json& o) { return IndexTabsItem(o, "c").indexTabs_requestUrl; }},
      {"IndexTabsItem", "layout", [](const Json& o) { return IndexTabsItem(o, "c").indexTabs_layoutType; }},
      {"IndexTabsItem", "type", [](const Json& o) { return IndexTabsItem(o, "c").indexTabs_dataType; }},
      {"IndexAnchorItem", "kuvkuv_id", field<IndexAnchorItem>(&IndexAnchorItem::userID)},
      {"IndexAnchorItem", "kuvkuv_name", field<IndexAnchorItem>(&IndexAnchorItem::userName)},
      {"IndexAnchorItem", "face", field<IndexAnchorItem>(&IndexAnchorItem::userIcon)},
      {"IndexAnchorItem", "imgurl_hd", field<IndexAnchorItem>(&IndexAnchorItem::userIconHD)},
      {"IndexAnchorItem", "room_id", field<IndexAnchorItem>(&IndexAnchorItem::roomId)},
      {"IndexAnchorItem", "online", field<IndexAnchorItem>(&IndexAnchorItem::online)},
      {"QVActivityItem", "img", field<QVActivityItem>(&QVActivityItem::activityImage)},
      {"QVActivityItem", "act_type", field<QVActivityItem>(&QVActivityItem::activityWebProtocol)},
      {"QVActivityItem", "type", field<QVActivityItem>(&QVActivityItem::activityPosition)},
      {"QVActivityItem", "desc", field<QVActivityItem>(&QVActivityItem::activityTextDescription)},
      {"QVActivityItem", "isqualif", field<QVActivityItem>(&QVActivityItem::activityIsQualif)},
      {"QVActivityItem", "activity_title", field<QVActivityItem>(&QVActivityItem::activityName)},
      {"QVActivityItem", "activity_id", field<QVActivityItem>(&QVActivityItem::activityId)},
      {"QVActivityItem", "user_task_flag", field<QVActivityItem>(&QVActivityItem::activityTaskFlag)},
      {"QVActivityItem", "with_coin", field<QVActivityItem>(&QVActivityItem::with_Coin)},
      {"QVActivityItem", "btn_desc", field<QVActivityItem>(&QVActivityItem::activityBtnTitle)},
      {"QVActivityItem", "toast", field<QVActivityItem>(&QVActivityItem::activityToast)},
      {"FirstRechargeActItem", "img", field<FirstRechargeActItem>(&FirstRechargeActItem::firstRechargeImage)},
      {"FirstRechargeActItem", "act_type", field<FirstRechargeActItem>(&FirstRechargeActItem::firstRechargeAct)},
      {"FirstRechargeActItem", "type", field<FirstRechargeActItem>(&FirstRechargeActItem::firstRechargePosition)},
      {"FirstRechargeActItem", "desc",
       field<FirstRechargeActItem>(&FirstRechargeActItem::firstRechargeTextDescription)},
      {"FirstRechargeActItem", "isqualif", field<FirstRechargeActItem>(&FirstRechargeActItem::isFirstRechargeUser)},
      {"FirstRechargeActItem", "activity_title",
       field<FirstRechargeActItem>(&FirstRechargeActItem::firstRechargeActivityName)},
      {"FirstRechargeActItem", "activity_id", field<FirstRechargeActItem>(&FirstRechargeActItem::activity_id)},
  };
  return fields;
}

// One object holding every key of the record, each with a value of its own.
Json objectOf(const std::string& record, const std::function<Json(size_t)>& valueAt) {
  Json object = Json::object();
  size_t i = 0;
  for (const auto& f : table()) {
    // One side is a std::string, so this compares the characters and not the pointers. The counter
    // moves only on matching rows: for LuckyStarItem the keys kuvkuv_name, red_diamond_level and
    // name get values 0, 1 and 2, wherever the record stands in the table.
    if (f.record == record) object[f.key] = valueAt(i++);
  }
  return object;
}

TEST(ResponseRecordKeys, EachFieldReadsItsOwnKey) {
  for (const auto& f : table()) {
    // Names the row, such as "RoomFansItem.coins", in a failure, since the assertions below are
    // the same for the whole table.
    SCOPED_TRACE(std::string(f.record) + "." + f.key);
    // For RoomFansItem this gives nickname "text-0", coins "text-1" and kuvkuv_id "text-2". If
    // fansCoinsNumber read the nickname key, it would answer "text-0" and fail.
    const Json texts = objectOf(f.record, [](size_t i) { return "text-" + std::to_string(i); });
    EXPECT_EQ(f.read(texts), texts.at(f.key).get<std::string>());
    // The second round repeats the check with JSON numbers, which must come out as decimal text:
    // coins holds 7001 and the field reads "7001".
    const Json numbers = objectOf(f.record, [](size_t i) { return 7000 + static_cast<int>(i); });
    EXPECT_EQ(f.read(numbers), std::to_string(numbers.at(f.key).get<int>()));
  }
}

TEST(ResponseRecordKeys, NullMissingAndBooleanValuesFollowTheTextRule) {
  for (const auto& f : table()) {
    SCOPED_TRACE(std::string(f.record) + "." + f.key);
    EXPECT_EQ(f.read(Json::object()), "");
    // nlohmann reads a braced list of pairs as an object when the first element of each pair is a
    // string, so this is {"key": null} and not a nested array.
    EXPECT_EQ(f.read(Json{{f.key, nullptr}}), "");
    // Booleans become digits, so a field never holds the words "true" or "false" for a JSON
    // boolean.
    EXPECT_EQ(f.read(Json{{f.key, true}}), "1");
    EXPECT_EQ(f.read(Json{{f.key, false}}), "0");
  }
}

TEST(ResponseRecordKeys, TheFewFieldsThatAreNotPlainTexts) {
  // The category id is the constructor's second argument and is stored unchanged; the object
  // passed here has no key for it.
  EXPECT_EQ(IndexTabsItem(Json{{"id", "t"}}, "cat-9").indexTabs_cId, "cat-9");
  // The flag is decided on the text form of state, which must be exactly "1". The number 1 passes
  // because its text is "1", while "01" fails although it equals 1 as a number.
  const struct {
    Json state;
    bool subscribed;
  } cases[] = {{"1", true}, {1, true}, {"0", false}, {"01", false}, {nullptr, false}, {"true", false}};
  for (const auto& c : cases) {
    // The dump keeps the quotes around texts, so a failure tells the case "1" from the case 1.
    EXPECT_EQ(IndexAnchorItem(Json{{"state", c.state}}).isSubscribed, c.subscribed) << c.state.dump();
  }
  // A missing state counts as not subscribed, the same as null.
  EXPECT_FALSE(IndexAnchorItem(Json::object()).isSubscribed);
}

}  // namespace
