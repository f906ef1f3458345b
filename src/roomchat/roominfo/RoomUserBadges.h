#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"

class UserItem;

// One identity icon of a room user's strip: a picture of the package and its size in points.
struct QVRoomInfoUserIdentifyItem {
  std::string imagePath;
  platform::ui::Size size;
  friend bool operator==(const QVRoomInfoUserIdentifyItem&, const QVRoomInfoUserIdentifyItem&) = default;
};

// The pictures a room user's row shows for the user's record: the role badge, the diamond VIP
// icon, the forbid button's pair, the identity icons in strip order and the personal icon.
// Pure functions of the record; the package names are the pictures' names.
namespace RoomUserBadges {

// Nothing for role 0 (and for a role outside 0 to 8); roles 1 and 8 share a badge.
[[nodiscard]] std::optional<std::string> roleBadgeImageName(int32_t rule);
// Red diamonds win over yellow ones; nothing without either.
[[nodiscard]] std::optional<std::string> vipImageName(const UserItem& user);

// The forbid button's normal and highlighted pictures: forbid for a user who may chat, allow
// again for a forbidden one.
struct ButtonImages {
  std::string normal;
  std::string highlighted;
};
[[nodiscard]] ButtonImages forbidButtonImages(bool canSendTextMessage);

// Nobility (39 x 20), then the purple, celebrity and popular stars (20 x 20 each).
[[nodiscard]] std::vector<QVRoomInfoUserIdentifyItem> identityItems(const UserItem& user);
// Each icon's x in the strip: the widths before it plus 5 points per icon before it.
[[nodiscard]] std::vector<double> identityIconXs(const std::vector<QVRoomInfoUserIdentifyItem>& items);
// The sum of the icons' widths.
[[nodiscard]] double identityLength(const std::vector<QVRoomInfoUserIdentifyItem>& items);

// The known personal icons the package draws itself, in the order they are looked for.
inline constexpr const char* kKnownPersonalIconIds[] = {"2093", "2094", "2097", "2100", "2106"};
// The first known id that occurs anywhere in the URL text (also inside a longer number).
[[nodiscard]] std::optional<std::string> knownPersonalIconId(const std::string& dynamicIconUrl);
// "dynamicImage_<id>": the package picture of a known personal icon.
[[nodiscard]] std::string personalIconImageName(const std::string& iconId);

}  // namespace RoomUserBadges
