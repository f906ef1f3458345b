// The gift area: the gift catalogue (two categories, three super gifts whose archives hold real
// GIFs drawn here), the gifts' icons and archives, and the user's package gifts.
#include <map>
#include <memory>
#include <string>

#include "peers/FileReply.h"
#include "peers/world/GiftArt.h"
#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

namespace {

using Json = nlohmann::ordered_json;

// The catalogue's stamp: a client that sent it holds this catalogue.
constexpr char kCatalogueStamp[] = "20261217";

struct WorldGift {
  int id;
  const char* name;
  int price;
  bool super;
};

const WorldGift kOrdinary[] = {
    {101, "玫瑰", 100, false}, {102, "掌声", 200, false}, {103, "么么哒", 500, false}, {104, "棒棒糖", 1000, false}};
const WorldGift kLuxury[] = {{201, "爱心", 10000, true}, {202, "星光", 50000, true}, {203, "钻石", 100000, true}};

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

template <size_t N>
Json categoryJson(const char* id, const char* name, const WorldGift (&gifts)[N], const std::string& baseUrl) {
  Json list = Json::array();
  for (const auto& gift : gifts) list.push_back(giftJson(gift, baseUrl));
  return {{"id", id}, {"name", name}, {"list", list}};
}

Json packageJson(const std::string& baseUrl) {
  Json list = Json::array();
  list.push_back({{"end_time", "2026-12-31 23:59:59"},
                  {"goods_count", 10},
                  {"base_goods_id", "301"},
                  {"m_i64ID", "9001"},
                  {"name", "每日票"},
                  {"unit", "张"},
                  {"url", baseUrl + "/gift/icon/301.png"},
                  {"isShowVideoArea", true},
                  {"succ_tips", "投票成功，谢谢支持"}});
  list.push_back({{"end_time", "2026-12-20 23:59:59"},
                  {"goods_count", 3},
                  {"base_goods_id", "101"},
                  {"m_i64ID", "9002"},
                  {"name", "玫瑰"},
                  {"unit", "朵"},
                  {"url", baseUrl + "/gift/icon/101.png"},
                  {"isShowVideoArea", false},
                  {"succ_tips", "玫瑰已送出"}});
  return {{"tab_name", "背包"}, {"list", list}};
}

// The archives, drawn once when the routes are installed.
std::shared_ptr<const std::map<std::string, std::string>> makeArchives() {
  auto archives = std::make_shared<std::map<std::string, std::string>>();
  for (const auto& gift : kLuxury) (*archives)[std::to_string(gift.id) + ".zip"] = world::superGiftArchive(gift.id);
  return archives;
}

}  // namespace

void installGiftRoutes(WorldContext& context) {
  const std::string baseUrl = context.http.baseUrl();
  context.http.setHandler("/room/getgiftlist.do", [baseUrl](const HttpServicePeer::Seen& request) {
    if (world::param(request, "timestamp") == kCatalogueStamp) return world::ok({{"list", Json::array()}});
    Json content = {{"timestmap", kCatalogueStamp},
                    {"super_gift_prefix", baseUrl + "/gift/archive/"},
                    {"super_gift_suffix", ".zip"},
                    {"list", Json::array()}};
    content["list"].push_back(categoryJson("1", "热门", kOrdinary, baseUrl));
    content["list"].push_back(categoryJson("2", "豪华", kLuxury, baseUrl));
    return world::ok(content);
  });
  context.http.setHandler("/user/getpackagegiftinfo.do",
                          [baseUrl](const HttpServicePeer::Seen&) { return world::ok(packageJson(baseUrl)); });
  context.http.setHandler("/gift/icon/*", [](const HttpServicePeer::Seen& request) {
    const std::string name = request.path.substr(std::string("/gift/icon/").size());
    HttpServicePeer::Reply reply;
    reply.contentType = "image/png";
    reply.body = world::giftIconPng(std::atoi(name.c_str()));
    return reply;
  });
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
