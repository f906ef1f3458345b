/*
 * Measures feedback texts with chineseLength; the counter, the insertion check and the refusal all
 * go through length(), so they agree on the units.
 */
#include "account/settings/FeedbackRules.h"

#include "foundation/StringAdditions.h"

double FeedbackRules::length(std::string_view text) { return chineseLength(text); }

std::string FeedbackRules::counter(std::string_view text, double limit) {
  // The casts drop a half unit: a text of 1.5 units against 50 gives "1/50".
  return std::to_string(static_cast<int>(length(text))) + "/" + std::to_string(static_cast<int>(limit));
}

bool FeedbackRules::acceptsInsertion(const std::string& current, std::string_view inserted, double limit) {
  if (inserted.empty()) return true;
  return length(current + std::string(inserted)) <= limit;
}

std::string FeedbackRules::refusal(const std::string& contact, const std::string& content) {
  if (content.empty()) return kEmptyContent;
  if (length(contact) > kContactLimit) return kContactTooLong;
  if (length(content) > kContentLimit) return kContentTooLong;
  return {};
}
