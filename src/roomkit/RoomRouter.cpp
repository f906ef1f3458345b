/*
 * Turns a route into its screen: std::visit passes the held alternative to a generic lambda, which
 * picks the matching maker at compile time.
 */
#include "roomkit/RoomRouter.h"

RoomRouter::ScreenPtr RoomRouter::screenFor(const RoomRoute& route) const {
  // An empty std::function throws when called, so a missing maker is answered with null.
  const auto make = [](const auto& maker, const auto& r) -> ScreenPtr { return maker ? maker(r) : nullptr; };
  return std::visit(
      [&](const auto& r) -> ScreenPtr {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, VipCenterRoute>) {
          return make(vipCenter, r);
        } else if constexpr (std::is_same_v<R, RechargeRoute>) {
          return make(recharge, r);
        } else if constexpr (std::is_same_v<R, LoginRoute>) {
          return make(login, r);
        } else if constexpr (std::is_same_v<R, LotteryRoute>) {
          return make(lottery, r);
        } else if constexpr (std::is_same_v<R, RegisterRoute>) {
          return make(registration, r);
        } else {
          // WebPageRoute is the one alternative left for this branch.
          return make(webPage, r);
        }
      },
      route);
}

RoomRouter& RoomRouter::shared() {
  static RoomRouter router;
  return router;
}
