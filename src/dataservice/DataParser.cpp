/*
 * Decides whether a reply body may be parsed and turns it into JSON. parseOpenAPIResult and
 * refusalOf both go through precheck, which stops at the first refusal, so the two apply the same
 * limits. Only text that passes it reaches the JSON library, which means size and depth are
 * bounded before any value is built.
 */
#include "dataservice/DataParser.h"

#include <nlohmann/json.hpp>

#include "dataservice/ReplyLimits.h"

namespace {

// Decodes one UTF-8 sequence at `i`; answers its length, 0 when malformed.
size_t decode(std::string_view s, size_t i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  // The lead byte's high bits give the length, and its remaining bits start the code point. For
  // 0xC3 0xA9, 0xC3 >> 5 is 6, so n is 2 and cp starts as 3; the second byte makes it (3 << 6) |
  // 0x29 = 0xE9.
  if ((c >> 5) == 0x6) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c >> 4) == 0xE) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c >> 3) == 0x1E) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Indexed by length: the smallest code point that needs that many bytes. 0xC0 0x80 decodes to 0,
  // below 0x80, and is refused as overlong. Surrogates and values above 0x10FFFF are not valid in
  // UTF-8 either.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Unicode general categories Cc and Cf.
bool isControlOrFormat(char32_t cp) {
  if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) return true;
  static constexpr std::pair<char32_t, char32_t> kFormat[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
      {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F}};
  for (const auto& [lo, hi] : kFormat) {
    if (cp >= lo && cp <= hi) return true;
  }
  return false;
}

// Whether brackets outside strings nest deeper than `limit`; a linear scan, so that
// depth is known before anything recursive sees the value.
bool nestsDeeperThan(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so that an escaped quote does not end the string and
        // brackets after it are still not counted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The limit itself is allowed: with a limit of 2, [[1]] passes and the third bracket of
      // [[[1]]] is refused.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Reached only with depth above 0, so a stray closing bracket cannot wrap the unsigned
      // count; the JSON parser refuses such text later.
      --depth;
    }
  }
  return false;
}

bool startsAsContainer(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

// The checks before parsing; `cleaned` receives the text to parse.
ReplyRefusal precheck(std::string_view bytes, std::string& cleaned) {
  const ReplyLimits& limits = ReplyLimits::shared();
  if (bytes.empty()) return ReplyRefusal::kEmpty;
  if (bytes.size() > limits.maxReplyBytes()) return ReplyRefusal::kTooLarge;
  if (!DataParser::isUtf8(bytes)) return ReplyRefusal::kNotUtf8;
  // The later checks and the parse see the cleaned text. A leading byte order mark (U+FEFF) is
  // gone by then, so it does not fail the bracket test. UTF-8 must be checked first, because the
  // removal keeps malformed bytes.
  cleaned = DataParser::removeUnescapedCharacter(bytes);
  if (!startsAsContainer(cleaned)) return ReplyRefusal::kNotJson;
  if (nestsDeeperThan(cleaned, limits.maxNestingDepth())) return ReplyRefusal::kTooDeep;
  return ReplyRefusal::kNone;
}

}  // namespace

bool DataParser::isUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    const size_t n = decode(bytes, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string DataParser::removeUnescapedCharacter(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    size_t n = decode(text, i, cp);
    if (n == 0) {  // not UTF-8: keep the byte; the caller has already refused such text
      out += text[i++];
      continue;
    }
    if (!isControlOrFormat(cp)) out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::optional<nlohmann::ordered_json> DataParser::parseOpenAPIResult(std::string_view bytes, ReplyRefusal* why) {
  ReplyRefusal local = ReplyRefusal::kNone;
  // Bound to the caller's variable or to the local one, so the steps below record the reason
  // without testing for null.
  ReplyRefusal& refusal = why ? *why : local;
  std::string cleaned;
  refusal = precheck(bytes, cleaned);
  if (refusal != ReplyRefusal::kNone) return std::nullopt;
  auto value = nlohmann::ordered_json::parse(cleaned, nullptr, false);
  // Exceptions are off, so a syntax error shows up as a discarded value.
  if (value.is_discarded() || !(value.is_object() || value.is_array())) {
    refusal = ReplyRefusal::kNotJson;
    return std::nullopt;
  }
  return value;
}

ReplyRefusal DataParser::refusalOf(std::string_view bytes) {
  std::string cleaned;
  const ReplyRefusal refusal = precheck(bytes, cleaned);
  if (refusal != ReplyRefusal::kNone) return refusal;
  // accept checks the syntax only. The top needs no second test, since valid JSON that begins with
  // a brace or a bracket is an object or an array.
  return nlohmann::ordered_json::accept(cleaned) ? ReplyRefusal::kNone : ReplyRefusal::kNotJson;
}

std::string DataParser::describe(ReplyRefusal refusal) {
  const ReplyLimits& limits = ReplyLimits::shared();
  switch (refusal) {
    case ReplyRefusal::kNone:
      return {};
    case ReplyRefusal::kEmpty:
      return "empty reply";
    case ReplyRefusal::kTooLarge:
      return "reply too large (over " + std::to_string(limits.maxReplyBytes()) + " bytes)";
    case ReplyRefusal::kNotUtf8:
      return "malformed reply (not UTF-8)";
    case ReplyRefusal::kTooDeep:
      return "malformed reply (nested deeper than " + std::to_string(limits.maxNestingDepth()) + " levels)";
    case ReplyRefusal::kNotJson:
      return "malformed reply (not a JSON object or array)";
  }
  return "malformed reply";
}
