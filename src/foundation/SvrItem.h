#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The address of a signalling server: a room-query server from the HTTP
// service's server lists, or a room's chat server from a room-query answer.
// Text only; the session that connects turns the port into a number.
struct SvrItem {
  std::string svrAddr;  // host name or dotted IPv4 address ("address")
  std::string svrPort;  // TCP port as decimal text ("port")
  std::string svrType;  // network-operator class, decimal text ("ispType")
  std::string svrID;    // server id ("serverID")

  SvrItem() = default;

  // From one entry of a server list: each key read as text (missing or null
  // gives "", a number its decimal text).
  explicit SvrItem(const nlohmann::json& dict);
  explicit SvrItem(const nlohmann::ordered_json& dict);
  static SvrItem svrItemWithDictionary(const nlohmann::json& dict) { return SvrItem(dict); }
  static SvrItem svrItemWithDictionary(const nlohmann::ordered_json& dict) { return SvrItem(dict); }

  // Whether the port is decimal digits naming a port in 1..65535 (nothing else may be
  // connected to: a larger number would wrap to another port).
  bool hasUsablePort() const;

  // "address=… \n port=… \n ispType=… \n serverID=…", for traces.
  std::string description() const;
};
