#pragma once

#include "dataservice/CatalogueArea.h"

// The fields of a payment order, named so that no argument can slip into its neighbour's
// place. On the wire: type, amount, kuvkuv_id, paytype, sign, then roomid and broadid when
// the room id is not empty.
struct PaymentOrder {
  std::string type;
  std::string amount;
  std::string kuvID;
  std::string paytype;
  std::string sign;
  std::string roomid;   // empty outside a room
  std::string broadid;  // the room's anchor
};

// A payment order for goods: the order's fields, then goodsid.
struct GoodsOrder {
  PaymentOrder order;
  std::string goodsId;
};

// The recharge requests: price lists, payment orders, phone cards, the in-app purchase order, VIP status and the
// nobility page.
class RechargeRequests : public CatalogueArea {
 public:
  // A wallet order; with `goodsId` set, an order for those goods.
  static int32_t sendObtainOrderRequestWithType(const PaymentOrder& order, Target target, ResponseHandler successSEL,
                                                ResponseHandler failSEL);
  static int32_t sendObtainOrderRequestWithType(const GoodsOrder& order, Target target, ResponseHandler successSEL,
                                                ResponseHandler failSEL);
  // A bank-card order; the room id is not sent (the anchor id is).
  static int32_t sendUnionPayObtainOrderRequestWithType(const PaymentOrder& order, Target target,
                                                        ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendUnionPayObtainOrderRequestWithType(const GoodsOrder& order, Target target,
                                                        ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendPriceListRequestWithtarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendPhoneCardRechargeRequestWithPaytype(const std::string& paytype, const std::string& amount,
                                                         const std::string& cardno, const std::string& cardpass,
                                                         const std::string& imagecode, const std::string& piccode,
                                                         const std::string& sign, const std::string& roomid,
                                                         const std::string& broadid, Target target,
                                                         ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendUserVIPStatusRequestWithTarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendIAPOrderRechargeRequestWithType(const std::string& type, const std::string& productID,
                                                     const std::string& kuvkuvID, const std::string& sign,
                                                     const std::string& roomid, const std::string& broadid,
                                                     Target target, ResponseHandler successSEL,
                                                     ResponseHandler failSEL);
  // `userInfo` carries "userID", for whom the nobility page is built.
  static int32_t sendBanneretInfoRequestWithUserInfo(const StringDict& userInfo, Target target,
                                                     ResponseHandler successSEL, ResponseHandler failSEL);
};
