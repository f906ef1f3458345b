/*
 * Creates the shared screen on first use and restores its defaults.
 */
#include "platform/ui/Screen.h"

namespace platform::ui {

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

void Screen::reset() {
  size_ = kDefaultSize;
  scale_ = kDefaultScale;
}

}  // namespace platform::ui
