#pragma once

#include <string>
#include <string_view>

// The feedback form's rules: lengths in display units (an ideograph 1, anything else 0.5), the
// limits, and what submitting checks first. Pure; any thread.
class FeedbackRules {
 public:
  static constexpr double kContactLimit = 50;
  static constexpr double kContentLimit = 500;
  static constexpr char kEmptyContent[] = "亲，反馈内容不能为空哦";
  static constexpr char kContactTooLong[] = "亲，联系方式不能超过50个字哦";
  static constexpr char kContentTooLong[] = "亲，反馈内容不能超过500字哦";

  static double length(std::string_view text);
  // "%d/<limit>": the whole units of the text's length.
  static std::string counter(std::string_view text, double limit);
  // Whether typing `inserted` after `current` keeps it within `limit` (a deletion always does).
  static bool acceptsInsertion(const std::string& current, std::string_view inserted, double limit);
  // The bubble that stops a submission, in the order they are checked; "" when it may be sent.
  static std::string refusal(const std::string& contact, const std::string& content);
};
