#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "peers/HttpServicePeer.h"
#include "peers/world/CommunityWorld.h"

namespace peers::world {

// The service's envelope around `content`: state "0", no message.
HttpServicePeer::Reply ok(const nlohmann::ordered_json& content);
// A refusal the client shows: a state of 201 … 499 and the message.
HttpServicePeer::Reply refused(int state, const std::string& message);
// A query field of the request, or `fallback`.
std::string param(const HttpServicePeer::Seen& request, const std::string& name, const std::string& fallback = {});
// A page number from the request's "page" field: 1 when absent or not a positive number.
int pageOf(const HttpServicePeer::Seen& request);
// The "page" object of a paged list.
nlohmann::ordered_json pageInfo(int page, int totalPages);
// A room as the home lists describe it, its pictures on `baseUrl`.
nlohmann::ordered_json roomJson(const WorldRoom& room, const std::string& baseUrl);
// `text` percent-escaped for a value of an in-app link (every byte but letters, digits and "-._~").
std::string percentEscaped(const std::string& text);
// The path of an anchor's picture on the service.
std::string anchorPicturePath(const std::string& anchorId, bool large);

}  // namespace peers::world
