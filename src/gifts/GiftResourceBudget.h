#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the gift resource folder may hold in all, and how a gift's animation file is known to be
// the one that was unpacked.
//
// Budget: every gift folder counts the bytes of the files in it; when the root holds more than
// the budget, folders go least recently used first (a folder's time is set when it is unpacked
// and whenever its animation is asked for), never the ones the caller keeps.
//
// Record: after an unpack the gift's GIF is recorded (".animation": its size and MD5) in its
// folder; a GIF that no longer matches its record is damaged and the gift is fetched again.
//
// Any thread; the caller owns the folder (the download manager, on the main thread).
namespace gift_resources {

// The record's name inside a gift folder (an archive's own file of that name is replaced).
inline constexpr char kRecordFile[] = ".animation";

// Marks `folder` as used now.
void markUsed(const std::filesystem::path& folder);

// The folders of `root` to remove, least recently used first, so that what stays holds at most
// `budgetBytes`; `keep` are never chosen.
[[nodiscard]] std::vector<std::string> foldersOverBudget(const std::filesystem::path& root, uint64_t budgetBytes,
                                                         const std::vector<std::string>& keep);

// Writes `gif`'s record into its folder. False when it cannot.
bool recordAnimation(const std::filesystem::path& gif);
// Why `gif` differs from its record ("its size changed", ...), or nothing; a folder without a
// record (unpacked before records were kept) has nothing to compare.
[[nodiscard]] std::optional<std::string> animationFault(const std::filesystem::path& gif);

}  // namespace gift_resources
