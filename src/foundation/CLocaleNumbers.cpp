#include "foundation/CLocaleNumbers.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace clocale {

namespace {

// The C locale as an object, made once: strtod_l reads by it without touching the process's.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  // 309 integer digits, a sign, a point and the decimals.
  std::string text(330 + static_cast<size_t>(decimals < 0 ? 0 : decimals), '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                                    decimals < 0 ? 0 : decimals);
  text.resize(static_cast<size_t>(result.ptr - text.data()));
  return text;
}

double leadingDouble(std::string_view text, size_t* end) {
  // strtod needs a terminated text.
  const std::string copy(text);
  char* stop = nullptr;
  const double value = strtod_l(copy.c_str(), &stop, cLocale());
  if (end) *end = static_cast<size_t>(stop - copy.c_str());
  return value;
}

}  // namespace clocale
