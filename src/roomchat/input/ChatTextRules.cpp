/*
 * Decides whether an edit fits the chat line and edits emoticon codes at its end. Positions are
 * counted in UTF-16 units while the strings are UTF-8, so utf16Prefix turns a unit count into a
 * byte cut before anything is sliced.
 */
#include "roomchat/input/ChatTextRules.h"

#include <cmath>

#include "foundation/StringAdditions.h"
#include "roomchat/input/QVFaceArray.h"

namespace chat_text {

bool isEditAllowed(std::string_view text, platform::ui::Utf16Range range, std::string_view replacement) {
  const std::string_view before = platform::ui::utf16Prefix(text, range.location);
  return chineseLength(before) + chineseLength(replacement) <= kMaxDisplayLength;
}

std::string appendFaceCode(std::string_view text, std::string_view code) {
  std::string out(text);
  // A text of 139.5 is cut to 139 and still takes a code; the 12 units of "[emid:20000]" add 6,
  // giving 145.5. At 140 nothing is added.
  if (std::trunc(chineseLength(text)) < kMaxDisplayLength) out += code;
  return out;
}

std::string deleteBackwardFaceAware(std::string_view text) {
  if (text.empty()) return {};
  const auto& faces = QVFaceArray::localFaceArray();
  const std::size_t codeLength = faces.faceCodeLength();
  const std::size_t units = platform::ui::utf16Length(text);
  if (codeLength > 0 && units >= codeLength) {
    // "hi[emid:20005]" has 14 units, so 2 are kept and the other 12 are looked up as a code.
    const std::size_t keep = platform::ui::utf16Prefix(text, units - codeLength).size();
    if (faces.isValidFaceCode(text.substr(keep))) return std::string(text.substr(0, keep));
  }
  // The last code point: step back over UTF-8 continuation bytes.
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // For "a" and a three-byte ideograph, end walks from 3 to 1, the lead byte, and "a" remains.
  return std::string(text.substr(0, end));
}

}  // namespace chat_text
