// The client's main job: start-up's server side and the road into the first room, against
// the loopback service it starts itself or against the service named by --base-url.
//
//   kuvkuv [--base-url URL] [--seconds N] [--room ID] [--window [--scale 1|2]]
//
// --window shows the client in a desktop window (GTK) when there is a display; without one, or
// without the option, it runs headless.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "DesktopShell.h"
#include "HeadlessClient.h"
#include "LoopbackService.h"
#include "ScreenMakers.h"
#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "platform/ApplicationNotifications.h"
#include "platform/HeapArenas.h"
#include "platform/PaymentConfirmer.h"
#include "platform/RunLoop.h"
#include "platform/SKPaymentQueue.h"
#include "signalling/BaseSession.h"
#include "signalling/KUVTcpNet.h"

namespace {

void usage() {
  std::fprintf(stderr, "usage: kuvkuv [--base-url URL] [--seconds N] [--room ID] [--window [--scale 1|2]]\n");
}

// The longest run: a day. Longer (or infinite) runs would overflow the loop's clock.
constexpr double kMaxSeconds = 86400;

// A positive finite number of seconds up to kMaxSeconds, written whole; nothing otherwise.
std::optional<double> parseSeconds(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE) return std::nullopt;
  if (!std::isfinite(value) || value <= 0 || value > kMaxSeconds) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  platform::limitHeapArenas();
  std::optional<std::string> baseUrl;
  std::optional<std::string> roomId;
  double seconds = 15;
  bool window = false;
  double scale = 2;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--base-url") == 0 && hasValue) {
      baseUrl = argv[++i];
    } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
      const auto parsed = parseSeconds(argv[++i]);
      if (!parsed) {
        std::fprintf(stderr, "kuvkuv: --seconds takes a number of seconds above 0 and at most %.0f, not \"%s\"\n",
                     kMaxSeconds, argv[i]);
        return 2;
      }
      seconds = *parsed;
    } else if (std::strcmp(argv[i], "--room") == 0 && hasValue) {
      roomId = argv[++i];
      if (!HeadlessClient::isRoomId(*roomId)) {
        std::fprintf(stderr, "kuvkuv: --room takes a room id of 1 to 18 digits, not \"%s\"\n", argv[i]);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--window") == 0) {
      window = true;
    } else if (std::strcmp(argv[i], "--scale") == 0 && hasValue) {
      const std::string value = argv[++i];
      if (value != "1" && value != "2") {
        std::fprintf(stderr, "kuvkuv: --scale takes 1 or 2, not \"%s\"\n", value.c_str());
        return 2;
      }
      scale = value == "1" ? 1 : 2;
    } else {
      usage();
      return 2;
    }
  }

  // Everything the client writes in its sandbox is the user's alone: files 0600, folders 0700.
  ::umask(077);

  auto& loop = platform::RunLoop::main();
  loop.bindCurrentThread();
  std::unique_ptr<DesktopShell> desktop;
  if (window) desktop = DesktopShell::start(scale);

  installScreenMakers();
  // The store asks the person at the window; headless, a script approves every payment.
  if (!desktop) {
    platform::SKPaymentQueue::defaultQueue().setConfirmer(
        std::make_shared<platform::ScriptedPaymentConfirmer>(platform::PaymentDecision::kApprove));
  }

  std::unique_ptr<LoopbackService> loopback;
  if (!baseUrl) {
    loopback = std::make_unique<LoopbackService>();
    baseUrl = loopback->baseUrl();
    std::printf("kuvkuv: started the loopback service:");
    for (const auto& peer : loopback->host().peers()) std::printf(" %s:%u", peer->name().c_str(), peer->port());
    std::printf("\n");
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

  std::printf("kuvkuv: running for %g s\n", seconds);
  auto client = std::make_shared<HeadlessClient>(HeadlessClient::Options{*baseUrl, roomId});
  client->start();
  loop.performAfterDelay(client.get(), "stop", platform::seconds(seconds), [&loop] { loop.stop(); });
  loop.run();
  platform::postApplicationEvent(platform::ApplicationEvent::WillTerminate);

  const bool entered = client->enteredRoom();
  client->stop();
  const bool failed = client->anyStepFailed();
  client.reset();
  desktop.reset();
  if (loopback) loopback->host().stop();
  std::printf("kuvkuv: %s; done\n", entered ? "the room was entered" : "no room was entered");
  return entered && !failed ? 0 : 1;
}
