#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "dataservice/RechargeEntry.h"
#include "platform/ui/ViewController.h"
#include "roomkit/LoginHub.h"

// The screens a room panel opens, each a typed route. app/ installs one maker per route kind
// (the owning subsystem's screen); a route without a maker opens nothing.
// The router only makes the screen; RoomActions::open pushes it. Main thread only.

// The VIP centre of a room for its performers (comma-joined ids).
struct VipCenterRoute {
  enum class Page : int32_t { kRedDiamonds = 1, kNobility = 2 };
  std::string roomId;
  std::string anchorIds;
  Page page = Page::kRedDiamonds;
};

// The recharge screen: the payment-mode chooser, or the in-app purchase screen; `amount`
// pre-fills a room shortfall (chooser only) or names a fixed offer's amount, as `offer` says.
struct RechargeRoute {
  enum class Entry : int32_t { kInAppPurchase = 0, kModeChooser = 1 };
  // The entry the recharge entry rule chooses for a user's isIAPPage.
  static Entry entryFor(const std::string& isIAPPage) {
    return rechargeOpensModeChooser(isIAPPage) ? Entry::kModeChooser : Entry::kInAppPurchase;
  }
  // The chooser's recharge style: a room's coin shortfall (3), a fixed coin offer ordered at
  // once (1), the ten-gift-bag offer (4), or none (0, a free amount).
  enum class Offer : int32_t { kNone = 0, kFixedCoins = 1, kShortfall = 3, kTenGiftBag = 4 };
  Entry entry = Entry::kModeChooser;
  std::string roomId;
  std::string anchorIds;
  std::optional<std::string> amount;
  Offer offer = Offer::kNone;
};

// The login hub ("RemindLoginViewController") with its push type; `delegate` hears the login,
// `remindDelegate` leaves the room when a room-alert hub is skipped; `canDragBackType` kOff keeps
// the drag-back off while the hub shows. By default the hub is opened from a screen: its skip
// leads back to that screen.
struct LoginRoute {
  RemindLoginViewController::PushType pushType = RemindLoginViewController::PushType::kScreen;
  std::weak_ptr<LoginSuccessDelegate> delegate;
  std::weak_ptr<RemindLoginViewControllerDelegate> remindDelegate{};
  RemindLoginViewController::DragBack canDragBackType = RemindLoginViewController::DragBack::kOn;
};

// The lottery screen (layout "DrawForPrizeViewController").
struct LotteryRoute {};

// The registration page ("UserRegisteredViewController") with where it was opened from.
struct RegisterRoute {
  int32_t enterLocationType = 1;
};

// An in-app web page ("CommonWebViewController") on an http or https address, with a title
// (none when empty).
struct WebPageRoute {
  std::string url;
  std::string title{};
};

using RoomRoute = std::variant<VipCenterRoute, RechargeRoute, LoginRoute, LotteryRoute, RegisterRoute, WebPageRoute>;

struct RoomRouter {
  using ScreenPtr = std::shared_ptr<platform::ui::ViewController>;
  std::function<ScreenPtr(const VipCenterRoute&)> vipCenter;
  std::function<ScreenPtr(const RechargeRoute&)> recharge;
  std::function<ScreenPtr(const LoginRoute&)> login;
  std::function<ScreenPtr(const LotteryRoute&)> lottery;
  std::function<ScreenPtr(const RegisterRoute&)> registration;
  std::function<ScreenPtr(const WebPageRoute&)> webPage;

  // The screen of `route`, or null when no maker is installed or the maker made none.
  [[nodiscard]] ScreenPtr screenFor(const RoomRoute& route) const;

  // The makers in use for the run.
  static RoomRouter& shared();
};
