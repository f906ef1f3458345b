#pragma once

#include <cstdint>
#include <string>

// The settings of one sign-in platform, given by the caller.
struct ThirdPlatLoginItem {
  int64_t loginItemType = 0;  // 2229 Weibo, 2230 QQ
  std::string refUrlSchema;   // "tencent" + QQ app id, or "wb" + Weibo app key
  std::string appId;          // QQ app id or Weibo app key
};
