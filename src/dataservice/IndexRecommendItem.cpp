/*
 * Turns one section of the hot index into a record: four texts, a colour parsed from a
 * comma-separated text, and the section's rooms, which IndexRoomItem decodes in the reply's order.
 * A missing colour or list leaves that field at its default.
 */
#include "dataservice/IndexRecommendItem.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"
#include "foundation/CLocaleNumbers.h"

namespace {

// A decimal number at the start of the text, 0 when there is none.
float leadingFloat(const std::string& text) { return static_cast<float>(clocale::leadingDouble(text)); }

}  // namespace

IndexRecommendItem::IndexRecommendItem(const nlohmann::ordered_json& dict) {
  using R = JsonReading;
  sectionTitle = R::text(dict, "cat_name");
  sectionId = R::text(dict, "cat_id");
  sectionOrder = R::text(dict, "cat_order");
  sectionIconId = R::text(dict, "iconid");
  cofingColorWithStr(R::text(dict, "cat_color"));
  if (const auto* rooms = R::member(&dict, "list"); rooms && rooms->is_array() && !rooms->empty()) {
    lists.emplace();
    for (const auto& room : *rooms) lists->emplace_back(room);
  }
}

void IndexRecommendItem::cofingColorWithStr(const std::string& text) {
  if (text.empty()) return;
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Parts after the third are ignored. A trailing comma counts as an empty part, which reads 0:
  // "255,128," has three parts and gives red 1.0, green about 0.502 and blue 0.
  if (parts.size() < 3) return;
  sectionColor =
      RGBAColor{leadingFloat(parts[0]) / 255.0f, leadingFloat(parts[1]) / 255.0f, leadingFloat(parts[2]) / 255.0f, 1.0};
}
