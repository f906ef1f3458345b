/*
 * Turns an archive into the live page folder by way of a staging folder. The steps have a fixed
 * order: unpack, look for the page, rewrite its links, check it whole, record its files, swap. The
 * links are rewritten before the record is made, so the digests match the bytes that go live. Each
 * failed step deletes the staging folder and returns an outcome with a reason; the local folder is
 * touched by swapFolderIn() alone.
 */
#include "roomchat/bundle/ChatPageInstaller.h"

#include <fcntl.h>
#include <stdio.h>  // NOLINT(modernize-deprecated-headers): renameat2 and RENAME_EXCHANGE

#include <cerrno>
#include <string_view>

#include "foundation/ZipUnpack.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "roomchat/bundle/ChatPageCheck.h"
#include "roomchat/bundle/ChatPageVersion.h"

namespace fs = std::filesystem;

namespace {

// A page bundle is some HTML, scripts, styles and small pictures.
constexpr ZipUnpackLimits kPageLimits{
    .maxEntries = 2000, .maxEntryBytes = uint64_t{16} << 20, .maxTotalBytes = uint64_t{64} << 20, .maxNameBytes = 255};

bool isRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// The page's links point at "kuvkuv://kuvkuv…"; as "#kuvkuv://kuvkuv…" they are fragments of the
// page's own address, which the web view follows within the page.
void rewriteLinksAsFragments(const fs::path& script) {
  constexpr std::string_view kLink = "kuvkuv://kuvkuv";
  const auto text = platform::AtomicFile::read(script);
  if (!text) return;
  std::string out;
  out.reserve(text->size());
  size_t from = 0;
  // The search goes on behind each match, so the text just written is not scanned again. A second
  // pass over the same file would put another "#" before each link, so this runs once, on a
  // freshly unpacked script.
  for (size_t at = text->find(kLink); at != std::string::npos; at = text->find(kLink, from)) {
    out.append(*text, from, at - from);
    out += '#';
    out += kLink;
    from = at + kLink.size();
  }
  out.append(*text, from, std::string::npos);
  if (!platform::AtomicFile::write(script, out)) platform::Log::warn("chat page: the links could not be rewritten");
}

}  // namespace

bool swapFolderIn(const fs::path& newFolder, const fs::path& localFolder) {
  std::error_code ec;
  // An exchange needs both names to exist, so the first page is moved in by a plain rename.
  if (!fs::exists(localFolder, ec)) {
    fs::rename(newFolder, localFolder, ec);
    return !ec;
  }
  // Both names change places in one step, which works only within one file system. On failure
  // nothing has moved, and the slower way below can start from the same state.
  if (::renameat2(AT_FDCWD, newFolder.c_str(), AT_FDCWD, localFolder.c_str(), RENAME_EXCHANGE) == 0) {
    fs::remove_all(newFolder, ec);  // now the old page
    return true;
  }
  // A file system without the exchange: the old aside, the new in.
  const fs::path aside = fs::path(newFolder).concat(".old");
  // A folder left by an interrupted run would block the rename, since a folder cannot be renamed
  // onto one that is not empty.
  fs::remove_all(aside, ec);
  fs::rename(localFolder, aside, ec);
  if (ec) return false;
  fs::rename(newFolder, localFolder, ec);
  if (ec) {
    // The new page did not go in, so the old one gets its name back before the failure is
    // reported.
    std::error_code back;
    fs::rename(aside, localFolder, back);
    return false;
  }
  fs::remove_all(aside, ec);
  return true;
}

ChatPageInstallResult installChatPageArchive(const fs::path& archive, const fs::path& workFolder,
                                             const fs::path& localFolder) {
  ChatPageInstallResult result;
  const fs::path staging = workFolder / kChatPageFolderName;
  std::error_code ec;
  // Files left by a run that was cut off would otherwise mix with the new page and be recorded as
  // part of it.
  fs::remove_all(staging, ec);
  const auto unpacked = unpackZipArchive(archive, staging, kPageLimits);
  if (!unpacked.ok()) {
    fs::remove_all(staging, ec);
    // An archive that cannot be opened is told apart from one that opened but failed while
    // unpacking.
    result.outcome = unpacked.outcome == ZipUnpackOutcome::kCannotOpen ? ChatPageInstallOutcome::kNotAnArchive
                                                                       : ChatPageInstallOutcome::kRefused;
    result.reason = unpacked.reason;
    return result;
  }
  if (!isRegularFile(staging / chat_page::kVersionFile) || !isRegularFile(staging / kChatPageFile)) {
    fs::remove_all(staging, ec);
    result.outcome = ChatPageInstallOutcome::kIncomplete;
    result.reason = "the archive holds no page (version.dat and static/message.html)";
    return result;
  }
  // A missing script is no error at this step; pageFault() just below reports it.
  if (isRegularFile(staging / kChatPageScript)) rewriteLinksAsFragments(staging / kChatPageScript);
  if (const auto fault = chat_page::pageFault(staging)) {
    fs::remove_all(staging, ec);
    result.outcome = ChatPageInstallOutcome::kIncomplete;
    result.reason = "the page is not whole: " + *fault;
    return result;
  }
  // From here on nothing in the staging folder may change, or the next check of the local page
  // would find it damaged.
  if (!chat_page::recordPageFiles(staging)) {
    fs::remove_all(staging, ec);
    result.outcome = ChatPageInstallOutcome::kSwapFailed;
    result.reason = "the new page's record could not be written";
    return result;
  }
  if (!swapFolderIn(staging, localFolder)) {
    fs::remove_all(staging, ec);
    result.outcome = ChatPageInstallOutcome::kSwapFailed;
    result.reason = "the new page could not replace the old one";
    return result;
  }
  result.outcome = ChatPageInstallOutcome::kInstalled;
  return result;
}
