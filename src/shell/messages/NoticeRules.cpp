#include "shell/messages/NoticeRules.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "foundation/DateAdditions.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"

namespace NoticeRules {

namespace {

int32_t clamp32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The leading decimal integer of `text` (white space, then an optional sign), saturated.
int64_t leadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kCap = int64_t{1} << 60;  // beyond any time in milliseconds or 32-bit count
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = std::min(kCap, value * 10 + (text[i] - '0'));
  }
  return negative ? -value : value;
}

}  // namespace

int32_t countOf(const std::string& text) { return clamp32(leadingInteger(text)); }

int32_t unreadTotal(const std::vector<MessageItem>& categories) {
  int64_t sum = 0;
  for (const auto& category : categories) sum += countOf(category.messageNum);
  return clamp32(sum);
}

int32_t totalAfterOpening(int32_t total, const std::string& categoryCount) {
  const int64_t left = int64_t{total} - countOf(categoryCount);
  return left > 0 ? clamp32(left) : 0;
}

std::string emptyContentText(const std::string& category) {
  return category == kMicCategory ? "暂无上麦通知" : "暂无系统通知";
}

std::string emptyDetailsText(const std::string& category) {
  return category == kMicCategory ? "暂无直播通知" : "暂无系统通知";
}

std::string timeText(const std::string& milliseconds, std::chrono::system_clock::time_point now) {
  const int64_t ms = leadingInteger(milliseconds);
  if (ms <= 0) return "";
  return pastDateMemoFromCurrentDate(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)), now);
}

double detailRowHeight(const std::string& content) {
  namespace g = platform::graphics;
  const auto size = g::TextMeasurer::current().wrappedSize(content, g::Font::systemFont(kDetailFontSize),
                                                           kDetailTextWidth, g::LineBreakMode::WordWrap, 0);
  return size.height < kOneLineTextBelow ? kOneLineRowHeight : kTallRowHeight;
}

bool isWebAddress(const std::string& url) {
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos || schemeEnd + 3 >= url.size()) return false;
  std::string scheme = url.substr(0, schemeEnd);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "http" || scheme == "https";
}

}  // namespace NoticeRules
