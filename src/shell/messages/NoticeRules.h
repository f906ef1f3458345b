#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "dataservice/MessageItem.h"

// The arithmetic and texts the notice screens share: counts read from the service's texts, the
// unread total, the rows' placeholder texts and times, the details' row height, and which
// addresses a notice may open. Pure functions; the time's present is the caller's.
namespace NoticeRules {

// Categories of notices ("1" microphone notices; everything else is shown like "2", system).
inline constexpr char kMicCategory[] = "1";
inline constexpr char kSystemCategory[] = "2";

// A details row is 63 pt for a text of one line (below 20 pt drawn in the 15-pt font within
// 205 pt), 81 pt otherwise.
inline constexpr double kOneLineRowHeight = 63;
inline constexpr double kTallRowHeight = 81;
inline constexpr double kDetailTextWidth = 205;
inline constexpr double kDetailFontSize = 15;
inline constexpr double kOneLineTextBelow = 20;

// The integer value of a count text as the service sends it: its leading decimal integer, 0 for
// a text that is not a number, clamped to the 32-bit range.
int32_t countOf(const std::string& text);
// The sum of the categories' unread counts (clamped to the 32-bit range).
int32_t unreadTotal(const std::vector<MessageItem>& categories);
// The unread total after a category's notices were opened: lowered by the category's count,
// never below 0.
int32_t totalAfterOpening(int32_t total, const std::string& categoryCount);

// The line a category row shows when the category has no newest text.
std::string emptyContentText(const std::string& category);
// The empty tip of a category's notices.
std::string emptyDetailsText(const std::string& category);
// The time-ago text of a time in milliseconds since 1970; empty for a time of 0 or less.
std::string timeText(const std::string& milliseconds, std::chrono::system_clock::time_point now);
// The details row's height for a notice text (the installed text measurer measures it).
double detailRowHeight(const std::string& content);

// Whether a notice or push may open `url` in a web page or the browser: http and https only.
bool isWebAddress(const std::string& url);

}  // namespace NoticeRules
