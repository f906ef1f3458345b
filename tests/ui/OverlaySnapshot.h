#pragma once

#include <filesystem>
#include <string>

#include "platform/ui/Graphics.h"

// Writes a drawn overlay to <temp>/kuv-overlays/<name>.png, so that a person can look at it
// after a run; the tests assert on pixels, not on this file.
inline std::filesystem::path saveOverlaySnapshot(const platform::ui::ImageRef& picture, const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / "kuv-overlays";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  auto path = dir / (name + ".png");
  if (picture) picture->writePNG(path);
  return path;
}

// Whether two colours differ by at most `tolerance` in every component.
inline bool colorNear(platform::ui::Color a, platform::ui::Color b, double tolerance = 0.03) {
  auto close = [tolerance](double x, double y) { return x - y <= tolerance && y - x <= tolerance; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}
