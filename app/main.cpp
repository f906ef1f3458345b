// The client's main job: the whole client against the loopback community service it starts
// itself, or against the service named by --base-url. Run with --help for the options.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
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
#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "platform/ApplicationNotifications.h"
#include "platform/HeapArenas.h"
#include "platform/Log.h"
#include "platform/PaymentConfirmer.h"
#include "platform/RunLoop.h"
#include "platform/SKPaymentQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/desktop/NotificationDaemon.h"
#include "platform/ui/desktop/SingleInstance.h"

namespace {

constexpr char kHelp[] =
    "usage: kuvkuv [options] [URL...]\n"
    "\n"
    "Runs the whole client. Without --window it runs headless: a scripted walk (splash, login\n"
    "reminder, home, drawer, a category, a room, its audience and more tabs, home again) writes\n"
    "one PNG snapshot per stop.\n"
    "\n"
    "  --window          show the client in a desktop window when there is a display; it stays\n"
    "                    until you close it (click = tap, drag = pan, wheel = scroll)\n"
    "  --scale 1|2       pixels per point of the window (default: what fits the screen)\n"
    "  --seconds N       end the run after N seconds (headless default 60; a window: none)\n"
    "  --room ID         enter room ID at once instead of walking (ID: 1 to 18 digits)\n"
    "  --walk            walk even with --window; the snapshots are then the window as shown,\n"
    "                    web pages included (under xvfb-run, say)\n"
    "  --base-url URL    use the service at URL instead of the loopback community service\n"
    "  --verbose         also print the log (analytics, protocol details, audio device)\n"
    "  URL               a URL of the client's schemes (kuvkuv:, kuvkuv-alipay:) to open; with\n"
    "                    --window a client already running on the desktop gets it instead\n"
    "  --help            print this help\n";

// The longest run: a day. Longer (or infinite) runs would overflow the loop's clock.
constexpr double kMaxSeconds = 86400;
// The client's name on the desktop session's bus.
constexpr char kApplicationId[] = "com.kuvkuv.Client";
constexpr double kHeadlessSeconds = 90;

// A positive finite number of seconds up to kMaxSeconds, written whole; nothing otherwise.
std::optional<double> parseSeconds(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE) return std::nullopt;
  if (!std::isfinite(value) || value <= 0 || value > kMaxSeconds) return std::nullopt;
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
  bool verbose = false;
  std::optional<double> scale;
  std::vector<std::string> urls;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool takesValue =
        option == "--base-url" || option == "--seconds" || option == "--room" || option == "--scale";
    if (takesValue && i + 1 >= argc) return refuse(option + " needs a value");
    if (option == "--help" || option == "-h") {
      std::fputs(kHelp, stdout);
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
    } else if (option == "--verbose") {
      verbose = true;
    } else if (option == "--scale") {
      const std::string value = argv[++i];
      if (value != "1" && value != "2") return refuse("--scale takes 1 or 2, not \"" + value + "\"");
      scale = value == "1" ? 1 : 2;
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
  std::unique_ptr<DesktopShell> desktop;
  if (window) desktop = DesktopShell::start(scale);
  // On a desktop the client runs once per session: a later start (the desktop's URL handler
  // opening one of the client's schemes) hands its URLs to the running one and ends.
  std::unique_ptr<platform::ui::desktop::SingleInstance> instance;
  if (desktop) {
    instance = platform::ui::desktop::SingleInstance::claim(kApplicationId, urls);
    if (instance->role() == platform::ui::desktop::SingleInstance::Role::kHandedOver) {
      std::printf("kuvkuv: the client is already running; handed it %zu URL(s)\n", urls.size());
      return 0;
    }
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
      engine->setAnswerer([](const platform::ui::RecordingWebEngine::Script&) {
        return std::optional<platform::ui::ScriptResult>(platform::ui::ScriptResult{true, "true", {}});
      });
      return engine;
    });
  }

  std::unique_ptr<LoopbackService> loopback;
  std::unique_ptr<LoopbackPushChannel> pushChannel;
  if (!baseUrl) {
    loopback = std::make_unique<LoopbackService>(KUV_MEDIA_CLIPS_DIR, loopbackVideoClip());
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
  if (loopback) {
    options.smsCodeFor = [service = loopback.get()](const std::string& phone) { return service->smsCodeFor(phone); };
  }
  if (shown && walk) options.screenshot = [&desktop] { return desktop->screenshot(); };
  auto client = std::make_shared<HeadlessClient>(options);
  client->setOnFinished([&loop] { loop.stop(); });
  client->start();
  // The URLs this start was given, once the application's delegate is there.
  for (const auto& url : urls) {
    loop.postAsync([url] { platform::ui::Application::shared().handleIncomingURL(url, "command line"); });
  }
  if (bound) loop.performAfterDelay(client.get(), "stop", platform::seconds(*bound), [&loop] { loop.stop(); });
  loop.run();
  platform::postApplicationEvent(platform::ApplicationEvent::WillTerminate);

  const bool entered = client->enteredRoom();
  client->stop();
  const bool failed = client->anyStepFailed();
  client.reset();
  pushChannel.reset();
  instance.reset();
  desktop.reset();
  if (loopback) loopback->host().stop();
  std::printf("kuvkuv: %s; done\n", entered ? "a room was entered" : "no room was entered");
  return (entered || shown) && !failed ? 0 : 1;
}
