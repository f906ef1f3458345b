#pragma once

#include "foundation/CDebugTrace.h"

// MEDIA_TRACE(level, a << b << ...): one levelled trace line of the engine, built only
// when lines of that level are written. Never pass secrets (keys, passwords) to it.
#define MEDIA_TRACE(level, expr)                                                                   \
  do {                                                                                             \
    if (CDebugTrace::CanTrace(level))                                                              \
      CDebugTrace::EndTrace(CDebugTrace::BeginTrace((level), __FILE__, __LINE__) << expr << '\n'); \
  } while (0)
