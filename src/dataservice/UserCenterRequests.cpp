// The account operations of the request catalogue: init, logins, registration, profile, balances,
// followed anchors and the relation list.
#include "dataservice/UserCenterRequests.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "dataservice/CatalogueRequest.h"
#include "dataservice/GuestIdentity.h"
#include "dataservice/IndexAnchorItem.h"
#include "dataservice/JsonReading.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/TokenManager.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "dataservice/WealthItem.h"

using Json = nlohmann::ordered_json;
using R = JsonReading;
using CR = CatalogueRequest;

namespace {

// Applies an accepted init reply to the shared user, token and network state. The steps are
// ordered: the login flag decides which branch runs, and the request headers are refreshed only
// once the tokens and the user item are settled.
void parseInitRequestData(const Json& data) {
  auto& users = UserManager::shareUserManager();
  auto& tokens = TokenManager::shareTokenManager();
  users.setIsLogin(R::boolean(data, "is_login"));
  const std::string guestId = R::text(data, "guest_id");
  const std::string guestName = R::text(data, "guest_name");
  const std::string isiap = R::text(data, "isiap");
  // The user item is changed on the main thread. Waiting matters twice: the lambda refers to the
  // local isiap, and the status fill below must come after this write.
  runOnMainAndWait([&] { users.userItem()->isIAPPage = isiap; });
  // The guest identity is saved before the guest branch fills the user item, so that branch runs
  // with the new identity already in TokenManager.
  tokens.savingGuestId(guestId, guestName);
  if (users.isLogin()) {
    users.fillUserItemWithPreviousLoginStatus();
  } else {
    // A reply that says "not logged in" also ends any earlier login on this device: the three
    // stored tokens and the user id go, while the user name stays.
    tokens.deleteSavingToken();
    users.fillUserItemWithGuestStatus();
  }
  NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
  NetConfiguration::sharedNetConfig().saveInitDataWithDictionary(&data);
}

// Why an init reply's guest identity cannot be taken; nothing when it can. An absent or empty
// value is no fault: the stored one stays.
std::optional<std::string> guestIdentityFault(const Json& data) {
  // The id is checked before the name, so a reply with both invalid is reported by its id alone.
  const std::string guestId = R::text(data, "guest_id");
  const std::string guestName = R::text(data, "guest_name");
  if (!guestId.empty() && !guestidentity::isValidId(guestId)) {
    return "init reply refused: the guest id is not 1 to " + std::to_string(guestidentity::kMaxIdDigits) + " digits";
  }
  if (!guestName.empty() && !guestidentity::isValidName(guestName)) {
    return "init reply refused: the guest name is not 1 to " + std::to_string(guestidentity::kMaxNameBytes) +
           " bytes of text";
  }
  return std::nullopt;
}

// Shared by the three logins and the two registrations.
void parseLoginRequestData(const Json& data) {
  // The id, name and tokens are saved first and the headers refreshed last; in the other order,
  // the next requests could go out with the previous login's headers.
  auto& users = UserManager::shareUserManager();
  users.saveCurrentUserIdAndUserNameWithDictionary(data);
  users.saveTokenWithDictionary(data);
  NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
}

// Copies a profile reply into the current user item. The id and name go through UserManager, the
// face is read from the top level of the reply, and the levels and flags come from its nested
// "status" object.
void parseUserInfoRequestData(const Json& data) {
  auto& users = UserManager::shareUserManager();
  users.saveCurrentUserIdAndUserNameWithDictionary(data);
  const Json* status = R::member(&data, "status");
  // The lambda holds references to data and status, which points into data, so this must wait for
  // the main thread rather than post and return.
  runOnMainAndWait([&] {
    auto user = users.userItem();
    user->userIcon = R::text(data, "face");
    user->redDiamondLevel = R::integer(R::member(status, "redDiamondLevel"));
    user->yellowDiamondLevel = R::integer(R::member(status, "yellowVip"));
    user->isSaler = R::boolean(R::member(status, "QVProxy"));
    user->isGirlSockpuppet = R::boolean(R::member(status, "beautyMJ"));
    user->isPurpleStar = R::boolean(R::member(status, "purpleStar"));
    user->isCelebrityStar = R::boolean(R::member(status, "redStar"));
    user->isFamousStar = R::boolean(R::member(status, "notableStar"));
    const int64_t noble = R::integer(R::member(status, "nobleLevel"));
    // Only 0 to 6 is taken, the same range the band table in UserItem.cpp yields. A reply with 7
    // leaves the earlier nobility in place.
    if (noble >= 0 && noble <= 6) user->nobility = static_cast<int32_t>(noble);
    const int64_t lover = R::integer(R::member(status, "loverMJ"));
    // The service counts from 1 and the item from 0: 1 becomes 0, 2 becomes 1 and 3 becomes 2.
    // Anything else, 0 included, keeps the earlier type.
    if (lover >= 1 && lover <= 3) user->loverType = static_cast<int32_t>(lover - 1);
  });
}

// Builds one entry of the followed-anchor list. It is a fresh item that is separate from the
// current user held by UserManager.
std::shared_ptr<UserItem> followedAnchor(const Json& element) {
  auto user = std::make_shared<UserItem>();
  user->userID = R::text(element, "kuvkuv_id");
  user->userName = R::text(element, "kuvkuv_name");
  user->userIcon = R::text(element, "imgurl_hd");
  // The "imgurl_hd" picture is preferred; "face" is read only when that one is empty.
  if (user->userIcon.empty()) user->userIcon = R::text(element, "face");
  user->roomId = R::text(element, "room_id");
  return user;
}

// Builds one entry of the relation list, with the relation flag, the location and the ranks that
// followedAnchor does not read.
std::shared_ptr<UserItem> userWithRelation(const Json& element) {
  auto user = std::make_shared<UserItem>();
  user->userIcon = R::text(element, "face");
  user->userID = R::text(element, "kuvkuv_id");
  user->userName = R::text(element, "kuvkuv_name");
  user->isSubscription = R::booleanOfText(R::text(element, "relation"));
  user->userLocation = R::text(element, "province");
  // A "ranklist" that is absent or not an array leaves rankList empty, and the user is still
  // returned.
  if (const Json* ranks = R::member(&element, "ranklist"); ranks && ranks->is_array()) {
    for (const auto& rank : *ranks) {
      // An element that is not an object is replaced by an empty object instead of being skipped,
      // so rankList keeps one entry per array element: for three elements with a bare number in
      // the middle, three items result. The explicit conversion is needed because the reply is an
      // ordered_json and the item is built from a plain json.
      user->rankList.push_back(
          RankItem::itemWithDictionary(rank.is_object() ? nlohmann::json(rank) : nlohmann::json::object()));
    }
  }
  // An empty province shows as this default, so callers do not see a blank location from this
  // function.
  if (user->userLocation.empty()) user->userLocation = "中国";
  return user;
}

// Makes a request item for a catalogue path and sets its cache policy, but does not send it.
// Callers can therefore still change the item, as the third-party login and the wealth request do,
// before handing it to CR::send.
RequestPtr get(const std::string& path, CatalogueArea::Target t, ResponseHandler s, ResponseHandler f, CR::Builder b,
               int32_t cachePolicy) {
  auto item = CR::make(CR::urlWithPath(path), std::move(t), std::move(s), std::move(f), std::move(b));
  item->cachePolicy = cachePolicy;
  return item;
}

// Adapts the login parser to the builder signature. The result list is left untouched: what a
// login yields is the changed state in UserManager and the request headers.
void loginBuilder(const Json& data, std::vector<std::any>&) { parseLoginRequestData(data); }

}  // namespace

int32_t UserCenterRequests::sendInitRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  // A reply whose guest identity fails the check is refused whole: nothing of it is stored.
  auto item = CR::makeWithParser(CR::urlWithPath("system/init.do"), std::move(t), std::move(s), std::move(f),
                                 [](const ResponsePtr& r) {
                                   // Only a successful reply with a dictionary is checked for its
                                   // guest identity. Every other reply goes straight to CR::finish
                                   // below.
                                   if (r && r->returnCode == 0 && r->responseDict) {
                                     if (auto fault = guestIdentityFault(*r->responseDict)) {
                                       // The code and reason are rewritten before the response is
                                       // passed on, so the failure path sees a failed reply and
                                       // not the original 0.
                                       r->returnCode = -1000;
                                       r->failureReason = std::move(*fault);
                                       DataCenter::sharedDataCenter().sendFailResponseData(r);
                                       // Returning here keeps CR::finish, and with it
                                       // parseInitRequestData, from running on the refused reply.
                                       return;
                                     }
                                   }
                                   CR::finish(r, [](const Json& d, auto&) { parseInitRequestData(d); });
                                 });
  item->cachePolicy = 0;
  return CR::send(item);
}

int32_t UserCenterRequests::sendThirdPlatUserLoginRequestWithOpenId(
    const std::string& openId, const std::string& accessToken, double tokenExpireDate, const std::string& thirdPlatType,
    const std::string& oemId, const StringDict& userInfo, Target t, ResponseHandler s, ResponseHandler f) {
  // Whole milliseconds since 1970, cut toward zero.
  const auto expiry = static_cast<long long>(std::trunc(tokenExpireDate * 1000.0));
  // The text values go through CR::q before they join the query; expiry is a plain integer and
  // needs no such step. An expiry of 1700000000.9876 seconds is sent as 1700000000987.
  const std::string path = "user/bindinfo.do?accessToken=" + CR::q(accessToken) +
                           "&tokenExpir=" + std::to_string(expiry) + "&openId=" + CR::q(openId) +
                           "&partyid=" + CR::q(thirdPlatType) + "&oemid=" + CR::q(oemId);
  auto item = get(path, t, s, f, loginBuilder, 0);
  // The user info travels with the request item and is not part of the URL. It has to be set
  // before the send.
  item->userInfoDict = userInfo;
  return CR::send(item);
}

int32_t UserCenterRequests::sendUserLoginRequestWithCurrentMeck(const std::string& meck, Target t, ResponseHandler s,
                                                                ResponseHandler f) {
  // Uses the same builder as the password login, so a successful reply updates the stored id,
  // name, tokens and headers in the same way.
  return CR::send(get("mcheck=" + CR::q(meck), t, s, f, loginBuilder, 0));
}

int32_t UserCenterRequests::sendUserLoginRequestWithId(const std::string& account, const std::string& password,
                                                       Target t, ResponseHandler s, ResponseHandler f) {
  return CR::send(
      get("user/login.do?kuvkuv_id=" + CR::q(account) + "&password=" + CR::q(password), t, s, f, loginBuilder, 0));
}

int32_t UserCenterRequests::sendUserInfoRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f,
                                                          bool isReadLocalCache) {
  // The builder writes into the current user item and adds nothing to the result list, so a
  // success handler finds the profile in UserManager.
  return CR::send(get(
                      "user/getuserinfo.do", t, s, f, [](const Json& d, auto&) { parseUserInfoRequestData(d); }, 1),
                  isReadLocalCache);
}

int32_t UserCenterRequests::sendUserNickRequestWithNickName(const std::string& nickName, Target t, ResponseHandler s,
                                                            ResponseHandler f) {
  // There is no builder, so a successful change does not touch the name held locally. The profile
  // request is what saves the name from a reply.
  auto item = CR::make(CR::urlWithPath("user/modifyuserinfo.do"), t, s, f, nullptr, 2);
  item->cachePolicy = 0;
  // The new name is carried in the post parameters, unlike the values that other requests here put
  // in the path.
  item->postParamDict = StringDict{{"kuvkuv_name_new", nickName}};
  return CR::send(item);
}

int32_t UserCenterRequests::getUserWealthRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  // The result list gets one WealthItem by value, so a handler has to any_cast to exactly that
  // type. The plain json copy is made because the reply is an ordered_json.
  auto item = get(
      "user/fortune.do", t, s, f,
      [](const Json& d, std::vector<std::any>& out) { out.emplace_back(WealthItem(nlohmann::json(d))); }, 0);
  // This is set on the item before it is sent; no other request in this group clears it.
  item->needsCacheResponse = false;
  return CR::send(item);
}

int32_t UserCenterRequests::exchangeKUVCoinRequestWithExchangeNumber(const std::string& count, Target t,
                                                                     ResponseHandler s, ResponseHandler f) {
  // Without "coins" the result is the empty text.
  return CR::send(get(
      "user/changepeas2coins.do?type=1&count=" + CR::q(count), t, s, f,
      [](const Json& d, std::vector<std::any>& out) { out.emplace_back(R::text(d, "coins")); }, 0));
}

int32_t UserCenterRequests::sendAttentionAnchorListRequestWithPage(const std::string& page,
                                                                   const std::optional<std::string>& pageSize, Target t,
                                                                   ResponseHandler s, ResponseHandler f,
                                                                   bool isReadLocalCache) {
  // Each element of "list" becomes a shared UserItem in the result list. The URL variant below
  // reads the same key but yields IndexAnchorItem values, so the two handlers are not
  // interchangeable.
  auto item = get(
      "my/getfollowlist.do", t, s, f,
      [](const Json& d, std::vector<std::any>& out) {
        CR::eachOf<std::shared_ptr<UserItem>>(d, "list", out, followedAnchor);
      },
      1);
  StringDict query{{"page", page}};
  // Without a page size the key is left out altogether. An empty but present text would still be
  // sent as "pageSize".
  if (pageSize) query.set("pageSize", *pageSize);
  item->paramDict = query;
  return CR::send(item, isReadLocalCache);
}

int32_t UserCenterRequests::sendAttentionAnchorListRequestWithUrl(const std::string& url, Target t, ResponseHandler s,
                                                                  ResponseHandler f, bool isReadLocalCache) {
  // The URL is used exactly as given, without CR::urlWithPath, and the item keeps its default
  // cache policy because none is set here.
  auto item = CR::make(url, t, s, f, [](const Json& d, std::vector<std::any>& out) {
    CR::eachOf<IndexAnchorItem>(d, "list", out, IndexAnchorItem::indexAnchorItemWithDictionary);
  });
  return CR::send(item, isReadLocalCache);
}

int32_t UserCenterRequests::sendUserInfoAndRelationRequestWithUserId(const std::string& userId,
                                                                     const std::string& userIDS, Target t,
                                                                     ResponseHandler s, ResponseHandler f) {
  // The results are shared UserItem objects built from the "userinfo" array, not from "list" as in
  // the follow requests.
  return CR::send(get(
      "user/getmultiuserinfowithrelation.do?kuvkuv_id=" + CR::q(userId) + "&kuvkuv_ids=" + CR::q(userIDS), t, s, f,
      [](const Json& d, std::vector<std::any>& out) {
        CR::eachOf<std::shared_ptr<UserItem>>(d, "userinfo", out, userWithRelation);
      },
      1));
}

int32_t UserCenterRequests::userRegisterRequestWithUserName(
    const std::string& userName, const std::optional<std::string>& nickName, const std::string& passWord,
    const std::string& webVerifvCode, const std::string& headerCode, Target t, ResponseHandler s, ResponseHandler f) {
  // A missing nickname is sent as an empty "nickname" value, so the parameter is present in each
  // request.
  const std::string path = "user/reg.do?username=" + CR::q(userName) + "&nickname=" + CR::q(nickName.value_or("")) +
                           "&password=" + CR::q(passWord) + "&webverifycode=" + CR::q(webVerifvCode) +
                           "&headercode=" + CR::q(headerCode);
  // With the login builder, a successful registration also signs the user in: no separate login
  // request is needed to store the id and tokens.
  return CR::send(get(path, t, s, f, loginBuilder, 0));
}

int32_t UserCenterRequests::userGetVerCodeRequestWithPhoneNumber(const std::string& phone, const std::string& inputcode,
                                                                 const std::string& verifyCode, Target t,
                                                                 ResponseHandler s, ResponseHandler f) {
  // Sending an SMS code changes state on the server: a failure must never be answered
  // from a stored reply.
  return CR::send(get("user/getMsgCode.do?phone=" + CR::q(phone) + "&inputcode=" + CR::q(inputcode) +
                          "&verify_code=" + CR::q(verifyCode),
                      t, s, f, nullptr, 0));
}

int32_t UserCenterRequests::userRegisterRequestWithPhoneNumber(const std::string& phone, const std::string& passWord,
                                                               const std::string& verifvCode, Target t,
                                                               ResponseHandler s, ResponseHandler f) {
  // The code sent as "verifycode" is the caller's; this call does not request one itself. Success
  // stores the login just as registration by user name does.
  return CR::send(get(
      "user/regbyphone.do?phone=" + CR::q(phone) + "&password=" + CR::q(passWord) + "&verifycode=" + CR::q(verifvCode),
      t, s, f, loginBuilder, 0));
}
