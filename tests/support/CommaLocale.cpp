/*
 * Switches the process to a comma-decimal locale and back, first trying an installed one and then
 * one built privately.
 */
#include "support/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/TestSupport.h"

namespace testsupport {

namespace {

constexpr char kLocale[] = "de_DE.UTF-8";

bool setComma() {
  if (!std::setlocale(LC_ALL, kLocale)) return false;
  // A successful setlocale is not enough; the separator itself is checked.
  return std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

// Makes the locale with localedef into a folder of the process and points LOCPATH at it.
bool makePrivateLocale() {
  // The static runs this once per process, so a failure is remembered too.
  static const bool made = [] {
    static const auto folder = std::make_unique<TempDir>();
    const auto result = runProcess({"localedef", "-i", "de_DE", "-f", "UTF-8", (folder->path() / kLocale).string()});
    if (result.exitCode != 0) return false;
    return ::setenv("LOCPATH", folder->path().c_str(), 1) == 0;
  }();
  return made;
}

}  // namespace

CommaLocale::CommaLocale() {
  const char* current = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale may overwrite the returned string.
  previous_ = current ? current : "C";
  active_ = setComma() || (makePrivateLocale() && setComma());
}

CommaLocale::~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

}  // namespace testsupport
