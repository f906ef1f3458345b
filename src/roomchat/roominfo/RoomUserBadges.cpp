/*
 * Turns fields of a user's record into picture names and strip measures, keeping no state.
 * identityItems decides which icons there are and in what order; identityIconXs and identityLength
 * must be given that same list, or the personal icon placed after them would not line up.
 */
#include "roomchat/roominfo/RoomUserBadges.h"

#include <array>

#include "dataservice/UserItem.h"

namespace RoomUserBadges {

namespace {

// Role 0 has no badge; 1 and 8 show the same one.
constexpr std::array<const char*, 9> kRoleBadges = {
    nullptr,
    "live_roominfo_rulesop@2x.png",
    "live_roominfo_ruletop@2x.png",
    "live_roominfo_ruleop@2x.png",
    "live_roominfo_ruledop@2x.png",
    "live_roominfo_rulemop@2x.png",
    "live_roominfo_rulecop@2x.png",
    "live_roominfo_rulepop@2x.png",
    "live_roominfo_rulesop@2x.png",
};

// Nobility grades 1 to 6.
constexpr std::array<const char*, 6> kNobilityIcons = {
    "live_roominfoIde_baron@2x",   "live_roominfoIde_vicomte@2x", "live_roominfoIde_earl@2x",
    "live_roominfoIde_marquis@2x", "live_roominfoIde_duke@2x",    "live_roominfoIde_king@2x",
};

// The strip reads only the widths from these sizes and draws its icons 20 high by itself, so a new
// height has to be changed there too.
constexpr platform::ui::Size kNobilitySize{39, 20};
constexpr platform::ui::Size kStarSize{20, 20};
// Between two icons of the strip.
constexpr double kIconGap = 5;

}  // namespace

std::optional<std::string> roleBadgeImageName(int32_t rule) {
  // The range test comes first because it guards the table access: -1 and 9 stop there, role 0 at
  // its null entry.
  if (rule < 0 || rule >= static_cast<int32_t>(kRoleBadges.size()) || !kRoleBadges[static_cast<size_t>(rule)]) {
    return std::nullopt;
  }
  return kRoleBadges[static_cast<size_t>(rule)];
}

std::optional<std::string> vipImageName(const UserItem& user) {
  if (user.redDiamondLevel != 0) return "live_roominfo_redvip.png";
  if (user.yellowDiamondLevel != 0) return "live_roominfo_yellowvip.png";
  return std::nullopt;
}

ButtonImages forbidButtonImages(bool canSendTextMessage) {
  if (canSendTextMessage) return {"live_roominfo_forbidtalk_normal.png", "live_roominfo_forbidtalk_hithligth.png"};
  return {"live_roominfo_cancelforbidtext_normal@2x", "live_roominfo_cancelforbidtext_highlight@2x.png"};
}

std::vector<QVRoomInfoUserIdentifyItem> identityItems(const UserItem& user) {
  std::vector<QVRoomInfoUserIdentifyItem> items;
  // Grades start at 1 and the table at 0, so grade 3 takes entry 2, the earl. Any other grade adds
  // no icon, and the stars move to the left edge.
  if (user.nobility >= 1 && user.nobility <= static_cast<int32_t>(kNobilityIcons.size())) {
    items.push_back({kNobilityIcons[static_cast<size_t>(user.nobility - 1)], kNobilitySize});
  }
  if (user.isPurpleStar) items.push_back({"personal_ident_purpleStar_on@2x", kStarSize});
  if (user.isCelebrityStar) items.push_back({"personal_ident_celebrityStar_on@2x", kStarSize});
  if (user.isFamousStar) items.push_back({"personal_ident_popularStar_on@2x", kStarSize});
  return items;
}

std::vector<double> identityIconXs(const std::vector<QVRoomInfoUserIdentifyItem>& items) {
  std::vector<double> xs;
  double widths = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    // A nobility icon and two stars give 0, 39 + 5 = 44 and 59 + 10 = 69.
    xs.push_back(widths + kIconGap * static_cast<double>(i));
    widths += items[i].size.width;
  }
  return xs;
}

double identityLength(const std::vector<QVRoomInfoUserIdentifyItem>& items) {
  double length = 0;
  // Gaps are left out; the strip adds them with its own kIconGap, which must stay equal to the one
  // here.
  for (const auto& item : items) length += item.size.width;
  return length;
}

std::optional<std::string> knownPersonalIconId(const std::string& dynamicIconUrl) {
  for (const char* id : kKnownPersonalIconIds) {
    // The order of the id list decides, not the place in the text: with 2106 standing before 2093,
    // the result is 2093.
    if (dynamicIconUrl.find(id) != std::string::npos) return std::string(id);
  }
  return std::nullopt;
}

std::string personalIconImageName(const std::string& iconId) { return "dynamicImage_" + iconId; }

}  // namespace RoomUserBadges
