#include "peers/world/WorldAreas.h"

namespace peers {

// Each defined in its own file of this folder.
void installSystemRoutes(WorldContext& context);
void installAccountRoutes(WorldContext& context);
void installHomeRoutes(WorldContext& context);
void installPictureRoutes(WorldContext& context);
void installRegistrationRoutes(WorldContext& context);
void installGiftRoutes(WorldContext& context);
void installRoomInfoRoutes(WorldContext& context);
void installRoomRecordRoutes(WorldContext& context);
void installChatPageRoutes(WorldContext& context);
void installActivityRoutes(WorldContext& context);
void installPaymentRoutes(WorldContext& context);
void installShellPageRoutes(WorldContext& context);
void installLotteryRoutes(WorldContext& context);
void installPhoneCardRoutes(WorldContext& context);
void installProfileRoutes(WorldContext& context);
void installPersonalMenuRoutes(WorldContext& context);
void installPaymentRoadRoutes(WorldContext& context);

const std::vector<WorldArea>& worldAreas() {
  static const std::vector<WorldArea> areas = {
      {"system", installSystemRoutes},              // init, room-query servers, push token
      {"account", installAccountRoutes},            // logins
      {"home", installHomeRoutes},                  // categories, hot lists, room lists, banners, pages
      {"pictures", installPictureRoutes},           // anchors' pictures
      {"registration", installRegistrationRoutes},  // picture and SMS codes, registration, QQ/Weibo binding
      {"gifts", installGiftRoutes},                 // gift catalogue, icons, archives, package gifts
      {"room-info", installRoomInfoRoutes},         // portraits, follows, top payers, reports, collections
      {"room record", installRoomRecordRoutes},     // a room's own record (guests, song requests)
      {"chat page", installChatPageRoutes},         // a newer chat board page (after "system": its init values)
      {"activities", installActivityRoutes},        // activity list (after "home"), newbie tasks, rewards
      {"payments", installPaymentRoutes},           // wallet, card and web payments, red diamond, nobility
      {"shell pages", installShellPageRoutes},      // notices, search, version check, pushes
      {"lottery", installLotteryRoutes},            // switches, lottery init, draws, lucky stars, wins
      {"phone cards", installPhoneCardRoutes},      // card orders (after "payments": its ledger)
      {"profile", installProfileRoutes},            // nickname changes
      {"menu", installPersonalMenuRoutes},          // follows, collections, push rule, feedback
      {"payment road", installPaymentRoadRoutes},   // the init answer's "isiap" by the asking account
  };
  return areas;
}

void installWorld(WorldContext& context) {
  for (const auto& area : worldAreas()) area.install(context);
}

}  // namespace peers
