/*
 * Keeps one process-wide set of reply limits, created on first use.
 */
#include "dataservice/ReplyLimits.h"

ReplyLimits& ReplyLimits::shared() {
  static ReplyLimits instance;
  return instance;
}

void ReplyLimits::restoreDefaults() {
  maxReplyBytes_ = kDefaultMaxReplyBytes;
  maxNestingDepth_ = kDefaultMaxNestingDepth;
}
