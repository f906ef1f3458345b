// The loopback community service as a process: the same service the client starts in itself
// (every area of the world, the recharge routes among them, the room servers and the media
// server), for a client run with --base-url. Run with --help for the options.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "peers/ChatServer.h"
#include "peers/PeerHost.h"
#include "peers/world/CommunityService.h"
#include "peers/world/RechargeArea.h"
#include "platform/Bundle.h"
#include "platform/Uuid.h"

namespace {

constexpr char kHelp[] =
    "usage: kuv_peers [options]\n"
    "\n"
    "Serves the loopback community on 127.0.0.1, as the client starts it in itself: the HTTP\n"
    "service (every area: start-up, home, rooms, accounts, activities, lottery, gifts, recharge\n"
    "and payments), the room-query and chat servers and, with the clips, the media server.\n"
    "Prints \"<name> <port>\" per server and \"base-url <URL>\" for the client's --base-url, then\n"
    "serves until its lifetime is over (status 0) or it is stopped: Ctrl+C or SIGTERM stop every\n"
    "server and end the run with status 130 or 143.\n"
    "\n"
    "Orders are signed with the text in $KUV_ORDER_SIGNING_TEXT or the file named by\n"
    "$KUV_ORDER_SIGNING_FILE, as the client reads them; with neither, a text is made for this run\n"
    "and written to a private file whose name is printed: start the client with\n"
    "KUV_ORDER_SIGNING_FILE set to it.\n"
    "\n"
    "  --lifetime N      seconds to serve (default 600)\n"
    "  --media-clips DIR the fixture clips the microphones play (default tests/data/media)\n"
    "  --video-clip NAME the clip of DIR the microphones' video plays (default v320.h264)\n"
    "  --chat-flood N    a hostile room: every occupied room also gets N chat lines a second\n"
    "                    (1 to 100000), in bursts every 10 ms\n"
    "  --gift-flood N    the same with N gifts a second (GIFs and counted shapes in turn)\n"
    "  --notice-flood N  the same with N room notices (system messages) a second\n"
    "  --newest-version V the version check offers version V (dotted numbers) as an update\n"
    "  --help            print this help\n";

// SIGINT and SIGTERM are blocked in every thread from the start (threads inherit the mask), so
// none is delivered to a handler: the main thread takes them with sigtimedwait and stops the
// servers itself. A signal that comes while the servers start waits until they are up.
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Waits until `lifetime` has passed (0) or a stop signal came (its number).
int waitForStopSignal(std::chrono::seconds lifetime) {
  const sigset_t set = stopSignals();
  const auto end = std::chrono::steady_clock::now() + lifetime;
  for (;;) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return 0;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec wait{
        static_cast<time_t>(seconds.count()),
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
    const int caught = ::sigtimedwait(&set, nullptr, &wait);
    if (caught > 0) return caught;
    // EAGAIN: the time is up (checked above); EINTR: another signal interrupted the wait.
  }
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "kuv_peers: %s (see kuv_peers --help)\n", message.c_str());
  return 2;
}

// The signing text the client reads, when one is set.
std::optional<std::string> signingTextOfSettings() {
  if (const char* text = std::getenv("KUV_ORDER_SIGNING_TEXT"); text && *text) return std::string(text);
  if (const char* file = std::getenv("KUV_ORDER_SIGNING_FILE"); file && *file) {
    std::ifstream in(file);
    std::string line;
    if (in && std::getline(in, line) && !line.empty()) {
      if (line.back() == '\r') line.pop_back();
      return line;
    }
  }
  return std::nullopt;
}

// The file of a text made for this run, removed when the run ends.
std::filesystem::path g_signingFile;

// A text for this run only, in a file only this user reads; the text itself is never printed.
std::optional<std::string> makeSigningText() {
  std::string text;
  for (const char c : platform::Uuid::generate()) {
    if (c != '-') text += c;
  }
  const auto path = std::filesystem::temp_directory_path() / ("kuv_peers-signing-" + std::to_string(::getpid()));
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::ofstream out(path);
  if (!out) return std::nullopt;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  out << text << "\n";
  if (!out.flush()) return std::nullopt;
  g_signingFile = path;
  std::printf("signing-file %s\n", path.c_str());
  return text;
}

// Sends `perSecond` items of `kind` a second to every occupied room of `host`'s chat server, in
// bursts every 10 ms, until stopped.
class ChatFlood {
 public:
  ChatFlood(peers::PeerHost& host, peers::ChatServer::Flood kind, long perSecond) {
    peers::ChatServer* server = nullptr;
    for (const auto& peer : host.peers()) {
      if (auto* chat = dynamic_cast<peers::ChatServer*>(peer.get())) server = chat;
    }
    if (!server) return;
    thread_ = std::thread([this, server, kind, perSecond] {
      constexpr auto kBurstEvery = std::chrono::milliseconds(10);
      auto next = std::chrono::steady_clock::now();
      long sent = 0;
      for (long burst = 1; !stop_.load(); ++burst) {
        const long due = perSecond * burst / 100;
        server->flood(kind, static_cast<size_t>(due - sent));
        sent = due;
        next += kBurstEvery;
        std::this_thread::sleep_until(next);
      }
    });
  }
  ~ChatFlood() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  ChatFlood(const ChatFlood&) = delete;
  ChatFlood& operator=(const ChatFlood&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A whole number of seconds from 1 to a day.
std::optional<long> parseLifetime(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > 86400) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  long lifetime = 600;
  std::string mediaClips = "tests/data/media";
  std::string videoClip = "v320.h264";
  std::string newestVersion;
  // Items a second by kind; 0: none.
  std::map<peers::ChatServer::Flood, long> floods;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    const bool takesValue = option == "--lifetime" || option == "--media-clips" || option == "--video-clip" ||
                            option == "--chat-flood" || option == "--gift-flood" || option == "--notice-flood" ||
                            option == "--newest-version";
    if (!takesValue) return refuse("unknown option \"" + option + "\"");
    if (i + 1 >= argc) return refuse(option + " needs a value");
    const std::string value = argv[++i];
    if (option == "--lifetime") {
      const auto seconds = parseLifetime(value);
      if (!seconds) return refuse("--lifetime takes whole seconds from 1 to 86400, not \"" + value + "\"");
      lifetime = *seconds;
    } else if (option == "--chat-flood" || option == "--gift-flood" || option == "--notice-flood") {
      char* end = nullptr;
      const long perSecond = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || perSecond < 1 || perSecond > 100000) {
        std::string why = option;
        why += " takes items a second from 1 to 100000, not \"" + value + "\"";
        return refuse(why);
      }
      using Flood = peers::ChatServer::Flood;
      floods[option == "--chat-flood"   ? Flood::kChatLines
             : option == "--gift-flood" ? Flood::kGifts
                                        : Flood::kSystemMessages] = perSecond;
    } else if (option == "--media-clips") {
      mediaClips = value;
    } else if (option == "--newest-version") {
      if (value.empty() || value.size() > 20 || value.find_first_not_of("0123456789.") != std::string::npos) {
        return refuse("--newest-version takes a version of dotted numbers, not \"" + value + "\"");
      }
      newestVersion = value;
    } else if (value.empty() || value.find('/') != std::string::npos || value.front() == '.') {
      return refuse("--video-clip takes a file name of the clip folder, not \"" + value + "\"");
    } else {
      videoClip = value;
    }
  }
  const sigset_t stops = stopSignals();
  ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  auto signingText = signingTextOfSettings();
  if (!signingText) signingText = makeSigningText();
  if (!signingText) {
    std::fprintf(stderr, "kuv_peers: no order signing text could be made\n");
    return 1;
  }
  peers::CommunityService service({mediaClips, std::chrono::seconds(lifetime), videoClip, newestVersion});
  peers::addRechargeArea(service, *signingText, platform::Bundle::mainBundle().infoValue("oemid"));
  auto& host = service.host();
  for (const auto& peer : host.peers()) std::printf("%s %u\n", peer->name().c_str(), peer->port());
  std::printf("base-url %s\n", service.baseUrl().c_str());
  int stoppedBy = 0;
  {
    std::list<ChatFlood> running;
    for (const auto& [kind, perSecond] : floods) running.emplace_back(host, kind, perSecond);
    stoppedBy = waitForStopSignal(std::chrono::seconds(lifetime));
  }
  // Every server stopped here, on the main thread, before the run ends.
  host.stop();
  host.runFor(std::chrono::milliseconds(0));
  std::error_code ec;
  if (!g_signingFile.empty()) std::filesystem::remove(g_signingFile, ec);
  if (stoppedBy == 0) return 0;
  std::fprintf(stderr, "kuv_peers: stopped by %s\n", stoppedBy == SIGINT ? "SIGINT" : "SIGTERM");
  // The shell's convention for a run a signal ended: 128 + the signal's number.
  return 128 + stoppedBy;
}
