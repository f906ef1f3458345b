#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/RequestItem.h"
#include "dataservice/StringDict.h"

// The base of each area of the request catalogue (UserCenterRequests, RechargeRequests,
// SystemRequests, LiveRoomRequests, HomeIndexRequests, NoticeRequests), so that a screen
// includes only the area it uses.
//
// Every operation builds one request, hands it to the pipeline (DataCenter) and returns
// its id (0 when a true local-cache flag made it answer from the stored reply, -1 when it
// was not sent); the caller's success or failure callable later gets one ResponseItem on
// the main thread, while `target` lives. Values placed into a URL are percent-encoded.
// The operations keep no state of their own and may be called from the main thread at any
// time, any number at once.
struct CatalogueArea {
  using Target = std::weak_ptr<void>;
  CatalogueArea() = delete;
};
