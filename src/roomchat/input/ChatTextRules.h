#pragma once

#include <string>
#include <string_view>

#include "platform/ui/EditableText.h"

// The length rule and the emoticon edits of the chat input. Lengths are display lengths
// (`chineseLength`: an ideograph of U+4E00…U+9FA5 counts 1, every other UTF-16 unit 0.5).
namespace chat_text {

// The most a chat line may measure.
inline constexpr double kMaxDisplayLength = 140;

// An edit that replaces `range` of `text` by `replacement` is allowed when the text before the
// range plus the replacement measure at most 140; what follows the range is not counted.
[[nodiscard]] bool isEditAllowed(std::string_view text, platform::ui::Utf16Range range, std::string_view replacement);

// A face key: the code goes at the end when the text, cut to a whole number, measures below
// 140 (so a text may end up to one code above 140); otherwise the text is unchanged.
[[nodiscard]] std::string appendFaceCode(std::string_view text, std::string_view code);

// The delete key: a face code at the end goes whole; otherwise the last character goes (a
// character outside the basic plane goes whole, never half of it); an empty text stays empty.
[[nodiscard]] std::string deleteBackwardFaceAware(std::string_view text);

}  // namespace chat_text
