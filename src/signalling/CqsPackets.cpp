/*
 * Reads and writes the room-query packets field by field, one Serialize serving both directions,
 * so the order of the calls is the layout on the wire. A stream that runs out shows up as an
 * exception. In the requests the first group is required and its failure returns false, while a
 * missing second group still returns true. The gift, bugle and room list packets have no optional
 * part, and the room list also notes how many entries came in whole.
 */
#include "signalling/CqsPackets.h"

using StruRecord::Bounded;
using StruRecord::Require;

bool STRU_CL_CQS_CATEGORY_RQ::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(value2);
    s.Serialize(value3);
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(fixedValue);
    s.Serialize(version);
    s.Serialize(value6);
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    // A group cut off part way, say after fixedValue, is cleared as a whole, so a reader meets
    // either the full group or zeros.
    fixedValue = 0;
    version = 0;
    value6 = 0;
  }
  return true;
}

bool STRU_CL_CQS_ROOMSERCH_RQ::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(value2);
    s.Serialize(value3);
    s.Serialize(value4);
    s.Serialize(roomIdCount);
    s.Serialize(roomIdText, sizeof(roomIdText));
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(fixedValue);
    // roomIdCount came in the first group, and only that many ids are on the wire: a count of 1
    // moves one int, not 100.
    for (int i = 0; i < Bounded(roomIdCount, kMaxRoomIds); ++i) s.Serialize(roomIds[i]);
    s.Serialize(value9);
    s.Serialize(value10);
    s.Serialize(entryCount);
    for (int i = 0; i < Bounded(entryCount, kMaxEntries); ++i) entries[i].Serialize(s);
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    // An older, shorter request: the whole group keeps its zero values.
    fixedValue = 0;
    for (int& id : roomIds) id = 0;
    value9 = 0;
    value10 = 0;
    entryCount = 0;
    for (auto& e : entries) e = STRU_CQS_LIST_ENTRY{};
  }
  return true;
}

bool STRU_CL_CQS_INFO_ASK_RQ::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(value2);
    s.Serialize(value3);
    s.Serialize(askType);
    s.Serialize(value5);
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(fixedValue);
    s.Serialize(value7);
    s.Serialize(entryCount);
    for (int i = 0; i < Bounded(entryCount, kMaxEntries); ++i) entries[i].Serialize(s);
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    fixedValue = 0;
    value7 = 0;
    entryCount = 0;
    for (auto& e : entries) e = STRU_CQS_LIST_ENTRY{};
  }
  return true;
}

bool STRU_CL_CQS_PRESENT_GOODS_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(text2, sizeof(text2));
    s.Serialize(srcUserId);
    s.Serialize(srcName, sizeof(srcName));
    s.Serialize(dstUserId);
    s.Serialize(dstName, sizeof(dstName));
    s.Serialize(giftId);
    s.Serialize(baseGiftId);
    s.Serialize(number);
    s.Serialize(presentTime);
    s.Serialize(value11);
    s.Serialize(value12);
    s.Serialize(srcEquipState);
    s.Serialize(value14);
    s.Serialize(value15);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CQS_NEW_BUGLE_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(value2);
    s.Serialize(text3, sizeof(text3));
    s.Serialize(value4);
    for (uint8_t& b : bytes5to8) s.Serialize(b);
    s.Serialize(text9, sizeof(text9));
    s.Serialize(value10);
    s.Serialize(value11);
    s.Serialize(text12, sizeof(text12));
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CQS_ROOM_LIST_ID_V3::isUsableRoom(int i) const {
  if (i < 0 || i >= roomsReadWhole) return false;
  return rooms[i].room.casAddr != 0 && rooms[i].room.casPort != 0;
}

bool STRU_CL_CQS_ROOM_LIST_ID_V3::Serialize(CStdSerialize& s) {
  // Cleared first, so a record filled twice does not keep the earlier count when the new body
  // fails early.
  roomsReadWhole = 0;
  try {
    s.Serialize(value1);
    s.Serialize(value2);
    s.Serialize(value3);
    s.Serialize(value4);
    s.Serialize(value5);
    s.Serialize(roomCount);
    for (int i = 0; i < heldCount(); ++i) {
      Require(rooms[i].room.Serialize(s));
      s.Serialize(rooms[i].value2);
      s.Serialize(rooms[i].value3);
      // Moves on only after all three parts of the entry: a body ending inside the third room
      // leaves 2 here and returns false, yet rooms 0 and 1 stay usable.
      roomsReadWhole = i + 1;
    }
    return true;
  } catch (...) {
    return false;
  }
}
