// The account area: logging in with an account and password, and again with the token of an
// earlier login ("mcheck=<token>"); the profile of whoever asks.
#include <string>

#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

namespace {

nlohmann::ordered_json loginAnswer(const WorldUser& user, const std::string& token) {
  return {{"kuvkuv_id", user.userId},           {"kuvkuv_name", user.name},
          {"authtoken", "auth-" + token},       {"meck", token},
          {"kuvkuv_authtoken", "kuv-" + token}, {"coin", std::to_string(user.coins)}};
}

nlohmann::ordered_json profileAnswer(const WorldUser& user) {
  return {{"kuvkuv_id", user.userId},
          {"kuvkuv_name", user.name},
          {"face", ""},
          {"status",
           {{"redDiamondLevel", user.redDiamondLevel},
            {"yellowVip", user.yellowVipLevel},
            {"nobleLevel", user.nobleLevel}}}};
}

std::string headerOf(const HttpServicePeer::Seen& request, const std::string& name) {
  const auto it = request.headers.find(name);
  return it == request.headers.end() ? std::string() : it->second;
}

}  // namespace

void installAccountRoutes(WorldContext& context) {
  auto world = context.world;
  context.http.setHandler("/user/login.do", [world](const HttpServicePeer::Seen& request) {
    std::string token;
    const auto user = world->logIn(world::param(request, "kuvkuv_id"), world::param(request, "password"), token);
    if (!user) return world::refused(201, "帐号或密码错误");
    return world::ok(loginAnswer(*user, token));
  });
  // The token rides in the path itself.
  context.http.setHandler("/mcheck=*", [world](const HttpServicePeer::Seen& request) {
    const std::string token = request.path.substr(std::string("/mcheck=").size());
    const auto user = world->userOfToken(token);
    if (!user) return world::refused(202, "登录已过期,请重新登录");
    return world::ok(loginAnswer(*user, token));
  });
  // A logged-in user is known by the token of the login ("meck" header); without one the
  // asker is the guest.
  context.http.setHandler("/user/getuserinfo.do", [world](const HttpServicePeer::Seen& request) {
    const std::string token = headerOf(request, "meck");
    if (token.empty()) return world::ok(profileAnswer(world->guest()));
    const auto user = world->userOfToken(token);
    if (!user) return world::refused(202, "登录已过期,请重新登录");
    return world::ok(profileAnswer(*user));
  });
}

}  // namespace peers
