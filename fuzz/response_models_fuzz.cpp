// Any reply the reader accepts, handed to every response model's parser: the reply itself,
// each element or member of it and of those. Models take whatever kind of value a list holds,
// so each must accept any value without crashing.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dataservice/BanneretItem.h"
#include "dataservice/CategoryItem.h"
#include "dataservice/ConfigurationItem.h"
#include "dataservice/DataParser.h"
#include "dataservice/FirstRechargeActItem.h"
#include "dataservice/IndexAnchorItem.h"
#include "dataservice/IndexRecommendItem.h"
#include "dataservice/IndexRoomItem.h"
#include "dataservice/IndexTabsItem.h"
#include "dataservice/LuckyDrawGiftItem.h"
#include "dataservice/LuckyStarItem.h"
#include "dataservice/MessageDetailItem.h"
#include "dataservice/MessageItem.h"
#include "dataservice/NobilityItem.h"
#include "dataservice/PushSettingItem.h"
#include "dataservice/PushVisitedItem.h"
#include "dataservice/QVActivityItem.h"
#include "dataservice/QVNewbieTaskItem.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/QVRoomUserListZoneItem.h"
#include "dataservice/RankItem.h"
#include "dataservice/RechargeItem.h"
#include "dataservice/RoomFansItem.h"
#include "dataservice/WealthItem.h"
#include "foundation/SvrItem.h"

namespace {

using Json = nlohmann::ordered_json;

// Builds every response model from one value and throws the results away: the test is that none of
// the parsers crashes. Nothing here catches an exception, so one escaping a parser ends the run as
// a crash would.
void everyModel(const Json& v) {
  (void)BanneretItem::banneretItemWithDictionary(v);
  (void)CategoryItem::categoryItemWithDictionary(v);
  (void)ConfigurationItem::itemWithInitData(v);
  (void)FirstRechargeActItem::firstRechargeActWithDictionary(v);
  (void)IndexAnchorItem::indexAnchorItemWithDictionary(v);
  (void)IndexRecommendItem::indexRecommendItemWithDict(v);
  (void)IndexRoomItem::indexRoomItemWithDictionary(v);
  (void)IndexTabsItem::indexTabsItemWithDictionary(v, "1");
  (void)LuckyDrawGiftItem::getPrizeInfoItemWith(v);
  (void)LuckyStarItem::categoryItemWithDictionary(v);
  (void)MessageDetailItem::messageDetailItemWithDictionary(v);
  (void)MessageItem::messageItemWithDictionary(v);
  (void)NobilityItem::nobilityWithDictionary(v, "10000");
  (void)PushSettingItem::pushSettingItemWithDictionary(v);
  (void)PushVisitedItem::pushVisitedItemWithDictionary(v);
  (void)QVActivityItem::activityWithDictionary(v);
  (void)QVNewbieTaskItem::newbieTaskItemWithDictionary(v);
  (void)QVRoomUserListZoneItem::roomUserListZoneInfoWithDictionary(v);
  (void)RechargeIAPItem::itemWithArray(v, "6");
  (void)RechargePhoneItem::itemWithDictionary(v);
  (void)RechargeRedDiamondsItem::itemWithArray(v);
  (void)RechargeUnionPayItem::itemWithArray(&v);
  (void)RechargeItem::rechargeItemWithDictionary(v);
  (void)RoomFansItem::roomFansItemWithDictionary(v);
  (void)SvrItem::svrItemWithDictionary(v);
  // The models read from unordered JSON.
  const nlohmann::json plain(v);
  (void)QVRoomItem::roomItemWithDictionary(plain);
  (void)RankItem::itemWithDictionary(plain);
  (void)WealthItem(plain);
}

}  // namespace

// Walks the reply level by level, keeping pointers into it rather than copies. The pointers stay
// valid because reply is const and outlives the list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto reply = DataParser::parseOpenAPIResult(std::string(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  // The reply, its "content" as the parsers see it, and two levels below each.
  std::vector<const Json*> values{&*reply};
  // The const operator[] requires the key to exist, so contains has to be asked first.
  if (reply->is_object() && reply->contains("content")) values.push_back(&(*reply)["content"]);
  // Each pass expands just the values the pass before it added. For {"content":{"a":[1]}} the list
  // starts with the reply and its content; level 0 adds the content again and [1], level 1 adds
  // [1] again and 1, six entries in all. The repeats cost time but change nothing.
  for (size_t level = 0, begin = 0; level < 2; ++level) {
    // Fixed before the pass, since the pushes below make the list longer.
    const size_t end = values.size();
    for (size_t i = begin; i < end; ++i) {
      if (!values[i]->is_structured()) continue;
      // The loop runs over the JSON value, not over the list, so a push that moves the list's
      // storage does not disturb it.
      for (const auto& child : *values[i]) values.push_back(&child);
    }
    // The next pass starts at the first value this one added.
    begin = end;
  }
  for (const Json* v : values) everyModel(*v);
  return 0;
}
