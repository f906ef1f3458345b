#pragma once

#include <string>
#include <string_view>

// Numbers as text in the C locale, whatever locale the process runs in: the desktop host's
// toolkit takes the locale from the environment at start-up, and under a comma locale
// ("de_DE.UTF-8") printf's "%f" writes "1,5" and strtod reads "1.5" as 1. Stored texts,
// protocol values and settings are always written and read with a ".".
namespace clocale {

// `value` with exactly `decimals` digits after a "." ("%.*f" of the C locale).
std::string fixed(double value, int decimals);

// strtod of the C locale: leading white space, a sign, digits with a "." fraction and an
// exponent, "inf", "nan", hexadecimal; 0 when the text starts with no number. `end`, when
// given, receives the position after the number (0 when there was none).
double leadingDouble(std::string_view text, size_t* end = nullptr);

}  // namespace clocale
