// The personal centre's menu area: the followed anchors and collected rooms page by page, the
// push rule, and feedback.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"
#include "platform/Mutex.h"

namespace peers {

namespace {

// Used when the client sends no page size or one outside 1 to 100.
constexpr int kDefaultPageSize = 20;
// Counts the off-microphone anchor as well: up to 21 come from the rooms and one is added after
// them.
constexpr size_t kFollowedAnchors = 22;  // two pages of the client's 20
constexpr size_t kCollectedRooms = 4;
// A followed anchor who holds no microphone: the list names room "0".
constexpr char kOffMicAnchorId[] = "890999";
// Also the starting name in the follow list for any followed id that matches neither a room nor a
// performer.
constexpr char kOffMicAnchorName[] = "小柒";

// What the area remembers: the push rule each user last sent, and the feedback received.
struct MenuState {
  // Guards both members below and is separate from the lock of the shared relations.
  platform::Mutex mutex;
  std::map<std::string, nlohmann::ordered_json> pushRules GUARDED_BY(mutex);    // by user id
  std::vector<std::pair<std::string, std::string>> feedback GUARDED_BY(mutex);  // contact, text
};

// The result is at least 1, which pageOf needs because it divides by it. "abc" reads as 0 and
// "500" is too large; both give 20, so an oversized value is not cut to 100.
int pageSizeOf(const HttpServicePeer::Seen& request) {
  const std::string text = world::param(request, "pageSize");
  const int size = text.empty() ? kDefaultPageSize : std::atoi(text.c_str());
  return size >= 1 && size <= 100 ? size : kDefaultPageSize;
}

// One page of `items` with the page object.
nlohmann::ordered_json pageOf(const std::vector<nlohmann::ordered_json>& items, int page, int pageSize) {
  // Rounds up: 22 items at 20 a page give (22 + 19) / 20 = 2 pages. An empty list still counts as
  // one page.
  const int total = std::max(1, static_cast<int>((items.size() + static_cast<size_t>(pageSize) - 1) / pageSize));
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // Page 2 of 22 items starts at index 20 and takes two. A page past the end gives an empty list,
  // while the page object below names the last page.
  for (size_t i = static_cast<size_t>(page - 1) * static_cast<size_t>(pageSize);
       i < items.size() && list.size() < static_cast<size_t>(pageSize); ++i) {
    list.push_back(items[i]);
  }
  return {{"list", list}, {"page", world::pageInfo(std::min(page, total), total)}};
}

// The demo user follows the anchors of the chat and talent rooms and one anchor off the
// microphones, and collected a few talent rooms.
void seedRelations(WorldRelations& relations, const CommunityWorld& world) {
  platform::MutexLock lock(relations.mutex);
  // Seeds only when both sets are empty, so relations that already exist are not mixed with the
  // demo's.
  if (!relations.followed.empty() || !relations.collected.empty()) return;
  for (const auto* category : {"3", "4"}) {
    for (const auto* room : world.roomsOf(category)) {
      // The + 1 keeps a place for the off-microphone anchor inserted after the loops: adding stops
      // at 21, which makes 22 with that one.
      if (relations.followed.size() + 1 < kFollowedAnchors) relations.followed.insert(room->anchorId);
    }
  }
  relations.followed.insert(kOffMicAnchorId);
  for (const auto* room : world.roomsOf("4")) {
    // Room ids are kept as text; the collected-rooms handler turns them back into numbers to look
    // the room up.
    if (relations.collected.size() < kCollectedRooms) relations.collected.insert(std::to_string(room->roomId));
  }
}

// The answer for a user who has not sent a rule yet. It is returned without being stored.
nlohmann::ordered_json defaultPushRule() {
  return {{"is_open", "1"}, {"shake", "0"}, {"ring", "1"}, {"mdr", "0"}, {"mdr_start", "22:00"}, {"mdr_end", "8:00"}};
}

}  // namespace

void installPersonalMenuRoutes(WorldContext& context) {
  const auto world = context.world;
  const auto relations = context.relations;
  const std::string base = context.http.baseUrl();
  // Runs before the handlers are set, so the first request already finds the demo relations.
  seedRelations(*relations, *world);

  const auto performers = context.performers;
  context.http.setHandler("/my/getfollowlist.do",
                          [world, relations, base, performers](const HttpServicePeer::Seen& request) {
                            std::vector<nlohmann::ordered_json> anchors;
                            // Held until the reply is built, because the loop walks the shared
                            // set. Every followed anchor is resolved first and the page is cut
                            // afterwards, so the page count covers the full list.
                            platform::MutexLock lock(relations->mutex);
                            for (const auto& id : relations->followed) {
                              // These defaults describe an anchor without a room. A matching room
                              // replaces them, and a performer entry, looked up last, overrides
                              // both.
                              std::string name = kOffMicAnchorName;
                              std::string roomId = "0";
                              for (const auto& room : world->rooms()) {
                                if (room.anchorId != id) continue;
                                // Falls back to the room's own name when the room gives no anchor
                                // name.
                                name = room.anchorName.empty() ? room.name : room.anchorName;
                                roomId = std::to_string(room.roomId);
                              }
                              // A performer is named as their room names them, in the room they perform in.
                              if (const auto performer = performers->find(id)) {
                                name = performer->name;
                                roomId = std::to_string(performer->roomId);
                              }
                              anchors.push_back({{"kuvkuv_id", id},
                                                 {"kuvkuv_name", name},
                                                 {"face", base + world::anchorPicturePath(id, false)},
                                                 {"room_id", roomId}});
                            }
                            return world::ok(pageOf(anchors, world::pageOf(request), pageSizeOf(request)));
                          });

  context.http.setHandler("/room/getroomlist.do", [world, relations, base](const HttpServicePeer::Seen& request) {
    std::vector<nlohmann::ordered_json> rooms;
    platform::MutexLock lock(relations->mutex);
    for (const auto& id : relations->collected) {
      const auto* room = world->room(std::atoi(id.c_str()));
      // A collected id the world no longer resolves is left out, so it counts neither in the list
      // nor in the page total.
      if (!room) continue;
      rooms.push_back({{"room_id", id},
                       {"room_name", room->name},
                       {"room_face", base + world::anchorPicturePath(room->anchorId, false)},
                       {"online", std::to_string(room->online)}});
    }
    return world::ok(pageOf(rooms, world::pageOf(request), pageSizeOf(request)));
  });

  // Each handler below holds a share of this state, which keeps it alive after the install
  // function returns.
  const auto state = std::make_shared<MenuState>();
  context.http.setHandler("/user/getpushrule.do", [state](const HttpServicePeer::Seen& request) {
    platform::MutexLock lock(state->mutex);
    const auto it = state->pushRules.find(world::param(request, "kuvkuv_id"));
    return world::ok(it == state->pushRules.end() ? defaultPushRule() : it->second);
  });
  context.http.setHandler("/user/pushrule.do", [state](const HttpServicePeer::Seen& request) {
    const std::string user = world::param(request, "kuvkuv_id");
    if (user.empty()) return world::refused(201, "用户不存在");
    nlohmann::ordered_json rule = nlohmann::ordered_json::object();
    // Copies just these six fields, so other request parameters are not stored. The new rule
    // replaces the previous one as a whole instead of being merged into it.
    for (const auto* field : {"is_open", "shake", "ring", "mdr", "mdr_start", "mdr_end"}) {
      rule[field] = world::param(request, field);
    }
    platform::MutexLock lock(state->mutex);
    state->pushRules[user] = rule;
    return world::ok(rule);
  });

  context.http.setHandler("/system/reportsuggestion.do", [state](const HttpServicePeer::Seen& request) {
    const std::string content = world::param(request, "content");
    // Refused before anything is stored; the contact in "info" is not checked.
    if (content.empty()) return world::refused(201, "反馈内容不能为空");
    platform::MutexLock lock(state->mutex);
    state->feedback.emplace_back(world::param(request, "info"), content);
    return world::ok({});
  });
}

}  // namespace peers
