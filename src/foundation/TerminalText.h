#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from a server as one line of a terminal: nothing in it may move the cursor, change the
// terminal's state or turn the line's direction, and a long text is cut where a reader sees a
// character end.
//
// Control characters (C0, DEL, C1) and the bidirectional controls are dropped; a malformed byte
// becomes U+FFFD. At most `maxBytes` bytes of the text are kept, and "..." follows a cut. A cut
// falls only between whole characters as shown: never before a combining mark, a variation
// selector, an emoji modifier or tag, never around a zero-width joiner, and never inside a face
// code ("[emid:20001]").
std::string terminalLine(std::string_view text, size_t maxBytes);
