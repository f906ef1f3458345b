/*
 * Builds the GET and POST requests that the pipeline carries and finds a listed request equal to a
 * new one. A request starts with its own copy of the common headers and a default parser; the
 * factories then add method, URL, parameters, a weakly held target and two handlers. The setters
 * fill optional parts and belong before submission, since other threads read those plain fields
 * afterwards.
 */
#include "dataservice/RequestItem.h"

#include "dataservice/DataCenter.h"
#include "dataservice/NetConfiguration.h"

RequestItem::RequestItem() : requestHeader(NetConfiguration::sharedNetConfig().commonRequestHeaders()) {
  // The facade is looked up when a reply is parsed, not here, so building a request does not
  // create it.
  targetCenterParser = [](const ResponsePtr& response) {
    return DataCenter::sharedDataCenter().parseReturnData(response);
  };
}

std::shared_ptr<RequestItem> RequestItem::initWithRequestUrl(const std::string& url, const StringDict& getParamDict,
                                                             std::weak_ptr<void> target, ResponseHandler successSEL,
                                                             ResponseHandler failSEL) {
  auto item = std::make_shared<RequestItem>();
  item->httpMethodType = 1;
  item->requestUrl = url;
  item->paramDict = getParamDict;
  item->setDelegateTarget(std::move(target));
  item->requestSuccessSEL = std::move(successSEL);
  item->requestFailSEL = std::move(failSEL);
  return item;
}

std::shared_ptr<RequestItem> RequestItem::initWithRequestUrlPost(const std::string& url,
                                                                 const StringDict& postParamDict,
                                                                 std::weak_ptr<void> target, ResponseHandler successSEL,
                                                                 ResponseHandler failSEL) {
  auto item = std::make_shared<RequestItem>();
  item->httpMethodType = 2;
  item->requestUrl = url;
  item->postParamDict = postParamDict;
  item->setDelegateTarget(std::move(target));
  item->requestSuccessSEL = std::move(successSEL);
  item->requestFailSEL = std::move(failSEL);
  return item;
}

bool RequestItem::hasTarget(const std::shared_ptr<void>& target) const { return delegateTarget() == target; }

std::shared_ptr<RequestItem> RequestItem::isMutableArrayContainsRequestItem(
    const std::vector<std::shared_ptr<RequestItem>>& list, const std::shared_ptr<RequestItem>& item, bool liveOnly) {
  if (!item || item->httpMethodType == 2) return nullptr;
  // Locked once for the whole loop, so the target cannot die between comparisons. If it is already
  // gone this is null, which matches candidates whose targets are gone too.
  const auto target = item->delegateTarget();
  for (const auto& candidate : list) {
    if (!candidate || (liveOnly && candidate->isCancelled)) continue;
    // Parameters take no part: two requests with one requestUrl and one target are equal even if
    // their paramDict differs.
    if (candidate->requestUrl == item->requestUrl && candidate->hasTarget(target)) return candidate;
  }
  return nullptr;
}

void RequestItem::setPOSTAttributesOfFileData(const std::vector<uint8_t>& data, const std::string& key) {
  postFileData = data;
  postFileKey = key;
}

// File data and file path share postFileKey, so the later of the two calls decides the key.
void RequestItem::setPOSTAttributesOfFilePath(const std::string& path, const std::string& key) {
  postFilePath = path;
  postFileKey = key;
}

void RequestItem::setCenterTarget(DataCenter* center, ResponseHandler parse) {
  targetCenter = center;
  parseMethod = std::move(parse);
}
