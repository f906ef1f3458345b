// The app shell's other pages: the notice categories with their unread counts, each category's
// notices, the room search, the version check and the push channel.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"
#include "platform/Mutex.h"

namespace peers {

namespace {

// The newest system notice; a client that has seen it counts no unread system notices.
constexpr int kNewestSystemNotice = 1003;

// Widening minutes to 64 bits before multiplying keeps the product out of int, which would
// overflow from 35,792 minutes (about 25 days) on. 90 minutes gives 5,400,000.
int64_t millisecondsAgo(int minutes) {
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return now - int64_t{minutes} * 60 * 1000;
}

// Builds one entry of a category's list, with ids and times as JSON strings. The kind decides what
// param carries: the callers here pass a room id with "2", a page link with "1" and "4", and
// nothing with "3".
nlohmann::ordered_json notice(int id, const std::string& content, const std::string& kind, const std::string& param,
                              const std::string& picture, int minutesAgo) {
  return {{"notice_id", std::to_string(id)},
          {"img", picture},
          {"content", content},
          {"act_type", kind},
          {"param", param},
          {"timestamp", std::to_string(millisecondsAgo(minutesAgo))},
          {"act_id", kind == "1" ? "77" : ""}};
}

void installNoticeRoutes(WorldContext& context) {
  // The handlers outlast this call, so they capture their own share of the world and a copy of the
  // base URL, not the context reference. The variable does not hide the namespace: lookup of a
  // name before :: ignores variables, so world::param still resolves.
  auto world = context.world;
  const std::string base = context.http.baseUrl();

  context.http.setHandler("/notice/getnoticelistwithinfo.do", [world, base](const HttpServicePeer::Seen& request) {
    const std::string seen = world::param(request, "last_id");
    // strtol turns a missing or non-numeric last_id into 0, which counts as unseen. With 1003 the
    // system category reports "0" unread; with 1002 it reports "3", the number of system notices
    // getnoticelist.do lists.
    const bool systemSeen = std::strtol(seen.c_str(), nullptr, 10) >= kNewestSystemNotice;
    // front() here and back() below need a world with at least one room.
    const auto& first = world->rooms().front();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    list.push_back({{"notice_id", "2002"},
                    {"type", "1"},
                    {"type_name", "上麦通知"},
                    {"num", "2"},
                    {"content", first.anchorName + " 上麦啦,快来围观"},
                    {"timestamp", std::to_string(millisecondsAgo(12))},
                    {"icon", base + world::anchorPicturePath(first.anchorId, false)}});
    list.push_back({{"notice_id", std::to_string(kNewestSystemNotice)},
                    {"type", "2"},
                    {"type_name", "系统通知"},
                    {"num", systemSeen ? "0" : "3"},
                    {"content", "本周六晚八点,音乐厅主播大赛开赛"},
                    {"timestamp", std::to_string(millisecondsAgo(90))},
                    {"icon", base + world::anchorPicturePath(world->rooms().back().anchorId, false)}});
    return world::ok({{"list", list}});
  });

  context.http.setHandler("/notice/getnoticelist.do", [world, base](const HttpServicePeer::Seen& request) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // A type other than "1", or none at all, gets the system notices.
    if (world::param(request, "type") == "1") {
      int minutes = 12;
      for (const auto& room : world->rooms()) {
        if (list.size() == 2) break;
        const std::string who = room.anchorName.empty() ? room.name : room.anchorName;
        // The list size before the push numbers the notice: the first gets id 2002 at 12 minutes,
        // the second 2001 at 212. The first id and age agree with the category entry above, so
        // change them together.
        list.push_back(notice(2002 - static_cast<int>(list.size()), who + " 在「" + room.name + "」上麦了", "2",
                              std::to_string(room.roomId), base + world::anchorPicturePath(room.anchorId, false),
                              minutes));
        minutes += 200;
      }
    } else {
      const std::string picture = base + world::anchorPicturePath(world->rooms().back().anchorId, false);
      // The ids count down from 1003 to 1001 as the ages grow: 90 minutes, 30 hours, 3 days. A
      // newer notice needs a higher kNewestSystemNotice, or clients that reported 1003 would still
      // be told nothing is unread.
      list.push_back(notice(kNewestSystemNotice,
                            "本周六晚八点,音乐厅主播大赛开赛,送花即可为喜欢的主播助力,还有机会赢取大奖", "1",
                            base + "/web/activity.html", picture, 90));
      list.push_back(notice(kNewestSystemNotice - 1, "客户端更新了新的表情", "3", "", picture, 60 * 30));
      list.push_back(notice(kNewestSystemNotice - 2, "服务条款已更新,请在网页上查看", "4", base + "/web/activity.html",
                            picture, 60 * 24 * 3));
    }
    return world::ok({{"list", list}});
  });
}

std::string asciiLower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which the
  // bytes of UTF-8 Chinese names are where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Rooms whose name, anchor or id contains the keyword (ASCII letters in any case), a page at a time.
void installSearchRoutes(WorldContext& context) {
  auto world = context.world;
  const std::string base = context.http.baseUrl();
  context.http.setHandler("/index/queryroom.do", [world, base](const HttpServicePeer::Seen& request) {
    const std::string key = asciiLower(world::param(request, "key"));
    const int page = world::pageOf(request);
    // The clamp keeps zero out of the division below: a size of "abc" parses as 0 and becomes 1,
    // while "500" becomes 50.
    const int size =
        std::clamp(static_cast<int>(std::strtol(world::param(request, "size", "20").c_str(), nullptr, 10)), 1, 50);
    // Pointers to the rooms, not copies, so the room list has to stay in place until the page is
    // built.
    std::vector<const WorldRoom*> found;
    for (const auto& room : world->rooms()) {
      const std::string id = std::to_string(room.roomId);
      // An empty keyword would be found in every string, so it is ruled out first and matches
      // nothing. Ids match on a part too: "12" finds room 3124.
      if (!key.empty() &&
          (asciiLower(room.name).find(key) != std::string::npos ||
           asciiLower(room.anchorName).find(key) != std::string::npos || id.find(key) != std::string::npos)) {
        found.push_back(&room);
      }
    }
    // Rounds up: 45 hits at 20 a page give (45 + 19) / 20 = 3 pages. No hits still count as one
    // page.
    const int total = std::max(1, (static_cast<int>(found.size()) + size - 1) / size);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Page 3 of those 45 covers indexes 40 to 44; a page past the end gives an empty list. With
    // page below 100000 and size at most 50, the products stay within int.
    for (int i = (page - 1) * size; i < std::min(page * size, static_cast<int>(found.size())); ++i) {
      const auto& room = *found[static_cast<size_t>(i)];
      list.push_back({{"room_id", std::to_string(room.roomId)},
                      {"room_name", room.name},
                      {"room_face", base + world::anchorPicturePath(room.anchorId, false)},
                      {"online", std::to_string(room.online)}});
    }
    return world::ok({{"list", list}, {"page", world::pageInfo(page, total)}});
  });
}

// The push channel of the loopback service: notifications wait per device token until that
// client's next poll. "/push/send" (POST: token, payload as JSON text, opened "1" when the user
// tapped the banner) is how the service side posts one; "/push/poll?token=" hands over and
// forgets what waits. The handlers run on the service's worker threads.
class PushBox {
 public:
  void post(const std::string& token, nlohmann::ordered_json notification) {
    platform::MutexLock lock(mutex_);
    waiting_[token].push_back(std::move(notification));
  }
  // Empties the token's list and drops its entry under one lock, so two polls at once cannot both
  // get a notification and a post in between is not lost. An unknown token gets an empty array.
  nlohmann::ordered_json take(const std::string& token) {
    platform::MutexLock lock(mutex_);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const auto it = waiting_.find(token);
    if (it == waiting_.end()) return list;
    for (auto& notification : it->second) list.push_back(std::move(notification));
    waiting_.erase(it);
    return list;
  }

 private:
  platform::Mutex mutex_;
  std::map<std::string, std::vector<nlohmann::ordered_json>> waiting_ GUARDED_BY(mutex_);
};

// A device token as the push channel hands them out: 1 to 128 hexadecimal digits.
bool isDeviceToken(const std::string& token) {
  // The separate empty check is needed because all_of is true for an empty range.
  return !token.empty() && token.size() <= 128 &&
         std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isxdigit(c); });
}

void installPushRoutes(WorldContext& context) {
  // Both handlers share this box, which lives as long as either of them holds it.
  auto box = std::make_shared<PushBox>();
  context.http.setHandler("/push/send", [box](const HttpServicePeer::Seen& request) {
    const std::string token = world::param(request, "token");
    // With exceptions turned off, malformed JSON comes back as a discarded value, which
    // is_object() rejects along with arrays and plain values.
    auto payload = nlohmann::ordered_json::parse(world::param(request, "payload"), nullptr, false);
    if (!isDeviceToken(token) || !payload.is_object()) return world::refused(400, "token or payload refused");
    box->post(token, {{"opened", world::param(request, "opened") == "1"}, {"payload", std::move(payload)}});
    return world::ok(nlohmann::ordered_json::object());
  });
  context.http.setHandler("/push/poll", [box](const HttpServicePeer::Seen& request) {
    const std::string token = world::param(request, "token");
    if (!isDeviceToken(token)) return world::refused(400, "token refused");
    return world::ok({{"list", box->take(token)}});
  });
}

}  // namespace

void installShellPageRoutes(WorldContext& context) {
  installPushRoutes(context);
  installNoticeRoutes(context);
  installSearchRoutes(context);
  // The version check: the client's own version is the newest unless the world names a newer one.
  context.http.setHandler("/system/checkversion.do",
                          [newest = context.newestVersion](const HttpServicePeer::Seen& request) {
                            // The version was copied at install time, so a later change to the
                            // context does not reach this handler.
                            return world::ok({{"ver", newest.empty() ? world::param(request, "ver") : newest},
                                              {"desc", "修复了一些问题,体验更流畅"},
                                              {"is_force", "0"},
                                              {"app_id", "1001"},
                                              {"url", ""}});
                          });
}

}  // namespace peers
