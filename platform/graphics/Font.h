#pragma once

#include <string>
#include <string_view>

namespace platform::graphics {

// A font by name and point size. Every face is drawn with the one font family installed for the
// client (WenQuanYi Micro Hei, which covers Latin and CJK); a name only picks regular or bold.
// A plain value.
class Font {
 public:
  // The system font, 17 pt.
  Font() = default;
  static Font systemFont(double size) { return Font(kSystemName, size, false); }
  static Font boldSystemFont(double size) { return Font(kSystemBoldName, size, true); }
  // A named font: names that hold "Bold" (e.g. "Helvetica-Bold") are bold; a name that is not
  // known falls back to the system font of that size.
  static Font named(std::string_view name, double size);

  const std::string& fontName() const { return name_; }
  double pointSize() const { return size_; }
  bool isBold() const { return bold_; }
  // This face at another size.
  Font withSize(double size) const { return Font(name_, size, bold_); }
  // The bold system font of this size ("bold of the current point size").
  Font boldVariant() const { return boldSystemFont(size_); }

  // The family that draws every font.
  static constexpr char kFamily[] = "WenQuanYi Micro Hei";
  static constexpr char kSystemName[] = ".SystemFont";
  static constexpr char kSystemBoldName[] = ".SystemFont-Bold";
  static constexpr double kDefaultSize = 17;

  friend bool operator==(const Font&, const Font&) = default;

 private:
  Font(std::string name, double size, bool bold) : name_(std::move(name)), size_(size), bold_(bold) {}
  std::string name_ = kSystemName;
  double size_ = kDefaultSize;
  bool bold_ = false;
};

}  // namespace platform::graphics
