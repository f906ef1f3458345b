/*
 * Measures and ranks the resource folders, and tells whether an animation file still matches its
 * record. A folder's own write time serves as its last use: markUsed sets it and foldersOverBudget
 * orders by it, naming the folders to remove but deleting nothing. recordAnimation writes the hash
 * and size beside the GIF, and animationFault later compares the file with them.
 */
#include "gifts/GiftResourceBudget.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "foundation/MD5Extended.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace gift_resources {

namespace {

// An animation archive's GIF is bounded by the unpack limits (well under this).
constexpr size_t kMaxAnimationBytes = size_t{256} << 20;

struct FolderUse {
  std::string name;
  fs::file_time_type usedAt;
  uint64_t bytes = 0;
};

uint64_t bytesIn(const fs::path& folder) {
  uint64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code sizeError;
    // is_regular_file follows links, so links are ruled out separately and what they point to is
    // not counted.
    if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) total += it->file_size(sizeError);
  }
  return total;
}

std::string recordOf(const std::string& bytes) {
  return md5Hash(bytes.data(), bytes.size()) + " " + std::to_string(bytes.size());
}

}  // namespace

void markUsed(const fs::path& folder) {
  std::error_code ec;
  fs::last_write_time(folder, fs::file_time_type::clock::now(), ec);
}

std::vector<std::string> foldersOverBudget(const fs::path& root, uint64_t budgetBytes,
                                           const std::vector<std::string>& keep) {
  std::vector<FolderUse> folders;
  uint64_t total = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    std::error_code entryError;
    FolderUse use;
    use.name = entry.path().filename().string();
    use.usedAt = entry.last_write_time(entryError);
    use.bytes = entry.is_directory(entryError) ? bytesIn(entry.path()) : entry.file_size(entryError);
    total += use.bytes;
    folders.push_back(std::move(use));
  }
  std::sort(folders.begin(), folders.end(), [](const FolderUse& a, const FolderUse& b) {
    return a.usedAt != b.usedAt ? a.usedAt < b.usedAt : a.name < b.name;
  });
  std::vector<std::string> over;
  // With a budget of 64 and folders of 30, 20 and 25, oldest first, the total is 75: the first
  // goes, 45 is left and the loop stops. If the first is in keep, the second goes and 55 is left.
  // Kept folders still count, so the total can stay over the budget.
  for (const auto& folder : folders) {
    if (total <= budgetBytes) break;
    if (std::find(keep.begin(), keep.end(), folder.name) != keep.end()) continue;
    over.push_back(folder.name);
    total -= folder.bytes;
  }
  return over;
}

bool recordAnimation(const fs::path& gif) {
  const auto bytes = platform::AtomicFile::read(gif, kMaxAnimationBytes);
  if (!bytes) return false;
  return platform::AtomicFile::write(gif.parent_path() / kRecordFile, recordOf(*bytes) + "\n");
}

std::optional<std::string> animationFault(const fs::path& gif) {
  const auto record = platform::AtomicFile::read(gif.parent_path() / kRecordFile, 4096);
  // No record means nothing to compare with, so the file is not called damaged.
  if (!record) return std::nullopt;
  const auto bytes = platform::AtomicFile::read(gif, kMaxAnimationBytes);
  if (!bytes) return std::string("it cannot be read");
  std::istringstream fields(*record);
  std::string md5;
  uint64_t size = 0;
  if (!(fields >> md5 >> size)) return std::string("its record is damaged");
  // The size is compared first: it costs nothing, and a difference spares the hash.
  if (size != bytes->size())
    return "its size changed from " + std::to_string(size) + " to " + std::to_string(bytes->size());
  if (md5 != md5Hash(bytes->data(), bytes->size())) return std::string("its bytes changed");
  return std::nullopt;
}

}  // namespace gift_resources
