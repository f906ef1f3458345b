// The profile area: a logged-in user's nickname change.
#include <string>

#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

namespace profileroutes {

constexpr char kReservedWord[] = "管理员";

std::string headerOf(const HttpServicePeer::Seen& request, const std::string& name) {
  const auto it = request.headers.find(name);
  return it == request.headers.end() ? std::string() : it->second;
}

}  // namespace profileroutes

void installProfileRoutes(WorldContext& context) {
  const auto world = context.world;
  // A form POST with the new name in "kuvkuv_name_new", for the user of the login token ("meck").
  context.http.setHandler("/user/modifyuserinfo.do", [world](const HttpServicePeer::Seen& request) {
    if (request.method != "POST") return world::refused(405, "请求方式错误");
    const auto user = world->userOfToken(profileroutes::headerOf(request, "meck"));
    if (!user) return world::refused(202, "请先登录");
    const std::string name = world::param(request, "kuvkuv_name_new");
    if (name.empty()) return world::refused(401, "昵称不能为空");
    if (name.find(profileroutes::kReservedWord) != std::string::npos) return world::refused(403, "昵称含有不允许的词");
    world->renameUser(user->userId, name);
    return world::ok(nlohmann::ordered_json::object());
  });
}

}  // namespace peers
