#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

// One registration picture code: the picture and the code its answer's "verify_code" cookie
// carries (the service compares the typed code with it).
struct VerifyPicture {
  std::string code;
  platform::graphics::ImageRef image;
};

// Where the registration pages get their picture codes: an HTTP GET of the picture address,
// straight through the HTTP exchange (not the data service: no cache, no common headers), the
// body kept in the temporary file "verCodeImg". Tests install a scripted source. Main thread.
class VerifyPictureSource {
 public:
  using Completion = std::function<void(std::optional<VerifyPicture>)>;
  static constexpr char kCookieName[] = "verify_code";
  static constexpr char kDefaultPath[] = "verify/v2/0.gif";

  virtual ~VerifyPictureSource() = default;
  // `done` runs on the main thread on a later turn: nothing when the download failed, the answer
  // had no non-empty "verify_code" cookie or its body is no picture.
  virtual void fetch(const std::string& url, Completion done) = 0;

  // The source in use (the HTTP one unless replaced).
  static std::shared_ptr<VerifyPictureSource>& shared();
  // The init configuration's "reg_code", else the built-in host's "verify/v2/0.gif".
  [[nodiscard]] static std::string pictureUrl();
  // The built-in host of the picture address (a setting; "http(s)://host[:port]").
  [[nodiscard]] static std::string defaultHost();
  static void setDefaultHost(std::string host);
};
