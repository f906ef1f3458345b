/*
 * Keeps one process-wide atomic factor, seeded from the environment on first use, and multiplies
 * time-outs by it.
 */
#include "dataservice/HttpTimeOutScale.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "foundation/CLocaleNumbers.h"

namespace {

// Bounded so that a mistyped value can neither shorten a time-out nor make it endless.
constexpr double kMaxFactor = 100;

// NaN fails the comparison and so becomes 1, like anything below 1.
double clamped(double factor) { return factor >= 1 ? std::min(factor, kMaxFactor) : 1; }

double fromEnvironment() {
  const char* text = std::getenv("KUV_TEST_HTTP_TIMEOUT_SCALE");
  if (text == nullptr) return 1;
  size_t end = 0;
  const double value = clocale::leadingDouble(text, &end);
  // The whole text must be a number: "5s" stops at the "s" and yields 1.
  return end != 0 && text[end] == '\0' ? clamped(value) : 1;
}

std::atomic<double>& current() {
  static std::atomic<double> factor{fromEnvironment()};
  return factor;
}

}  // namespace

double HttpTimeOutScale::factor() { return current().load(); }

void HttpTimeOutScale::set(double factor) { current().store(clamped(factor)); }

// The fraction is cut off; zero or negative input becomes 1.
int64_t HttpTimeOutScale::scaled(int64_t ms) {
  return std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(ms) * factor()));
}
