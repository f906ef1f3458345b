#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SvrItem.h"

// The room-query server list of "system/getserver.do?type=cqs", filled by its parser.
struct CqsListRqItem {
  int64_t ispType = 0;  // the client's network-operator class
  std::vector<SvrItem> cqsSvrList;
  bool useExtraData = false;
  std::optional<std::string> audioData;
  std::optional<std::string> videoData;
};
