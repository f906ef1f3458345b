#pragma once

#include <string>

// The pipeline's debug log: a line is written when the scheduler's debugLogLevel is at
// least `level`. Never pass a secret; URLs go through redactedUrl first.
void DataCenterDebugLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A URL as it may appear in a log: without its query, and with everything after a
// "mcheck=" (a login token carried in the path) replaced by "***".
std::string redactedUrl(const std::string& url);
