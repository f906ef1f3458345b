/*
 * Turns an HTTP peer into one that answers badly in a single chosen way. makeHostile selects the
 * mode: seven modes fill in one Reply that the three start-up paths and the default then share,
 * while the wrong-type and null modes install a body for each path and return early. No state is
 * kept here; the effect lies wholly in the peer passed in. A caller can walk the modes with
 * allHostileHttpModes and label them with nameOf.
 */
#include "peers/HostileHttp.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace peers {

namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kDeepLevels = 100000;
constexpr size_t kHugeBytes = size_t{8} << 20;
constexpr size_t kLongNameBytes = size_t{1} << 20;

HttpServicePeer::Reply jsonReply(std::string body) {
  HttpServicePeer::Reply reply;
  reply.body = std::move(body);
  return reply;
}

// The wrong kind of value in every field the start-up reads: the init answer, the
// room-query server list (with ports that do not fit) and an index page.
void installWrongTypes(HttpServicePeer& peer) {
  const Json object = {{"a", 1}};
  const Json list = Json::array({1, 2});
  const Json init = {{"base_url", object}, {"gs", list},         {"is_login", object},
                     {"guest_id", object}, {"guest_name", list}, {"web_ver", object}};
  peer.setReply("/system/init.do", jsonReply(HttpServicePeer::envelope("0", "", init.dump())));
  // Neither port fits 16 bits: cut down without a range check, 70000 would become 4464 and -1
  // would become 65535.
  const Json servers = {{"isp_type", object},
                        {"cqs", Json::array({{{"address", "127.0.0.1"}, {"port", "70000"}, {"ispType", "0"}},
                                             {{"address", list}, {"port", object}, {"ispType", list}},
                                             {{"address", "127.0.0.1"}, {"port", "-1"}, {"ispType", "0"}}})}};
  peer.setReply("/system/getserver.do", jsonReply(HttpServicePeer::envelope("0", "", servers.dump())));
  // One room that can be chosen, with a name far longer than a line.
  const Json index = {{"list", Json::array({{{"roomid", object}, {"roomname", list}, {"online", object}},
                                            {{"roomid", "12ab"}, {"roomname", "not a number"}},
                                            {{"roomid", list}},
                                            {{"roomid", "77"}, {"roomname", std::string(kLongNameBytes, 'n')}}})}};
  // "12ab" starts with digits, so a lenient parse such as std::stoi reads 12 where a strict one
  // refuses it. Only "77" is a plain number.
  peer.setReply("/index/getindex.do", jsonReply(HttpServicePeer::envelope("0", "", index.dump())));
  peer.setDefaultReply(jsonReply(HttpServicePeer::envelope("0", "", object.dump())));
}

// The named paths keep a normal envelope with nulls inside the content, including a bare null
// beside the room object in the list. The default reply is written by hand because there the
// envelope's own fields are null too.
void installNulls(HttpServicePeer& peer) {
  const Json init = {{"base_url", nullptr}, {"gs", nullptr}, {"is_login", nullptr}, {"guest_id", nullptr}};
  peer.setReply("/system/init.do", jsonReply(HttpServicePeer::envelope("0", "", init.dump())));
  const Json servers = {{"isp_type", nullptr},
                        {"cqs", Json::array({{{"address", nullptr}, {"port", nullptr}, {"ispType", nullptr}}})}};
  peer.setReply("/system/getserver.do", jsonReply(HttpServicePeer::envelope("0", "", servers.dump())));
  const Json index = {{"list", Json::array({{{"roomid", nullptr}, {"roomname", nullptr}}, nullptr})}};
  peer.setReply("/index/getindex.do", jsonReply(HttpServicePeer::envelope("0", "", index.dump())));
  peer.setDefaultReply(jsonReply(R"({"state":null,"message":null,"content":null})"));
}

}  // namespace

// Kept by hand: a new enumerator must be added here as well as to both switches, and the compiler
// does not notice if this list lacks it.
std::vector<HostileHttpMode> allHostileHttpModes() {
  return {HostileHttpMode::kDeepNesting,  HostileHttpMode::kHugeBody,  HostileHttpMode::kWrongTypes,
          HostileHttpMode::kNulls,        HostileHttpMode::kTruncated, HostileHttpMode::kSlowDrip,
          HostileHttpMode::kRedirectLoop, HostileHttpMode::kNotJson,   HostileHttpMode::kInvalidUtf8};
}

std::string nameOf(HostileHttpMode mode) {
  switch (mode) {
    case HostileHttpMode::kDeepNesting:
      return "deep-nesting";
    case HostileHttpMode::kHugeBody:
      return "huge-body";
    case HostileHttpMode::kWrongTypes:
      return "wrong-types";
    case HostileHttpMode::kNulls:
      return "nulls";
    case HostileHttpMode::kTruncated:
      return "truncated";
    case HostileHttpMode::kSlowDrip:
      return "slow-drip";
    case HostileHttpMode::kRedirectLoop:
      return "redirect-loop";
    case HostileHttpMode::kNotJson:
      return "not-json";
    case HostileHttpMode::kInvalidUtf8:
      return "invalid-utf8";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

void makeHostile(HttpServicePeer& peer, HostileHttpMode mode) {
  HttpServicePeer::Reply reply;
  switch (mode) {
    case HostileHttpMode::kDeepNesting:
      // The brackets balance, so this is valid JSON and only its depth is unusual. It is joined as
      // text because Json's dump() recurses once per level and could exhaust the stack here.
      reply.body = R"({"state":"0","message":"","content":{"list":)" + std::string(kDeepLevels, '[') +
                   std::string(kDeepLevels, ']') + "}}";
      break;
    case HostileHttpMode::kHugeBody:
      // Well-formed too: 8388608 letters in the message, so size is the only difficulty.
      reply.body = R"({"state":"0","message":")" + std::string(kHugeBytes, 'x') + R"(","content":{}})";
      break;
    case HostileHttpMode::kWrongTypes:
      installWrongTypes(peer);
      return;
    case HostileHttpMode::kNulls:
      installNulls(peer);
      return;
    case HostileHttpMode::kTruncated:
      reply.truncate = true;
      break;
    case HostileHttpMode::kSlowDrip:
      // The text stops before the value of "content", so what arrives is never a complete JSON
      // document, however long the client waits.
      reply.body = R"({"state":"0","content":)";
      reply.dripEvery = std::chrono::milliseconds(200);
      break;
    case HostileHttpMode::kRedirectLoop:
      // Every path sends the client back to the same path.
      reply.status = 302;
      reply.headers = {{"Location", "/system/init.do"}};
      reply.body = "";
      break;
    case HostileHttpMode::kNotJson:
      reply.contentType = "text/html";
      reply.body = "<html><body>502 Bad Gateway</body></html>";
      break;
    case HostileHttpMode::kInvalidUtf8:
      // Written as a literal since Json's dump() throws on invalid UTF-8 by default. The bytes ff
      // and fe never occur in UTF-8, and c3 opens a two-byte sequence that 28, an ordinary "(",
      // cannot continue.
      reply.body =
          "{\"state\":\"0\",\"message\":\"\xff\xfe\",\"content\":{\"list\":[{\"roomid\":\"1\",\"roomname\":"
          "\"\xc3\x28\"}]}}";
      break;
  }
  for (const char* path : {"/system/init.do", "/system/getserver.do", "/index/getindex.do"}) peer.setReply(path, reply);
  peer.setDefaultReply(reply);
}

}  // namespace peers
