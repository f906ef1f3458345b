/*
 * Creates and destroys stack objects for callers, reporting a failed allocation as -2.
 */
#include "media/CRtpStackV2.h"

#include <new>

int CreateRtpStackV2(const void*, CRtpStackV2** out) {
  if (!out) return -2;
  *out = new (std::nothrow) CRtpStackV2();
  return *out ? 1 : -2;
}

void ReleaseRtpStackV2(CRtpStackV2** p) {
  if (!p || !*p) return;
  delete *p;
  *p = nullptr;
}
