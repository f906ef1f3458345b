// The room information area: the audience's portraits, the performers' follow relations and
// follows, the room's top payers, room reports and collections.
#include <sstream>
#include <string>
#include <vector>

#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

namespace {

// Splits at commas, keeping order and duplicates and dropping empty pieces: "12,,30," gives "12"
// and "30", and an empty text gives no ids. Spaces are not trimmed.
std::vector<std::string> idsOf(const std::string& text) {
  std::vector<std::string> ids;
  std::stringstream s(text);
  for (std::string id; std::getline(s, id, ',');) {
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

// One in ten users who are not performing has no portrait of their own: the service names the
// default one. A performer's portrait is the picture the lists show of them.
bool hasDefaultPortrait(const std::string& id, const WorldPerformers& performers) {
  // The empty test must come first, as back() on an empty string is undefined. For someone not
  // performing, "1230" gets the default portrait and "1231" doesn't.
  return !id.empty() && id.back() == '0' && !performers.find(id);
}

// A user's name as the rooms and lists show it: a performer's as their room names them, else an
// anchor's as the world lists them.
std::string nameOf(const std::string& id, const WorldPerformers& performers, const CommunityWorld& world) {
  if (const auto performer = performers.find(id)) return performer->name;
  // The first room with this anchor wins; if it has no anchor name, its room name stands in. An id
  // found nowhere still gets a name, made from the id itself, so callers needn't handle a missing
  // one.
  for (const auto& room : world.rooms()) {
    if (room.anchorId == id) return room.anchorName.empty() ? room.name : room.anchorName;
  }
  return "主播" + id;
}

}  // namespace

void installRoomInfoRoutes(WorldContext& context) {
  const auto relations = context.relations;
  // Read once and copied into the handlers, so the service's base URL must already be final when
  // the routes are installed.
  const std::string base = context.http.baseUrl();
  const auto performers = context.performers;
  // One handler for both spellings of the path. Each id asked for gets an entry, known or not, so
  // the list matches the request in length and order.
  const auto portraits = [base, performers](const HttpServicePeer::Seen& request) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& id : idsOf(world::param(request, "uids"))) {
      const std::string path =
          hasDefaultPortrait(id, *performers) ? "/zoneportrait/default.jpg" : world::anchorPicturePath(id, false);
      list.push_back({{"kuvkuv_id", id}, {"portrait", base + path}});
    }
    return world::ok({{"list", list}});
  };
  // The client asks with two slashes after the base URL; either form is answered.
  context.http.setHandler("//user/getusercommoninfo.do", portraits);
  context.http.setHandler("/user/getusercommoninfo.do", portraits);

  const auto world = context.world;
  context.http.setHandler("/user/getmultiuserinfowithrelation.do",
                          [base, relations, world, performers](const HttpServicePeer::Seen& request) {
                            nlohmann::ordered_json users = nlohmann::ordered_json::array();
                            // Held for the whole loop, so the relation flags in one answer belong
                            // to the same moment even while follows change on other threads.
                            // nameOf runs under it, so code reached from there must not wait for
                            // this mutex.
                            platform::MutexLock lock(relations->mutex);
                            for (const auto& id : idsOf(world::param(request, "kuvkuv_ids"))) {
                              users.push_back({{"kuvkuv_id", id},
                                               {"kuvkuv_name", nameOf(id, *performers, *world)},
                                               {"face", base + world::anchorPicturePath(id, false)},
                                               {"relation", relations->followed.count(id) ? "1" : "0"},
                                               {"province", "上海"}});
                            }
                            return world::ok({{"userinfo", users}});
                          });
  // Registers the follow and unfollow routes with one body. The flag is captured by value because
  // the loop variable is gone when the handler runs.
  for (const bool follow : {true, false}) {
    context.http.setHandler(follow ? "/my/addfollow.do" : "/my/cancelfollow.do",
                            [relations, follow](const HttpServicePeer::Seen& request) {
                              const std::string id = world::param(request, "kuvkuv_id");
                              if (id.empty()) return world::refused(201, "关注的主播不存在");
                              platform::MutexLock lock(relations->mutex);
                              if (follow) {
                                relations->followed.insert(id);
                              } else {
                                // Erasing an id that isn't followed does nothing and is still
                                // answered as a success.
                                relations->followed.erase(id);
                              }
                              return world::ok({{"kuvkuv_id", id}});
                            });
  }

  context.http.setHandler("/room/gettoppay.do", [](const HttpServicePeer::Seen& request) {
    static const char* const kNames[] = {"土豪金", "小甜甜", "夜猫子", "大熊", "风之子", "月亮湾", "糖果", "阿星"};
    const std::string room = world::param(request, "room_id");
    int seed = 0;
    // The list is computed from the room id, so asking again for the same room gives the same
    // payers. Room "12" gives 1 * 31 + 2 = 33: coins start at 880000 + 33 * 37 = 881221, and the
    // first name is kNames[33 % 8], the second entry.
    for (const char c : room) seed = seed * 31 + (c - '0');
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int64_t coins = 880000 + (seed % 1000) * 37;
    for (int i = 0; i < 8; ++i) {
      list.push_back({{"nickname", kNames[(i + seed) % 8]}, {"coins", std::to_string(coins)}});
      // Each payer has two thirds of the one before, which keeps the list in descending order.
      // Multiplying before dividing matters in integers, where 2 / 3 would be 0: 881221 becomes
      // 587480.
      coins = coins * 2 / 3;
    }
    return world::ok({{"list", list}});
  });
  // Reports are acknowledged and not stored.
  context.http.setHandler("/room/reportroom.do", [](const HttpServicePeer::Seen&) { return world::ok({}); });

  context.http.setHandler("/room/getroomstate.do", [relations](const HttpServicePeer::Seen& request) {
    platform::MutexLock lock(relations->mutex);
    // A room that was never collected, or doesn't exist, is answered "0" and not refused.
    return world::ok({{"state", relations->collected.count(world::param(request, "room_id")) ? "1" : "0"}});
  });
  // Built like the follow pair above, on the collected set under the same mutex; getroomstate.do
  // reads what these two write.
  for (const bool collect : {true, false}) {
    context.http.setHandler(collect ? "/room/addroom.do" : "/room/cancelroom.do",
                            [relations, collect](const HttpServicePeer::Seen& request) {
                              platform::MutexLock lock(relations->mutex);
                              const std::string room = world::param(request, "room_id");
                              if (collect) {
                                relations->collected.insert(room);
                              } else {
                                relations->collected.erase(room);
                              }
                              return world::ok({});
                            });
  }
}

}  // namespace peers
