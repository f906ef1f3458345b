/*
 * Declares the home page requests as static calls, so a caller needs no object and this class adds
 * no data members of its own. Every call takes a target with one success and one failure handler
 * and returns an int32_t, which is too small to carry a list, so results have to come through the
 * handlers. Two of the room lists get their URL from the caller and a third works from a category
 * item. Argument order differs between the calls, and several neighbouring arguments convert to
 * each other silently.
 */
#pragma once

#include "dataservice/CatalogueArea.h"

// A forward declaration is enough because the item is only passed by reference here; code that
// builds or reads one needs the full definition.
struct CategoryItem;

// The home index requests: categories, room lists, search, banners, activities, tasks and lottery.
class HomeIndexRequests : public CatalogueArea {
 public:
  // The cache flag is the last argument here, while the tab and recommend lists put it before the
  // page. A bool and an int32_t convert both ways, so swapping them still compiles.
  static int32_t sendGetCategoryListRequestWithTarget(Target target, ResponseHandler successSEL,
                                                      ResponseHandler failSEL, bool isReadLocalCache);
  static int32_t sendGetTotalOnlineInfoRequestWithTarget(Target target, ResponseHandler successSEL,
                                                         ResponseHandler failSEL);
  // `requestUrl` is a full list URL that already holds a query: "&page=" is appended.
  static int32_t requestIndexTabRoomListDataWithTarget(Target target, ResponseHandler successSEL,
                                                       ResponseHandler failSEL, bool isReadLocalCache, int32_t page,
                                                       const std::string& requestUrl);
  // "?page=" is appended to `requestUrl`.
  static int32_t requestIndexRecommendRoomListDataWithTarget(Target target, ResponseHandler successSEL,
                                                             ResponseHandler failSEL, bool isReadLocalCache,
                                                             int32_t page, const std::string& requestUrl);
  // -1 without sending for a category that has no list URL.
  static int32_t requestIndexRoomListDataWithtarget(Target target, const CategoryItem& categoryItem,
                                                    ResponseHandler successSEL, ResponseHandler failSEL, int32_t page,
                                                    bool isReadLocalCache);
  // Both keyword and page are strings, so exchanging them compiles. The page is text here, unlike
  // the numeric page of the room lists.
  static int32_t sendSearchRoomRequestWithKeyword(const std::string& keyword, const std::string& page, Target target,
                                                  ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t requestIndexBannerInfoDataWithTarget(Target target, ResponseHandler successSEL,
                                                      ResponseHandler failSEL);
  static int32_t requestDailyActivePageDataWithTarget(Target target, ResponseHandler successSEL,
                                                      ResponseHandler failSEL);
  static int32_t requestTaskListInfoDataWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  // The two ids follow the handlers and share one type, so only their order tells the activity
  // from the task.
  static int32_t requestReveiceRewardWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL,
                                                const std::string& actID, const std::string& task_ID);
  static int32_t requestIndexShakeRandomListDataWithTarget(Target target, ResponseHandler successSEL,
                                                           ResponseHandler failSEL);
  static int32_t sendNoticeToSeverAfterSendAppleWithGiftID(const std::string& giftId, Target target,
                                                           ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendLuckyListRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendWinningListRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendLotteryInitRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL,
                                                  int32_t redDiamondUserUrlParameter);
  static int32_t sendWinningInfoRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
};
