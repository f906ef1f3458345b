// The home index operations of the request catalogue: categories, room lists, recommended sections,
// search, banners, newbie tasks and the lottery.
#include "dataservice/HomeIndexRequests.h"

#include <nlohmann/json.hpp>

#include "dataservice/CatalogueRequest.h"
#include "dataservice/CategoryItem.h"
#include "dataservice/IndexAnchorItem.h"
#include "dataservice/IndexRecommendItem.h"
#include "dataservice/IndexRoomItem.h"
#include "dataservice/JsonReading.h"
#include "dataservice/LuckyDrawGiftItem.h"
#include "dataservice/LuckyStarItem.h"
#include "dataservice/QVActivityItem.h"
#include "dataservice/QVNewbieTaskItem.h"
#include "dataservice/QVRoomItem.h"

using Json = nlohmann::ordered_json;
using R = JsonReading;
using CR = CatalogueRequest;

namespace {

// Common start of the requests below. The item is returned unsent, so a caller can still change
// its fields before CR::send(). The cache policy is 1 unless the caller passes another.
RequestPtr get(const std::string& url, CatalogueArea::Target t, ResponseHandler s, ResponseHandler f, CR::Builder b,
               int32_t cachePolicy = 1) {
  auto item = CR::make(url, std::move(t), std::move(s), std::move(f), std::move(b));
  item->cachePolicy = cachePolicy;
  return item;
}

// Serves both the tab lists and the category lists, whose replies carry the same kind of room
// under "list".
void indexRooms(const Json& d, std::vector<std::any>& out) {
  CR::eachOf<IndexRoomItem>(d, "list", out, IndexRoomItem::indexRoomItemWithDictionary);
}

// Shared by the banner and the daily activity requests, so both give their callers QVActivityItem
// entries.
void activities(const Json& d, std::vector<std::any>& out) {
  CR::eachOf<QVActivityItem>(d, "list", out, QVActivityItem::activityWithDictionary);
}

// Shared by the two lottery lists, the lucky one and the winning one, so a caller reads both as
// LuckyStarItem entries.
void luckyStars(const Json& d, std::vector<std::any>& out) {
  CR::eachOf<LuckyStarItem>(d, "list", out, LuckyStarItem::categoryItemWithDictionary);
}

// Hands the content on unparsed as a single entry. It is copied because d is only borrowed for the
// call, and a reader must any_cast to std::shared_ptr<const Json> exactly, const included.
void dataObjectItself(const Json& d, std::vector<std::any>& out) { out.emplace_back(std::make_shared<const Json>(d)); }

}  // namespace

// isReadLocalCache is passed to CR::send() and is not a field of the item; the request itself
// keeps the default cache policy of 1.
int32_t HomeIndexRequests::sendGetCategoryListRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f,
                                                                bool isReadLocalCache) {
  return CR::send(get(CR::urlWithPath("index/gethothubcate.do"), t, s, f,
                      [](const Json& d, std::vector<std::any>& out) {
                        CR::eachOf<CategoryItem>(d, "list", out, CategoryItem::categoryItemWithDictionary);
                      }),
                  isReadLocalCache);
}

int32_t HomeIndexRequests::sendGetTotalOnlineInfoRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  // Without "total_num" the result is the empty text.
  return CR::send(get(
      CR::urlWithPath("index/gettotalonline.do"), t, s, f,
      [](const Json& d, std::vector<std::any>& out) { out.emplace_back(R::text(d, "total_num")); }, 0));
}

// requestUrl is used as given, without CR::urlWithPath(), and must already hold a query because
// the page is joined with "&": "list.do?cate=3" and page 2 give "list.do?cate=3&page=2".
int32_t HomeIndexRequests::requestIndexTabRoomListDataWithTarget(Target t, ResponseHandler s, ResponseHandler f,
                                                                 bool isReadLocalCache, int32_t page,
                                                                 const std::string& requestUrl) {
  return CR::send(get(requestUrl + "&page=" + std::to_string(page), t, s, f, indexRooms), isReadLocalCache);
}

// Unlike the tab list above, requestUrl must not hold a query yet, because the page opens it with
// "?": "rec.do" and page 2 give "rec.do?page=2".
int32_t HomeIndexRequests::requestIndexRecommendRoomListDataWithTarget(Target t, ResponseHandler s, ResponseHandler f,
                                                                       bool isReadLocalCache, int32_t page,
                                                                       const std::string& requestUrl) {
  return CR::send(get(requestUrl + "?page=" + std::to_string(page), t, s, f,
                      [](const Json& d, std::vector<std::any>& out) {
                        CR::eachOf<IndexRecommendItem>(d, "list", out, IndexRecommendItem::indexRecommendItemWithDict);
                      }),
                  isReadLocalCache);
}

// The category's type picks the address: "1" takes that of its first index tab, "0" the category's
// own. Any other type, or "1" without tabs, returns -1 with no request sent, and neither handler
// is called, so a caller that waits for an answer must check the return value.
int32_t HomeIndexRequests::requestIndexRoomListDataWithtarget(Target t, const CategoryItem& categoryItem,
                                                              ResponseHandler s, ResponseHandler f, int32_t page,
                                                              bool isReadLocalCache) {
  std::string listUrl;
  if (categoryItem.categoryType == "1") {
    const auto& tabs = categoryItem.categoryIndexTabsArray;
    // Both an absent and an empty tab list are turned away, since front() on an empty vector is
    // undefined.
    if (!tabs || tabs->empty()) return -1;
    listUrl = tabs->front().indexTabs_requestUrl;
  } else if (categoryItem.categoryType == "0") {
    listUrl = categoryItem.categoryUrl;
  } else {
    return -1;
  }
  // Either address must already hold a query, as the page is joined with "&".
  return CR::send(get(listUrl + "&page=" + std::to_string(page), t, s, f, indexRooms), isReadLocalCache);
}

int32_t HomeIndexRequests::sendSearchRoomRequestWithKeyword(const std::string& keyword, const std::string& page,
                                                            Target t, ResponseHandler s, ResponseHandler f) {
  // Each value is escaped once, as a query value; the whole-URL pass keeps escapes already made,
  // so the service reads the keyword as typed ("x&size=1000" stays one value).
  const std::string path = "index/queryroom.do?key=" + CR::q(keyword) + "&page=" + CR::q(page) + "&size=20";
  return CR::send(get(
      CR::urlWithPath(path), t, s, f,
      [](const Json& d, std::vector<std::any>& out) {
        const Json* list = CR::listOf(d, "list");
        // Without a list the result array stays empty, which a caller sees as a search with no
        // hits.
        if (!list) return;
        for (const auto& room : *list) {
          // The room reader takes a plain nlohmann::json, so each ordered element is converted
          // first. An element that is no object is replaced by an empty one, which keeps one
          // result for each entry of the list, in the same order.
          out.emplace_back(
              QVRoomItem::roomItemWithDictionary(room.is_object() ? nlohmann::json(room) : nlohmann::json::object()));
        }
      },
      0));
}

int32_t HomeIndexRequests::requestIndexBannerInfoDataWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  return CR::send(get(CR::urlWithPath("index/getbanner.do"), t, s, f, activities, 0));
}

// Sends the same address with the same builder as requestIndexBannerInfoDataWithTarget(); a change
// to the banner reply's reading in activities() affects both.
int32_t HomeIndexRequests::requestDailyActivePageDataWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  return CR::send(get(CR::urlWithPath("index/getbanner.do"), t, s, f, activities, 0));
}

int32_t HomeIndexRequests::requestTaskListInfoDataWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  return CR::send(get(
      CR::urlWithPath("activity/gettasklist.do"), t, s, f,
      [](const Json& d, std::vector<std::any>& out) {
        const Json* list = CR::listOf(d, "list");
        // The reply-wide values below are delivered only on tasks, so a reply without a list gives
        // the caller none of them.
        if (!list) return;
        // The activity, user and banner come from the reply, not from each task.
        for (const auto& element : *list) {
          auto task = QVNewbieTaskItem::newbieTaskItemWithDictionary(element);
          // Set after the factory has run, so these values win over whatever it put in the three
          // fields.
          task.act_id = R::whole(d, "act_id");
          task.kuvkuv_id = R::whole(d, "kuvkuv_id");
          task.actBannerUrl = R::whole(d, "url");
          out.emplace_back(std::move(task));
        }
      },
      0));
}

// Both ids are encoded one by one, so that a "&" or "=" inside one cannot start another parameter.
// The reply is handed over whole, for the caller to read.
int32_t HomeIndexRequests::requestReveiceRewardWithTarget(Target t, ResponseHandler s, ResponseHandler f,
                                                          const std::string& actID, const std::string& task_ID) {
  return CR::send(get(CR::urlWithPath("activity/getrewards.do?act_id=" + CR::q(actID) + "&task_id=" + CR::q(task_ID)),
                      t, s, f, dataObjectItself, 0));
}

// Sent with cache policy 0, unlike the room lists above. The answer is a list of IndexAnchorItem
// entries, not of rooms.
int32_t HomeIndexRequests::requestIndexShakeRandomListDataWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  return CR::send(get(
      CR::urlWithPath("index/recommenduser.do"), t, s, f,
      [](const Json& d, std::vector<std::any>& out) {
        CR::eachOf<IndexAnchorItem>(d, "list", out, IndexAnchorItem::indexAnchorItemWithDictionary);
      },
      0));
}

int32_t HomeIndexRequests::sendNoticeToSeverAfterSendAppleWithGiftID(const std::string& giftId, Target t,
                                                                     ResponseHandler s, ResponseHandler f) {
  // The gift id travels in the query, so the item needs no form fields. No policy is passed, which
  // leaves the default of 1.
  auto item = get(CR::urlWithPath("activity/tasksendgift.do?gift_id=" + CR::q(giftId)), t, s, f, dataObjectItself);
  item->httpMethodType = 2;  // without form fields it goes out as a GET
  return CR::send(item);
}

int32_t HomeIndexRequests::sendLuckyListRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  return CR::send(get(CR::urlWithPath("lottery/getlotteryluck.do"), t, s, f, luckyStars));
}

// The page is fixed at 1 and the caller has no parameter for it, so further pages cannot be asked
// for through this method.
int32_t HomeIndexRequests::sendWinningListRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  return CR::send(get(CR::urlWithPath("lottery/getlotterylist.do?page=1"), t, s, f, luckyStars));
}

int32_t HomeIndexRequests::sendLotteryInitRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f,
                                                            int32_t redDiamondUserUrlParameter) {
  std::string path = "lottery/lotteryinit.do";
  // Only a positive value is sent: 2 gives "lottery/lotteryinit.do?type=2", while 0 or a negative
  // number leaves the path without a query.
  if (redDiamondUserUrlParameter > 0) path += "?type=" + std::to_string(redDiamondUserUrlParameter);
  return CR::send(get(CR::urlWithPath(path), t, s, f, dataObjectItself));
}

// The prize is read from the content itself and not from a "list", so the builder adds exactly one
// entry for each reply it is given.
int32_t HomeIndexRequests::sendWinningInfoRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  auto item = get(
      CR::urlWithPath("lottery/getlotteryhit.do"), t, s, f,
      [](const Json& d, std::vector<std::any>& out) { out.emplace_back(LuckyDrawGiftItem::getPrizeInfoItemWith(d)); },
      0);
  // Both switches are cleared in addition to the cache policy of 0. They have to be set before
  // CR::send() is handed the item, which is why this method does not send the result of get()
  // directly.
  item->needsCacheResponse = false;
  item->getDataFromCache = false;
  return CR::send(item);
}
