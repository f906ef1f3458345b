/*
 * Turns an image name into a bundle resource path and loads the picture from it. imageNamed relies
 * on imagePathWithNamed for the name check and lookup, so a refused name and a missing file both
 * end as null.
 */
#include "foundation/KuvSkinManager.h"

#include "platform/Bundle.h"
#include "platform/graphics/Image.h"

KuvSkinManager& KuvSkinManager::sharedManager() {
  static KuvSkinManager instance;
  return instance;
}

std::optional<std::string> KuvSkinManager::imagePathWithNamed(const std::string& name) const {
  if (!platform::graphics::Image::isAcceptableName(name)) return std::nullopt;
  std::string base = name;
  std::string type;
  // The type is that of the file, never a dot in a folder's name ("Pack.bundle/arrow").
  const auto slash = name.rfind('/');
  const auto fileStart = slash == std::string::npos ? 0 : slash + 1;
  // For "Pack.bundle/arrow" the dot is at 4 and fileStart is 12, so the name stays whole and
  // becomes "Pack.bundle/arrow@2x" of type "png".
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot >= fileStart) {
    base = name.substr(0, dot);
    type = name.substr(dot + 1);
  }
  if (base.find("@2x") == std::string::npos) base += "@2x";
  if (type.empty()) type = "png";
  auto path = platform::Bundle::mainBundle().pathForResource(base, type);
  if (!path) return std::nullopt;
  return path->string();
}

platform::graphics::ImageRef KuvSkinManager::imageNamed(const std::string& name) const {
  const auto path = imagePathWithNamed(name);
  return path ? platform::graphics::Image::fromFile(*path) : nullptr;
}
