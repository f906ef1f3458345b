#pragma once

#include <string>

namespace testsupport {

// Runs the process in a locale whose decimal separator is a comma (de_DE.UTF-8, all
// categories, as the desktop toolkit's start-up would set it from the environment) while it
// lives, then restores the previous one. scripts/install-deps.sh installs the locale; where
// it is missing, it is made with localedef into a private folder once per process.
class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // False when no comma locale could be set: the test must fail, not pass in the C locale.
  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

}  // namespace testsupport
