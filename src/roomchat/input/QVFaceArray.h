#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One emoticon: its id ("20000" … "20079"), the code written into chat text ("[emid:20000]")
// and its two pictures in the application package.
struct QVFaceItem {
  std::string faceID;
  std::string faceName;
  std::string faceUrlNormal;                         // full path of the normal picture, "" when the package lacks it
  std::string faceUrlHighLight;                      // full path of the highlighted picture
  std::optional<std::string> normalFaceFileName;     // "20000@2x"
  std::optional<std::string> highlightFaceFileName;  // "20000_highlight@2x"
};

// The application's one emoticon table: 80 faces in id order, shown on 3 pages of 27 keys (a
// page has 4 rows of 7 slots: 27 faces and the delete key). Built once, never changed; safe to
// read from any thread.
class QVFaceArray {
 public:
  static constexpr uint64_t kFirstFaceId = 20000;
  static constexpr uint64_t kFaceCount = 80;
  static constexpr uint64_t kPageNumber = 3;
  static constexpr uint64_t kFaceCountPerPage = 27;

  // The table, built on first use.
  static const QVFaceArray& localFaceArray();

  // The index must be below count().
  [[nodiscard]] const QVFaceItem& faceItemAtIndex(uint64_t index) const { return faceArray_.at(index); }
  [[nodiscard]] const std::string& faceNameAtIndex(uint64_t index) const { return faceArray_.at(index).faceName; }
  [[nodiscard]] const std::string& faceURLAtIndex(uint64_t index) const { return faceArray_.at(index).faceUrlNormal; }
  // True when the whole text is exactly the code of some face (case-sensitive).
  [[nodiscard]] bool isValidFaceCode(std::string_view text) const;

  [[nodiscard]] const std::vector<QVFaceItem>& faceArray() const { return faceArray_; }
  [[nodiscard]] uint64_t count() const { return faceArray_.size(); }
  [[nodiscard]] uint64_t facePageNumber() const { return kPageNumber; }
  [[nodiscard]] uint64_t faceCountPerPage() const { return kFaceCountPerPage; }
  // The length of the first face's code (12); 0 for an empty table.
  [[nodiscard]] uint64_t faceCodeLength() const { return faceCodeLength_; }
  [[nodiscard]] static constexpr uint64_t rowCount() { return 4; }
  [[nodiscard]] static constexpr uint64_t lineCount() { return 7; }

 private:
  QVFaceArray();
  std::vector<QVFaceItem> faceArray_;
  uint64_t faceCodeLength_ = 0;
};
