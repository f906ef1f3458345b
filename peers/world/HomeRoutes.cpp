// The home area: the drawer's categories and the online total, the hot lists of the tabbed
// category, the room lists (a category's, and the launch's first home page), the banners and
// the web pages of web tabs and web categories.
#include <algorithm>
#include <string>

#include "peers/Pictures.h"
#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

namespace {

// Used both to build the tab addresses and to register their route, so the two can't drift apart.
// The trailing underscore keeps "/index/gethothubcate.do" from matching the wildcard.
constexpr char kHotPrefix[] = "/index/gethot_";

// Tab "1" becomes "/index/gethot_1.do". The route reads the id back up to the first dot, so a tab
// id must not contain one.
std::string hotListPath(const std::string& tabId) { return std::string(kHotPrefix) + tabId + ".do"; }

// Builds one drawer entry. The online figure is summed from the category's rooms on each call, so
// a category without rooms reports "0". The room list address is filled in for every type, while
// "url" stays empty unless the category has a web path.
nlohmann::ordered_json categoryJson(const CommunityWorld& world, const WorldCategory& category,
                                    const std::string& base) {
  int online = 0;
  for (const auto* room : world.roomsOf(category.id)) online += room->online;
  nlohmann::ordered_json json = {{"cat_id", category.id},
                                 {"cat_name", category.name},
                                 {"cat_type", category.type},
                                 {"iconid", category.iconId},
                                 {"online", std::to_string(online)},
                                 {"cat_url", base + "/index/getroomlist.do?cat=" + category.id},
                                 {"url", category.webPath.empty() ? "" : base + category.webPath}};
  // Only a tabbed category gets the "tablist" key; for other types it is absent rather than empty.
  if (category.type == "1") {
    nlohmann::ordered_json tabs = nlohmann::ordered_json::array();
    for (const auto& tab : category.tabs) {
      // For a hot list the tab's own path is ignored and the address is built from its id, so that
      // it reaches the wildcard route below. Other layouts use the stored path, appended to the
      // base address.
      const std::string url = tab.layout == "1" ? base + hotListPath(tab.id) : base + tab.path;
      tabs.push_back({{"id", tab.id}, {"title", tab.title}, {"tab_url", url}, {"layout", tab.layout}, {"type", "1"}});
    }
    json["tablist"] = tabs;
  }
  return json;
}

// A page of rooms with the paging object.
nlohmann::ordered_json roomPage(const std::vector<const WorldRoom*>& rooms, int page, const std::string& base) {
  const int per = CommunityWorld::kRoomsPerPage;
  // Rounds up: 30 rooms give (30 + 9) / 10 = 3 pages and 31 give 4. No rooms would give 0, which
  // is raised to 1 so that there is always a first page.
  const int total = std::max(1, (static_cast<int>(rooms.size()) + per - 1) / per);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // Pages count from 1, so page 2 covers indexes 10 to 19. The upper bound is cut to the number of
  // rooms: a last page may be short, and a page past the end has an empty list.
  for (int i = (page - 1) * per; i < std::min(page * per, static_cast<int>(rooms.size())); ++i) {
    list.push_back(world::roomJson(*rooms[static_cast<size_t>(i)], base));
  }
  return {{"list", list}, {"page", world::pageInfo(page, total)}};
}

constexpr char kActivityPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<style>body{margin:0;font-family:sans-serif;background:#2b2d31;color:#eee}
h1{font-size:18px;margin:16px}p{margin:0 16px 12px;font-size:14px;line-height:1.5}</style></head>
<body><h1>本周活动</h1><p>每晚八点,音乐厅主播轮番登场,送花即可参与抽奖。</p>
<p>新人主播扶持计划火热进行中,关注你喜欢的主播吧!</p>
<p><a style="color:#f98" href="kuvkuv://kuvkuv::1::1:12345">进入午夜音乐厅</a></p></body></html>)";

}  // namespace

void installHomeRoutes(WorldContext& context) {
  // Copied into the handlers below, which run after this function has returned and so must not
  // refer to the context.
  auto world = context.world;
  const std::string base = context.http.baseUrl();

  context.http.setHandler("/index/gethothubcate.do", [world, base](const HttpServicePeer::Seen&) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& category : world->categories()) list.push_back(categoryJson(*world, category, base));
    return world::ok({{"list", list}});
  });

  context.http.setHandler("/index/gettotalonline.do", [world](const HttpServicePeer::Seen&) {
    return world::ok({{"total_num", std::to_string(world->totalOnline())}});
  });

  context.http.setHandler(std::string(kHotPrefix) + "*", [world, base](const HttpServicePeer::Seen& request) {
    std::string tab = request.path.substr(std::string(kHotPrefix).size());
    // Turns "1.do" into "1". Without a dot, find returns npos and the whole rest is taken as the
    // id.
    tab = tab.substr(0, tab.find('.'));
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& section : world->hotSections(tab)) {
      nlohmann::ordered_json rooms = nlohmann::ordered_json::array();
      for (const int id : section.roomIds) {
        // A section refers to rooms by id. An id with no room is skipped, so the section is still
        // listed, only shorter.
        if (const auto* room = world->room(id)) rooms.push_back(world::roomJson(*room, base));
      }
      list.push_back(
          {{"cat_id", section.id}, {"cat_name", section.title}, {"cat_color", section.color}, {"list", rooms}});
    }
    // Every section is sent at once, so the paging object says page 1 of 1.
    return world::ok({{"list", list}, {"page", world::pageInfo(1, 1)}});
  });

  context.http.setHandler("/index/getroomlist.do", [world, base](const HttpServicePeer::Seen& request) {
    // The "cat" parameter is the one categoryJson writes into "cat_url", so the two names must
    // stay the same.
    return world::ok(roomPage(world->roomsOf(world::param(request, "cat")), world::pageOf(request), base));
  });

  // The launch's first home page: every room, most visitors first.
  context.http.setHandler("/index/getindex.do", [world, base](const HttpServicePeer::Seen& request) {
    std::vector<const WorldRoom*> rooms;
    // Only pointers are collected and sorted. They stay valid because the world's room list is
    // fixed once made, and its own order is left untouched.
    for (const auto& room : world->rooms()) rooms.push_back(&room);
    // Sorting comes before the page is cut, so the ranking runs across pages. The stable sort
    // keeps rooms with equal counts in catalogue order, so a room does not move between pages from
    // one request to the next.
    std::stable_sort(rooms.begin(), rooms.end(), [](auto* a, auto* b) { return a->online > b->online; });
    return world::ok(roomPage(rooms, world::pageOf(request), base));
  });

  // The name after the prefix is not looked at: each banner address gets the same 616 by 300
  // picture.
  context.http.setHandler("/pic/banner/*", [](const HttpServicePeer::Seen&) {
    HttpServicePeer::Reply reply;
    reply.contentType = "image/png";
    reply.body = pngPicture(PictureSpec{616, 300, 7});
    return reply;
  });

  context.http.setHandler("/web/activity.html", [](const HttpServicePeer::Seen&) {
    HttpServicePeer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = kActivityPage;
    return reply;
  });
}

}  // namespace peers
