// The payment road of each account: the init answer's "isiap" says which way the client's
// recharge buttons lead. Demo account 880002 pays through the payment-mode chooser (wallet,
// bank card, phone cards, web payment); everyone else, demo account 880001 and guests among
// them, through the store's coin list. The asker is known by the user id the client sends with
// every request ("kuvkuv_id" header), so a client started after a login gets its account's road;
// the start counts as logged in ("is_login") when it carries that account's login token ("meck").
#include <optional>
#include <set>
#include <string>

#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

namespace {

// The accounts whose recharges go through the chooser.
const std::set<std::string>& chooserAccounts() {
  static const std::set<std::string> accounts = {"880002"};
  return accounts;
}

std::string paymentRoadOf(const std::string& userId) { return chooserAccounts().count(userId) != 0 ? "0" : "1"; }

}  // namespace

void installPaymentRoadRoutes(WorldContext& context) {
  HttpServicePeer& http = context.http;
  const auto world = context.world;
  http.setHandler("/system/init.do", [&http, world](const HttpServicePeer::Seen& request) {
    auto reply = http.scriptedReply("/system/init.do");
    auto envelope = nlohmann::ordered_json::parse(reply.body, nullptr, false);
    if (!envelope.is_object() || !envelope["content"].is_object()) return reply;
    const auto asker = request.headers.find("kuvkuv_id");
    envelope["content"]["isiap"] = paymentRoadOf(asker == request.headers.end() ? "" : asker->second);
    // A start with the login token of an account the world knows is that account's start.
    const auto token = request.headers.find("meck");
    const auto user = token == request.headers.end() ? std::nullopt : world->userOfToken(token->second);
    const bool loggedIn = user && asker != request.headers.end() && user->userId == asker->second;
    envelope["content"]["is_login"] = loggedIn ? "1" : "0";
    reply.body = envelope.dump();
    return reply;
  });
}

}  // namespace peers
