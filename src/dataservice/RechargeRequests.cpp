// The recharge operations of the request catalogue: price lists, payment orders, phone cards, the
// in-app purchase order, VIP status and the nobility page.
#include "dataservice/RechargeRequests.h"

#include <nlohmann/json.hpp>

#include "dataservice/CatalogueRequest.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/NobilityItem.h"
#include "dataservice/RechargeItem.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"

using Json = nlohmann::ordered_json;
using CR = CatalogueRequest;

namespace {

// Delivers the whole data object as one entry. The entry holds a shared pointer to a const copy,
// so it can outlive the reply; a handler must cast to exactly std::shared_ptr<const Json>, since
// std::any does not convert types.
void dataObjectItself(const Json& data, std::vector<std::any>& out) {
  out.emplace_back(std::make_shared<const Json>(data));
}

// Orders change state on the server: they are never stored nor answered from a
// stored reply, so a failure is reported as a failure.
int32_t sendOrder(const std::string& path, CatalogueArea::Target t, ResponseHandler s, ResponseHandler f) {
  auto item = CR::make(CR::urlWithPath(path), std::move(t), std::move(s), std::move(f), dataObjectItself);
  item->cachePolicy = 0;
  return CR::send(item);
}

// Has no leading "&", so it must come directly after the "?"; the fields added later bring their
// own "&". The sign arrives ready-made in the order and is not computed here, so it must have been
// made from the same values that are sent.
std::string orderFields(const PaymentOrder& o) {
  return "type=" + CR::q(o.type) + "&amount=" + CR::q(o.amount) + "&kuvkuv_id=" + CR::q(o.kuvID) +
         "&paytype=" + CR::q(o.paytype) + "&sign=" + CR::q(o.sign);
}

// The room id decides for both fields: without it, a broadid that was given is dropped as well.
// With room 5 and an empty broadid the result is "&roomid=5&broadid=".
std::string roomFields(const std::string& roomid, const std::string& broadid) {
  return roomid.empty() ? "" : "&roomid=" + CR::q(roomid) + "&broadid=" + CR::q(broadid);
}

}  // namespace

int32_t RechargeRequests::sendObtainOrderRequestWithType(const PaymentOrder& o, Target t, ResponseHandler s,
                                                         ResponseHandler f) {
  return sendOrder("pay/alipluginpay.do?" + orderFields(o) + roomFields(o.roomid, o.broadid), t, s, f);
}

// Same request as the plain order, with the goods id added at the end.
int32_t RechargeRequests::sendObtainOrderRequestWithType(const GoodsOrder& g, Target t, ResponseHandler s,
                                                         ResponseHandler f) {
  return sendOrder("pay/alipluginpay.do?" + orderFields(g.order) + roomFields(g.order.roomid, g.order.broadid) +
                       "&goodsid=" + CR::q(g.goodsId),
                   t, s, f);
}

// Unlike the other order path, this one sends broadid even when it is empty and does not send
// roomid.
int32_t RechargeRequests::sendUnionPayObtainOrderRequestWithType(const PaymentOrder& o, Target t, ResponseHandler s,
                                                                 ResponseHandler f) {
  return sendOrder("pay/upluginpay.do?" + orderFields(o) + "&broadid=" + CR::q(o.broadid), t, s, f);
}

int32_t RechargeRequests::sendUnionPayObtainOrderRequestWithType(const GoodsOrder& g, Target t, ResponseHandler s,
                                                                 ResponseHandler f) {
  return sendOrder("pay/upluginpay.do?" + orderFields(g.order) + "&broadid=" + CR::q(g.order.broadid) +
                       "&goodsid=" + CR::q(g.goodsId),
                   t, s, f);
}

// Leaves the cache policy as make() set it, unlike the orders, which force 0.
int32_t RechargeRequests::sendPriceListRequestWithtarget(Target t, ResponseHandler s, ResponseHandler f) {
  return CR::send(
      CR::make(CR::urlWithPath("pay/paygradslist.do"), t, s, f, [](const Json& d, std::vector<std::any>& out) {
        // Delivers a single RechargeItem. Building it waits for the main thread to read the user's
        // isIAPPage, so the main thread must not be blocked waiting for this parser.
        out.emplace_back(RechargeItem::rechargeItemWithDictionary(d));
      }));
}

// The two picture-code arguments are accepted but not used or sent. The sign is passed in by the
// caller, as with the other orders.
int32_t RechargeRequests::sendPhoneCardRechargeRequestWithPaytype(
    const std::string& paytype, const std::string& amount, const std::string& cardno, const std::string& cardpass,
    const std::string& /*imagecode*/, const std::string& /*piccode*/, const std::string& sign,
    const std::string& roomid, const std::string& broadid, Target t, ResponseHandler s, ResponseHandler f) {
  // The card's number and password travel only in the form body: never in the address, which
  // logs, proxies and the reply cache's keys may keep.
  StringDict form{{"paytype", paytype}, {"amount", amount}, {"cardno", cardno}, {"cardpass", cardpass}, {"sign", sign}};
  // The same rule as in roomFields: both room fields or neither.
  if (!roomid.empty()) {
    form.set("roomid", roomid);
    form.set("broadid", broadid);
  }
  // sendOrder cannot be used here, because it sends at once and leaves no chance to attach the
  // form. The policy it would set is therefore repeated below.
  auto item =
      CR::make(CR::urlWithPath("pay/mobcardpay.do"), std::move(t), std::move(s), std::move(f), dataObjectItself, 2);
  item->cachePolicy = 0;
  // Must be set before send(), or the request would go out without the card's fields.
  item->postParamDict = form;
  return CR::send(item);
}

// Takes no user argument: the current user's id and the oemid are read when the call is made, so a
// later change of user does not alter a request already built.
int32_t RechargeRequests::sendUserVIPStatusRequestWithTarget(Target t, ResponseHandler s, ResponseHandler f) {
  const std::string userId = UserManager::shareUserManager().userItem()->userID;
  const std::string oemid = NetConfiguration::sharedNetConfig().getOemid();
  return CR::send(
      CR::make(CR::urlWithPath("user/getredvipinfo.do?kuvkuv_id=" + CR::q(userId) + "&oemid=" + CR::q(oemid)), t, s, f,
               dataObjectItself));
}

// Sends a product id in place of an amount, and the pay type is fixed at 41 in the path rather
// than chosen by the caller. Room fields follow the rule of roomFields.
int32_t RechargeRequests::sendIAPOrderRechargeRequestWithType(const std::string& type, const std::string& productID,
                                                              const std::string& kuvkuvID, const std::string& sign,
                                                              const std::string& roomid, const std::string& broadid,
                                                              Target t, ResponseHandler s, ResponseHandler f) {
  return sendOrder("pay/iosiappay.do?type=" + CR::q(type) + "&product_id=" + CR::q(productID) +
                       "&paytype=41&kuvkuv_id=" + CR::q(kuvkuvID) + "&sign=" + CR::q(sign) +
                       roomFields(roomid, broadid),
                   t, s, f);
}

// The path itself names no user. The id under "userID" in userInfo travels with the request item
// and is put into the resulting NobilityItem.
int32_t RechargeRequests::sendBanneretInfoRequestWithUserInfo(const StringDict& userInfo, Target t, ResponseHandler s,
                                                              ResponseHandler f) {
  // Uses makeWithParser because a plain builder sees only the data, while this one also needs the
  // request item to find the user id.
  auto item = CR::makeWithParser(CR::urlWithPath("user/nobilityinfo.do"), t, s, f, [](const ResponsePtr& r) {
    // A response without its request item gives an empty id instead of a null access.
    const std::string userID = r->requestItem ? r->requestItem->userInfoDict.valueOr("userID") : "";
    // userID is captured by reference, so the builder must run before finish() returns.
    CR::finish(r, [&userID](const Json& d, std::vector<std::any>& out) {
      out.emplace_back(NobilityItem::nobilityWithDictionary(d, userID));
    });
  });
  // Must be attached before sending, since the parser reads it back from the request item.
  item->userInfoDict = userInfo;
  return CR::send(item);
}
