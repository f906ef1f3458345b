/*
 * Builds plain room descriptions in memory, with members, microphones, media settings and server
 * addresses, and can switch a room to the fixture clips afterwards. Small helpers supply the
 * shared audio and video settings and pack member grades into bit fields. The rooms are returned
 * by value, so a caller may change its copy freely.
 */
#include "peers/room/ChatRoomSetup.h"

namespace peers {

namespace {

STRU_AUDIO_CONFIG_INFO aacStereo() {
  STRU_AUDIO_CONFIG_INFO a;
  a.codecType = 1;
  a.sampleRate = 48000;
  a.channels = 2;
  a.bitsPerSample = 16;
  a.bandwidth = 64;
  a.perPacketTime = 20;
  return a;
}

STRU_VIDEO_CONFIG_INFO video(int16_t w, int16_t h, int16_t fps) {
  STRU_VIDEO_CONFIG_INFO v;
  v.codecType = 7;
  v.width = w;
  v.height = h;
  v.colorSpace = 1;
  v.framesPerSecond = fps;
  v.quality = 80;
  return v;
}

// Attribute word of a member with the given grades (nobility grade in bits 60-63, red diamond
// in 35-37, yellow VIP in 44-47).
int64_t attributes(uint64_t nobilityGrade, uint64_t red, uint64_t yellow) {
  // The shifts are done unsigned because a nobility grade of 8 or more reaches the sign bit.
  // Grades are not masked, so each must fit its field: a red grade of 8 would spill into bit 38.
  return static_cast<int64_t>((nobilityGrade << 60) | (red << 35) | (yellow << 44));
}

// brand(16) sets bit 29 alone.
int64_t brand(uint64_t oemId) { return static_cast<int64_t>(oemId << 25); }

}  // namespace

std::vector<ChatRoomSetup> demoRooms() {
  std::vector<ChatRoomSetup> rooms;

  ChatRoomSetup music;
  music.roomId = 12345;
  music.name = "午夜音乐厅";
  music.notice = "欢迎来到午夜音乐厅，文明聊天。";
  // The last member's state word adds bit 7, which is clear in the value the others share.
  music.members = {
      {880001, "小夜曲", 120, 0x1BC26D7B, attributes(15, 3, 2), brand(16)},
      {880002, "阿杰", 50, 0x1BC26D7B, attributes(4, 1, 0), brand(15)},
      {880003, "糖糖", 0, 0x1BC26D7B, attributes(0, 0, 5), brand(7)},
      {880004, "路人甲", 0, 0x1BC26D7B, 0, 0},
      {880005, "隐身的管理", 100, 0x1BC26D7B | 0x80, 0, 0},
  };
  // Speakers and waiting users are linked to members by id alone; nothing here checks that the id
  // exists.
  music.mics = {{0, 880001, 100001, 200001}, {1, 880002, 100002, 200002}, {2, 880003, 100003, 200003}};
  music.waitingUserIds = {880004};
  music.audio = aacStereo();
  music.videos = {video(320, 240, 15), video(320, 240, 15), video(176, 144, 10)};
  music.mediaServers = {{39, 7001, 1, "127.0.0.1", 9001}, {39, 7002, 2, "127.0.0.2", 9002}};
  rooms.push_back(music);

  ChatRoomSetup talk;
  talk.roomId = 23456;
  talk.name = "聊天室";
  talk.members = {{880011, "主持人", 95, 0x1BC26D7B, attributes(7, 2, 1), brand(16)},
                  {880012, "听众", 0, 0x1BC26D7B, 0, 0}};
  talk.mics = {{0, 880011, 110001, 210001}};
  talk.audio = aacStereo();
  talk.videos = {video(320, 240, 15)};
  talk.mediaServers = {{39, 7003, 1, "127.0.0.1", 9003}};
  rooms.push_back(talk);

  // This room sets no microphones or media servers, so both lists stay empty.
  ChatRoomSetup vip;
  vip.roomId = 34567;
  vip.name = "贵宾房";
  vip.password = "1234";
  vip.guestsAllowed = false;
  vip.members = {{880021, "贵宾", 254, 0x1BC26D7B, attributes(15, 7, 15), brand(16)}};
  vip.audio = aacStereo();
  vip.videos = {video(320, 240, 15)};
  rooms.push_back(vip);
  return rooms;
}

void announceFixtureClipMedia(ChatRoomSetup& room, uint16_t mediaPort) {
  STRU_VIDEO_CONFIG_INFO video;
  video.codecType = 26;
  video.width = 320;
  video.height = 240;
  video.colorSpace = 24;
  video.framesPerSecond = 25;
  // Replaces whatever list was there, so a room with one configuration ends up with three equal
  // ones. Microphones and the mediaServers list are left as they were.
  room.videos.assign(3, video);
  room.audio.codecType = 7;
  room.audio.sampleRate = 24000;
  room.audio.channels = 1;
  room.audio.bitsPerSample = 16;
  room.audio.bandwidth = 32;
  room.audio.perPacketTime = 40;
  room.mediaAddr = "127.0.0.1";
  room.mediaPort = mediaPort;
}

}  // namespace peers
