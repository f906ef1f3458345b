/*
 * Reads a server entry from either JSON type through one shared lookup, so both constructors treat
 * keys alike and input that is not an object gives four empty fields. The port stays unchecked
 * text until hasUsablePort is asked.
 */
#include "foundation/SvrItem.h"

#include <nlohmann/json.hpp>

#include "foundation/StringAdditions.h"

namespace {

template <typename Json>
std::string Field(const Json& dict, const char* key) {
  if (!dict.is_object()) return "";
  const auto it = dict.find(key);
  return it == dict.end() ? "" : stringWithObject(*it);
}

}  // namespace

SvrItem::SvrItem(const nlohmann::json& dict)
    : svrAddr(Field(dict, "address")),
      svrPort(Field(dict, "port")),
      svrType(Field(dict, "ispType")),
      svrID(Field(dict, "serverID")) {}

SvrItem::SvrItem(const nlohmann::ordered_json& dict)
    : svrAddr(Field(dict, "address")),
      svrPort(Field(dict, "port")),
      svrType(Field(dict, "ispType")),
      svrID(Field(dict, "serverID")) {}

bool SvrItem::hasUsablePort() const {
  // Five digits bound the sum before the range test: "70000" gets through here and fails below,
  // "00080" passes as 80.
  if (svrPort.empty() || svrPort.size() > 5) return false;
  long port = 0;
  for (const char c : svrPort) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535;
}

std::string SvrItem::description() const {
  return "address=" + svrAddr + " \n port=" + svrPort + " \n ispType=" + svrType + " \n serverID=" + svrID;
}
