/*
 * Runs one blocking request and lets the reply change the cache if it is a 304 to the validators
 * sent or a 200 whose body decodes. The request is made in the constructor, so cancel() has
 * something to act on even before run().
 */
#include "dataservice/ImageFetch.h"

#include <span>

#include "dataservice/CustomFormRequest.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "platform/graphics/Image.h"

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusNotModified = 304;

}  // namespace

// The request takes `url_`, as the parameter has been moved from; the members' declaration order
// makes `url_` ready first.
ImageFetch::ImageFetch(ImageFakeDownloadCache& cache, std::string url, Settings settings)
    : cache_(cache),
      url_(std::move(url)),
      settings_(settings),
      request_(CustomFormRequest::requestWithURL(url_, 0, settings.timeOutSeconds)) {
  request_->setMaxReplyBytes(settings_.maxBodyBytes);
}

ImageFetch::~ImageFetch() = default;

void ImageFetch::cancel() { request_->cancel(); }

ImageFetch::Result ImageFetch::run() {
  Result result;
  const StringDict validators = cache_.conditionalHeaders(url_);
  request_->addRequestHeaderDict(validators);
  request_->startSynchronous();
  result.status = request_->responseStatusCode();
  if (request_->failure() != CustomFormRequest::Failure::None) return result;
  // Without validators there was no copy a 304 could refer to. renewExpiry can still fail if the
  // files were deleted during the request, and the outcome stays kFailed.
  if (result.status == kStatusNotModified && !validators.empty()) {
    if (cache_.renewExpiry(url_, request_->responseHeaders())) result.outcome = Outcome::kNotModified;
    return result;
  }
  if (result.status != kStatusOk) return result;
  // Only a picture is kept: a page or a cut-off body would fail again at every later read.
  const std::string& body = request_->responseData();
  auto image =
      platform::graphics::Image::fromData(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  // A picture that decodes but cannot be stored is a failure too, and its image is not handed out.
  if (!image || !cache_.storeResponse(url_, body, request_->responseHeaders())) return result;
  result.outcome = Outcome::kStored;
  result.image = std::move(image);
  return result;
}
