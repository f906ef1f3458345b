#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/CatalogueArea.h"
#include "dataservice/GiftItem.h"

// A new gift catalogue as the server sends it: its time stamp, the two halves of a super gift's
// archive address, and every gift in category order and, inside a category, in list order (each
// carrying its category's id and name). Built on the request's thread, read on the main thread.
struct GiftCatalogueReply {
  std::string timestamp;
  std::string superGiftPrefix;
  std::string superGiftSuffix;
  std::vector<GiftItem> gifts;
};

// The gift requests: the catalogue (answered with a new catalogue, or with none when the
// client's is current) and the user's package gifts. Both GET, never cached.
class GiftListRequests : public CatalogueArea {
 public:
  using Json = nlohmann::ordered_json;

  // "room/getgiftlist.do?timestamp=<stamp>". The success callable's returnDataArray holds one
  // GiftCatalogueReply when the reply's "list" holds categories, else nothing.
  static int32_t requestGiftListSendTimestamp(const std::string& timestamp, Target target, ResponseHandler successSEL,
                                              ResponseHandler failSEL);
  // "user/getpackagegiftinfo.do". returnDataArray holds one GiftItem per package gift, in order.
  static int32_t requestPackageGiftInfoSendtarget(Target target, ResponseHandler successSEL, ResponseHandler failSEL);

  // The parsers' readings of a reply's "content" (tests).
  static std::optional<GiftCatalogueReply> parseGiftRecourceRequestData(const Json& content);
  static std::vector<GiftItem> parsePackgiftRecourceRequestData(const Json& content);
};
