/*
 * Runs a chat server and a media server on the loopback interface and gives a test process
 * matching client settings. The speakers and the rooms' microphones are built separately from the
 * same index, so equal user ids and SSRCs are what ties a chat slot to its media streams. The
 * media server has to exist first, because its port is written into both room setups. The client
 * half changes process-wide settings and puts them back on destruction. The counters at the end
 * read /proc, so a test can compare threads and sockets before and after.
 */
#include "LoopbackRoomWorld.h"

#include <filesystem>
#include <fstream>

#include "media/QVAudioManager.h"
#include "media/ThreadedAudioDevice.h"
#include "peers/media/MediaClip.h"
#include "peers/room/ChatRoomSetup.h"
#include "support/TestSupport.h"

namespace livetest {

namespace {

constexpr int64_t kFirstSpeaker = 1001;

// The ids must follow the same formulas as roomSetup(). For i = 2 the user is 1003, audio SSRC
// 0x1002, video SSRC 0x2002, the first timestamp 210000 and the first sequence number 200.
peers::MediaSpeaker speaker(int i, const std::vector<uint8_t>& video, const std::vector<uint8_t>& audio) {
  peers::MediaSpeaker s;
  s.userId = kFirstSpeaker + i;
  s.audioSsrc = 0x1000u + static_cast<uint32_t>(i);
  s.videoSsrc = 0x2000u + static_cast<uint32_t>(i);
  peers::ClipPacketOptions o;
  o.baseTs = 70000u * static_cast<uint32_t>(i + 1);
  o.firstSeq = static_cast<uint16_t>(100 * i);
  o.ssrc = s.videoSsrc;
  o.payloadType = 96;
  s.video = peers::MediaClip::PacketiseVideo(video, o);
  // The options are reused, so audio starts from the same timestamp and sequence number as video;
  // only SSRC and payload type differ.
  o.ssrc = s.audioSsrc;
  o.payloadType = 97;
  s.audio = peers::MediaClip::PacketiseAudio(audio, o);
  return s;
}

// The clips' formats, as the chat server announces them.
peers::ChatRoomSetup roomSetup(int roomId, const std::string& name, uint16_t mediaPort) {
  peers::ChatRoomSetup room;
  room.roomId = roomId;
  room.name = name;
  for (int i = 0; i < 3; ++i) {
    const int64_t id = kFirstSpeaker + i;
    room.members.push_back({id, "主播" + std::to_string(i + 1), 0, 0x1BC26D7B, 0, 0});
    room.mics.push_back({static_cast<int16_t>(i), id, 0x1000 + i, 0x2000 + i});
  }
  peers::announceFixtureClipMedia(room, mediaPort);
  return room;
}

// A folder that can't be opened yields an empty iteration and so a count of 0.
int countEntries(const std::filesystem::path& folder, bool socketsOnly) {
  int n = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!socketsOnly) {
      ++n;
      continue;
    }
    // A descriptor closed since the listing has no link to read; the error skips it. Socket links
    // read "socket:[inode]".
    const auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && target.string().rfind("socket:", 0) == 0) ++n;
  }
  return n;
}

}  // namespace

LoopbackRoomServers::LoopbackRoomServers(int32_t jitterDelayMs) {
  const auto video = peers::MediaClip::ReadFile(testsupport::dataPath("media/v320.h264"));
  const auto audio = peers::MediaClip::ReadFile(testsupport::dataPath("media/a24.aac"));
  // Without both clips the two servers stay null: ready() is false, chatPort() gives 0, and
  // media() and chat() must not be called.
  if (!video || !audio) return;
  peers::LoopbackMediaServerConfig config;
  config.controlKey = CMediaSettings::Get().controlKey;
  for (int i = 0; i < 3; ++i) config.speakers.push_back(speaker(i, *video, *audio));
  config.jitterDelay = jitterDelayMs;
  config.loops = 0;
  config.lifetime = std::chrono::minutes(30);
  // Loss requests come within the jitter delay: 512 packets a stream keep 10 s and more of
  // video for resends. The default (4096) holds minutes of packets and takes minutes to fill.
  config.historyPerChannel = 512;
  media_ = std::make_unique<peers::LoopbackMediaServer>(std::move(config));
  chat_ = std::make_unique<peers::ChatServer>(std::vector<peers::ChatRoomSetup>{
      roomSetup(kRoomA, "甲房间", media_->port()), roomSetup(kRoomB, "乙房间", media_->port())});
}

LoopbackRoomServers::~LoopbackRoomServers() {
  // Either pointer is null if the constructor returned early.
  if (chat_) chat_->stop();
  if (media_) media_->stop();
}

LoopbackClientMedia::LoopbackClientMedia() {
  // savedSettings_ was filled by its member initialiser before this body runs, so it holds the
  // values from before the change.
  CMediaSettings settings = savedSettings_;
  settings.localPortFirst = 0;
  CMediaSettings::Set(settings);
  AudioOutputConfig output;
  output.preferred = AudioFormat{48000, 2, 2, true};
  output.makeDevice = [] { return std::make_shared<ThreadedAudioDevice>(480); };
  QVAudioManager::SetOutputConfig(std::move(output));
}

LoopbackClientMedia::~LoopbackClientMedia() {
  // The manager goes first, while the output configuration it was used with is still set.
  QVAudioManager::releaseAudioManager();
  QVAudioManager::SetOutputConfig(AudioOutputConfig{});
  CMediaSettings::Set(savedSettings_);
}

std::shared_ptr<QVRoomItem> loopbackRoom(int roomId, uint16_t chatPort) {
  auto r = std::make_shared<QVRoomItem>();
  r->roomId = std::to_string(roomId);
  SvrItem server;
  server.svrAddr = "127.0.0.1";
  server.svrPort = std::to_string(chatPort);
  r->casSvrItem = server;
  return r;
}

int threadCount() { return countEntries("/proc/self/task", false); }

std::string threadNames() {
  std::string names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    // A thread that has just ended leaves an empty name, seen as a bare ";".
    std::getline(comm, name);
    names += name + ";";
  }
  return names;
}
int socketCount() { return countEntries("/proc/self/fd", true); }

}  // namespace livetest
