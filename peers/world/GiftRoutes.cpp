// The gift area: the gift catalogue (two categories, three super gifts whose archives hold real
// GIFs drawn here), the gifts' icons and archives, and the user's package gifts.
#include <map>
#include <memory>
#include <string>

#include "peers/FileReply.h"
#include "peers/world/GiftArt.h"
#include "peers/world/GiftLedger.h"
#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

namespace {

using Json = nlohmann::ordered_json;

// The catalogue's stamp: a client that sent it holds this catalogue.
constexpr char kCatalogueStamp[] = "20261217";

// The price is in coins and is what worldGiftPrice returns to the ledger, so the price shown and
// the price charged come from the same entry.
struct WorldGift {
  int id;
  const char* name;
  int price;
  bool super;
};

const WorldGift kOrdinary[] = {
    {101, "玫瑰", 100, false}, {102, "掌声", 200, false}, {103, "么么哒", 500, false}, {104, "棒棒糖", 1000, false}};
// makeArchives draws from this list and not from the super flag. A super gift added to the
// ordinary list would be announced as super but have no archive to download.
const WorldGift kLuxury[] = {{201, "爱心", 10000, true}, {202, "星光", 50000, true}, {203, "钻石", 100000, true}};

// Numbers go out as strings. The good_id is the base id plus 5000, so gift 101 is listed as
// "5101", while its icon address and its price look-up keep using 101.
Json giftJson(const WorldGift& gift, const std::string& baseUrl) {
  const std::string id = std::to_string(gift.id);
  return {{"desc", std::string(gift.name) + "，送给喜欢的主播"},
          {"base_good_id", id},
          {"good_id", std::to_string(5000 + gift.id)},
          {"is_super", gift.super ? "1" : "0"},
          {"name", gift.name},
          {"pack", "1"},
          {"price", std::to_string(gift.price)},
          {"unit", "个"},
          {"url", baseUrl + "/gift/icon/" + id + ".png"}};
}

// N is deduced from the array, so lists of different lengths (four ordinary gifts, three luxury
// ones) share this code without a separate count.
template <size_t N>
Json categoryJson(const char* id, const char* name, const WorldGift (&gifts)[N], const std::string& baseUrl) {
  Json list = Json::array();
  for (const auto& gift : gifts) list.push_back(giftJson(gift, baseUrl));
  return {{"id", id}, {"name", name}, {"list", list}};
}

// The user's package: what the ledger leaves them of the starting package.
Json packageJson(const std::string& baseUrl, const GiftLedger* ledger, const std::string& userId) {
  // A gift that is used up stays in the list with a count of 0, because the loop runs over the
  // starting package and not over what is left.
  Json list = Json::array();
  for (const auto& g : GiftLedger::startingPackage()) {
    const std::string base = std::to_string(g.baseGiftId);
    std::string icon = baseUrl;
    icon.append("/gift/icon/").append(base).append(".png");
    // Without a ledger the starting counts are shown. With one, each count is read under its own
    // lock, so a gift sent meanwhile may show in one entry and not in an earlier one.
    list.push_back({{"end_time", g.endTime},
                    {"goods_count", ledger ? ledger->packageCount(userId, g.goodsId) : g.count},
                    {"base_goods_id", base},
                    {"m_i64ID", std::to_string(g.goodsId)},
                    {"name", g.name},
                    {"unit", g.unit},
                    {"url", icon},
                    {"isShowVideoArea", g.inLiveRoom},
                    {"succ_tips", g.tip}});
  }
  return {{"tab_name", "背包"}, {"list", list}};
}

// The archives, drawn once when the routes are installed.
std::shared_ptr<const std::map<std::string, std::string>> makeArchives() {
  // Keyed by the file name a client asks for, such as "201.zip". The map is const once returned,
  // so request handlers can read it at the same time without a lock.
  auto archives = std::make_shared<std::map<std::string, std::string>>();
  for (const auto& gift : kLuxury) (*archives)[std::to_string(gift.id) + ".zip"] = world::superGiftArchive(gift.id);
  return archives;
}

}  // namespace

// Expects the base id (101), not the good_id of the catalogue (5101). Goods that exist only in the
// package, such as base id 301, give none, and payForGift then refuses them.
std::optional<int64_t> worldGiftPrice(int baseGiftId) {
  for (const auto& gift : kOrdinary) {
    if (gift.id == baseGiftId) return gift.price;
  }
  for (const auto& gift : kLuxury) {
    if (gift.id == baseGiftId) return gift.price;
  }
  return std::nullopt;
}

// The handlers run after this function has returned, so they capture copies of the base address
// and the ledger pointer instead of a reference to the context.
void installGiftRoutes(WorldContext& context) {
  const std::string baseUrl = context.http.baseUrl();
  // A song request is paid with one 么么哒.
  context.http.setInitValues({{"songgift", "103"}});
  context.http.setHandler("/room/getgiftlist.do", [baseUrl](const HttpServicePeer::Seen& request) {
    // A client with the current stamp gets an empty list, meaning nothing new. Any change to the
    // gifts or prices needs a new stamp, or such clients go on showing the old ones.
    if (world::param(request, "timestamp") == kCatalogueStamp) return world::ok({{"list", Json::array()}});
    // Prefix, base id and suffix together form the archive address: 201 gives
    // "/gift/archive/201.zip", whose last part is the key used in makeArchives.
    Json content = {{"timestmap", kCatalogueStamp},
                    {"super_gift_prefix", baseUrl + "/gift/archive/"},
                    {"super_gift_suffix", ".zip"},
                    {"list", Json::array()}};
    content["list"].push_back(categoryJson("1", "热门", kOrdinary, baseUrl));
    content["list"].push_back(categoryJson("2", "豪华", kLuxury, baseUrl));
    return world::ok(content);
  });
  context.http.setHandler("/user/getpackagegiftinfo.do",
                          [baseUrl, ledger = context.gifts](const HttpServicePeer::Seen& request) {
                            const auto id = request.headers.find("kuvkuv_id");
                            // The header must hold the decimal user id, since the cashier books
                            // package gifts under std::to_string of it. A request without the
                            // header is answered for the empty id.
                            const std::string userId = id != request.headers.end() ? id->second : std::string();
                            return world::ok(packageJson(baseUrl, ledger.get(), userId));
                          });
  context.http.setHandler("/gift/icon/*", [](const HttpServicePeer::Seen& request) {
    const std::string name = request.path.substr(std::string("/gift/icon/").size());
    HttpServicePeer::Reply reply;
    reply.contentType = "image/png";
    // atoi stops at the first non-digit, so "101.png" gives 101. A name that starts with no number
    // gives 0, which still yields a picture rather than a 404.
    reply.body = world::giftIconPng(std::atoi(name.c_str()));
    return reply;
  });
  // The archives are built while this capture is initialised, so requests only look them up.
  context.http.setHandler("/gift/archive/*", [archives = makeArchives()](const HttpServicePeer::Seen& request) {
    const std::string name = request.path.substr(std::string("/gift/archive/").size());
    const auto it = archives->find(name);
    if (it == archives->end()) {
      HttpServicePeer::Reply missing;
      missing.status = 404;
      missing.contentType = "text/plain";
      missing.body = "no such archive";
      return missing;
    }
    return fileReply(request, it->second, "\"" + name + "-1\"");
  });
}

}  // namespace peers
