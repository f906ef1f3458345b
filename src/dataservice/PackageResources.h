#pragma once

#include <string>

// Where the data service finds the files shipped in the application package.
class PackageResources {
 public:
  // The path of the packaged resource `name` (no extension); "" when it is missing.
  static std::string pathForResource(const std::string& name);
};
