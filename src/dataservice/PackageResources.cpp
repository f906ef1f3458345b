#include "dataservice/PackageResources.h"

#include <cstdlib>
#include <filesystem>

std::string PackageResources::pathForResource(const std::string& name) {
  const char* root = std::getenv("KUV_RESOURCES");
  const std::filesystem::path folder = root && *root ? std::filesystem::path(root) : std::filesystem::path("resources");
  const auto path = folder / name;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}
