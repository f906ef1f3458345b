/*
 * Takes recharge orders from the payment kits and a web page, settles each order at most once and
 * keeps the resulting coin totals and memberships, besides answering the membership and nobility
 * pages. An order is first stored unsettled under a fresh number; a later notice or a press of the
 * pay button looks it up by that number, and either route ends in settleLocked. All the changing
 * state sits behind one mutex shared by the request handlers and the direct calls. The coin
 * callback is copied out under that mutex and called after its release. Signatures are checked
 * once configure() has set a signing text.
 */
#include "peers/world/PaymentWorld.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "peers/RechargeRoutes.h"
#include "peers/world/ServiceAreaRegistry.h"
#include "peers/world/WorldReplies.h"

namespace peers {

namespace {

using Json = nlohmann::ordered_json;

std::string param(const HttpServicePeer::Seen& request, const std::string& name) { return world::param(request, name); }

// Text for an HTML page: the five characters that could end an element or an attribute escaped.
std::string html(const std::string& text) {
  // One pass over the input, so the ampersands it writes are not escaped again: "a<b&c" becomes
  // "a&lt;b&amp;c". The bytes of multi-byte UTF-8 characters match no case and pass through
  // unchanged.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The title is escaped here but the body is inserted as finished HTML, so callers must run html()
// over request values before they build the body.
HttpServicePeer::Reply page(const std::string& title, const std::string& body) {
  HttpServicePeer::Reply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body =
      "<!doctype html><html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
      html(title) +
      "</title><style>body{margin:0;background:#f5f0f0;font-family:sans-serif;color:#333}"
      ".box{margin:12px;padding:14px;background:#fff;border-radius:6px}"
      "h3{margin:0 0 10px;font-size:17px}p{margin:6px 0;font-size:14px}"
      "a.btn{display:block;margin:12px;padding:11px;border-radius:4px;background:#f75680;color:#fff;"
      "text-align:center;text-decoration:none;font-size:16px}a.grey{background:#b5b5b5}"
      "a.link{display:block;margin:12px;color:#1d9fe3;font-size:14px}</style></head><body>" +
      body + "</body></html>";
  return reply;
}

// An in-app link the page follows at once by clicking it (an anchor click keeps the link whole).
std::string stateLink(const std::string& link) {
  // The script has to stand after the anchor: it runs as soon as the parser reaches it and finds
  // the anchor by its id. The id is fixed, so a page can carry one such link.
  return "<a id=\"state\" href=\"" + link +
         "\" style=\"display:none\">state</a>"
         "<script>document.getElementById('state').click();</script>";
}

std::string nobilityName(int rank) {
  // The empty first entry lets the rank index the table directly, 1 giving the first title and 6
  // the last. Rank 0 and anything outside 1 to 6 give an empty name.
  static const char* const kNames[] = {"", "国王", "公爵", "侯爵", "伯爵", "子爵", "男爵"};
  return rank >= 1 && rank <= 6 ? kNames[rank] : "";
}

}  // namespace

std::shared_ptr<PaymentWorld> PaymentWorld::of(const HttpServicePeer& service) {
  return ServiceAreaRegistry<PaymentWorld>::of(service);
}

void PaymentWorld::attach(const HttpServicePeer& service, const std::shared_ptr<PaymentWorld>& world) {
  ServiceAreaRegistry<PaymentWorld>::attach(service, world);
}

// Replaces the signing text, oemid and callback together. Orders placed earlier are affected too,
// because settlement reads the callback at the time of payment, not at the time of ordering.
void PaymentWorld::configure(Setting setting) {
  platform::MutexLock lock(mutex_);
  setting_ = std::move(setting);
}

// Sets the count rather than adding to it, so 0 ends a running series of refusals. Only
// placeKitOrder uses it up; web-page orders are not refused by it.
void PaymentWorld::refuseOrders(int count) {
  platform::MutexLock lock(mutex_);
  refuse_ = count;
}

HttpServicePeer::Reply PaymentWorld::placeKitOrder(const HttpServicePeer::Seen& request, const std::string& kit) {
  platform::MutexLock lock(mutex_);
  // Counted down before the order is looked at, so a request that would have failed the later
  // checks also uses up one refusal.
  if (refuse_ > 0) {
    --refuse_;
    return world::refused(401, "订单创建失败,请稍后再试");
  }
  KitOrder order;
  order.kit = kit;
  order.type = param(request, "type");
  order.amount = param(request, "amount");
  order.userId = param(request, "kuvkuv_id");
  order.goodsId = param(request, "goodsid");
  order.params = request.params;
  // The signature covers oemid, type, amount, paytype and user id in exactly this order; the web
  // page signs a different list. An empty signing text skips the check.
  if (!setting_.signingText.empty() &&
      param(request, "sign") !=
          orderSignature({setting_.oemid, order.type, order.amount, param(request, "paytype"), order.userId},
                         setting_.signingText)) {
    return world::refused(403, "订单签名错误");
  }
  if (order.userId.empty() || order.amount.empty()) return world::refused(402, "订单信息不完整");
  // The number is drawn only after the checks, so a refused request leaves no gap. Web orders
  // share this counter and the same list, which keeps a number unique across both: a kit order
  // 7001 can be followed by a web order 7002.
  order.orderNo = std::to_string(nextOrder_++);
  // The order string the kit takes: what the provider needs to charge and to tell the service.
  const std::string plug = "partner=kuvkuv&out_trade_no=" + order.orderNo +
                           "&subject=" + (order.type == "2" ? std::string("红钻会员") : std::string("KuvKuv币")) +
                           "&total_fee=" + order.amount + "&notify_url=" + baseUrl_ + "/pay/kitnotify.do";
  // Stored before the reply is returned, so the kit's notice finds the order however soon it
  // arrives.
  orders_.push_back(order);
  return world::ok({{"plug_string", plug}, {"orderno", order.orderNo}});
}

// Returns the user and the coins to credit, or nothing when the order is unknown or already
// settled. A membership order returns zero coins instead of nothing, so callers can tell a
// successful payment without coins from a failed one.
std::optional<std::pair<std::string, int64_t>> PaymentWorld::settleLocked(const std::string& orderNo) {
  const auto it = std::find_if(orders_.begin(), orders_.end(), [&](const KitOrder& o) { return o.orderNo == orderNo; });
  // The settled flag is what makes a repeated notice harmless: the second one stops here, before
  // coins or growth are added again.
  if (it == orders_.end() || it->settled) return std::nullopt;
  it->settled = true;
  if (it->type == "2") {
    auto& member = members_[it->userId];
    // Raises a non-member to level 1 and leaves a higher level as it is. The growth of 100 equals
    // one month in redDiamondPaid.
    member.level = std::max(member.level, 1);
    member.growth += 100;
    member.expires = "2027-12-31";
    return std::make_pair(it->userId, int64_t{0});
  }
  // An amount of "10" gives 10 * 600 = 6000 coins. Text that is not a number reads as 0 and
  // credits nothing, though the order still counts as settled.
  const int64_t coins = static_cast<int64_t>(std::atof(it->amount.c_str())) * kCoinsPerYuan;
  credited_[it->userId] += coins;
  return std::make_pair(it->userId, coins);
}

HttpServicePeer::Reply PaymentWorld::settle(const HttpServicePeer::Seen& request) {
  std::optional<std::pair<std::string, int64_t>> credit;
  std::function<void(const std::string&, int64_t)> ledger;
  {
    platform::MutexLock lock(mutex_);
    credit = settleLocked(param(request, "out_trade_no"));
    // Copied together with the result, so a configure() on another thread cannot replace the
    // callback while it is being called below.
    ledger = setting_.credit;
  }
  if (!credit) return world::refused(404, "订单不存在或已支付");
  // The ledger is told outside the lock: it takes the recharge routes' own.
  if (ledger && credit->second > 0) ledger(credit->first, credit->second);
  return world::ok({{"trade_status", "TRADE_SUCCESS"}});
}

// Opening the page already creates the order; its two buttons carry the number to webPayResult
// with pay=1 or pay=0.
HttpServicePeer::Reply PaymentWorld::webPayPage(const HttpServicePeer::Seen& request) {
  KitOrder order;
  order.kit = "web";
  order.type = param(request, "type");
  order.amount = param(request, "amount");
  order.userId = param(request, "kuvkuv_id");
  order.goodsId = param(request, "goods_id");
  order.params = request.params;
  {
    platform::MutexLock lock(mutex_);
    // Here the goods id is signed too, between type and amount. A mismatch is answered with an
    // HTML page instead of a refusal reply, and no order is stored.
    if (!setting_.signingText.empty() &&
        param(request, "sign") !=
            orderSignature({setting_.oemid, order.type, order.goodsId, order.amount, order.userId},
                           setting_.signingText)) {
      return page("支付宝网页支付", "<div class=\"box\"><h3>订单签名错误</h3></div>");
    }
    order.orderNo = std::to_string(nextOrder_++);
    orders_.push_back(order);
  }
  const std::string subject = order.type == "2" ? "红钻会员" : "KuvKuv币";
  // The page address is percent-escaped because it travels inside another link that uses colons as
  // separators.
  const std::string intro = "kuvkuv://kuvkuv::2::3:" + world::percentEscaped(baseUrl_ + "/pay/pay_viewvip.do?type=1");
  return page("支付宝网页支付",
              "<div class=\"box\"><h3>支付宝网页支付</h3><p>订单号：" + html(order.orderNo) + "</p><p>商品：" +
                  subject + "</p><p>金额：" + html(order.amount) + " 元</p><p>充值帐号：" + html(order.userId) +
                  "</p></div>"
                  "<a class=\"btn\" href=\"/pay/webpayresult.do?order=" +
                  order.orderNo + "&amp;pay=1\">确认付款</a><a class=\"btn grey\" href=\"/pay/webpayresult.do?order=" +
                  order.orderNo + "&amp;pay=0\">取消付款</a><a class=\"link\" href=\"" + intro + "\">红钻会员介绍</a>" +
                  stateLink("kuvkuv://kuvkuv::6::16:3"));
}

// A cancel never reaches settleLocked, so the order stays unsettled and can still be paid later.
HttpServicePeer::Reply PaymentWorld::webPayResult(const HttpServicePeer::Seen& request) {
  const bool pay = param(request, "pay") == "1";
  std::optional<std::pair<std::string, int64_t>> credit;
  std::function<void(const std::string&, int64_t)> ledger;
  if (pay) {
    platform::MutexLock lock(mutex_);
    credit = settleLocked(param(request, "order"));
    ledger = setting_.credit;
  }
  if (ledger && credit && credit->second > 0) ledger(credit->first, credit->second);
  // Tests for a result, not for coins, so a paid membership order with its zero coins shows the
  // success page. A cancel, an unknown number and an order settled before all show the failure
  // page.
  const bool paid = credit.has_value();
  const std::string link = std::string("kuvkuv://kuvkuv::6::16:1;15:") + (paid ? "1" : "0");
  return page(paid ? "支付成功" : "支付失败",
              std::string("<div class=\"box\"><h3>") + (paid ? "支付成功" : "支付未完成") + "</h3><p>" +
                  (paid ? "款项已到账，请返回查看余额。" : "本次付款没有完成。") +
                  "</p></div><a class=\"btn\" href=\"" + link + "\">返回</a>" + stateLink(link));
}

HttpServicePeer::Reply PaymentWorld::redVipInfo(const HttpServicePeer::Seen& request) {
  // membershipOf takes the mutex itself and returns a copy, so this method must not hold the lock
  // when calling it.
  const Membership member = membershipOf(param(request, "kuvkuv_id"));
  if (member.level == 0) {
    return world::ok({{"name", "普通用户"},
                      {"expiredate", ""},
                      {"level", "0"},
                      {"vipvalue", "0"},
                      {"nextvip", "1"},
                      {"needvalue", "100"}});
  }
  // The next level lies at (level + 1) * 200 growth. Level 1 with 100 growth needs 400 - 100 = 300
  // more; with 600 growth the difference is negative and is reported as 0.
  const int64_t nextAt = static_cast<int64_t>(member.level + 1) * 200;
  return world::ok({{"name", "红钻会员"},
                    {"expiredate", member.expires},
                    {"level", std::to_string(member.level)},
                    {"vipvalue", std::to_string(member.growth)},
                    {"nextvip", std::to_string(member.level + 1)},
                    {"needvalue", std::to_string(std::max<int64_t>(nextAt - member.growth, 0))}});
}

HttpServicePeer::Reply PaymentWorld::vipPage(const HttpServicePeer::Seen& request) {
  // Type "2" selects the growth page; any other value, or none, gets the privileges page.
  if (param(request, "type") == "2") {
    return page("红钻成长体系",
                "<div class=\"box\"><h3>红钻成长体系</h3><p>每充值1元获得1点成长值。</p>"
                "<p>成长值达到200、400、600……时红钻等级提升一级。</p><p>红钻到期后成长值每天减少5点。</p></div>");
  }
  return page("红钻特权",
              "<div class=\"box\"><h3>红钻特权</h3><p>专属红钻标识，房间内昵称高亮。</p>"
              "<p>每日登录赠送礼物，红钻专属座驾。</p><p>防踢、防禁言特权。</p></div>");
}

HttpServicePeer::Reply PaymentWorld::nobilityInfo(const HttpServicePeer::Seen& request) {
  Nobility n;
  {
    platform::MutexLock lock(mutex_);
    // count() guards at(), which would throw when the header is absent.
    const auto it = nobility_.find(world::param(
        request, "kuvkuv_id", request.headers.count("kuvkuv_id") ? request.headers.at("kuvkuv_id") : std::string()));
    // A user without a record keeps the defaults of Nobility: rank 0, no charges and 2000 to the
    // upgrade.
    if (it != nobility_.end()) n = it->second;
  }
  Json list = Json::array();
  // The list of grades is the same for every user and runs from the highest rank down.
  for (int rank = 1; rank <= 6; ++rank) {
    list.push_back({{"carimg", baseUrl_ + world::anchorPicturePath("car" + std::to_string(rank), false)},
                    {"carname", nobilityName(rank) + "座驾"},
                    {"level", std::to_string(rank)},
                    {"levelname", nobilityName(rank)}});
  }
  return world::ok({{"nobility",
                     {{"curr_banneret", std::to_string(n.rank)},
                      {"curr_month_charge", std::to_string(n.monthCharge)},
                      {"grades_charge", std::to_string(n.gradesCharge)},
                      {"upgrade_charge", std::to_string(n.upgradeCharge)}}},
                    {"noblist", list}});
}

void PaymentWorld::redDiamondPaid(const std::string& userId, int months) {
  platform::MutexLock lock(mutex_);
  auto& member = members_[userId];
  member.level = std::max(member.level, 1);
  // Two months add 200 growth. Repeated calls accumulate, while the expiry date is fixed and does
  // not move with the months.
  member.growth += int64_t{100} * months;
  member.expires = "2027-12-31";
}

void PaymentWorld::setNobility(const std::string& userId, int rank, int64_t monthCharge, int64_t gradesCharge,
                               int64_t upgradeCharge) {
  platform::MutexLock lock(mutex_);
  // Overwrites the whole record, so all four values must be passed even when one changes.
  nobility_[userId] = Nobility{rank, monthCharge, gradesCharge, upgradeCharge};
}

std::vector<PaymentWorld::KitOrder> PaymentWorld::orders() const {
  platform::MutexLock lock(mutex_);
  return orders_;
}

void PaymentWorld::creditCoins(const std::string& userId, int64_t coins) {
  std::function<void(const std::string&, int64_t)> ledger;
  {
    platform::MutexLock lock(mutex_);
    // The total is recorded even when no callback is configured; the callback is told only of
    // positive amounts.
    credited_[userId] += coins;
    ledger = setting_.credit;
  }
  if (ledger && coins > 0) ledger(userId, coins);
}

// Locks the mutex, so it cannot be used from code that already holds it. The caller passes its
// fields without oemid, which is put in front here, and their order matters.
bool PaymentWorld::signs(const std::vector<std::string>& fields, const std::string& sign) const {
  platform::MutexLock lock(mutex_);
  if (setting_.signingText.empty()) return true;
  std::vector<std::string> all{setting_.oemid};
  all.insert(all.end(), fields.begin(), fields.end());
  return sign == orderSignature(all, setting_.signingText);
}

int64_t PaymentWorld::creditedCoins(const std::string& userId) const {
  platform::MutexLock lock(mutex_);
  // Uses find so that asking about an unknown user gives 0 without adding an entry.
  const auto it = credited_.find(userId);
  return it == credited_.end() ? 0 : it->second;
}

PaymentWorld::Membership PaymentWorld::membershipOf(const std::string& userId) const {
  platform::MutexLock lock(mutex_);
  const auto it = members_.find(userId);
  return it == members_.end() ? Membership{} : it->second;
}

}  // namespace peers
