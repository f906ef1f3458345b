#pragma once

#include <memory>
#include <string>

namespace platform::ui {
class ImageView;
}

// The background picture of a form field: one picture while the field is edited, another
// otherwise (bundle pictures by name). The registration pages keep one per field.
struct FieldFocus {
  std::shared_ptr<platform::ui::ImageView> background;
  std::string editingPicture;
  std::string normalPicture;

  void show(bool editing) const;
};
