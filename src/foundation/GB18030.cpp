#include "foundation/GB18030.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One iconv descriptor per direction and thread: opening one is far dearer
// than resetting it, and a descriptor must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> convert(std::string_view in) {
    if (!valid()) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t done = 0;
    for (;;) {
      char* dst = out.data() + done;
      size_t dstLeft = out.size() - done;
      const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      done = out.size() - dstLeft;
      if (rc != static_cast<size_t>(-1)) break;
      if (errno != E2BIG) return std::nullopt;  // EILSEQ or EINVAL: not valid text
      out.resize(out.size() * 2);
    }
    // Flush any shift state (none for these encodings, but cheap to be exact).
    char* dst = out.data() + done;
    size_t dstLeft = out.size() - done;
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> GB18030ToUTF8(std::string_view gb18030) {
  thread_local Converter converter("UTF-8", "GB18030");
  return converter.convert(gb18030);
}

std::optional<std::string> UTF8ToGB18030(std::string_view utf8) {
  thread_local Converter converter("GB18030", "UTF-8");
  return converter.convert(utf8);
}
