// Every operation of the request catalogue, as the loopback service sees it: method,
// path and the decoded query or form fields.
#include <functional>
#include <map>

#include "CatalogueFixture.h"
#include "dataservice/CategoryItem.h"
#include "dataservice/PushSettingItem.h"
#include "dataservice/PushVisitedItem.h"
#include "dataservice/UserItem.h"

namespace {

using Fields = std::map<std::string, std::string>;
using Send = std::function<int32_t(DataCenter&, DataCenter::Target, ResponseHandler, ResponseHandler)>;

struct Line {
  const char* name;
  Send send;
  std::string method;
  std::string path;
  Fields fields;  // query fields of a GET, form fields of a POST
};

using DC = DataCenter;
using T = DataCenter::Target;
using H = ResponseHandler;

std::vector<Line> lines(const std::string& base) {
  CategoryItem tabbed;
  tabbed.categoryType = "1";
  IndexTabsItem tab;
  tab.indexTabs_requestUrl = base + "/index/tab.do?cat=7";
  tabbed.categoryIndexTabsArray = std::vector<IndexTabsItem>{tab};
  PushSettingItem rule;
  rule.isOpen = "1";
  rule.mdrStart = "22:00";
  PushVisitedItem visited;
  visited.push_id = "p1";
  visited.action_id = "a2";
  visited.params = "x=1&y=2";
  visited.kuvkuv_id = "55";
  visited.act_id = "";
  return {
      {"init", [](DC& d, T t, H s, H f) { return d.sendInitRequestWithTarget(t, s, f); }, "GET", "/system/init.do", {}},
      {"bind", [](DC& d, T t, H s, H f) {
         return d.sendThirdPlatUserLoginRequestWithOpenId("OPEN", "tok&en", 1500000000.5, "tid", "1001", {}, t, s, f);
       }, "GET", "/user/bindinfo.do",
       {{"accessToken", "tok&en"}, {"tokenExpir", "1500000000500"}, {"openId", "OPEN"}, {"partyid", "tid"}, {"oemid", "1001"}}},
      {"meck", [](DC& d, T t, H s, H f) { return d.sendUserLoginRequestWithCurrentMeck("abc123", t, s, f); }, "GET",
       "/mcheck=abc123", {}},
      {"login", [](DC& d, T t, H s, H f) { return d.sendUserLoginRequestWithId("42", "p&w=#%", t, s, f); }, "GET",
       "/user/login.do", {{"kuvkuv_id", "42"}, {"password", "p&w=#%"}}},
      {"profile", [](DC& d, T t, H s, H f) { return d.sendUserInfoRequestWithTarget(t, s, f, false); }, "GET",
       "/user/getuserinfo.do", {}},
      {"nick", [](DC& d, T t, H s, H f) { return d.sendUserNickRequestWithNickName("新名", t, s, f); }, "POST",
       "/user/modifyuserinfo.do", {{"kuvkuv_name_new", "新名"}}},
      {"wealth", [](DC& d, T t, H s, H f) { return d.getUserWealthRequestWithTarget(t, s, f); }, "GET", "/user/fortune.do", {}},
      {"exchange", [](DC& d, T t, H s, H f) { return d.exchangeKUVCoinRequestWithExchangeNumber("300", t, s, f); }, "GET",
       "/user/changepeas2coins.do", {{"type", "1"}, {"count", "300"}}},
      {"follow list", [](DC& d, T t, H s, H f) {
         return d.sendAttentionAnchorListRequestWithPage("2", std::string("15"), t, s, f, false);
       }, "GET", "/my/getfollowlist.do", {{"page", "2"}, {"pageSize", "15"}}},
      {"follow list no size", [](DC& d, T t, H s, H f) {
         return d.sendAttentionAnchorListRequestWithPage("3", std::nullopt, t, s, f, false);
       }, "GET", "/my/getfollowlist.do", {{"page", "3"}}},
      {"relation", [](DC& d, T t, H s, H f) { return d.sendUserInfoAndRelationRequestWithUserId("1", "2,3", t, s, f); },
       "GET", "/user/getmultiuserinfowithrelation.do", {{"kuvkuv_id", "1"}, {"kuvkuv_ids", "2,3"}}},
      {"register", [](DC& d, T t, H s, H f) {
         return d.userRegisterRequestWithUserName("", std::nullopt, "pw", "abcd", "hc", t, s, f);
       }, "GET", "/user/reg.do",
       {{"username", ""}, {"nickname", ""}, {"password", "pw"}, {"webverifycode", "abcd"}, {"headercode", "hc"}}},
      {"sms code", [](DC& d, T t, H s, H f) { return d.userGetVerCodeRequestWithPhoneNumber("13800000000", "x1", "v", t, s, f); },
       "GET", "/user/getMsgCode.do", {{"phone", "13800000000"}, {"inputcode", "x1"}, {"verify_code", "v"}}},
      {"phone register", [](DC& d, T t, H s, H f) { return d.userRegisterRequestWithPhoneNumber("138", "pw", "9876", t, s, f); },
       "GET", "/user/regbyphone.do", {{"phone", "138"}, {"password", "pw"}, {"verifycode", "9876"}}},
      {"wallet order in room", [](DC& d, T t, H s, H f) {
         return d.sendObtainOrderRequestWithType("1", "10", "42", "2", "SIG", "300", "77", t, s, f);
       }, "GET", "/pay/alipluginpay.do",
       {{"type", "1"}, {"amount", "10"}, {"kuvkuv_id", "42"}, {"paytype", "2"}, {"sign", "SIG"}, {"roomid", "300"}, {"broadid", "77"}}},
      {"wallet order", [](DC& d, T t, H s, H f) {
         return d.sendObtainOrderRequestWithType("1", "10", "42", "2", "SIG", "", "77", t, s, f);
       }, "GET", "/pay/alipluginpay.do",
       {{"type", "1"}, {"amount", "10"}, {"kuvkuv_id", "42"}, {"paytype", "2"}, {"sign", "SIG"}}},
      {"wallet goods order", [](DC& d, T t, H s, H f) {
         return d.sendObtainOrderRequestWithType("1", "10", "42", "2", "SIG", "G9", "300", "77", t, s, f);
       }, "GET", "/pay/alipluginpay.do",
       {{"type", "1"}, {"amount", "10"}, {"kuvkuv_id", "42"}, {"paytype", "2"}, {"sign", "SIG"}, {"roomid", "300"},
        {"broadid", "77"}, {"goodsid", "G9"}}},
      {"bank order", [](DC& d, T t, H s, H f) {
         return d.sendUnionPayObtainOrderRequestWithType("1", "10", "42", "3", "SIG", "300", "77", t, s, f);
       }, "GET", "/pay/upluginpay.do",
       {{"type", "1"}, {"amount", "10"}, {"kuvkuv_id", "42"}, {"paytype", "3"}, {"sign", "SIG"}, {"broadid", "77"}}},
      {"bank goods order", [](DC& d, T t, H s, H f) {
         return d.sendUnionPayObtainOrderRequestWithType("1", "10", "42", "3", "SIG", "G9", "300", "77", t, s, f);
       }, "GET", "/pay/upluginpay.do",
       {{"type", "1"}, {"amount", "10"}, {"kuvkuv_id", "42"}, {"paytype", "3"}, {"sign", "SIG"}, {"broadid", "77"}, {"goodsid", "G9"}}},
      {"price list", [](DC& d, T t, H s, H f) { return d.sendPriceListRequestWithtarget(t, s, f); }, "GET", "/pay/paygradslist.do", {}},
      {"phone card", [](DC& d, T t, H s, H f) {
         return d.sendPhoneCardRechargeRequestWithPaytype("8", "50", "C1", "P1", "img", "pic", "SIG", "", "", t, s, f);
       }, "GET", "/pay/mobcardpay.do",
       {{"paytype", "8"}, {"amount", "50"}, {"cardno", "C1"}, {"cardpass", "P1"}, {"sign", "SIG"}}},
      {"vip", [](DC& d, T t, H s, H f) {
         UserManager::shareUserManager().userItem()->userID = "777";  // the init line made a guest
         return d.sendUserVIPStatusRequestWithTarget(t, s, f);
       }, "GET",
       "/user/getredvipinfo.do", {{"kuvkuv_id", "777"}, {"oemid", "1001"}}},
      {"iap order", [](DC& d, T t, H s, H f) {
         return d.sendIAPOrderRechargeRequestWithType("5", "com.p.6", "42", "SIG", "300", "77", t, s, f);
       }, "GET", "/pay/iosiappay.do",
       {{"type", "5"}, {"product_id", "com.p.6"}, {"paytype", "41"}, {"kuvkuv_id", "42"}, {"sign", "SIG"}, {"roomid", "300"}, {"broadid", "77"}}},
      {"nobility", [](DC& d, T t, H s, H f) { return d.sendBanneretInfoRequestWithUserInfo({{"userID", "9"}}, t, s, f); },
       "GET", "/user/nobilityinfo.do", {}},
      {"version", [](DC& d, T t, H s, H f) { return d.sendNewVersionDetectRequestWithVersionNumber("1.0.0", t, s, f); },
       "GET", "/system/checkversion.do", {{"platform", "iPhone"}, {"ver", "1.0.0"}}},
      {"report room", [](DC& d, T t, H s, H f) { return d.sendReportRoomRequestWithRoomId("300", "2", t, s, f); }, "GET",
       "/room/reportroom.do", {{"room_id", "300"}, {"report_type", "2"}}},
      {"push rule save", [rule](DC& d, T t, H s, H f) { return d.sendPushSettingRequestWithItem(rule, "42", t, s, f); },
       "GET", "/user/pushrule.do",
       {{"is_open", "1"}, {"shake", ""}, {"ring", ""}, {"mdr", ""}, {"mdr_start", "22:00"}, {"mdr_end", ""}, {"kuvkuv_id", "42"}}},
      {"push rule", [](DC& d, T t, H s, H f) { return d.sendGetPushRuleRequestWithKuvKuvID("42", t, s, f); }, "GET",
       "/user/getpushrule.do", {{"kuvkuv_id", "42"}}},
      {"push visited", [visited](DC& d, T t, H s, H f) { return d.sendPushVisitedRequestWithItem(visited, t, s, f); },
       "GET", "/system/visitedpush.do",
       {{"push_id", "p1"}, {"action_id", "a2"}, {"params", "x=1&y=2"}, {"kuvkuv_id", "55"}, {"act_id", ""}}},
      {"room info", [](DC& d, T t, H s, H f) { return d.sendGetRoomInfoRequestWithRoomID("300", t, s, f); }, "GET",
       "/room/getroominfo.do", {{"room_id", "300"}}},
      {"cqs list", [](DC& d, T t, H s, H f) { return d.sendCqsAddrListRequestWithTarget(t, s, f); }, "GET",
       "/system/getserver.do", {{"type", "cqs"}}},
      {"server info", [](DC& d, T t, H s, H f) { return d.sendGetServerInfoRequestWithTarget(t, s, f); }, "GET",
       "/system/getserver.do", {}},
      {"follow", [](DC& d, T t, H s, H f) { return d.sendFollowRequestWithUserID("9", t, s, f); }, "GET", "/my/addfollow.do",
       {{"kuvkuv_id", "9"}}},
      {"unfollow", [](DC& d, T t, H s, H f) { return d.sendUnfollowRequestWithUserID("9", t, s, f); }, "GET",
       "/my/cancelfollow.do", {{"kuvkuv_id", "9"}}},
      {"follow state", [](DC& d, T t, H s, H f) { return d.sendGetFollowStateRequestWithUserID("9", t, s, f); }, "GET",
       "/my/getfollowstate.do", {{"kuvkuv_id", "9"}}},
      {"top payers", [](DC& d, T t, H s, H f) { return d.sendFansListRequestWithRoomID("300", t, s, f, false); }, "GET",
       "/room/gettoppay.do", {{"room_id", "300"}}},
      {"user pictures", [](DC& d, T t, H s, H f) { return d.sendRoomUserIconRequestWithUserIDs("12,34", t, s, f, true); },
       "GET", "//user/getusercommoninfo.do", {{"uids", "12,34"}}},
      {"collected rooms", [](DC& d, T t, H s, H f) { return d.sendCollectionRoomListRequestWithPage("2", t, s, f, false); },
       "GET", "/room/getroomlist.do", {{"page", "2"}, {"pageSize", "20"}}},
      {"collect", [](DC& d, T t, H s, H f) { return d.sendAddCollectionRoomRequestWithRoomId("300", t, s, f); }, "GET",
       "/room/addroom.do", {{"room_id", "300"}}},
      {"uncollect", [](DC& d, T t, H s, H f) { return d.sendCancelCollectionRoomRequestWithRoomId("300", t, s, f); },
       "GET", "/room/cancelroom.do", {{"room_id", "300"}}},
      {"collected state", [](DC& d, T t, H s, H f) { return d.sendCollectionRoomStateRequestWithRoomId("300", t, s, f); },
       "GET", "/room/getroomstate.do", {{"room_id", "300"}}},
      {"device token", [](DC& d, T t, H s, H f) { return d.sendDeviceToken("abcd", "1", "0", t, s, f); }, "GET",
       "/system/reporttoken.do", {{"token", "abcd"}, {"vertype", "1"}, {"logintype", "0"}}},
      {"feedback", [](DC& d, T t, H s, H f) { return d.sendFeedBackWithContact(std::nullopt, std::string("hi"), t, s, f); },
       "POST", "/system/reportsuggestion.do", {{"info", ""}, {"content", "hi"}}},
      {"categories", [](DC& d, T t, H s, H f) { return d.sendGetCategoryListRequestWithTarget(t, s, f, false); }, "GET",
       "/index/gethothubcate.do", {}},
      {"online", [](DC& d, T t, H s, H f) { return d.sendGetTotalOnlineInfoRequestWithTarget(t, s, f); }, "GET",
       "/index/gettotalonline.do", {}},
      {"tab rooms", [base](DC& d, T t, H s, H f) {
         return d.requestIndexTabRoomListDataWithTarget(t, s, f, false, 2, base + "/index/getindex.do?type=1");
       }, "GET", "/index/getindex.do", {{"type", "1"}, {"page", "2"}}},
      {"recommended", [base](DC& d, T t, H s, H f) {
         return d.requestIndexRecommendRoomListDataWithTarget(t, s, f, false, 3, base + "/index/hot.do");
       }, "GET", "/index/hot.do", {{"page", "3"}}},
      {"category rooms", [tabbed](DC& d, T t, H s, H f) {
         return d.requestIndexRoomListDataWithtarget(t, tabbed, s, f, 4, false);
       }, "GET", "/index/tab.do", {{"cat", "7"}, {"page", "4"}}},
      {"search", [](DC& d, T t, H s, H f) { return d.sendSearchRoomRequestWithKeyword("abc", "0", t, s, f); }, "GET",
       "/index/queryroom.do", {{"key", "abc"}, {"page", "0"}, {"size", "20"}}},
      {"banners", [](DC& d, T t, H s, H f) { return d.requestIndexBannerInfoDataWithTarget(t, s, f); }, "GET",
       "/index/getbanner.do", {}},
      {"tasks", [](DC& d, T t, H s, H f) { return d.requestTaskListInfoDataWithTarget(t, s, f); }, "GET",
       "/activity/gettasklist.do", {}},
      {"reward", [](DC& d, T t, H s, H f) { return d.requestReveiceRewardWithTarget(t, s, f, "3", "8"); }, "GET",
       "/activity/getrewards.do", {{"act_id", "3"}, {"task_id", "8"}}},
      {"random anchors", [](DC& d, T t, H s, H f) { return d.requestIndexShakeRandomListDataWithTarget(t, s, f); }, "GET",
       "/index/recommenduser.do", {}},
      {"gift task", [](DC& d, T t, H s, H f) { return d.sendNoticeToSeverAfterSendAppleWithGiftID("66", t, s, f); }, "GET",
       "/activity/tasksendgift.do", {{"gift_id", "66"}}},
      {"lucky", [](DC& d, T t, H s, H f) { return d.sendLuckyListRequestWithTarget(t, s, f); }, "GET",
       "/lottery/getlotteryluck.do", {}},
      {"winners", [](DC& d, T t, H s, H f) { return d.sendWinningListRequestWithTarget(t, s, f); }, "GET",
       "/lottery/getlotterylist.do", {{"page", "1"}}},
      {"lottery bare", [](DC& d, T t, H s, H f) { return d.sendLotteryInitRequestWithTarget(t, s, f, -1); }, "GET",
       "/lottery/lotteryinit.do", {}},
      {"lottery typed", [](DC& d, T t, H s, H f) { return d.sendLotteryInitRequestWithTarget(t, s, f, 101); }, "GET",
       "/lottery/lotteryinit.do", {{"type", "101"}}},
      {"draw", [](DC& d, T t, H s, H f) { return d.sendWinningInfoRequestWithTarget(t, s, f); }, "GET",
       "/lottery/getlotteryhit.do", {}},
      {"notices", [](DC& d, T t, H s, H f) { return d.requestNoticeListWithLatestId("0", t, s, f); }, "GET",
       "/notice/getnoticelistwithinfo.do", {{"last_id", "0"}}},
      {"notice detail", [](DC& d, T t, H s, H f) { return d.requestNoticeDetailListWithNoticeType("2", t, s, f); }, "GET",
       "/notice/getnoticelist.do", {{"type", "2"}}},
      {"unread", [](DC& d, T t, H s, H f) { return d.requestNewNoticeWithLatestId("17", t, s, f); }, "GET",
       "/notice/getunreadnoticenum.do", {{"last_id", "17"}}},
      {"delete notice", [](DC& d, T t, H s, H f) { return d.sendDeleteNoticeRequestWithId("5", "2", t, s, f); }, "GET",
       "/notice/delnotice.do", {{"notice_id", "5"}, {"type", "2"}}},
      {"clean notices", [](DC& d, T t, H s, H f) { return d.sendCleanUpNoticeRequestWithType("2", t, s, f); }, "GET",
       "/notice/delallnotice.do", {{"type", "2"}}},
  };
}

class RequestLineTable : public dstest::CatalogueTest {};

TEST_F(RequestLineTable, EveryOperationSendsItsMethodPathAndFields) {
  auto caller = std::make_shared<dstest::Caller>();
  const auto table = lines(service.baseUrl());
  size_t sent = 0;
  for (const auto& line : table) {
    SCOPED_TRACE(line.name);
    service.resetCounters();
    const size_t before = service.requests().size();
    const int32_t id = line.send(DataCenter::sharedDataCenter(), caller, okOf(caller), failOf(caller));
    EXPECT_GT(id, 0);
    ++sent;
    ASSERT_TRUE(waitFor(caller, sent));
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), before + 1);
    const auto& request = seen.back();
    EXPECT_EQ(request.method, line.method);
    EXPECT_EQ(request.path, line.path);
    EXPECT_EQ(request.params, line.fields) << "query: " << request.query << " body: " << request.body;
  }
  EXPECT_EQ(caller->failed.size(), 0u);
}

// The search service decodes its keyword twice; ASCII passes unchanged, while each byte
// of a Chinese keyword arrives escaped twice.
TEST_F(RequestLineTable, SearchKeywordIsEscapedTwice) {
  auto caller = std::make_shared<dstest::Caller>();
  DataCenter::sharedDataCenter().sendSearchRoomRequestWithKeyword("中", "1", caller, okOf(caller), failOf(caller));
  ASSERT_TRUE(waitFor(caller, 1));
  const auto seen = service.requests();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().query, "key=%25E4%25B8%25AD&page=1&size=20");
}

}  // namespace
