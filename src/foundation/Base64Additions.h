#pragma once

#include <string>
#include <string_view>

// Base64 with the RFC 4648 alphabet, completed with "=". Bytes travel in
// std::string.

// Encodes the bytes; `wrapped` breaks the output with CR LF after every 72
// characters (none after the last line).
std::string base64EncodedData(std::string_view data, bool wrapped);
inline std::string base64Encoding(std::string_view text) { return base64EncodedData(text, false); }

// Decodes up to the first "=", skipping characters outside the alphabet.
std::string base64DecodedData(std::string_view text);
inline std::string base64Decoding(std::string_view text) { return base64DecodedData(text); }
