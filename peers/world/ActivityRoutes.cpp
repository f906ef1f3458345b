// The activity area of the loopback community: the activity list (the home banners with a link of
// every kind, the room's first-recharge activity, the newbie-task activity "3", the once-a-day
// picture "index_big" and the registration success page's banners: the new users' page and the
// newbie tasks again), the newbie-task list and its rewards.
#include <map>
#include <memory>
#include <string>

#include "peers/Pictures.h"
#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"
#include "platform/Mutex.h"

namespace peers {

namespace {

// The newbie tasks the community offers, in list order: id, name, reward and whether the demo
// user has done it.
struct NewbieTask {
  const char* id;
  const char* name;
  const char* reward;
  bool done;
};
constexpr NewbieTask kNewbieTasks[] = {{"4", "注册成为KuvKuv用户", "300", true},
                                       {"5", "关注一位主播", "200", false},
                                       {"6", "在线满15分钟", "500", false},
                                       {"9", "次日再次登录", "800", false}};

// Which rewards were collected, shared by the service's worker threads.
struct RewardBook {
  platform::Mutex mutex;
  std::map<std::string, bool> collected GUARDED_BY(mutex);
};

nlohmann::ordered_json activity(const std::string& base, const std::string& position, const std::string& id,
                                const std::string& title, const std::string& picture, const std::string& link) {
  return {{"img", picture.empty() ? "" : base + "/pic/activity/" + picture},
          {"act_type", link},
          {"type", position},
          {"isqualif", "1"},
          {"activity_title", title},
          {"activity_id", id},
          {"user_task_flag", id == "3" ? "1" : "0"},
          {"with_coin", id == "3" ? "1" : "0"},
          {"btn_desc", "马上参加"},
          {"toast", "每天登录都有惊喜"}};
}

}  // namespace

void installActivityRoutes(WorldContext& context) {
  const std::string base = context.http.baseUrl();
  const std::string pageUrl = world::percentEscaped(base + "/web/activity.html");
  const std::string page = "kuvkuv://kuvkuv::2::3:" + pageUrl + ";18:7";
  context.http.setHandler("/index/getbanner.do", [base, page, pageUrl](const HttpServicePeer::Seen&) {
    // The home's banners lead everywhere a banner can: an activity page (whose links enter a
    // room), the home's second tab, the lottery, the newbie tasks; the newbie-task activity "3"
    // itself opens nothing.
    const nlohmann::ordered_json list = nlohmann::ordered_json::array({
        activity(base, "index", "12", "冬日狂欢", "index-1.png", "kuvkuv://kuvkuv::2::3:" + pageUrl + ";18:12"),
        activity(base, "index", "13", "火爆房间", "index-2.png", "kuvkuv://kuvkuv::10::22:2;3:" + pageUrl),
        activity(base, "index", "14", "幸运抽奖", "index-4.png", "kuvkuv://kuvkuv::8::21:7"),
        activity(base, "index", "11", "新人任务", "index-5.png", "kuvkuv://kuvkuv::7::18:11;21:5"),
        activity(base, "index", "3", "新手任务", "index-3.png", "kuvkuv://kuvkuv::7::"),
        activity(base, "room", "21", "首充好礼", "room.png", page),
        activity(base, "index_big", "31", "每日活动", "daily.png", page),
        // The new users' page, shown on the registration success page.
        {{"img", base + "/pic/banner/reg_success.png"},
         {"act_type", page},
         {"type", "reg_success"},
         {"isqualif", "1"},
         {"activity_title", "新人礼包"},
         {"activity_id", "7"},
         {"user_task_flag", "0"}},
        // The newbie tasks on the success page too, as while their activity runs: the page's own
        // answer leads its enter button to the task list, whenever the home's answer comes.
        activity(base, "reg_success", "3", "新手任务", "reg-task.png", "kuvkuv://kuvkuv::7::18:3;21:5"),
    });
    return world::ok({{"list", list}});
  });
  // Each picture its own pattern, at twice the size it is shown.
  context.http.setHandler("/pic/activity/*", [](const HttpServicePeer::Seen& request) {
    HttpServicePeer::Reply reply;
    reply.contentType = "image/png";
    const bool daily = request.path.find("daily") != std::string::npos;
    const bool room = request.path.find("room") != std::string::npos;
    const int seed = static_cast<int>(std::hash<std::string>{}(request.path) & 0x7fff);
    reply.body = pngPicture(daily  ? PictureSpec{540, 720, seed}
                            : room ? PictureSpec{440, 170, seed}
                                   : PictureSpec{624, 224, seed});
    return reply;
  });

  auto book = std::make_shared<RewardBook>();
  context.http.setHandler("/activity/gettasklist.do", [base, book](const HttpServicePeer::Seen&) {
    auto list = nlohmann::ordered_json::array();
    platform::MutexLock lock(book->mutex);
    for (const auto& task : kNewbieTasks) {
      const std::string state = !task.done ? "0" : book->collected[task.id] ? "2" : "1";
      list.push_back({{"task_id", task.id}, {"task_name", task.name}, {"state", state}, {"reward_num", task.reward}});
    }
    return world::ok({{"act_id", "3"}, {"kuvkuv_id", ""}, {"url", base + "/pic/activity/tasks.png"}, {"list", list}});
  });
  context.http.setHandler("/activity/getrewards.do", [book](const HttpServicePeer::Seen& request) {
    const std::string id = world::param(request, "task_id");
    platform::MutexLock lock(book->mutex);
    for (const auto& task : kNewbieTasks) {
      if (id != task.id) continue;
      if (!task.done) return world::refused(301, "任务还没有完成");
      if (book->collected[id]) return world::refused(302, "奖励已经领过了");
      book->collected[id] = true;
      return world::ok({{"reward_num", task.reward}});
    }
    return world::refused(303, "没有这个任务");
  });
}

}  // namespace peers
