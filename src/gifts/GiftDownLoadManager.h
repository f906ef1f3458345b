#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"
#include "foundation/ZipUnpack.h"
#include "gifts/GiftResourceBudget.h"
#include "platform/ObserverToken.h"

namespace platform {
class DispatchQueue;
}

class FileDownloadQueue;
class GiftDataBase;
struct FileDownloadResult;

// Keeps the super gifts' animation files in step with the stored catalogue: after every sync
// and on every return to the foreground it deletes the folders of gifts that are no longer super
// gifts (or whose super number changed), fetches the archive of every super gift whose file is
// missing (two at a time, one per gift, resumed from a partial file), unpacks it into the gift's
// folder "<base goods id>_<super number>", and preloads the icons of the whole catalogue.
//
// Addresses: prefix + base goods id + suffix, the halves the last catalogue brought; nothing is
// fetched while either half is missing, nor from an address that is neither https nor on the
// service's own host, at every hop of a redirect too. Only gifts that pass the super test
// (GiftSuperTest.h) have folders.
//
// The folder's bytes stay within a budget (least recently used gifts go first; a gift is used
// when unpacked and when its file is asked for), and an animation file that no longer matches
// what was unpacked is removed and fetched again.
//
// Main thread only: the downloads run on their queue's threads and end on the main thread,
// where the archive is unpacked. The animation files are checked against their records (an MD5
// of each: over a full folder, a tenth of a second or more) on a serial queue of the manager's
// own, which is handed copies of the paths and posts its verdicts back to the main thread.
class GiftDownLoadManager : public std::enable_shared_from_this<GiftDownLoadManager> {
 public:
  struct Settings {
    std::filesystem::path resourceRoot;  // ".../Library/PrivateDocuments/GiftResourceFile"
    std::filesystem::path partialRoot;   // ".../tmp/GiftResourceFile"
    int downloadsAtOnce = 2;
    // An animation archive holds a GIF of a few megabytes and a few files beside it; one whose
    // entries say more is refused before anything is written (and its download stops there too).
    ZipUnpackLimits unpackLimits{.maxEntries = 64,
                                 .maxEntryBytes = uint64_t{16} << 20,
                                 .maxTotalBytes = uint64_t{16} << 20,
                                 .maxNameBytes = 128};
    // What the resource folder holds in all: dozens of gifts of a megabyte or two. Past it the
    // least recently used gifts go (GiftResourceBudget.h).
    uint64_t maxResourceBytes = uint64_t{64} << 20;
    // The service's base URL, whose host may serve archives over plain http.
    std::function<std::string()> serviceBaseUrl;
    // Whether the network is reachable (a return to the foreground fetches only then).
    std::function<bool()> isNetworkReachable;
    // Hands the catalogue's icon URLs to the shared picture loader as a low-priority preload.
    std::function<void(const std::vector<std::string>&)> preloadIcons;
    // Why an animation file differs from its record, or nothing (GiftResourceBudget.h); called
    // on the check queue, so it must touch nothing but the file.
    std::function<std::optional<std::string>(const std::filesystem::path& gif)> animationFault =
        gift_resources::animationFault;
  };
  // The product's settings: the application folders, the configuration, the picture loader.
  static Settings defaultSettings();

  static std::shared_ptr<GiftDownLoadManager> sharedManager();
  static std::shared_ptr<GiftDownLoadManager> make(std::shared_ptr<GiftDataBase> store, Settings settings);
  GiftDownLoadManager(std::shared_ptr<GiftDataBase> store, Settings settings);
  ~GiftDownLoadManager();

  // Reads the whole catalogue, then cleans up, fetches and preloads.
  void startDownload();
  void updateSuperGiftResourceWithGiftList(const std::vector<GiftItem>& gifts);
  void downloadGiftImageWithGiftList(const std::vector<GiftItem>& gifts);
  // Queues one archive download (nothing while one for that folder is queued or running).
  void downLoadRequestWithGiftItem(const GiftItem& gift);
  // Unpacks the gift's archive into its folder; a failure removes the folder. The archive goes.
  bool upZipGiftRecource(const GiftItem& gift);
  // Deletes every entry of the resource root whose name is not in `keep`.
  void updateSuperResouceFolderWithArray(const std::vector<std::string>& keep);
  [[nodiscard]] std::optional<std::vector<std::string>> getGiftRecourceFileNames() const;

  // The gift's animation is being used: it goes last when the folder is over its budget.
  void markUsedWithGiftItem(const GiftItem& gift) const;
  // Removes least recently used folders until the root is within its budget; `keep` stays.
  void keepWithinBudget(const std::string& keep);

  [[nodiscard]] bool isExistGiftResourceFileWithGiftItem(const GiftItem& gift) const;
  [[nodiscard]] std::optional<std::filesystem::path> getGiftCompletePathWithGiftItem(const GiftItem& gift) const;
  // "<base goods id>_<super number>", or nothing for a gift that is not super.
  [[nodiscard]] static std::optional<std::string> folderNameWithGiftItem(const GiftItem& gift);
  [[nodiscard]] std::optional<std::filesystem::path> getGiftSaveBaseFilePathWithGiftItem(const GiftItem& gift) const;
  [[nodiscard]] const std::filesystem::path& getGiftSaveBaseFilerPath() const { return settings_.resourceRoot; }
  // The archive's address, or nothing when it may not be fetched (see above).
  [[nodiscard]] std::optional<std::string> archiveUrlWithGiftItem(const GiftItem& gift) const;

  void appDidEnterBackground();
  void appWillEnterForeGround();

  // Folders with a download queued or running (tests).
  [[nodiscard]] const std::set<std::string>& downloadsUnderWay() const { return underWay_; }
  // Checks of animation files whose verdicts have not come back yet (tests).
  [[nodiscard]] size_t animationChecksUnderWay() const { return checksUnderWay_; }

 private:
  struct AnimationCheck;
  void downloadFinished(const GiftItem& gift, const std::string& folder, const FileDownloadResult& result);
  // Checks the gifts' animation files off the main thread; the damaged are fetched again.
  void checkAnimations(std::vector<AnimationCheck> present);
  void animationsChecked(const std::vector<AnimationCheck>& damaged);
  // "http://host:port" of the service's base URL, in lower case.
  [[nodiscard]] std::optional<std::string> serviceOrigin() const;

  std::shared_ptr<GiftDataBase> store_;
  const Settings settings_;
  std::unique_ptr<FileDownloadQueue> netWorkQueue_;
  std::set<std::string> underWay_;
  // Asked for again while their download was under way: queued once it ends without the file
  // (a cancelled download's thread may still be writing its partial file).
  std::map<std::string, GiftItem> askedAgain_;
  std::vector<platform::ObserverToken> observers_;
  size_t checksUnderWay_ = 0;
  // Last: it finishes and joins its thread first, while everything above still stands.
  std::unique_ptr<platform::DispatchQueue> checkQueue_;
};
