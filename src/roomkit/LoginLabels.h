#pragma once

#include <array>
#include <cstdint>
#include <string>

// The analytics label sent with the event "login" when the user accepts a room panel's login
// prompt, by the prompt's position (the room screen's, the performer strip's and the flower
// panel's alertViewPosition).
inline constexpr std::array<const char*, 8> kAlertViewList = {"底部发鲜花",     "底部发消息",   "底部发礼物",
                                                              "主播区域发礼物", "主播区域收藏", "主播区域订阅",
                                                              "房间内容区",     "房间内容区"};

// The label of a position; empty outside the table.
[[nodiscard]] inline std::string loginLabelAt(int32_t position) {
  return position >= 0 && static_cast<size_t>(position) < kAlertViewList.size()
             ? kAlertViewList[static_cast<size_t>(position)]
             : std::string();
}
