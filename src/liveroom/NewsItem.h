#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Graphics.h"

class PresentGoodsItem;

// One queued world-gift announcement of the rolling news.
struct NewsItem {
  // The world gift: giver and receiver, goodId, baseGoodId, goodNumber, presentDateDesc.
  std::shared_ptr<const PresentGoodsItem> presentGoodsItem;
  // Font of every label; a name no font answers to leaves the labels' own font.
  std::string fontName;
  std::optional<platform::ui::Color> textColor;  // not used by the view
  int64_t playCount = 0;                         // not used by the view
  float sizeOfText = 14.0f;
  // 0 or 1: right to left; 2: left to right; other values: no movement.
  int32_t moveStatus = 0;
  int32_t moveSpeed = 0;  // not used by the view
};
