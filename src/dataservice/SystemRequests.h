/*
 * Declares static senders that share one shape: the request's values first, then a target with its
 * success and failure handlers, and an int32_t back from the sending call. Results arrive later
 * through the handlers.
 */
#pragma once

#include "dataservice/CatalogueArea.h"

// Forward declarations are enough here, since the items are only taken by reference.
struct PushSettingItem;
struct PushVisitedItem;

// The system requests: version check, room report and push settings.
class SystemRequests : public CatalogueArea {
 public:
  // The version details end up in the shared NetConfiguration, not in the response's models.
  static int32_t sendNewVersionDetectRequestWithVersionNumber(const std::string& version, Target target,
                                                              ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendReportRoomRequestWithRoomId(const std::string& roomId, const std::string& type, Target target,
                                                 ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendPushSettingRequestWithItem(const PushSettingItem& item, const std::string& kuvkuvID, Target target,
                                                ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendGetPushRuleRequestWithKuvKuvID(const std::string& kuvkuvID, Target target,
                                                    ResponseHandler successSEL, ResponseHandler failSEL);
  static int32_t sendPushVisitedRequestWithItem(const PushVisitedItem& item, Target target, ResponseHandler successSEL,
                                                ResponseHandler failSEL);
};
