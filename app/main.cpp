// The client's main job: the whole client against the loopback community service it starts
// itself, or against the service named by --base-url. Run with --help for the options.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "DesktopShell.h"
#include "HeadlessClient.h"
#include "LoopbackPushChannel.h"
#include "LoopbackService.h"
#include "PaymentKitStandIns.h"
#include "ScreenMakers.h"
#include "SignInKitStandIns.h"
#include "Walk.h"
#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "platform/AppFolders.h"
#include "platform/ApplicationNotifications.h"
#include "platform/HeapArenas.h"
#include "platform/Log.h"
#include "platform/PaymentConfirmer.h"
#include "platform/RunLoop.h"
#include "platform/SKPaymentQueue.h"
#include "platform/SandboxLock.h"
#include "platform/TerminationSignals.h"
#include "platform/ui/Application.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/desktop/NotificationDaemon.h"
#include "platform/ui/desktop/SingleInstance.h"

namespace {

// The options; the walk's length is filled in (it grows as screens add their stops).
constexpr char kHelp[] =
    "usage: kuvkuv [options] [URL...]\n"
    "\n"
    "Runs the whole client. Without --window it runs headless: a scripted walk of %zu stops\n"
    "(splash, login reminder, home, drawer, a category, a room and its panels, the account and\n"
    "payment screens, home again) writes one PNG snapshot per stop. Ctrl+C (or SIGTERM) ends any\n"
    "run cleanly, the rooms left and the stores saved, with status 130 (143). One client runs\n"
    "per sandbox ($KUV_SANDBOX, else ~/.local/share/kuvkuv): a second start on the same sandbox\n"
    "hands its URLs and room to the first and raises its window, or, headless, says so and ends\n"
    "with 1.\n"
    "\n"
    "  --window          show the client in a desktop window when there is a display; it stays\n"
    "                    until you close it (click = tap, drag = pan, wheel = scroll)\n"
    "  --scale S         pixels per point of the window, 0.5 to 4 (1.5 say; default: the\n"
    "                    largest at which the whole window fits the screen)\n"
    "  --seconds N       end the run after N seconds, with status 0, saying how far the walk\n"
    "                    came (headless default %g; a window: none); only a step that fails\n"
    "                    within its own time makes the status 1\n"
    "  --room ID         enter room ID at once (ID: 1 to 18 digits); headless, then buy coins\n"
    "                    from its recharge page; in a window, the room is left to you\n"
    "  --walk            walk even with --window; the snapshots are then the window as shown,\n"
    "                    web pages included (under xvfb-run, say)\n"
    "  --chooser-road    walk the payment-mode chooser's road instead (amounts, phone cards, web\n"
    "                    payment): a start on a sandbox that remembers demo account 880002's\n"
    "                    login, as the walk leaves it; its snapshots join the walk's\n"
    "  --base-url URL    use the service at URL instead of the loopback community service\n"
    "                    (kuv_peers serves the same one as a process of its own)\n"
    "  --verbose         also print the log (analytics, protocol details, audio device)\n"
    "  URL               a URL of the client's schemes (kuvkuv:, kuvkuv-alipay:) to open; a\n"
    "                    client already running in a window on the sandbox gets it instead\n"
    "  --help            print this help\n";

// The longest run: a day. Longer (or infinite) runs would overflow the loop's clock.
constexpr double kMaxSeconds = 86400;
// A headless run's bound when none is given: the walk takes about 75 s on an idle machine.
constexpr double kHeadlessSeconds = 90;
// Headless, each page keeps only its newest scripts (the chat boards run one per line).
constexpr size_t kHeadlessScriptsKept = 200;

// The client's name on the desktop session's bus: one per sandbox, so that a second start on the
// same sandbox reaches the first and clients of other sandboxes run side by side.
std::string applicationIdFor(const std::filesystem::path& sandbox) {
  // FNV-1a: the same name for the same folder in every build.
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : sandbox.lexically_normal().string()) hash = (hash ^ c) * 1099511628211ull;
  char id[64];
  std::snprintf(id, sizeof id, "com.kuvkuv.Client.s%016llx", static_cast<unsigned long long>(hash));
  return id;
}

const char* signalName(int number) { return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "a signal"; }

// A positive finite number of seconds up to kMaxSeconds, written whole; nothing otherwise.
std::optional<double> parseSeconds(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE) return std::nullopt;
  if (!std::isfinite(value) || value <= 0 || value > kMaxSeconds) return std::nullopt;
  return value;
}

// Pixels per point a user may ask for: from half (the window's smallest size, as the fitting scale's
// floor) to 4 (a 320-point screen 1280 pixels wide: the widest a desktop shows whole).
constexpr double kSmallestScale = 0.5;
constexpr double kLargestScale = 4;

// A scale within those bounds, written whole ("1", "1.5", "2.25"); nothing otherwise.
std::optional<double> parseScale(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  if (value < kSmallestScale || value > kLargestScale) return std::nullopt;
  return value;
}

// The loopback media server's video clip: KUV_LOOPBACK_VIDEO_CLIP names another clip of the
// fixture folder (the CPU benchmark plays v640.h264); only a plain file name is taken.
std::string loopbackVideoClip() {
  const char* named = std::getenv("KUV_LOOPBACK_VIDEO_CLIP");
  std::string clip = named ? named : "";
  if (clip.empty() || clip.find('/') != std::string::npos || clip.front() == '.') return "v320.h264";
  return clip;
}

// KUV_LOOPBACK_NEWEST_VERSION makes the loopback service offer that version as an update (its
// tip and the personal tab's mark show); only dotted digits are taken.
std::string loopbackNewestVersion() {
  const char* named = std::getenv("KUV_LOOPBACK_NEWEST_VERSION");
  const std::string version = named ? named : "";
  constexpr std::size_t kMaxLength = 20;
  const bool plain =
      !version.empty() && version.size() <= kMaxLength && version.find_first_not_of("0123456789.") == std::string::npos;
  return plain ? version : std::string();
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "kuvkuv: %s (see kuvkuv --help)\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::limitHeapArenas();
  // Each line as it is printed, also into a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::optional<std::string> baseUrl;
  std::optional<std::string> roomId;
  std::optional<double> seconds;
  bool window = false;
  bool walkInWindow = false;
  bool chooserRoad = false;
  bool verbose = false;
  std::optional<double> scale;
  std::vector<std::string> urls;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool takesValue =
        option == "--base-url" || option == "--seconds" || option == "--room" || option == "--scale";
    if (takesValue && i + 1 >= argc) return refuse(option + " needs a value");
    if (option == "--help" || option == "-h") {
      std::printf(kHelp, walkStops().size(), kHeadlessSeconds);
      return 0;
    } else if (option == "--base-url") {
      baseUrl = argv[++i];
    } else if (option == "--seconds") {
      seconds = parseSeconds(argv[++i]);
      if (!seconds) {
        return refuse("--seconds takes a number of seconds above 0 and at most 86400, not \"" + std::string(argv[i]) +
                      "\"");
      }
    } else if (option == "--room") {
      roomId = argv[++i];
      if (!HeadlessClient::isRoomId(*roomId)) {
        return refuse("--room takes a room id of 1 to 18 digits, not \"" + *roomId + "\"");
      }
    } else if (option == "--window") {
      window = true;
    } else if (option == "--walk") {
      walkInWindow = true;
    } else if (option == "--chooser-road") {
      walkInWindow = true;
      chooserRoad = true;
    } else if (option == "--verbose") {
      verbose = true;
    } else if (option == "--scale") {
      scale = parseScale(argv[++i]);
      if (!scale) {
        return refuse("--scale takes a number of pixels per point from 0.5 to 4, not \"" + std::string(argv[i]) + "\"");
      }
    } else if (option.front() != '-' && option.find(':') != std::string::npos) {
      // A URL the desktop's URL handler opens with the client (its .desktop file's %u).
      urls.push_back(option);
    } else {
      return refuse("unknown option \"" + option + "\"");
    }
  }
  if (!verbose) {
    platform::Log::setThreshold(platform::Log::Level::Error);
    // Without a sound card ALSA fills the terminal with its complaints each time a device is
    // tried: the rooms then play into SDL's silent driver instead (unless one is named).
    std::error_code ec;
    if (!std::filesystem::exists("/proc/asound/cards", ec)) ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }

  // Everything the client writes in its sandbox is the user's alone: files 0600, folders 0700.
  ::umask(077);

  auto& loop = platform::RunLoop::main();
  loop.bindCurrentThread();
  // How the run ended; none when the window was closed.
  std::optional<HeadlessClient::RunEnd> end;
  const auto endRun = [&loop, &end](HeadlessClient::RunEnd how) {
    if (!end) end = how;
    loop.stop();
  };
  // Ctrl+C and SIGTERM end the run the way closing the window does, before anything else (SDL's
  // audio among them) could take the signals and sit on them.
  ::setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
  const auto signals = platform::TerminationSignals::install([&endRun](int number) {
    std::printf("kuvkuv: %s: ending the run\n", signalName(number));
    endRun(HeadlessClient::RunEnd::kInterrupted);
  });

  // One client per sandbox: the stores of a sandbox have one writer.
  const auto sandbox = platform::AppFolders::sandboxRoot();
  const std::string applicationId = applicationIdFor(sandbox);
  auto sandboxLock = platform::SandboxLock::acquire(sandbox);
  if (!sandboxLock.lock) {
    if (!sandboxLock.error.empty()) {
      std::fprintf(stderr, "kuvkuv: %s\n", sandboxLock.error.c_str());
      return 1;
    }
    // A window's second start hands what it was given to the first, which comes forward.
    if (window) {
      const auto other = platform::ui::desktop::SingleInstance::claim(applicationId, {urls, roomId.value_or("")});
      if (other->role() == platform::ui::desktop::SingleInstance::Role::kHandedOver) {
        std::printf("kuvkuv: the client is already running; handed it %zu URL(s)%s\n", urls.size(),
                    roomId ? (" and room " + *roomId).c_str() : "");
        return 0;
      }
    }
    std::fprintf(stderr, "kuvkuv: the sandbox %s is in use by another client%s; ending\n", sandbox.c_str(),
                 sandboxLock.holder.empty() ? "" : (" (process " + sandboxLock.holder + ")").c_str());
    return 1;
  }

  std::unique_ptr<DesktopShell> desktop;
  if (window) desktop = DesktopShell::start(scale);
  // A later start on the sandbox (the desktop's URL handler opening one of the client's schemes,
  // say) hands its URLs to this one and raises its window.
  // The client a later start's room goes to, once there.
  std::weak_ptr<HeadlessClient> handoverTarget;
  std::unique_ptr<platform::ui::desktop::SingleInstance> instance;
  if (desktop) {
    platform::ui::desktop::SingleInstance::Listeners listeners;
    listeners.onActivate = [&desktop] {
      if (desktop) desktop->present();
    };
    listeners.onRoom = [&handoverTarget](const std::string& handedRoom) {
      if (!HeadlessClient::isRoomId(handedRoom)) return;  // anyone on the session bus may send one
      if (const auto target = handoverTarget.lock()) target->openHandedOverRoom(handedRoom);
    };
    instance = platform::ui::desktop::SingleInstance::claim(applicationId, {urls, {}}, std::move(listeners));
    if (instance->role() == platform::ui::desktop::SingleInstance::Role::kPrimary) {
      std::printf("kuvkuv: this client answers the URLs of its schemes\n");
    }
  }

  // The outside kits and the store ask the person at the window; headless, and on a walk through
  // the window, a script answers them.
  const bool askAtWindow = desktop != nullptr && !walkInWindow;
  installSignInKitStandIns(askAtWindow);
  installScreenMakers();
  installPaymentKitStandIns(askAtWindow);
  if (!askAtWindow) {
    platform::SKPaymentQueue::defaultQueue().setConfirmer(
        std::make_shared<platform::ScriptedPaymentConfirmer>(platform::PaymentDecision::kApprove));
  }
  // Notifications can reach the user when the desktop session runs a notification daemon.
  platform::ui::Application::shared().setNotificationPermission(platform::ui::desktop::notificationDaemonAvailable);
  if (!desktop) {
    // Headless nothing draws a page: scripts are recorded and taken as run, so the chat boards
    // go on as over a page that is ready (their lines are in the room's history all the same).
    platform::ui::setWebEngineFactory([] {
      auto engine = std::make_shared<platform::ui::RecordingWebEngine>();
      engine->setScriptsKept(kHeadlessScriptsKept);
      engine->setAnswerer([](const platform::ui::RecordingWebEngine::Script&) {
        return std::optional<platform::ui::ScriptResult>(platform::ui::ScriptResult{true, "true", {}});
      });
      return engine;
    });
  }

  std::unique_ptr<LoopbackService> loopback;
  std::unique_ptr<LoopbackPushChannel> pushChannel;
  if (!baseUrl) {
    loopback = std::make_unique<LoopbackService>(KUV_MEDIA_CLIPS_DIR, loopbackVideoClip(), loopbackNewestVersion());
    baseUrl = loopback->baseUrl();
    // The loopback service's push channel stands in for the platform's push service.
    pushChannel = std::make_unique<LoopbackPushChannel>(*baseUrl);
    pushChannel->start();
    std::printf("kuvkuv: started the loopback community service:");
    for (const auto& peer : loopback->host().peers()) std::printf(" %s:%u", peer->name().c_str(), peer->port());
    std::printf("\n");
    if (!loopback->playsMedia()) {
      std::printf("kuvkuv: no media clips in %s: the rooms play nothing\n", KUV_MEDIA_CLIPS_DIR);
    }
  }
  if (!NetConfiguration::isAcceptableBaseUrl(*baseUrl)) {
    std::fprintf(stderr, "kuvkuv: not an http or https URL: %s\n", baseUrl->c_str());
    return 2;
  }
  // Until the init answer brings its own, requests go to the named service.
  NetConfiguration::setDefaultBaseUrl(*baseUrl);
  ConfigurationItem config = NetConfiguration::sharedNetConfig().configItem();
  config.base_url = *baseUrl;
  NetConfiguration::sharedNetConfig().setConfigItem(config);

  // A window stays until it is closed; headless, the walk ends the run (bounded all the same).
  const bool shown = desktop != nullptr;
  const bool walk = !shown || walkInWindow;
  const std::optional<double> bound = seconds          ? seconds
                                      : shown && !walk ? std::nullopt
                                                       : std::optional(kHeadlessSeconds);
  if (bound) std::printf("kuvkuv: running for at most %g s\n", *bound);
  HeadlessClient::Options options{*baseUrl, roomId, walk, verbose, {}, {}};
  options.chooserRoad = chooserRoad;
  if (loopback) {
    options.smsCodeFor = [service = loopback.get()](const std::string& phone) { return service->smsCodeFor(phone); };
  }
  if (shown && walk) options.screenshot = [&desktop] { return desktop->screenshot(); };
  auto client = std::make_shared<HeadlessClient>(options);
  handoverTarget = client;
  client->setOnFinished([&endRun] { endRun(HeadlessClient::RunEnd::kFinished); });
  client->start();
  // The URLs this start was given, once the application's delegate is there.
  for (const auto& url : urls) {
    loop.postAsync([url] { platform::ui::Application::shared().handleIncomingURL(url, "command line"); });
  }
  if (bound) {
    loop.performAfterDelay(client.get(), "stop", platform::seconds(*bound),
                           [&endRun] { endRun(HeadlessClient::RunEnd::kBound); });
  }
  loop.run();
  // A signal that came while the loop was closing ends the run all the same.
  if (!end && signals && signals->received() != 0) end = HeadlessClient::RunEnd::kInterrupted;
  platform::postApplicationEvent(platform::ApplicationEvent::WillTerminate);

  const bool entered = client->enteredRoom();
  client->stop(end.value_or(HeadlessClient::RunEnd::kClosed));
  const bool failed = client->anyStepFailed();
  client.reset();
  pushChannel.reset();
  instance.reset();
  desktop.reset();
  if (loopback) loopback->host().stop();
  std::printf("kuvkuv: %s; done\n", entered ? "a room was entered" : "no room was entered");
  if (const int number = signals ? signals->received() : 0; number != 0) return 128 + number;
  return failed ? 1 : 0;
}
