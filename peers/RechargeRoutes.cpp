/*
 * Serves five recharge routes from one in-memory RechargeWorld shared by the handlers. A request's
 * string parameters and headers are checked, the maps are changed under mutex_, and the result
 * goes back as JSON in an envelope whose state is "0" on success. placeOrder stores the user and
 * product under a new order number, and checkReceipt later finds the user to credit through that
 * number, so the order has to come first. The coins that a receipt, credit or exchangeBeans adds
 * are the same balance that spend lowers and fortune reports.
 */
#include "peers/RechargeRoutes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>

namespace peers {

namespace {

using Json = nlohmann::ordered_json;

// EVP_Digest sets length to 16 for MD5, so the result is 32 characters, high half of each byte
// first: 0xAF becomes "af".
std::string md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 0xF]);
  }
  return out;
}

// A missing key and a key with an empty value look the same to the callers.
std::string valueOf(const std::map<std::string, std::string>& map, const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? "" : it->second;
}

// A refusal is told only by the state inside the body; the reply's other fields keep their
// defaults.
HttpServicePeer::Reply answer(const std::string& state, const std::string& message, const Json& content) {
  HttpServicePeer::Reply reply;
  reply.body = HttpServicePeer::envelope(state, message, content.dump());
  return reply;
}

// The store's receipt fields ("key" = "value";). A receipt that is not text travels as base64.
std::string receiptField(const std::string& receipt, const std::string& key) {
  // The key enters the pattern unescaped, so it must hold no regex metacharacters. The hyphen in
  // "transaction-id" is literal outside brackets. The value ends at the first quote.
  const std::regex field("\"" + key + "\" = \"([^\"]*)\";");
  std::smatch match;
  if (std::regex_search(receipt, match, field)) return match[1].str();
  return "";
}

std::string base64Decoded(const std::string& text) {
  // Each 4 characters decode to 3 bytes, and the extra group leaves room to spare: 8 characters
  // get 9 bytes and use 6.
  std::string out((text.size() / 4 + 1) * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return "";
  // EVP_DecodeBlock counts "=" padding as zero bytes, so the text may end in one or two NULs,
  // which the field search passes over.
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

// Each field is followed by "|", the last one too: {"a", "b"} with the text "k" hashes "a|b|k".
// placeOrder builds its expected string in this same form, so the two must change together.
std::string orderSignature(const std::vector<std::string>& fields, const std::string& signingText) {
  std::string text;
  for (const auto& field : fields) text += field + "|";
  return md5Hex(text + signingText);
}

void RechargeWorld::credit(const std::string& userId, int64_t coins) {
  platform::MutexLock lock(mutex_);
  coins_[userId] += coins;
}

void RechargeWorld::setBeans(const std::string& userId, int64_t beans) {
  platform::MutexLock lock(mutex_);
  beans_[userId] = beans;
}

int64_t RechargeWorld::beansOf(const std::string& userId) const {
  platform::MutexLock lock(mutex_);
  const auto it = beans_.find(userId);
  return it == beans_.end() ? kStartingBeans : it->second;
}

// The user comes from the request's header, while placeOrder takes it from the parameters.
HttpServicePeer::Reply RechargeWorld::exchangeBeans(const HttpServicePeer::Seen& request) {
  const std::string userId = valueOf(request.headers, "kuvkuv_id");
  const std::string text = valueOf(request.params, "count");
  // Only plain digits pass, so signs and spaces are refused, and the limit of 12 digits keeps
  // std::stoll from overflowing. Rejected text becomes 0 and gets the 402 answer below.
  const bool digits = !text.empty() && text.size() <= 12 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int64_t count = digits ? std::stoll(text) : 0;
  if (valueOf(request.params, "type") != "1" || count <= 0) return answer("402", "兑换数量错误", Json::object());
  platform::MutexLock lock(mutex_);
  // Inserts the starting beans only for a user not seen before; an existing balance stays, even
  // one of 0.
  const auto it = beans_.try_emplace(userId, kStartingBeans).first;
  if (count > it->second) return answer("403", "KuvKuv豆不足", Json::object());
  it->second -= count;
  // Integer division drops the remainder: 100 beans give 10 coins, and 25 give 2. The answer
  // carries this gain, not the new balance.
  const int64_t gained = count / kBeansPerCoin;
  coins_[userId] += gained;
  return answer("0", "", Json{{"coins", std::to_string(gained)}});
}

void RechargeWorld::setReceiptCredited(std::function<void(const std::string&, const std::string&)> told) {
  platform::MutexLock lock(mutex_);
  receiptCredited_ = std::move(told);
}

// These three members are const, so they can be read without mutex_.
RechargeWorld::RechargeWorld(std::string signingText, std::string oemid)
    : signingText_(std::move(signingText)), oemid_(std::move(oemid)), products_(defaultCoinProducts()) {}

std::vector<RechargeWorld::Product> RechargeWorld::defaultCoinProducts() {
  return {
      {"com.kuvkuv.coins.6", "6", 4200}, {"com.kuvkuv.coins.30", "30", 21000}, {"com.kuvkuv.coins.98", "98", 68600}};
}

// Replaces states still waiting from an earlier call instead of adding to them.
void RechargeWorld::scriptReceiptStates(std::deque<std::string> states) {
  platform::MutexLock lock(mutex_);
  scriptedStates_ = std::move(states);
}

void RechargeWorld::failPriceLists(int count) {
  platform::MutexLock lock(mutex_);
  failPriceLists_ = count;
}

int64_t RechargeWorld::coinsOf(const std::string& userId) const {
  platform::MutexLock lock(mutex_);
  const auto it = coins_.find(userId);
  return it == coins_.end() ? 0 : it->second;
}

// Looks up with find so that asking about an unknown transaction adds no entry.
int RechargeWorld::creditsOf(const std::string& transactionId) const {
  platform::MutexLock lock(mutex_);
  const auto it = credits_.find(transactionId);
  return it == credits_.end() ? 0 : it->second;
}

int RechargeWorld::checksOf(const std::string& transactionId) const {
  platform::MutexLock lock(mutex_);
  const auto it = checks_.find(transactionId);
  return it == checks_.end() ? 0 : it->second;
}

std::map<std::string, int> RechargeWorld::credits() const {
  platform::MutexLock lock(mutex_);
  std::map<std::string, int> out;
  for (const auto& [transaction, count] : credits_) {
    if (count > 0) out[transaction] = count;
  }
  return out;
}

// Includes checks whose receipt had no transaction id, so it can exceed the sum of the
// per-transaction counts.
int RechargeWorld::receiptChecks() const {
  platform::MutexLock lock(mutex_);
  return receiptChecks_;
}

// Counts only orders whose signature was accepted.
int RechargeWorld::ordersPlaced() const {
  platform::MutexLock lock(mutex_);
  return ordersPlaced_;
}

int RechargeWorld::priceLists() const {
  platform::MutexLock lock(mutex_);
  return priceLists_;
}

HttpServicePeer::Reply RechargeWorld::priceList() {
  platform::MutexLock lock(mutex_);
  // Counted before the refusal below, so refused requests are included. After failPriceLists(2),
  // two requests are refused and the third gets the list.
  ++priceLists_;
  if (failPriceLists_ > 0) {
    --failPriceLists_;
    return answer("401", "价格列表暂不可用", Json::object());
  }
  Json iap = Json::object();
  // Keyed by price, so two products with one price would collide and the later would win. An entry
  // reads "6": ["com.kuvkuv.coins.6", "4200"], with the coins as text.
  for (const auto& p : products_) iap[p.price] = Json::array({p.productId, std::to_string(p.coins)});
  const Json diamonds = Json::array({Json::array({"30", "g1", "1个月", "红钻会员", kRedDiamondProduct}),
                                     Json::array({"88", "g3", "3个月", "赠送100成长值", kRedDiamondProduct3}),
                                     Json::array({"300", "g12", "12个月", "赠送500成长值", kRedDiamondProduct12})});
  // Phone-card values per operator's pay type.
  const Json phoneCards = {{"8", Json::array({"10", "20", "30", "50", "100", "300"})},
                           {"20", Json::array({"20", "30", "50"})},
                           {"36", Json::array({"50", "100"})}};
  const Json content = {{"1", Json::array({"10", "30", "50", "100"})},
                        {"2", phoneCards},
                        {"3", iap},
                        {"5", diamonds},
                        {"6", diamonds},
                        {"7", Json::array({"10", "30"})}};
  return answer("0", "", content);
}

HttpServicePeer::Reply RechargeWorld::placeOrder(const HttpServicePeer::Seen& request) {
  const std::string type = valueOf(request.params, "type");
  const std::string productId = valueOf(request.params, "product_id");
  const std::string paytype = valueOf(request.params, "paytype");
  const std::string userId = valueOf(request.params, "kuvkuv_id");
  const std::string sign = valueOf(request.params, "sign");
  // The field order is part of the signature: oemid, type, paytype, product, user, then the
  // signing text. A missing parameter is signed as an empty string but keeps its separator.
  const std::string expected =
      md5Hex(oemid_ + "|" + type + "|" + paytype + "|" + productId + "|" + userId + "|" + signingText_);
  platform::MutexLock lock(mutex_);
  // An empty signing text refuses every order, even one whose sign matches. The comparison is
  // exact, so the hex must be lower case.
  if (signingText_.empty() || sign != expected) return answer("301", "订单签名错误", Json::object());
  ++ordersPlaced_;
  // The counter starts at 1, giving "IAP100001" first, and it advances under the lock, so no two
  // orders share a number.
  const std::string orderNo = "IAP" + std::to_string(100000 + nextOrder_++);
  orders_[orderNo] = Order{userId, productId};
  return answer("0", "", Json{{"orderno", orderNo}});
}

HttpServicePeer::Reply RechargeWorld::checkReceipt(const HttpServicePeer::Seen& request) {
  std::string receipt = valueOf(request.params, "receipt");
  // A receipt without a readable transaction id is taken as base64. If decoding fails too, the
  // receipt is empty and ends in the 204 answer, unless a scripted state comes first.
  if (receiptField(receipt, "transaction-id").empty()) receipt = base64Decoded(receipt);
  const std::string transaction = receiptField(receipt, "transaction-id");
  const std::string productId = receiptField(receipt, "product-id");
  const std::string orderNo = valueOf(request.params, "orderno");
  platform::MutexLock lock(mutex_);
  // Both counters rise before anything is decided, so scripted, invalid and repeated checks count
  // as well.
  ++receiptChecks_;
  if (!transaction.empty()) ++checks_[transaction];
  // A scripted state is used up before the receipt is examined and credits nothing, so the same
  // receipt can still be credited by a later check.
  if (!scriptedStates_.empty()) {
    const std::string state = scriptedStates_.front();
    scriptedStates_.pop_front();
    return answer(state, "凭证验证失败", Json::object());
  }
  if (transaction.empty() || productId != valueOf(request.params, "product_id")) {
    return answer("204", "凭证无效", Json::object());
  }
  // The test and the mark below happen under one lock, so two simultaneous checks of one
  // transaction cannot both credit it.
  if (credits_[transaction] > 0) return answer("201", "该凭证已验证", Json::object());
  const auto product =
      std::find_if(products_.begin(), products_.end(), [&](const Product& p) { return p.productId == productId; });
  const auto order = orders_.find(orderNo);
  const std::string userId = order != orders_.end() ? order->second.userId : "";
  // A product outside products_, such as a red-diamond one, adds no coins, yet its transaction is
  // still marked and the callback is told.
  if (product != products_.end()) coins_[userId] += product->coins;
  credits_[transaction] = 1;
  // Runs with mutex_ held, so the callback must not call this object's locking methods.
  if (receiptCredited_) receiptCredited_(userId, productId);
  // Reports the user's whole balance after the credit, unlike exchangeBeans, which reports the
  // gain.
  return answer("0", "", Json{{"coins", std::to_string(coins_[userId])}});
}

bool RechargeWorld::spend(const std::string& userId, int64_t coins) {
  platform::MutexLock lock(mutex_);
  auto& balance = coins_[userId];
  // A negative amount is refused because subtracting it would raise the balance. Spending 0 or the
  // exact balance succeeds.
  if (coins < 0 || balance < coins) return false;
  balance -= coins;
  return true;
}

// Takes no lock itself, since coinsOf and beansOf each lock mutex_. The two amounts are read one
// after the other.
HttpServicePeer::Reply RechargeWorld::fortune(const HttpServicePeer::Seen& request) {
  const std::string userId = valueOf(request.headers, "kuvkuv_id");
  const int64_t coins = coinsOf(userId);
  return answer("0", "", Json{{"coins", std::to_string(coins)}, {"peas", std::to_string(beansOf(userId))}});
}

// Each handler holds its own shared_ptr copy, which keeps the world alive as long as the peer
// keeps the handlers.
void installRechargeRoutes(HttpServicePeer& peer, const std::shared_ptr<RechargeWorld>& world) {
  peer.setHandler("/pay/paygradslist.do", [world](const HttpServicePeer::Seen&) { return world->priceList(); });
  peer.setHandler("/pay/iosiappay.do", [world](const HttpServicePeer::Seen& r) { return world->placeOrder(r); });
  peer.setHandler("/system/checkreceipt.do",
                  [world](const HttpServicePeer::Seen& r) { return world->checkReceipt(r); });
  peer.setHandler("/user/fortune.do", [world](const HttpServicePeer::Seen& r) { return world->fortune(r); });
  peer.setHandler("/user/changepeas2coins.do",
                  [world](const HttpServicePeer::Seen& r) { return world->exchangeBeans(r); });
}

}  // namespace peers
