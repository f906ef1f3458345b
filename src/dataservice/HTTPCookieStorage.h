#pragma once

// The shared web cookie store lives in the platform layer, where the UI kit's web view reads it
// too; the data service keeps using it under its global names.
#include "platform/HTTPCookieStorage.h"

using platform::HTTPCookie;
using platform::HTTPCookieStorage;
