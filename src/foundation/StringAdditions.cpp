/*
 * Converts JSON values and numbers to display text, measures mixed Chinese and Latin text, and
 * edits or decodes URL strings. The functions share no state. Text is taken as UTF-8, and the two
 * length functions count in UTF-16 units, so characters above 0xFFFF are treated as two.
 */
#include "foundation/StringAdditions.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "foundation/Utf8.h"
#include "platform/Uuid.h"

namespace {

template <typename Json>
std::string TextOf(const Json* value) {
  if (value == nullptr || value->is_null()) return "";
  // Returned directly because dump() would add quotes and escapes.
  if (value->is_string()) return value->template get_ref<const std::string&>();
  if (value->is_boolean()) return value->template get<bool>() ? "1" : "0";
  // A list or an object where a single value belongs reads as no value: a server's
  // structure never shows up as a field's text.
  if (value->is_structured()) return "";
  return value->dump();  // numbers print in decimal
}

}  // namespace

std::string stringWithObject(const nlohmann::json* value) { return TextOf(value); }
std::string stringWithObject(const nlohmann::json& value) { return TextOf(&value); }
std::string stringWithObject(const nlohmann::ordered_json* value) { return TextOf(value); }
std::string stringWithObject(const nlohmann::ordered_json& value) { return TextOf(&value); }

std::string stringWithNum(std::optional<long long> value) {
  if (!value) return "";
  // Caps only the upper end: 999999 prints as itself, 1000000 as "999999+", and negative numbers
  // print in full.
  if (*value < 1000000) return std::to_string(*value);
  return "999999+";
}

bool isBlankString(const std::optional<std::string_view>& text) {
  if (!text) return true;
  // Starts true, so an empty text is blank like a missing one.
  bool blank = true;
  utf8::forEachCodePoint(*text, [&](char32_t c) { blank = blank && utf8::isWhiteSpaceOrLineEnd(c); });
  return blank;
}

double chineseLength(std::string_view text) {
  long units = 0;
  long han = 0;
  utf8::forEachCodePoint(text, [&](char32_t c) {
    units += c > 0xFFFF ? 2 : 1;
    if (c >= 0x4E00 && c <= 0x9FA5) ++han;
  });
  // A Han character in the range counts as 1 and a Latin letter as a half: two letters and one Han
  // character give (3 + 1) / 2 = 2.
  return static_cast<double>(units + han) / 2.0;
}

long getChineseStringLength(std::string_view text) {
  long count = 0;
  // Counts the non-zero bytes of a UTF-16 unit: 0x0061 gives 1, 0x4E2D gives 2, but 0x4E00 gives 1
  // because its low byte is zero.
  auto unit = [&](char32_t u) { count += ((u & 0xFF) != 0 && (u >> 8) != 0) ? 2 : (u == 0 ? 0 : 1); };
  utf8::forEachCodePoint(text, [&](char32_t c) {
    if (c > 0xFFFF) {
      // Splits the character into its surrogate pair: 0x1F600 becomes 0xD83D and 0xDE00, which
      // count 2 + 1 = 3.
      const char32_t v = c - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(c);
    }
  });
  return count;
}

std::string stringbyDeletingUrlParameter(std::string_view url, std::string_view name) {
  const size_t question = url.find('?');
  if (question == std::string_view::npos) return std::string(url);
  std::string prefix(name);
  // The "=" keeps "id" from matching "idx=1"; a bare "id" without a value does not match either.
  prefix += '=';

  // The "&"-separated elements; a fragment stays part of the last one.
  std::vector<std::string_view> elements;
  const std::string_view query = url.substr(question + 1);
  for (size_t start = 0;;) {
    const size_t amp = query.find('&', start);
    if (amp == std::string_view::npos) {
      elements.push_back(query.substr(start));
      break;
    }
    elements.push_back(query.substr(start, amp - start));
    start = amp + 1;
  }
  const auto match =
      std::find_if(elements.begin(), elements.end(), [&](std::string_view e) { return e.starts_with(prefix); });
  if (match == elements.end()) return std::string(url);
  // Only the first match goes: removing "a" from "p?a=1&b=2&a=3" leaves "p?b=2&a=3".
  elements.erase(match);

  std::string result(url.substr(0, question));
  if (elements.empty()) return result;
  result += '?';
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) result += '&';
    result.append(elements[i]);
  }
  return result;
}

std::string stringWithUUIDGenerated() { return platform::Uuid::generate(); }

std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text) {
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;  // an escape needs two hex digits
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // Checked on the whole result, since one character may be spread over several escapes, as in
  // "%E4%B8%AD".
  if (!utf8::isValid(out)) return std::nullopt;
  return out;
}
