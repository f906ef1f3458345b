#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Image.h"

// Finds the interface images of the application package by name. Holds no state.
class KuvSkinManager {
 public:
  static KuvSkinManager& sharedManager();

  // The package path for an image name: the base name gets "@2x" unless it already holds
  // it, and the type is the name's extension or "png". Nothing when the file is missing.
  // Names are checked by the graphics library's bundle-name rule (Image::isAcceptableName), so a name
  // built from server data never reaches a file outside the package.
  std::optional<std::string> imagePathWithNamed(const std::string& name) const;
  // The picture of imagePathWithNamed, decoded anew on every call; null when missing or not a
  // picture. Any thread.
  platform::graphics::ImageRef imageNamed(const std::string& name) const;
};
