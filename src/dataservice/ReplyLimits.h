#pragma once

#include <atomic>
#include <cstddef>

// How much of a server's reply the data service accepts. A reply over the size is cut off
// while it arrives; one nested deeper than the depth is refused before it is parsed, so no
// recursive walk of a parsed reply (copying, conversion, printing) can run out of stack.
// Settings: any thread reads them, tests change them and call restoreDefaults() afterwards.
class ReplyLimits {
 public:
  // 4 MiB: the largest list page the service sends is a few hundred kilobytes.
  static constexpr size_t kDefaultMaxReplyBytes = size_t{4} << 20;
  // Replies nest a handful of levels; 256 leaves room and keeps recursion shallow.
  static constexpr size_t kDefaultMaxNestingDepth = 256;

  static ReplyLimits& shared();

  size_t maxReplyBytes() const { return maxReplyBytes_.load(); }
  void setMaxReplyBytes(size_t bytes) { maxReplyBytes_ = bytes; }
  size_t maxNestingDepth() const { return maxNestingDepth_.load(); }
  void setMaxNestingDepth(size_t depth) { maxNestingDepth_ = depth; }
  void restoreDefaults();

 private:
  ReplyLimits() = default;
  std::atomic<size_t> maxReplyBytes_{kDefaultMaxReplyBytes};
  std::atomic<size_t> maxNestingDepth_{kDefaultMaxNestingDepth};
};
