/*
 * Moves the microphone and media-server messages between stream and struct; a list's count goes
 * first because it bounds the loop that follows. Optional trailing fields sit in a second try, so
 * a body without them still loads and they take defaults.
 */
#include "signalling/CasMicMessages.h"

using StruRecord::Require;

bool STRU_CL_CAS_MIC_ORDER_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(count);
    for (int i = 0; i < heldCount(); ++i) s.Serialize(userIds[i]);
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(flag);
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    // An absent flag means 1 here, unlike the 0 used by the other messages.
    flag = 1;
  }
  return true;
}

bool STRU_CL_CAS_MIC_STATE_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(count);
    // An entry reports failure by its return value; Require turns that into the catch below.
    for (int i = 0; i < heldCount(); ++i) Require(states[i].Serialize(s));
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(value);
    s.Serialize(flag);
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    // Both are reset together, so a body that ends between them loses value too.
    value = 0;
    flag = 0;
  }
  return true;
}

bool STRU_CL_CAS_SPEAKER_CHANNEL_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(speakerUserId);
    s.Serialize(value3);
    s.Serialize(micIndex);
    s.Serialize(audioChannelId);
    s.Serialize(videoChannelId);
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(flag);
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    flag = 0;
  }
  return true;
}

bool STRU_CL_CAS_SERVER_ADDR_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(value2);
    s.Serialize(count);
    for (int i = 0; i < heldCount(); ++i) Require(servers[i].Serialize(s));
    return true;
  } catch (...) {
    return false;
  }
}
