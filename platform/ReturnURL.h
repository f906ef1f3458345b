#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

// A URL an outside app opens to hand an answer back to this one: "<scheme>://<host>/?k=v&..."
// with every key and value percent-encoded.
struct ReturnURL {
  std::string scheme;
  std::string host;
  std::map<std::string, std::string> fields;

  // None for text that is not "<scheme>://<host>..." ; a URL without a query has no fields.
  static std::optional<ReturnURL> parse(const std::string& url);
  [[nodiscard]] std::string text() const;
  // The field's value, empty when absent.
  [[nodiscard]] std::string field(const std::string& key) const;
};

}  // namespace platform
