/*
 * Turns a prize or draw answer in JSON into a plain item, including a rectangle parsed from text.
 */
#include "dataservice/LuckyDrawGiftItem.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "dataservice/JsonReading.h"
#include "foundation/CLocaleNumbers.h"

LuckyDrawGiftItem::LuckyDrawGiftItem(const nlohmann::ordered_json& dict) {
  using R = JsonReading;
  const auto* red = R::member(&dict, "red_diamond_user");
  // The type test keeps null, arrays and objects away from the conversion; they count as false, as
  // does a missing key.
  isRedDiamondPrize = red && (red->is_number() || red->is_boolean() || red->is_string()) && R::boolean(red);
  PrizeName = R::text(dict, "prize_name");
  // Without a prize id the name is the bare prefix.
  imageName = "prize_normal" + R::text(dict, "prize_id");
  prizeLevel = R::text(dict, "prize_level");
  lotterypPrizeID = R::text(dict, "award");
  eggCount = R::text(dict, "egg");
  if (const auto* frame = R::member(&dict, "prize_frame"); frame && frame->is_string()) {
    prizeFrame = rectFromString(frame->get<std::string>());
  }
}

// "{{10,20},{30,40}}" gives x 10, y 20, width 30 and height 40. Further numbers are ignored.
RectD LuckyDrawGiftItem::rectFromString(const std::string& text) {
  // The four numbers in order of appearance, skipping braces, commas and blanks.
  std::vector<double> numbers;
  const char* p = text.c_str();
  while (*p && numbers.size() < 4) {
    if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
      size_t used = 0;
      const double v = clocale::leadingDouble(p, &used);
      // A lone sign or dot starts no number. Stepping over it keeps the loop from standing still.
      if (used == 0) {
        ++p;
        continue;
      }
      numbers.push_back(v);
      p += used;
    } else {
      ++p;
    }
  }
  // Pads missing numbers with zeros, so "{{1,2}}" gives 1, 2, 0, 0.
  numbers.resize(4, 0.0);
  return RectD{numbers[0], numbers[1], numbers[2], numbers[3]};
}
