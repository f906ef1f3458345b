/*
 * Maps a face name to a Font, keeping a recognised name as given and falling back to the system
 * font for others.
 */
#include "platform/graphics/Font.h"

#include <array>

namespace platform::graphics {

namespace {

// Faces the screens name; all are drawn with the one installed family.
constexpr std::array<std::string_view, 14> kKnownNames = {
    "Helvetica",
    "Helvetica-Bold",
    "HelveticaNeue",
    "HelveticaNeue-Bold",
    "HelveticaNeue-Light",
    "HelveticaNeue-Medium",
    "Arial",
    "Arial-BoldMT",
    "ArialMT",
    "STHeitiSC-Light",
    "STHeitiSC-Medium",
    "Heiti SC",
    "PingFangSC-Regular",
    "PingFangSC-Semibold",
};

}  // namespace

Font Font::named(std::string_view name, double size) {
  for (auto known : kKnownNames) {
    if (known == name) {
      // The search is case-sensitive, so "Bold" does not match "PingFangSC-Semibold" and the
      // second search is needed.
      const bool bold = name.find("Bold") != std::string_view::npos || name.find("Semibold") != std::string_view::npos;
      return Font(std::string(name), size, bold);
    }
  }
  // The installed family's own name is not in the table; it is kept and is regular.
  if (name == kFamily) return Font(std::string(name), size, false);
  return systemFont(size);
}

}  // namespace platform::graphics
