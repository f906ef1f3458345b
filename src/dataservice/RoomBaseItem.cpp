/*
 * Picks between two names by testing the first for blankness.
 */
#include "dataservice/RoomBaseItem.h"

#include "foundation/StringAdditions.h"

std::string RoomBaseItem::getNotNullNameWithName(const std::string& name, const std::string& bakName) {
  return isBlankString(std::string_view(name)) ? bakName : name;
}
