/*
 * Finds the stored body for a request URL by walking the permanent cache folder for a file whose
 * stem is the URL's key, then reads it whole; a second method parses that body as JSON. An empty
 * folder, an error during the walk or a file that cannot be opened gives nothing.
 */
#include "dataservice/DataCaches.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "dataservice/DataParser.h"
#include "dataservice/ResponseCache.h"

namespace fs = std::filesystem;

std::optional<std::string> DataCaches::cacheDataWithRequestUrl(const std::string& url) {
  const std::string key = ResponseCache::keyForURL(url);
  const fs::path store = ResponseCache::sharedCache().permanentStorePath();
  std::error_code ec;
  std::string name;
  bool any = false;
  for (fs::recursive_directory_iterator it(store, ec), end; !ec && it != end; it.increment(ec)) {
    any = true;
    const fs::path entry = it->path().filename();
    // Only the stem is compared, so the body may have any other extension.
    if (entry.extension() != ".cachedheaders" && entry.stem() == key) {
      name = entry.string();
      break;
    }
  }
  if (ec || !any) return std::nullopt;
  if (name.empty()) name = key;
  std::ifstream in(store / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<nlohmann::ordered_json> DataCaches::cacheDataDictWithRequestUrl(const std::string& url) {
  auto body = cacheDataWithRequestUrl(url);
  if (!body) return std::nullopt;
  return DataParser::parseOpenAPIResult(*body);
}
