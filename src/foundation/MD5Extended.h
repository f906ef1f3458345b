#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// MD5 (RFC 1321) digests. Every digest sent to a server or used as an
// identifier is written as 32 lower-case hexadecimal digits.

// The 16 raw digest bytes.
std::array<unsigned char, 16> md5Digest(const void* data, size_t size);

// MD5 of the text's bytes (UTF-8), 32 lower-case hex digits.
std::string md5Hash(std::string_view text);

// MD5 of a byte buffer, 32 lower-case hex digits.
std::string md5Hash(const void* data, size_t size);

// MD5 over the texts of a list fed in order, 32 lower-case hex digits;
// "ERROR GETTING MD5" when there is no list.
std::string generatingMD5(const std::optional<std::vector<std::string>>& texts);
