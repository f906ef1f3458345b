#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"
#include "foundation/STRU_CL_ROOM_INFO_V2.h"
#include "foundation/StruRecord.h"

// Packets of the room-query server. Every record starts all zero; the values the
// client sends are set by the session that fills it.

// One (i32, u16, u16) entry of the request lists; nothing in the client fills one.
struct STRU_CQS_LIST_ENTRY {
  int value1 = 0;
  uint16_t value2 = 0;
  uint16_t value3 = 0;

  void Serialize(CStdSerialize& s) {
    s.Serialize(value1);
    s.Serialize(value2);
    s.Serialize(value3);
  }
};

// 4001: room list request; defined, never sent.
struct STRU_CL_CQS_CATEGORY_RQ {
  static constexpr uint16_t kMsgId = 4001;

  int64_t value1 = 0;
  int value2 = 0;
  int value3 = 0;
  // Optional group.
  uint8_t fixedValue = 0;  // sent as 2
  int version = 0;         // sent as 16
  uint32_t value6 = 0;

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 4005: ask for one room's chat server.
struct STRU_CL_CQS_ROOMSERCH_RQ {
  static constexpr uint16_t kMsgId = 4005;
  static constexpr int kMaxRoomIds = 100;
  static constexpr int kMaxEntries = 5;
  static constexpr uint8_t kFixedValue = 3;

  int64_t value1 = 0;
  int value2 = 0;
  uint8_t value3 = 0;
  int value4 = 0;
  int roomIdCount = 0;       // number of ids in roomIds
  char roomIdText[41] = {};  // decimal room id, at most 40 bytes
  // Optional group.
  uint8_t fixedValue = 0;  // sent as 3
  int roomIds[kMaxRoomIds] = {};
  int value9 = 0;
  uint32_t value10 = 0;
  uint16_t entryCount = 0;
  STRU_CQS_LIST_ENTRY entries[kMaxEntries];

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 4008: ask for pushed information of a type.
struct STRU_CL_CQS_INFO_ASK_RQ {
  static constexpr uint16_t kMsgId = 4008;
  static constexpr int kMaxEntries = 5;
  enum : uint16_t { kWorldGifts = 0, kBugles = 6 };
  static constexpr int kFixedValue = 16;

  int64_t value1 = 0;
  int value2 = 0;
  int value3 = 0;
  uint16_t askType = 0;
  int64_t value5 = 0;
  // Optional group.
  int fixedValue = 0;  // sent as 16
  uint32_t value7 = 0;
  uint16_t entryCount = 0;
  STRU_CQS_LIST_ENTRY entries[kMaxEntries];

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 4010: one world gift.
struct STRU_CL_CQS_PRESENT_GOODS_ID {
  static constexpr uint16_t kMsgId = 4010;

  int value1 = 0;
  char text2[41] = {};
  int64_t srcUserId = 0;
  char srcName[21] = {};  // GB18030
  int64_t dstUserId = 0;
  char dstName[21] = {};  // GB18030
  int giftId = 0;
  int baseGiftId = 0;
  int number = 0;
  int64_t presentTime = 0;  // seconds since 1970-01-01 UTC
  int value11 = 0;
  int value12 = 0;
  int64_t srcEquipState = 0;  // the giver's attribute word
  int64_t value14 = 0;
  int64_t value15 = 0;

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 4011: one bugle message; read completely and not used.
struct STRU_CL_CQS_NEW_BUGLE_ID {
  static constexpr uint16_t kMsgId = 4011;

  int value1 = 0;
  int64_t value2 = 0;
  char text3[21] = {};
  int value4 = 0;
  uint8_t bytes5to8[4] = {};
  char text9[57] = {};
  uint8_t value10 = 0;
  uint32_t value11 = 0;
  char text12[256] = {};

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 4023: the rooms answering 4005, each with its chat server.
struct STRU_CL_CQS_ROOM_LIST_ID_V3 {
  static constexpr uint16_t kMsgId = 4023;
  static constexpr int kMaxRooms = 10;

  struct Entry {
    STRU_CL_ROOM_INFO_V2 room;
    int value2 = 0;
    int value3 = 0;
  };

  int64_t value1 = 0;
  int value2 = 0;
  uint8_t value3 = 0;
  int value4 = 0;
  int value5 = 0;
  int roomCount = 0;  // as read; at most 10 entries are held
  Entry rooms[kMaxRooms];
  // Entries read whole: an entry cut short by the end of the body is not
  // counted, so a partly filled room never passes for a real one.
  int roomsReadWhole = 0;

  int heldCount() const { return StruRecord::Bounded(roomCount, kMaxRooms); }
  // Whether entry i was read whole and names a chat server (address and port
  // not 0); only such entries may become room records.
  bool isUsableRoom(int i) const;

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};
