#pragma once

#include <filesystem>
#include <string>

// Puts a downloaded chat board page archive in place of the local page: unpacked safely into a
// staging folder, checked to hold a page (its version file and "static/message.html"), its
// in-app links rewritten as fragments of the page's own address, checked whole (ChatPageCheck.h:
// every file the page loads, the version's form) and its files recorded, then swapped with the
// local folder in one rename (no moment without a page) and the old page deleted. Any failure
// before the swap removes the staging folder and keeps the old page as it was.
//
// Any thread (the bundle manager's worker); one installation at a time per folder.

enum class ChatPageInstallOutcome { kInstalled, kNotAnArchive, kRefused, kIncomplete, kSwapFailed };

struct ChatPageInstallResult {
  ChatPageInstallOutcome outcome = ChatPageInstallOutcome::kRefused;
  std::string reason;
};

// The page folder's name, in the application package, the offline folder and the work folder.
inline constexpr char kChatPageFolderName[] = "ChatPannelHTML";
// The page's script, whose in-app links are written as fragments in an installed update.
inline constexpr char kChatPageScript[] = "js/message2.js";
inline constexpr char kChatPageFile[] = "static/message.html";

// `archive` into `localFolder`, staged in `workFolder`/ChatPannelHTML.
[[nodiscard]] ChatPageInstallResult installChatPageArchive(const std::filesystem::path& archive,
                                                           const std::filesystem::path& workFolder,
                                                           const std::filesystem::path& localFolder);

// Replaces `localFolder` by `newFolder` (which goes): one exchange where the file system can,
// else the old aside, the new in, the old deleted. False keeps the old folder.
[[nodiscard]] bool swapFolderIn(const std::filesystem::path& newFolder, const std::filesystem::path& localFolder);
