#pragma once

#include <memory>
#include <string>

namespace peers {

class CommunityService;
class RechargeWorld;

// The recharge side added to a community service, the same for the app's loopback service and
// the kuv_peers program: the recharge routes on its HTTP service, gifts paid from the same
// balances, the payments area crediting them, and a red-diamond receipt making a member.
// `signingText` is the order signing text the client signs with; `oemid` the client's product id.
std::shared_ptr<RechargeWorld> addRechargeArea(CommunityService& service, const std::string& signingText,
                                               const std::string& oemid);

}  // namespace peers
