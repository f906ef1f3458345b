// The system operations of the request catalogue: version check, room report, push rule and the
// report of an opened push notification. None of them stores or reads a stored reply.
#include "dataservice/SystemRequests.h"

#include <nlohmann/json.hpp>

#include "dataservice/CatalogueRequest.h"
#include "dataservice/JsonReading.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/PushSettingItem.h"
#include "dataservice/PushVisitedItem.h"

using Json = nlohmann::ordered_json;
using R = JsonReading;
using CR = CatalogueRequest;

namespace {

// Shared path of the requests whose whole query is already in `path`. The item is made first and
// its cachePolicy set to 0 before CR::send, because the setting must be on the item when it goes
// out. The result is whatever CR::send returns. `b` may be null for a request that takes no models
// from its reply.
int32_t sendSystem(const std::string& path, CatalogueArea::Target t, ResponseHandler s, ResponseHandler f,
                   CR::Builder b) {
  auto item = CR::make(CR::urlWithPath(path), std::move(t), std::move(s), std::move(f), std::move(b));
  item->cachePolicy = 0;
  return CR::send(item);
}

// Reads the whole reply object as one rule and appends exactly one PushSettingItem, so a success
// handler finds the rule as the first model.
void pushRuleRequestDataModels(const Json& data, std::vector<std::any>& out) {
  out.emplace_back(PushSettingItem::pushSettingItemWithDictionary(data));
}

}  // namespace

// The builder ignores its list of models and writes to the shared NetConfiguration instead. A
// success handler therefore has to read the version details from there, not from the response's
// models.
int32_t SystemRequests::sendNewVersionDetectRequestWithVersionNumber(const std::string& version, Target t,
                                                                     ResponseHandler s, ResponseHandler f) {
  return sendSystem("system/checkversion.do?platform=iPhone&ver=" + CR::q(version), t, s, f,
                    [](const Json& d, std::vector<std::any>&) {
                      // Starts from a fresh record, so nothing from an earlier check is carried
                      // into this one.
                      NetConfiguration::VersionCheck info;
                      info.versionNumb = R::text(d, "ver");
                      info.versionDesc = R::text(d, "desc");
                      info.latestVerUrl = R::text(d, "url");
                      // The flag is read as text and then as a number: "1" forces the update, "0"
                      // does not, and other non-zero numbers count as forced too.
                      info.isForce = R::integerOfText(R::text(d, "is_force")) != 0;
                      info.appID = R::text(d, "app_id");
                      NetConfiguration::sharedNetConfig().setVersionCheck(info);
                    });
}

int32_t SystemRequests::sendReportRoomRequestWithRoomId(const std::string& roomId, const std::string& type, Target t,
                                                        ResponseHandler s, ResponseHandler f) {
  // The null builder means that no models are made from the reply; the handlers learn only the
  // outcome.
  return sendSystem("room/reportroom.do?room_id=" + CR::q(roomId) + "&report_type=" + CR::q(type), t, s, f, nullptr);
}

int32_t SystemRequests::sendPushSettingRequestWithItem(const PushSettingItem& item, const std::string& kuvkuvID,
                                                       Target t, ResponseHandler s, ResponseHandler f) {
  // Method 2 without form fields goes out as a GET carrying its query.
  auto request = CR::make(CR::urlWithPath("user/pushrule.do"), t, s, f, pushRuleRequestDataModels, 2);
  // Set here by hand because this request carries a paramDict and so does not pass through
  // sendSystem.
  request->cachePolicy = 0;
  // A setting that is absent is sent as an empty value, not left out, so the request has the same
  // seven keys in the same order each time.
  request->paramDict = StringDict{{"is_open", item.isOpen.value_or("")},
                                  {"shake", item.shake.value_or("")},
                                  {"ring", item.ring.value_or("")},
                                  {"mdr", item.mdr.value_or("")},
                                  {"mdr_start", item.mdrStart.value_or("")},
                                  {"mdr_end", item.mdrEnd.value_or("")},
                                  {"kuvkuv_id", kuvkuvID}};
  return CR::send(request);
}

// Uses the same builder as the request that sets the rule, so both hand their callers one
// PushSettingItem.
int32_t SystemRequests::sendGetPushRuleRequestWithKuvKuvID(const std::string& kuvkuvID, Target t, ResponseHandler s,
                                                           ResponseHandler f) {
  return sendSystem("user/getpushrule.do?kuvkuv_id=" + CR::q(kuvkuvID), t, s, f, pushRuleRequestDataModels);
}

int32_t SystemRequests::sendPushVisitedRequestWithItem(const PushVisitedItem& item, Target t, ResponseHandler s,
                                                       ResponseHandler f) {
  // Each value passes through CR::q on its own while the separators stay literal; a field added
  // here needs the same treatment.
  return sendSystem("system/visitedpush.do?push_id=" + CR::q(item.push_id) + "&action_id=" + CR::q(item.action_id) +
                        "&params=" + CR::q(item.params) + "&kuvkuv_id=" + CR::q(item.kuvkuv_id) +
                        "&act_id=" + CR::q(item.act_id),
                    t, s, f, nullptr);
}
