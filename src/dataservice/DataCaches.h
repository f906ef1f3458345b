#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// Reads a stored reply body back for a local-cache answer, whatever its freshness.
class DataCaches {
 public:
  static std::optional<std::string> cacheDataWithRequestUrl(const std::string& url);
  static std::optional<nlohmann::ordered_json> cacheDataDictWithRequestUrl(const std::string& url);
};
