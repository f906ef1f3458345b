/*
 * Builds the JSON replies of the loopback service and reads its request fields. Route handlers
 * take their input through param and pageOf, and wrap what they answer in ok or refused, which
 * share one envelope of state, message and content. Numbers travel as JSON strings throughout
 * these helpers.
 */
#include "peers/world/WorldReplies.h"

#include <cctype>
#include <cstdlib>

namespace peers::world {

HttpServicePeer::Reply ok(const nlohmann::ordered_json& content) {
  HttpServicePeer::Reply reply;
  reply.body = nlohmann::ordered_json{{"state", "0"}, {"message", ""}, {"content", content}}.dump();
  return reply;
}

HttpServicePeer::Reply refused(int state, const std::string& message) {
  HttpServicePeer::Reply reply;
  // Same three keys as a success, but with a null content.
  reply.body =
      nlohmann::ordered_json{{"state", std::to_string(state)}, {"message", message}, {"content", nullptr}}.dump();
  return reply;
}

std::string param(const HttpServicePeer::Seen& request, const std::string& name, const std::string& fallback) {
  const auto it = request.params.find(name);
  return it == request.params.end() ? fallback : it->second;
}

int pageOf(const HttpServicePeer::Seen& request) {
  const std::string text = param(request, "page", "1");
  char* end = nullptr;
  const long page = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number from 1 to 99999: "3" gives 3, while "3x", "0", "" and "100000"
  // all give 1. The upper bound also keeps callers' page arithmetic small.
  return end != text.c_str() && *end == '\0' && page >= 1 && page < 100000 ? static_cast<int>(page) : 1;
}

nlohmann::ordered_json pageInfo(int page, int totalPages) {
  return {{"curpage", std::to_string(page)}, {"totalpage", std::to_string(totalPages)}};
}

std::string anchorPicturePath(const std::string& anchorId, bool large) {
  return "/pic/anchor/" + anchorId + (large ? "_hd" : "") + ".png";
}

nlohmann::ordered_json roomJson(const WorldRoom& room, const std::string& baseUrl) {
  nlohmann::ordered_json ranks = nlohmann::ordered_json::array();
  // A room without a positive week rank keeps an empty array here, not a missing key.
  if (room.weekRank > 0) ranks.push_back({{"rank", std::to_string(room.weekRank)}, {"gifturl", ""}});
  return {{"roomid", std::to_string(room.roomId)},
          {"roomname", room.name},
          {"kuvkuv_id", room.anchorId},
          {"nickname", room.anchorName},
          {"imgurl", baseUrl + anchorPicturePath(room.anchorId, false)},
          // Every fifth room has no large picture: the lists load the small one.
          {"imgurl_hd", room.roomId % 5 == 0 ? "" : baseUrl + anchorPicturePath(room.anchorId, true)},
          {"online", std::to_string(room.online)},
          {"micnum", std::to_string(room.mics)},
          {"ranklist", ranks}};
}

std::string percentEscaped(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // The unsigned value keeps isalnum defined and the shift below within the table: byte 0xE4
    // gives indexes 14 and 4, so "%E4".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace peers::world
