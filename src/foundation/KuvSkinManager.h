#pragma once

#include <optional>
#include <string>

// Finds the interface images of the application package by name. Holds no state.
class KuvSkinManager {
 public:
  static KuvSkinManager& sharedManager();

  // The package path for an image name: the base name gets "@2x" unless it already holds
  // it, and the type is the name's extension or "png". Nothing when the file is missing.
  std::optional<std::string> imagePathWithNamed(const std::string& name) const;
};
