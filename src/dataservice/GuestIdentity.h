#pragma once

#include <cstddef>
#include <string_view>

// What a guest identity handed out by the service's init reply may look like. The id is sent
// as the "kuvkuv_id" header of every later request and the name is shown and sent to the chat
// server, and both are kept between runs: a value that would make a later request invalid
// (a NUL, CR or LF, a header a server refuses for its size) must never be stored.
namespace guestidentity {

// Guest ids the service hands out have 11 digits; twenty is the most a 64-bit id can have.
inline constexpr size_t kMaxIdDigits = 20;
// Guest names are short nick names; 64 bytes is room for 21 CJK characters.
inline constexpr size_t kMaxNameBytes = 64;

// One to kMaxIdDigits decimal digits, nothing else.
bool isValidId(std::string_view id);
// One to kMaxNameBytes bytes of UTF-8 without control characters.
bool isValidName(std::string_view name);

}  // namespace guestidentity
