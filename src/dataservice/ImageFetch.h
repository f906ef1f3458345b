#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"

class CustomFormRequest;
class ImageFakeDownloadCache;

// One download of a picture into the disk cache: a GET through the data service's libcurl
// exchange (TLS verified, redirects followed), conditional when the cache holds the URL
// (If-None-Match / If-Modified-Since from the stored headers). A 200 whose body decodes as a
// picture is stored with its headers; a 304 renews the stored copy's expiry; anything else
// (a failure, another status, a body that is no picture) stores nothing.
//
// Threads: run() on the calling thread (a download worker); cancel() from any thread ends a
// running exchange at once.
class ImageFetch {
 public:
  struct Settings {
    // The request's time-out.
    int64_t timeOutSeconds = 30;
    // The largest body accepted: the largest picture the kit decodes is 8192 x 8192 pixels;
    // covers and avatars are far below a megabyte, camera photos up to about 10 MB.
    size_t maxBodyBytes = size_t{32} << 20;
  };

  enum class Outcome { kStored, kNotModified, kFailed };
  struct Result {
    Outcome outcome = Outcome::kFailed;
    // The stored body, decoded (kStored only), so the worker need not decode the file again.
    platform::graphics::ImageRef image;
    int status = 0;
  };

  ImageFetch(ImageFakeDownloadCache& cache, std::string url, Settings settings);
  ~ImageFetch();
  ImageFetch(const ImageFetch&) = delete;
  ImageFetch& operator=(const ImageFetch&) = delete;

  [[nodiscard]] Result run();
  void cancel();

 private:
  ImageFakeDownloadCache& cache_;
  const std::string url_;
  const Settings settings_;
  std::shared_ptr<CustomFormRequest> request_;
};
