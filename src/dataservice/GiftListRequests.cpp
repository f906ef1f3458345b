/*
 * Builds the two gift requests and turns their replies into GiftItem records. Each request joins
 * an address, the caller's target and handlers, and a lambda that runs the matching parser on the
 * reply's content and moves what it gives into the untyped result array. The catalogue arrives
 * there as a single object holding its gifts, the package as one entry per gift. The parsers
 * depend on nothing but the JSON passed in.
 */
#include "dataservice/GiftListRequests.h"

#include <nlohmann/json.hpp>

#include "dataservice/CatalogueRequest.h"
#include "dataservice/JsonReading.h"

using R = JsonReading;
using CR = CatalogueRequest;

std::optional<GiftCatalogueReply> GiftListRequests::parseGiftRecourceRequestData(const Json& content) {
  const Json* categories = CR::listOf(content, "list");
  // A reply without a list is not an empty catalogue: nullopt leaves the result array empty, which
  // tells the caller that its own catalogue is current.
  if (!categories) return std::nullopt;
  GiftCatalogueReply reply;
  reply.timestamp = R::text(content, "timestmap");
  reply.superGiftPrefix = R::text(content, "super_gift_prefix");
  reply.superGiftSuffix = R::text(content, "super_gift_suffix");
  for (const auto& category : *categories) {
    const Json* gifts = CR::listOf(category, "list");
    // A category without a list is passed over, and the ones after it are still read.
    if (!gifts) continue;
    const std::string categoryId = R::text(category, "id");
    const std::string categoryName = R::text(category, "name");
    for (const auto& element : *gifts) {
      GiftItem gift;
      gift.gift_Cid = categoryId;
      gift.gift_Cname = categoryName;
      gift.gift_Desc = R::text(element, "desc");
      gift.gift_baseGoodId = R::text(element, "base_good_id");
      gift.gift_goodId = R::text(element, "good_id");
      gift.gift_isSuper = R::text(element, "is_super");
      gift.gift_Name = R::text(element, "name");
      gift.gift_Pack = R::text(element, "pack");
      gift.gift_Price = R::text(element, "price");
      gift.gift_Unit = R::text(element, "unit");
      gift.gift_Icon = R::text(element, "url");
      reply.gifts.push_back(std::move(gift));
    }
  }
  return reply;
}

std::vector<GiftItem> GiftListRequests::parsePackgiftRecourceRequestData(const Json& content) {
  std::vector<GiftItem> gifts;
  const Json* list = CR::listOf(content, "list");
  if (!list) return gifts;
  const std::string tabName = R::text(content, "tab_name");
  for (const auto& element : *list) {
    // gift_Desc and gift_isSuper are not set here and so stay absent; description() prints them as
    // "(null)".
    GiftItem gift;
    gift.gift_Cid = GiftItem::kPackageCategoryId;
    gift.gift_Cname = tabName;
    gift.gift_EndTime = R::text(element, "end_time");
    gift.gift_Num = R::integer(element, "goods_count");
    // The ids come under other keys than in the catalogue, "base_goods_id" for "base_good_id" and
    // "m_i64ID" for "good_id", so the two loops cannot share one reader.
    gift.gift_baseGoodId = R::text(element, "base_goods_id");
    gift.gift_goodId = R::text(element, "m_i64ID");
    gift.gift_Name = R::text(element, "name");
    gift.gift_Unit = R::text(element, "unit");
    gift.gift_Icon = R::text(element, "url");
    gift.gift_InLiveRoom = R::boolean(element, "isShowVideoArea");
    gift.gift_Toast = R::text(element, "succ_tips");
    gifts.push_back(std::move(gift));
  }
  return gifts;
}

int32_t GiftListRequests::requestGiftListSendTimestamp(const std::string& timestamp, Target t, ResponseHandler s,
                                                       ResponseHandler f) {
  // The stamp is the server's own text; it is still encoded, so that no reply can reshape the URL.
  auto item = CR::make(CR::urlWithPath("room/getgiftlist.do?timestamp=" + CR::q(timestamp)), std::move(t), std::move(s),
                       std::move(f), [](const Json& content, std::vector<std::any>& out) {
                         if (auto reply = parseGiftRecourceRequestData(content)) out.emplace_back(std::move(*reply));
                       });
  item->cachePolicy = 0;
  return CR::send(item);
}

int32_t GiftListRequests::requestPackageGiftInfoSendtarget(Target t, ResponseHandler s, ResponseHandler f) {
  auto item = CR::make(CR::urlWithPath("user/getpackagegiftinfo.do"), std::move(t), std::move(s), std::move(f),
                       [](const Json& content, std::vector<std::any>& out) {
                         // The returned vector lives until the loop ends, so its gifts can be
                         // moved out.
                         for (auto& gift : parsePackgiftRecourceRequestData(content)) out.emplace_back(std::move(gift));
                       });
  item->cachePolicy = 0;
  return CR::send(item);
}
