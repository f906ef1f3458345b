/*
 * Lists the members of the room media records in wire order, for CStdSerialize to process one
 * after another. The order of the calls is the format, so moving one shifts the fields after it.
 * Exceptions stop here and become false, and members handled before a failure keep their values.
 */
#include "foundation/RoomMediaRecords.h"

#include "foundation/StruRecord.h"

bool STRU_AUDIO_CONFIG_INFO::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(codecType);
    s.Serialize(sampleRate);
    s.Serialize(channels);
    s.Serialize(bitsPerSample);
    s.Serialize(bandwidth);
    s.Serialize(perPacketTime);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_VIDEO_CONFIG_INFO::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(codecType);
    s.Serialize(width);
    s.Serialize(height);
    s.Serialize(colorSpace);
    s.Serialize(framesPerSecond);
    s.Serialize(quality);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_SVR_ADDR_INFO::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(serverType);
    s.Serialize(serverId);
    s.Serialize(thirdValue);
    s.Serialize(ispClass);
    // The other members take 10 bytes, so the text accounts for 2 + n of the record's 12 + n.
    s.Serialize(address, sizeof(address));
    s.Serialize(port);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_MIC_STATE_INFO::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(micIndex);
    s.Serialize(micState);
    s.Serialize(managerUserId);
    s.Serialize(micTime);
    s.Serialize(speakerUserId);
    s.Serialize(audioChannelId);
    s.Serialize(videoChannelId);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_MEDIA_CONFIG_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(leadingValue);
    StruRecord::Require(audio.Serialize(s));
    s.Serialize(videoCount);
    // Unlike the other lists, this count itself is lowered to the array's size;
    // surplus configurations are not skipped, so the options that follow are
    // read from where the fifth configuration ended.
    if (videoCount > kMaxVideos) videoCount = kMaxVideos;
    for (int i = 0; i < videoCount; ++i) StruRecord::Require(videos[i].Serialize(s));
  } catch (...) {
    return false;
  }
  // The two options have their own try block because a message may end before them. On loading, a
  // failure in either resets both: if only one byte is left, optionA is read, optionB fails, and
  // the result is 0 and 3.
  try {
    s.Serialize(optionA);
    s.Serialize(optionB);
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    optionA = 0;
    optionB = kDefaultOptionB;
  }
  return true;
}

bool STRU_CL_CAS_MEDIA_CONFIG_ID::UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
