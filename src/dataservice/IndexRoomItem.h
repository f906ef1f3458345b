/*
 * Holds a decoded room as plain values; "online" and the activity times stay text, and just two
 * flags are interpreted.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "dataservice/RankItem.h"

// One room of a home list, and an element of a recommended section.
struct IndexRoomItem {
  std::string index_roomId;
  std::string index_roomName;
  std::string index_anchorId;
  std::string index_anchorIcon;
  std::string index_anchorIconHD;
  std::string index_roomOnline;
  std::string index_anchorName;
  std::string index_roomIcon;
  // True when "micnum" reads 1.
  bool isSingleRoom = false;
  // True when "rookie" reads 1.
  bool isNewAnchor = false;
  std::string index_activityStartTime;
  std::string index_activityDuration;
  std::string index_activityWebUrl;
  std::string index_activityType;
  // One entry per element of "ranklist", in the reply's order; empty when that key is missing or
  // holds no list.
  std::vector<RankItem> rankList;

  IndexRoomItem() = default;
  explicit IndexRoomItem(const nlohmann::ordered_json& dict);
  static IndexRoomItem indexRoomItemWithDictionary(const nlohmann::ordered_json& dict) { return IndexRoomItem(dict); }

  // "iconHD = " and the HD picture.
  std::string description() const { return "iconHD = " + index_anchorIconHD; }
};
