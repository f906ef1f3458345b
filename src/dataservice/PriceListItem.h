#pragma once

#include <string>

// Two texts with plain access; nothing in the client builds or reads one.
struct PriceListItem {
  std::string rechageStyleState;
  std::string phoneCardStyleState;
};
