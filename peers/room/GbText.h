#pragma once

#include <cstddef>
#include <string>

#include "foundation/GB18030.h"
#include "foundation/StruRecord.h"

namespace peers {

// Fills a record's fixed text field from UTF-8: GB18030 on the wire, cut to leave room for the
// terminator.
template <size_t N>
void setText(char (&field)[N], const std::string& utf8) {
  std::string bytes = UTF8ToGB18030(utf8).value_or(std::string());
  if (bytes.size() >= N) bytes.resize(N - 1);
  StruRecord::SetText(field, bytes);
}

}  // namespace peers
