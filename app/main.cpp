// The client's main job: start-up's server side and the road into the first room, against
// the loopback service it starts itself or against the service named by --base-url.
//
//   kuvkuv [--base-url URL] [--seconds N] [--room ID]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "HeadlessClient.h"
#include "LoopbackService.h"
#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "platform/RunLoop.h"
#include "signalling/BaseSession.h"
#include "signalling/KUVTcpNet.h"

namespace {

void usage() { std::fprintf(stderr, "usage: kuvkuv [--base-url URL] [--seconds N] [--room ID]\n"); }

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> baseUrl;
  std::optional<std::string> roomId;
  double seconds = 15;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--base-url") == 0 && hasValue) {
      baseUrl = argv[++i];
    } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
      seconds = std::strtod(argv[++i], nullptr);
    } else if (std::strcmp(argv[i], "--room") == 0 && hasValue) {
      roomId = argv[++i];
    } else {
      usage();
      return 2;
    }
  }
  if (seconds <= 0) seconds = 15;

  auto& loop = platform::RunLoop::main();
  loop.bindCurrentThread();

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

  std::printf("kuvkuv: running for %.0f s\n", seconds);
  auto client = std::make_shared<HeadlessClient>(HeadlessClient::Options{*baseUrl, roomId});
  client->start();
  loop.performAfterDelay(client.get(), "stop", platform::seconds(seconds), [&loop] { loop.stop(); });
  loop.run();

  const bool entered = client->enteredRoom();
  client->stop();
  client.reset();
  if (loopback) loopback->host().stop();
  std::printf("kuvkuv: %s; done\n", entered ? "the room was entered" : "no room was entered");
  return entered ? 0 : 1;
}
