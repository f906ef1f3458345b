/*
 * Builds room records from a JSON room or from a room-query answer, and hands out the room's query
 * servers in turn. The JSON path fills the server list first and then picks the first server; the
 * room-query path sets only the id and the chat server. The factories wrap the two constructors in
 * shared pointers, so that holders see the same record and the same round-robin position.
 */
#include "dataservice/QVRoomItem.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "dataservice/JsonMember.h"
#include "foundation/STRU_CL_ROOM_INFO_V2.h"
#include "foundation/StringAdditions.h"

namespace {

// The boolean value of a text: leading white space, an optional sign and zeros
// skipped, then "Y", "y", "T", "t" or a digit 1-9 means true.
bool boolValueOfText(const std::string& text) {
  // One index runs through all the steps, so their order matters: " +07" passes the space, the
  // sign and the zero, then stops at '7' and is true.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  // Reached by an empty text, a lone sign or only zeros, such as "-00"; it also keeps the read
  // below within the text.
  if (i == text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace

QVRoomItem::QVRoomItem(const nlohmann::json& dict) {
  // Anything but an object leaves every optional field absent, which differs from a room whose
  // texts are empty.
  if (!dict.is_object()) return;
  auto text = [&](const char* key) { return stringWithObject(jsonMember(dict, key)); };
  roomId = text("room_id");
  roomName = text("room_name");
  roomDesc = text("room_desc");
  micNum = text("micNum");
  rProperty = text("property");
  roomState = text("state");
  roomType = text("type");
  roomIcon = text("room_face");
  userNumber = text("online");
  // A JSON number here becomes its decimal text, so the port reads the same
  // whichever way the server wrote it.
  SvrItem cas;
  cas.svrAddr = text("cas_addr");
  cas.svrPort = text("cas_port");
  // Set even when both keys are missing, so a room built from a JSON object always has a
  // casSvrItem.
  casSvrItem = cas;
  if (const auto* list = jsonMember(dict, "cqs_list"); list != nullptr && list->is_array()) {
    for (const auto& element : *list) {
      SvrItem server;
      if (element.is_object()) {
        server.svrAddr = stringWithObject(jsonMember(element, "address"));
        server.svrPort = stringWithObject(jsonMember(element, "port"));
      }
      // An element that is not an object still adds a default entry, so the positions match those
      // of the JSON list.
      cqsArray.push_back(server);
    }
  }
  alert = text("alert");
  isInRequestSongType = boolValueOfText(text("song"));
  // Must come after the loop: with cqsArray still empty the call would return without choosing a
  // server.
  getCqsServerItem();
}

QVRoomItem::QVRoomItem(const STRU_CL_ROOM_INFO_V2& info) {
  roomId = std::to_string(info.roomId);
  // For example, 0x04030201 gives the octets 1, 2, 3 and 4 in that order.
  const uint32_t a = info.casAddr;  // the first octet is the lowest byte
  SvrItem cas;
  cas.svrAddr = std::to_string(a & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) + "." +
                std::to_string((a >> 16) & 0xFF) + "." + std::to_string(a >> 24);
  cas.svrPort = std::to_string(info.casPort);
  casSvrItem = cas;
}

std::shared_ptr<QVRoomItem> QVRoomItem::roomItemWithDictionary(const nlohmann::json& dict) {
  return std::make_shared<QVRoomItem>(dict);
}

std::shared_ptr<QVRoomItem> QVRoomItem::initWithRoomInfoV2(const STRU_CL_ROOM_INFO_V2& info) {
  return std::make_shared<QVRoomItem>(info);
}

void QVRoomItem::getCqsServerItem() {
  if (cqsArray.empty()) return;
  // The modulo keeps the index in range even if the public list has shrunk since the last call.
  // With three servers the picks run 0, 1, 2, 0; the JSON constructor has already used pick 0.
  const uint64_t index = cqsIndex_ % cqsArray.size();
  cqsIndex_ = index + 1;
  SvrItem server;
  server.svrAddr = cqsArray[index].svrAddr;
  server.svrPort = cqsArray[index].svrPort;
  cqsSvrItem = server;
}

bool QVRoomItem::isEqualToItem(const QVRoomItem& other) const {
  // Two rooms without an id are not equal, and such a room is not even equal to itself.
  return roomId.has_value() && !roomId->empty() && other.roomId == roomId;
}

std::string QVRoomItem::description() const {
  // Absent fields print as "(null)" and empty ones as nothing, which keeps the two apart in a
  // trace.
  auto v = [](const std::optional<std::string>& s) { return s.value_or("(null)"); };
  std::string out = "roomId=" + v(roomId) + " roomName=" + v(roomName) + " roomDesc=" + v(roomDesc) +
                    " micNum=" + v(micNum) + " property=" + v(rProperty) + " state=" + v(roomState) +
                    " type=" + v(roomType) + " icon=" + v(roomIcon) + " online=" + v(userNumber);
  if (casSvrItem) out += " cas=" + casSvrItem->svrAddr + ":" + casSvrItem->svrPort;
  if (cqsSvrItem) out += " cqs=" + cqsSvrItem->svrAddr + ":" + cqsSvrItem->svrPort;
  return out;  // the typed password never goes into a trace
}
