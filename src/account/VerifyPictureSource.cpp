/*
 * Downloads the picture on a background queue and hands the result back through the main run loop.
 * pictureUrl() picks the address on the caller's side and the worker gets its own copy, so the
 * worker never reads the host setting. The source in use and the default host are function-local
 * statics returned by reference, made on first use and changed by assigning through that
 * reference.
 */
#include "account/VerifyPictureSource.h"

#include <vector>

#include "dataservice/CustomFormRequest.h"
#include "dataservice/HttpTimeOutScale.h"
#include "dataservice/NetConfiguration.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/DispatchQueue.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"

namespace {

constexpr char kPictureFile[] = "verCodeImg";
constexpr int64_t kTimeOutSeconds = 10;
constexpr int kHttpOk = 200;

std::string& hostSetting() {
  static std::string host = "https://reg.kuvkuv.com";
  return host;
}

class HttpVerifyPictureSource : public VerifyPictureSource {
 public:
  void fetch(const std::string& url, Completion done) override {
    // The work captures the address and `done` but not the source, so replacing shared() during a
    // download does not disturb it.
    platform::DispatchQueue::global().async([url, done = std::move(done)]() mutable {
      auto picture = download(url);
      platform::RunLoop::main().postAsync(
          [picture = std::move(picture), done = std::move(done)]() mutable { done(std::move(picture)); });
    });
  }

 private:
  static std::optional<VerifyPicture> download(const std::string& url) {
    CustomFormRequest request(url, 0, kTimeOutSeconds);
    // The limit is given in milliseconds: 10 s goes into the scaling as 10000.
    request.setTimeOutMilliseconds(HttpTimeOutScale::scaled(kTimeOutSeconds * 1000));
    request.startSynchronous();
    if (request.failure() != CustomFormRequest::Failure::None || request.responseStatusCode() != kHttpOk) {
      return std::nullopt;
    }
    const std::string code = request.responseCookieValueForKey(kCookieName);
    // A picture without its code could not be matched with what the user types, so it counts as a
    // failed fetch.
    if (code.empty()) return std::nullopt;
    const std::string& body = request.responseData();
    // A failed write is only logged, because the picture is decoded from the body in memory and
    // not from the file.
    if (!platform::AtomicFile::write(platform::AppFolders::temporary() / kPictureFile, body)) {
      platform::Log::warn("account: the registration picture could not be kept in the temporary folder");
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    auto image = platform::graphics::Image::fromData(std::span<const uint8_t>(bytes, body.size()), 2);
    if (!image) return std::nullopt;
    return VerifyPicture{code, std::move(image)};
  }
};

}  // namespace

std::shared_ptr<VerifyPictureSource>& VerifyPictureSource::shared() {
  static std::shared_ptr<VerifyPictureSource> source = std::make_shared<HttpVerifyPictureSource>();
  return source;
}

std::string VerifyPictureSource::pictureUrl() {
  // A missing and an empty "reg_code" both lead to the default. The slash is added below, so the
  // host must not end with one.
  std::string configured = NetConfiguration::sharedNetConfig().configItem().reg_code.value_or("");
  if (!configured.empty()) return configured;
  return defaultHost() + "/" + kDefaultPath;
}

std::string VerifyPictureSource::defaultHost() { return hostSetting(); }

void VerifyPictureSource::setDefaultHost(std::string host) { hostSetting() = std::move(host); }
