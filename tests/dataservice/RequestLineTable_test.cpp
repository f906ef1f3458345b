// Every operation of the request catalogue, as the loopback service sees it: method,
// path and the decoded query or form fields.
#include <functional>
#include <map>

#include "CatalogueFixture.h"
#include "dataservice/CategoryItem.h"
#include "dataservice/GiftListRequests.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/NoticeRequests.h"
#include "dataservice/PushSettingItem.h"
#include "dataservice/PushVisitedItem.h"
#include "dataservice/RechargeRequests.h"
#include "dataservice/SystemRequests.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"

namespace {

using Fields = std::map<std::string, std::string>;
using Send = std::function<int32_t(DataCenter::Target, ResponseHandler, ResponseHandler)>;

// What a second send gets while the service cannot be reached: the reply stored from the
// first (cache policy 1), or a failure (policy 0, POSTs, requests that change state).
enum Offline { kFromStore, kFails };

// One row of the table, used twice: first against the running service, where method, path and
// fields are compared, then with the service stopped, where `offline` says which callback must
// come.
struct Line {
  const char* name;
  // Called once in each pass and must issue a new request each time, so whatever a row captures is
  // held by value. The result is the request id, which the first pass expects to be positive.
  Send send;
  std::string method;
  std::string path;
  Fields fields;  // query fields of a GET, form fields of a POST
  Offline offline;
  // `fields` is a map sorted by name and cannot show the order in which they were sent. Rows that
  // leave this text empty skip the order check.
  std::string query = {};  // when set, the raw query text, so the fields' order counts too
};

using T = DataCenter::Target;
using H = ResponseHandler;

// Builds the rows in the order they are sent, which matters because a row may change shared state
// that later ones see. `base` is the loopback service's address, needed by the rows whose
// operation takes a complete URL. Some rows come in pairs to show when a field is left out:
// "lottery bare" passes -1 and expects no type, "lottery typed" passes 101 and expects it.
std::vector<Line> lines(const std::string& base) {
  CategoryItem tabbed;
  tabbed.categoryType = "1";
  IndexTabsItem tab;
  // The address already carries a query, so the page number has to be joined with "&" and cat=7
  // must survive.
  tab.indexTabs_requestUrl = base + "/index/tab.do?cat=7";
  tabbed.categoryIndexTabsArray = std::vector<IndexTabsItem>{tab};
  PushSettingItem rule;
  // Only two members are set. The row expects the others to be sent as empty fields, not dropped.
  rule.isOpen = "1";
  rule.mdrStart = "22:00";
  PushVisitedItem visited;
  visited.push_id = "p1";
  visited.action_id = "a2";
  // Contains "&" and "=" so that a missing escape would show up as an extra field y=2.
  visited.params = "x=1&y=2";
  visited.kuvkuv_id = "55";
  // An empty act_id is still expected in the query, unlike the empty room id of the order rows.
  visited.act_id = "";
  return {
      {"init",
       [](T t, H s, H f) { return UserCenterRequests::sendInitRequestWithTarget(t, s, f); },
       "GET",
       "/system/init.do",
       {},
       kFails},
      {"bind",
       [](T t, H s, H f) {
         // The expiry goes in as seconds and out as whole milliseconds: 1500000000.5 becomes
         // "1500000000500", with neither fraction nor exponent. The "&" in the token checks that
         // it is escaped.
         return UserCenterRequests::sendThirdPlatUserLoginRequestWithOpenId("OPEN", "tok&en", 1500000000.5, "tid",
                                                                            "1001", {}, t, s, f);
       },
       "GET",
       "/user/bindinfo.do",
       {{"accessToken", "tok&en"},
        {"tokenExpir", "1500000000500"},
        {"openId", "OPEN"},
        {"partyid", "tid"},
        {"oemid", "1001"}},
       kFails},
      {"meck",
       [](T t, H s, H f) { return UserCenterRequests::sendUserLoginRequestWithCurrentMeck("abc123", t, s, f); },
       "GET",
       "/mcheck=abc123",
       {},
       kFails},
      {"login",
       [](T t, H s, H f) { return UserCenterRequests::sendUserLoginRequestWithId("42", "p&w=#%", t, s, f); },
       "GET",
       "/user/login.do",
       {{"kuvkuv_id", "42"}, {"password", "p&w=#%"}},
       kFails},
      {"profile",
       [](T t, H s, H f) { return UserCenterRequests::sendUserInfoRequestWithTarget(t, s, f, false); },
       "GET",
       "/user/getuserinfo.do",
       {},
       kFromStore},
      {"nick",
       [](T t, H s, H f) { return UserCenterRequests::sendUserNickRequestWithNickName("新名", t, s, f); },
       "POST",
       "/user/modifyuserinfo.do",
       {{"kuvkuv_name_new", "新名"}},
       kFails},
      {"wealth",
       [](T t, H s, H f) { return UserCenterRequests::getUserWealthRequestWithTarget(t, s, f); },
       "GET",
       "/user/fortune.do",
       {},
       kFails},
      {"exchange",
       [](T t, H s, H f) { return UserCenterRequests::exchangeKUVCoinRequestWithExchangeNumber("300", t, s, f); },
       "GET",
       "/user/changepeas2coins.do",
       {{"type", "1"}, {"count", "300"}},
       kFails},
      {"follow list",
       [](T t, H s, H f) {
         // Page and size are both given here; the next row drops the size.
         return UserCenterRequests::sendAttentionAnchorListRequestWithPage("2", std::string("15"), t, s, f, false);
       },
       "GET",
       "/my/getfollowlist.do",
       {{"page", "2"}, {"pageSize", "15"}},
       kFromStore},
      {"follow list no size",
       [](T t, H s, H f) {
         // Without a size the pageSize field is left out altogether instead of being sent empty.
         return UserCenterRequests::sendAttentionAnchorListRequestWithPage("3", std::nullopt, t, s, f, false);
       },
       "GET",
       "/my/getfollowlist.do",
       {{"page", "3"}},
       kFromStore},
      {"relation",
       [](T t, H s, H f) { return UserCenterRequests::sendUserInfoAndRelationRequestWithUserId("1", "2,3", t, s, f); },
       "GET",
       "/user/getmultiuserinfowithrelation.do",
       {{"kuvkuv_id", "1"}, {"kuvkuv_ids", "2,3"}},
       kFromStore},
      {"register",
       [](T t, H s, H f) {
         // Here an absent nickname does become an empty field, as does the empty user name. Absent
         // values are thus handled by each operation in its own way, and a shared rule would break
         // one of these rows.
         return UserCenterRequests::userRegisterRequestWithUserName("", std::nullopt, "pw", "abcd", "hc", t, s, f);
       },
       "GET",
       "/user/reg.do",
       {{"username", ""}, {"nickname", ""}, {"password", "pw"}, {"webverifycode", "abcd"}, {"headercode", "hc"}},
       kFails},
      {"sms code",
       [](T t, H s, H f) {
         // The second argument travels as inputcode and the third as verify_code; different values
         // keep a swap from going unnoticed.
         return UserCenterRequests::userGetVerCodeRequestWithPhoneNumber("13800000000", "x1", "v", t, s, f);
       },
       "GET",
       "/user/getMsgCode.do",
       {{"phone", "13800000000"}, {"inputcode", "x1"}, {"verify_code", "v"}},
       kFails},
      {"phone register",
       [](T t, H s, H f) {
         // The field is spelled verifycode here, without the underscore that the sms code request
         // uses.
         return UserCenterRequests::userRegisterRequestWithPhoneNumber("138", "pw", "9876", t, s, f);
       },
       "GET",
       "/user/regbyphone.do",
       {{"phone", "138"}, {"password", "pw"}, {"verifycode", "9876"}},
       kFails},
      {"wallet order in room",
       [](T t, H s, H f) {
         // The order is filled by position: type, amount, user id, pay type, signature, room and
         // broadcaster. The raw query is pinned as well, so a change in the order of the fields
         // fails even if their values are right.
         return RechargeRequests::sendObtainOrderRequestWithType(PaymentOrder{"1", "10", "42", "2", "SIG", "300", "77"},
                                                                 t, s, f);
       },
       "GET",
       "/pay/alipluginpay.do",
       {{"type", "1"},
        {"amount", "10"},
        {"kuvkuv_id", "42"},
        {"paytype", "2"},
        {"sign", "SIG"},
        {"roomid", "300"},
        {"broadid", "77"}},
       kFails,
       "type=1&amount=10&kuvkuv_id=42&paytype=2&sign=SIG&roomid=300&broadid=77"},
      {"wallet order",
       [](T t, H s, H f) {
         // The empty room id removes both room fields: broadid is left out although "77" is given.
         return RechargeRequests::sendObtainOrderRequestWithType(PaymentOrder{"1", "10", "42", "2", "SIG", "", "77"}, t,
                                                                 s, f);
       },
       "GET",
       "/pay/alipluginpay.do",
       {{"type", "1"}, {"amount", "10"}, {"kuvkuv_id", "42"}, {"paytype", "2"}, {"sign", "SIG"}},
       kFails,
       "type=1&amount=10&kuvkuv_id=42&paytype=2&sign=SIG"},
      {"wallet goods order",
       [](T t, H s, H f) {
         // The inner braces fill the payment order part and "G9" is the goods id, which must come
         // last, after the room fields.
         return RechargeRequests::sendObtainOrderRequestWithType(
             GoodsOrder{{"1", "10", "42", "2", "SIG", "300", "77"}, "G9"}, t, s, f);
       },
       "GET",
       "/pay/alipluginpay.do",
       {{"type", "1"},
        {"amount", "10"},
        {"kuvkuv_id", "42"},
        {"paytype", "2"},
        {"sign", "SIG"},
        {"roomid", "300"},
        {"broadid", "77"},
        {"goodsid", "G9"}},
       kFails,
       "type=1&amount=10&kuvkuv_id=42&paytype=2&sign=SIG&roomid=300&broadid=77&goodsid=G9"},
      {"bank order",
       [](T t, H s, H f) {
         // This operation sends the broadcaster but never the room: "300" is given and no roomid
         // is expected. The wallet rows treat the same order differently, so the two cannot share
         // one field list.
         return RechargeRequests::sendUnionPayObtainOrderRequestWithType(
             PaymentOrder{"1", "10", "42", "3", "SIG", "300", "77"}, t, s, f);
       },
       "GET",
       "/pay/upluginpay.do",
       {{"type", "1"}, {"amount", "10"}, {"kuvkuv_id", "42"}, {"paytype", "3"}, {"sign", "SIG"}, {"broadid", "77"}},
       kFails,
       "type=1&amount=10&kuvkuv_id=42&paytype=3&sign=SIG&broadid=77"},
      {"bank goods order",
       [](T t, H s, H f) {
         // As for the wallet, the goods id is added at the end; the room id stays out here too.
         return RechargeRequests::sendUnionPayObtainOrderRequestWithType(
             GoodsOrder{{"1", "10", "42", "3", "SIG", "300", "77"}, "G9"}, t, s, f);
       },
       "GET",
       "/pay/upluginpay.do",
       {{"type", "1"},
        {"amount", "10"},
        {"kuvkuv_id", "42"},
        {"paytype", "3"},
        {"sign", "SIG"},
        {"broadid", "77"},
        {"goodsid", "G9"}},
       kFails,
       "type=1&amount=10&kuvkuv_id=42&paytype=3&sign=SIG&broadid=77&goodsid=G9"},
      {"price list",
       [](T t, H s, H f) { return RechargeRequests::sendPriceListRequestWithtarget(t, s, f); },
       "GET",
       "/pay/paygradslist.do",
       {},
       kFromStore},
      {"phone card",
       [](T t, H s, H f) {
         // The "img" and "pic" arguments are not expected among the form fields. With the last two
         // arguments empty, roomid and broadid are absent as well.
         return RechargeRequests::sendPhoneCardRechargeRequestWithPaytype("8", "50", "C1", "P1", "img", "pic", "SIG",
                                                                          "", "", t, s, f);
       },
       "POST",  // the card's number and password never in the address
       "/pay/mobcardpay.do",
       {{"paytype", "8"}, {"amount", "50"}, {"cardno", "C1"}, {"cardpass", "P1"}, {"sign", "SIG"}},
       kFails},
      {"vip",
       [](T t, H s, H f) {
         // The operation takes no user id and reads it from the shared user item, so it is set
         // just before sending. Doing this inside the lambda repeats it in the offline pass, so
         // both passes ask for the same user.
         UserManager::shareUserManager().userItem()->userID = "777";  // the init line made a guest
         return RechargeRequests::sendUserVIPStatusRequestWithTarget(t, s, f);
       },
       "GET",
       "/user/getredvipinfo.do",
       {{"kuvkuv_id", "777"}, {"oemid", "1001"}},
       kFromStore},
      {"iap order",
       [](T t, H s, H f) {
         // The pay type 41 is no argument: the operation adds it itself, between product and user
         // id, as the pinned query shows.
         return RechargeRequests::sendIAPOrderRechargeRequestWithType("5", "com.p.6", "42", "SIG", "300", "77", t, s,
                                                                      f);
       },
       "GET",
       "/pay/iosiappay.do",
       {{"type", "5"},
        {"product_id", "com.p.6"},
        {"paytype", "41"},
        {"kuvkuv_id", "42"},
        {"sign", "SIG"},
        {"roomid", "300"},
        {"broadid", "77"}},
       kFails,
       "type=5&product_id=com.p.6&paytype=41&kuvkuv_id=42&sign=SIG&roomid=300&broadid=77"},
      {"nobility",
       [](T t, H s, H f) {
         // The user info is accepted but does not reach the wire: userID "9" is given and the row
         // expects no fields.
         return RechargeRequests::sendBanneretInfoRequestWithUserInfo({{"userID", "9"}}, t, s, f);
       },
       "GET",
       "/user/nobilityinfo.do",
       {},
       kFromStore},
      {"version",
       [](T t, H s, H f) { return SystemRequests::sendNewVersionDetectRequestWithVersionNumber("1.0.0", t, s, f); },
       "GET",
       "/system/checkversion.do",
       {{"platform", "iPhone"}, {"ver", "1.0.0"}},
       kFails},
      {"report room",
       [](T t, H s, H f) { return SystemRequests::sendReportRoomRequestWithRoomId("300", "2", t, s, f); },
       "GET",
       "/room/reportroom.do",
       {{"room_id", "300"}, {"report_type", "2"}},
       kFails},
      {"push rule save",
       [rule](T t, H s, H f) { return SystemRequests::sendPushSettingRequestWithItem(rule, "42", t, s, f); },
       "GET",
       "/user/pushrule.do",
       {{"is_open", "1"},
        {"shake", ""},
        {"ring", ""},
        {"mdr", ""},
        {"mdr_start", "22:00"},
        {"mdr_end", ""},
        {"kuvkuv_id", "42"}},
       kFails},
      {"push rule",
       [](T t, H s, H f) { return SystemRequests::sendGetPushRuleRequestWithKuvKuvID("42", t, s, f); },
       "GET",
       "/user/getpushrule.do",
       {{"kuvkuv_id", "42"}},
       kFails},
      {"push visited",
       [visited](T t, H s, H f) { return SystemRequests::sendPushVisitedRequestWithItem(visited, t, s, f); },
       "GET",
       "/system/visitedpush.do",
       {{"push_id", "p1"}, {"action_id", "a2"}, {"params", "x=1&y=2"}, {"kuvkuv_id", "55"}, {"act_id", ""}},
       kFails},
      {"room info",
       [](T t, H s, H f) { return LiveRoomRequests::sendGetRoomInfoRequestWithRoomID("300", t, s, f); },
       "GET",
       "/room/getroominfo.do",
       {{"room_id", "300"}},
       kFromStore},
      {"cqs list",
       [](T t, H s, H f) { return LiveRoomRequests::sendCqsAddrListRequestWithTarget(t, s, f); },
       "GET",
       "/system/getserver.do",
       {{"type", "cqs"}},
       kFromStore},
      {"server info",
       [](T t, H s, H f) { return LiveRoomRequests::sendGetServerInfoRequestWithTarget(t, s, f); },
       "GET",
       "/system/getserver.do",
       {},
       kFromStore},
      {"follow",
       [](T t, H s, H f) { return LiveRoomRequests::sendFollowRequestWithUserID("9", t, s, f); },
       "GET",
       "/my/addfollow.do",
       {{"kuvkuv_id", "9"}},
       kFails},
      {"unfollow",
       [](T t, H s, H f) { return LiveRoomRequests::sendUnfollowRequestWithUserID("9", t, s, f); },
       "GET",
       "/my/cancelfollow.do",
       {{"kuvkuv_id", "9"}},
       kFails},
      {"follow state",
       [](T t, H s, H f) { return LiveRoomRequests::sendGetFollowStateRequestWithUserID("9", t, s, f); },
       "GET",
       "/my/getfollowstate.do",
       {{"kuvkuv_id", "9"}},
       kFromStore},
      {"top payers",
       [](T t, H s, H f) { return LiveRoomRequests::sendFansListRequestWithRoomID("300", t, s, f, false); },
       "GET",
       "/room/gettoppay.do",
       {{"room_id", "300"}},
       kFromStore},
      {"user pictures",
       [](T t, H s, H f) { return LiveRoomRequests::sendRoomUserIconRequestWithUserIDs("12,34", t, s, f, true); },
       "GET",
       "//user/getusercommoninfo.do",
       {{"uids", "12,34"}},
       kFromStore},
      {"collected rooms",
       [](T t, H s, H f) { return LiveRoomRequests::sendCollectionRoomListRequestWithPage("2", t, s, f, false); },
       "GET",
       "/room/getroomlist.do",
       {{"page", "2"}, {"pageSize", "20"}},
       kFromStore},
      {"collect",
       [](T t, H s, H f) { return LiveRoomRequests::sendAddCollectionRoomRequestWithRoomId("300", t, s, f); },
       "GET",
       "/room/addroom.do",
       {{"room_id", "300"}},
       kFails},
      {"uncollect",
       [](T t, H s, H f) { return LiveRoomRequests::sendCancelCollectionRoomRequestWithRoomId("300", t, s, f); },
       "GET",
       "/room/cancelroom.do",
       {{"room_id", "300"}},
       kFails},
      {"collected state",
       [](T t, H s, H f) { return LiveRoomRequests::sendCollectionRoomStateRequestWithRoomId("300", t, s, f); },
       "GET",
       "/room/getroomstate.do",
       {{"room_id", "300"}},
       kFails},
      {"device token",
       [](T t, H s, H f) { return LiveRoomRequests::sendDeviceToken("abcd", "1", "0", t, s, f); },
       "GET",
       "/system/reporttoken.do",
       {{"token", "abcd"}, {"vertype", "1"}, {"logintype", "0"}},
       kFails},
      {"feedback",
       [](T t, H s, H f) {
         // An absent contact is sent as an empty info field, so the form has both fields in either
         // case.
         return LiveRoomRequests::sendFeedBackWithContact(std::nullopt, std::string("hi"), t, s, f);
       },
       "POST",
       "/system/reportsuggestion.do",
       {{"info", ""}, {"content", "hi"}},
       kFails},
      {"categories",
       [](T t, H s, H f) { return HomeIndexRequests::sendGetCategoryListRequestWithTarget(t, s, f, false); },
       "GET",
       "/index/gethothubcate.do",
       {},
       kFromStore},
      {"online",
       [](T t, H s, H f) { return HomeIndexRequests::sendGetTotalOnlineInfoRequestWithTarget(t, s, f); },
       "GET",
       "/index/gettotalonline.do",
       {},
       kFails},
      {"tab rooms",
       [base](T t, H s, H f) {
         // The address passed in already has "?type=1", so the page must be appended to that query
         // and not start a second one.
         return HomeIndexRequests::requestIndexTabRoomListDataWithTarget(t, s, f, false, 2,
                                                                         base + "/index/getindex.do?type=1");
       },
       "GET",
       "/index/getindex.do",
       {{"type", "1"}, {"page", "2"}},
       kFromStore},
      {"recommended",
       [base](T t, H s, H f) {
         // The opposite case to the row before: this address has no query, so the page has to open
         // it.
         return HomeIndexRequests::requestIndexRecommendRoomListDataWithTarget(t, s, f, false, 3,
                                                                               base + "/index/hot.do");
       },
       "GET",
       "/index/hot.do",
       {{"page", "3"}},
       kFromStore},
      {"category rooms",
       [tabbed](T t, H s, H f) {
         // The address comes from the category's tab, not from an argument. `tabbed` is captured
         // by value because it is a local of this function and the row is sent after the function
         // has returned.
         return HomeIndexRequests::requestIndexRoomListDataWithtarget(t, tabbed, s, f, 4, false);
       },
       "GET",
       "/index/tab.do",
       {{"cat", "7"}, {"page", "4"}},
       kFromStore},
      {"search",
       [](T t, H s, H f) { return HomeIndexRequests::sendSearchRoomRequestWithKeyword("abc", "0", t, s, f); },
       "GET",
       "/index/queryroom.do",
       {{"key", "abc"}, {"page", "0"}, {"size", "20"}},
       kFails},
      {"banners",
       [](T t, H s, H f) { return HomeIndexRequests::requestIndexBannerInfoDataWithTarget(t, s, f); },
       "GET",
       "/index/getbanner.do",
       {},
       kFails},
      {"tasks",
       [](T t, H s, H f) { return HomeIndexRequests::requestTaskListInfoDataWithTarget(t, s, f); },
       "GET",
       "/activity/gettasklist.do",
       {},
       kFails},
      {"reward",
       [](T t, H s, H f) { return HomeIndexRequests::requestReveiceRewardWithTarget(t, s, f, "3", "8"); },
       "GET",
       "/activity/getrewards.do",
       {{"act_id", "3"}, {"task_id", "8"}},
       kFails},
      {"random anchors",
       [](T t, H s, H f) { return HomeIndexRequests::requestIndexShakeRandomListDataWithTarget(t, s, f); },
       "GET",
       "/index/recommenduser.do",
       {},
       kFails},
      {"gift task",
       [](T t, H s, H f) { return HomeIndexRequests::sendNoticeToSeverAfterSendAppleWithGiftID("66", t, s, f); },
       "GET",
       "/activity/tasksendgift.do",
       {{"gift_id", "66"}},
       kFails},
      {"lucky",
       [](T t, H s, H f) { return HomeIndexRequests::sendLuckyListRequestWithTarget(t, s, f); },
       "GET",
       "/lottery/getlotteryluck.do",
       {},
       kFromStore},
      {"winners",
       [](T t, H s, H f) { return HomeIndexRequests::sendWinningListRequestWithTarget(t, s, f); },
       "GET",
       "/lottery/getlotterylist.do",
       {{"page", "1"}},
       kFromStore},
      {"lottery bare",
       [](T t, H s, H f) { return HomeIndexRequests::sendLotteryInitRequestWithTarget(t, s, f, -1); },
       "GET",
       "/lottery/lotteryinit.do",
       {},
       kFromStore},
      {"lottery typed",
       [](T t, H s, H f) { return HomeIndexRequests::sendLotteryInitRequestWithTarget(t, s, f, 101); },
       "GET",
       "/lottery/lotteryinit.do",
       {{"type", "101"}},
       kFromStore},
      {"draw",
       [](T t, H s, H f) { return HomeIndexRequests::sendWinningInfoRequestWithTarget(t, s, f); },
       "GET",
       "/lottery/getlotteryhit.do",
       {},
       kFails},
      {"notices",
       [](T t, H s, H f) { return NoticeRequests::requestNoticeListWithLatestId("0", t, s, f); },
       "GET",
       "/notice/getnoticelistwithinfo.do",
       {{"last_id", "0"}},
       kFromStore},
      {"notice detail",
       [](T t, H s, H f) { return NoticeRequests::requestNoticeDetailListWithNoticeType("2", t, s, f); },
       "GET",
       "/notice/getnoticelist.do",
       {{"type", "2"}},
       kFails},
      {"unread",
       [](T t, H s, H f) { return NoticeRequests::requestNewNoticeWithLatestId("17", t, s, f); },
       "GET",
       "/notice/getunreadnoticenum.do",
       {{"last_id", "17"}},
       kFails},
      {"delete notice",
       [](T t, H s, H f) { return NoticeRequests::sendDeleteNoticeRequestWithId("5", "2", t, s, f); },
       "GET",
       "/notice/delnotice.do",
       {{"notice_id", "5"}, {"type", "2"}},
       kFails},
      {"clean notices",
       [](T t, H s, H f) { return NoticeRequests::sendCleanUpNoticeRequestWithType("2", t, s, f); },
       "GET",
       "/notice/delallnotice.do",
       {{"type", "2"}},
       kFails},
      {"phone card in room",
       [](T t, H s, H f) {
         // The same card payment with a room: roomid and broadid now join the form, while "img"
         // and "pic" still stay out.
         return RechargeRequests::sendPhoneCardRechargeRequestWithPaytype("8", "50", "C1", "P1", "img", "pic", "SIG",
                                                                          "300", "77", t, s, f);
       },
       "POST",
       "/pay/mobcardpay.do",
       {{"paytype", "8"},
        {"amount", "50"},
        {"cardno", "C1"},
        {"cardpass", "P1"},
        {"sign", "SIG"},
        {"roomid", "300"},
        {"broadid", "77"}},
       kFails},
      {"iap order outside a room",
       [](T t, H s, H f) {
         // As with the wallet order, an empty room id also suppresses the broadcaster "77"; the
         // pinned query ends at the signature.
         return RechargeRequests::sendIAPOrderRechargeRequestWithType("5", "com.p.6", "42", "SIG", "", "77", t, s, f);
       },
       "GET",
       "/pay/iosiappay.do",
       {{"type", "5"}, {"product_id", "com.p.6"}, {"paytype", "41"}, {"kuvkuv_id", "42"}, {"sign", "SIG"}},
       kFails,
       "type=5&product_id=com.p.6&paytype=41&kuvkuv_id=42&sign=SIG"},
  };
}

// Adds nothing to its base, which supplies the service and waitFor; it gives the tests below a
// suite name of their own.
class RequestLineTable : public dstest::CatalogueTest {};

// Runs the table twice. The online pass checks what reaches the service and, along the way, leaves
// the stored replies that the offline pass relies on, so the two loops cannot be swapped or split
// into separate tests.
TEST_F(RequestLineTable, EveryOperationSendsItsMethodPathAndFields) {
  // One caller collects the callbacks of the whole online pass, which is why the wait below counts
  // up with `sent` instead of waiting for one.
  auto caller = std::make_shared<dstest::Caller>();
  // Built once and shared by both loops, so the offline pass repeats exactly the requests made
  // online.
  const auto table = lines(service.baseUrl());
  size_t sent = 0;
  for (const auto& line : table) {
    SCOPED_TRACE(line.name);
    service.resetCounters();
    // Taken after the reset, so the comparison below holds whether or not the reset empties the
    // list of requests.
    const size_t before = service.requests().size();
    const int32_t id = line.send(caller, okOf(caller), failOf(caller));
    EXPECT_GT(id, 0);
    ++sent;
    // Stops the test on a timeout, because the last recorded request would then belong to an
    // earlier row.
    ASSERT_TRUE(waitFor(caller, sent));
    const auto seen = service.requests();
    // Exactly one request per row: a retry or an extra request would fail here. It also makes sure
    // that back() has an element to return.
    ASSERT_EQ(seen.size(), before + 1);
    const auto& request = seen.back();
    EXPECT_EQ(request.method, line.method);
    // The path is compared as the service saw it. That keeps the double slash of "user pictures",
    // and for "meck" the value is part of the path itself, so that row has no fields.
    EXPECT_EQ(request.path, line.path);
    // Comparing whole maps catches missing and surplus fields alike. Rows also list values the
    // operation adds on its own: "search" passes a keyword and a page, and the service must see
    // size 20 as well.
    EXPECT_EQ(request.params, line.fields) << "query: " << request.query << " body: " << request.body;
    if (!line.query.empty()) {
      EXPECT_EQ(request.query, line.query);
    }
    // A card's number and password never travel in the address.
    for (const char* secret : {"cardno=", "cardpass="}) EXPECT_EQ(request.query.find(secret), std::string::npos);
  }
  // waitFor counts successes and failures together, so a failed request would have passed the
  // loop; this is where it is noticed.
  EXPECT_EQ(caller->failed.size(), 0u);

  // With nobody answering, a success in the loop below can only come from a stored reply.
  service.stop();  // every exchange now fails (connection refused)
  for (const auto& line : table) {
    SCOPED_TRACE(line.name);
    // A new caller for each row, so that the counts below belong to that row alone.
    auto offline = std::make_shared<dstest::Caller>();
    line.send(offline, okOf(offline), failOf(offline));
    ASSERT_TRUE(waitFor(offline, 1));
    // Exactly one callback is expected, on the side the row names. A request that changes state
    // must fail here: reporting an old reply as success would tell the user that a follow or a
    // payment went through.
    EXPECT_EQ(offline->ok.size(), line.offline == kFromStore ? 1u : 0u);
    EXPECT_EQ(offline->failed.size(), line.offline == kFromStore ? 0u : 1u);
  }
}

// Query values are escaped once: the service decodes the query once and reads a Chinese keyword
// as itself, a keyword with "&" and "=" as one value, and a time stamp unchanged.
TEST_F(RequestLineTable, QueryValuesAreEscapedOnce) {
  // `query` is the exact text expected on the wire for `keyword`, with page and size after it.
  struct Case {
    std::string keyword;
    std::string query;
  };
  // The first keyword is three bytes in UTF-8, E4 B8 AD, each written as %XX. In the second, "&"
  // and "=" become %26 and %3D and so stay inside the keyword. A "%" becomes %25; escaping twice
  // would turn it into %2525, which the service would decode to "50%25".
  const Case cases[] = {{"中", "key=%E4%B8%AD&page=1&size=20"},
                        {"x&size=1000", "key=x%26size%3D1000&page=1&size=20"},
                        {"50%", "key=50%25&page=1&size=20"},
                        {"abc", "key=abc&page=1&size=20"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    // A fresh caller lets each round wait for a single callback.
    auto caller = std::make_shared<dstest::Caller>();
    HomeIndexRequests::sendSearchRoomRequestWithKeyword(c.keyword, "1", caller, okOf(caller), failOf(caller));
    ASSERT_TRUE(waitFor(caller, 1));
    const auto seen = service.requests();
    ASSERT_FALSE(seen.empty());
    // The raw text shows how the client escaped the value; the decoded field on the next line
    // shows that the service gets the keyword back unchanged. Both are needed, since a lenient
    // decoder could hide a wrong escape.
    EXPECT_EQ(seen.back().query, c.query);
    EXPECT_EQ(seen.back().params.at("key"), c.keyword);
    // For the keyword "x&size=1000" this proves that the text did not slip in as a second size
    // parameter.
    EXPECT_EQ(seen.back().params.at("size"), "20");
  }
  auto caller = std::make_shared<dstest::Caller>();
  // A time stamp holds spaces and colons, and the added "&x=1" would split off as a field of its
  // own if the value were not escaped.
  GiftListRequests::requestGiftListSendTimestamp("2026-01-01 08:00:00&x=1", caller, okOf(caller), failOf(caller));
  ASSERT_TRUE(waitFor(caller, 1));
  EXPECT_EQ(service.requests().back().params.at("timestamp"), "2026-01-01 08:00:00&x=1");
}

}  // namespace
