/*
 * Brings the resource folder in line with a gift list, from the catalogue read to the unpacked
 * file. startDownload gets the list and sorts the super gifts by whether their GIF is on disk;
 * stray folders are deleted, missing archives are queued, and the GIFs already there are checked
 * off the main thread. A finished download is unpacked, recorded and counted against the byte
 * budget, while a damaged GIF goes back through the same download path. underWay_ ties the steps
 * together: it allows one download per folder and shields that folder from clean-up and from the
 * budget.
 */
#include "gifts/GiftDownLoadManager.h"

#include <algorithm>
#include <system_error>

#include "dataservice/FileDownload.h"
#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/NetConfiguration.h"
#include "foundation/KuvApplication.h"
#include "gifts/GiftDataBase.h"
#include "gifts/GiftResourceBudget.h"
#include "gifts/GiftSuperTest.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"

namespace fs = std::filesystem;

namespace {

constexpr char kResourceFolder[] = "GiftResourceFile";
// The owner of the icon preloads in the picture loader's queue.
constexpr char kIconPreloadOwner = 0;

std::string lower(std::string text) {
  // tolower is undefined for a negative char, so each byte is taken as unsigned first.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// "http://host:port" of an absolute URL, in lower case; nothing for anything else.
std::optional<std::string> originOf(const std::string& url) {
  if (!NetConfiguration::isAcceptableBaseUrl(url)) return std::nullopt;
  const std::string text = lower(url);
  // Relies on the check above having accepted the URL: without "://" the search would give npos
  // and the sum would wrap round. With no path, query or fragment, end is npos and substr takes
  // the rest. Origins are compared as text, so a written default port and an omitted one differ.
  const size_t start = text.find("://") + 3;
  const size_t end = text.find_first_of("/?#", start);
  return text.substr(0, end);
}

// An archive comes over https, or from the service's own origin whatever its scheme.
bool mayFetchArchiveFrom(const std::string& url, const std::optional<std::string>& serviceOrigin) {
  const auto origin = originOf(url);
  if (!origin) return false;
  if (origin->rfind("https://", 0) == 0) return true;
  return serviceOrigin && *serviceOrigin == *origin;
}

}  // namespace

// One gift's animation file on its way to the check queue and back: copies only.
struct GiftDownLoadManager::AnimationCheck {
  GiftItem gift;
  std::string folder;
  fs::path gif;
  std::optional<fs::file_time_type> checkedWriteTime;  // the file's, when it was checked
  std::string fault;                                   // why it is damaged (a verdict)
};

GiftDownLoadManager::Settings GiftDownLoadManager::defaultSettings() {
  Settings settings;
  settings.resourceRoot = fs::path(KuvApplication::offlineDataPath()) / kResourceFolder;
  settings.partialRoot = fs::path(KuvApplication::temporaryPath()) / kResourceFolder;
  settings.serviceBaseUrl = [] { return NetConfiguration::sharedNetConfig().configItem().base_url.value_or(""); };
  settings.isNetworkReachable = [] { return NetConfiguration::sharedNetConfig().checkNetIsEnable(); };
  settings.preloadIcons = [](const std::vector<std::string>& urls) {
    ImageDownLoadManager::shareImageDownLoadManager().addToWaitQueueWithUrlArray(urls, {}, &kIconPreloadOwner, false,
                                                                                 true);
  };
  return settings;
}

std::shared_ptr<GiftDownLoadManager> GiftDownLoadManager::sharedManager() {
  static const std::shared_ptr<GiftDownLoadManager> instance = make(GiftDataBase::sharedDataBase(), defaultSettings());
  return instance;
}

// Observers are attached here and not in the constructor, because a weak pointer to the manager
// exists only once a shared_ptr owns it. They capture it weakly: the manager holds their tokens,
// and a strong capture would keep it alive through its own observers.
std::shared_ptr<GiftDownLoadManager> GiftDownLoadManager::make(std::shared_ptr<GiftDataBase> store, Settings settings) {
  auto manager = std::make_shared<GiftDownLoadManager>(std::move(store), std::move(settings));
  auto& center = platform::NotificationCenter::defaultCenter();
  manager->observers_.push_back(center.observe(platform::UIApplicationDidEnterBackgroundNotification, nullptr,
                                               [weak = std::weak_ptr(manager)](const platform::Notification&) {
                                                 if (auto self = weak.lock()) self->appDidEnterBackground();
                                               }));
  manager->observers_.push_back(center.observe(platform::UIApplicationWillEnterForegroundNotification, nullptr,
                                               [weak = std::weak_ptr(manager)](const platform::Notification&) {
                                                 if (auto self = weak.lock()) self->appWillEnterForeGround();
                                               }));
  return manager;
}

// The download queue is sized from settings_, not from the parameter, which has been moved from by
// then. This works because settings_ is declared before netWorkQueue_ in the class.
GiftDownLoadManager::GiftDownLoadManager(std::shared_ptr<GiftDataBase> store, Settings settings)
    : store_(std::move(store)),
      settings_(std::move(settings)),
      netWorkQueue_(std::make_unique<FileDownloadQueue>(settings_.downloadsAtOnce)),
      checkQueue_(std::make_unique<platform::DispatchQueue>("gift-animation-checks")) {}

GiftDownLoadManager::~GiftDownLoadManager() { netWorkQueue_->cancelAllOperations(); }

void GiftDownLoadManager::startDownload() {
  store_->selectAllGiftListCompleted([weak = weak_from_this()](const std::optional<std::vector<GiftItem>>& gifts) {
    auto self = weak.lock();
    // A missing list is not an empty one: an empty list makes the clean-up delete every folder
    // without a download under way, so without a list nothing is touched.
    if (!self || !gifts) return;
    self->updateSuperGiftResourceWithGiftList(*gifts);
    self->downloadGiftImageWithGiftList(*gifts);
  });
}

void GiftDownLoadManager::updateSuperGiftResourceWithGiftList(const std::vector<GiftItem>& gifts) {
  std::vector<std::string> keep;
  std::vector<GiftItem> fetch;
  std::vector<AnimationCheck> present;
  for (const auto& gift : gifts) {
    const auto folder = folderNameWithGiftItem(gift);
    if (!folder) continue;
    keep.push_back(*folder);
    if (isExistGiftResourceFileWithGiftItem(gift)) {
      present.push_back({gift, *folder, *getGiftCompletePathWithGiftItem(gift), std::nullopt, {}});
    } else {
      fetch.push_back(gift);
    }
  }
  // When the super number of gift "12" goes from 3 to 4, keep holds "12_4": the folder "12_3" is
  // deleted here, and the gift is then fetched into the new one.
  updateSuperResouceFolderWithArray(keep);
  for (const auto& gift : fetch) downLoadRequestWithGiftItem(gift);
  checkAnimations(std::move(present));
}

void GiftDownLoadManager::checkAnimations(std::vector<AnimationCheck> present) {
  if (present.empty() || !settings_.animationFault) return;
  // Counts batches, not files. Each batch is posted back even if no file in it was damaged, and
  // animationsChecked then takes one off.
  ++checksUnderWay_;
  checkQueue_->async(
      [present = std::move(present), fault = settings_.animationFault, weak = weak_from_this()]() mutable {
        std::vector<AnimationCheck> damaged;
        for (auto& check : present) {
          std::error_code ec;
          // The time is read before the contents. If the file is replaced during the check, its
          // new time differs from this one and animationsChecked discards the verdict; read
          // afterwards, the new time would go with a verdict on the old bytes.
          const auto writeTime = fs::last_write_time(check.gif, ec);
          if (!ec) check.checkedWriteTime = writeTime;
          auto why = fault(check.gif);
          if (!why) continue;
          check.fault = std::move(*why);
          damaged.push_back(std::move(check));
        }
        // The manager is only ever locked on the main thread.
        platform::RunLoop::main().postAsync([weak = std::move(weak), damaged = std::move(damaged)] {
          if (const auto self = weak.lock()) self->animationsChecked(damaged);
        });
      });
}

void GiftDownLoadManager::animationsChecked(const std::vector<AnimationCheck>& damaged) {
  --checksUnderWay_;
  for (const auto& check : damaged) {
    // Fetched again, or written anew, since it was checked: the verdict is stale.
    if (underWay_.count(check.folder)) continue;
    std::error_code ec;
    const auto writeTime = fs::last_write_time(check.gif, ec);
    // Only two readable times that differ make the verdict stale. If the file has vanished or its
    // time was never read, the folder is still removed and fetched.
    if (!ec && check.checkedWriteTime && writeTime != *check.checkedWriteTime) continue;
    platform::Log::error("gift %s: its animation file is damaged (%s): fetched again",
                         check.gift.gift_baseGoodId->c_str(), check.fault.c_str());
    // The whole folder goes, record included, so if the new download fails the gift counts as
    // missing at the next start and is asked for again.
    fs::remove_all(settings_.resourceRoot / check.folder, ec);
    downLoadRequestWithGiftItem(check.gift);
  }
}

void GiftDownLoadManager::downloadGiftImageWithGiftList(const std::vector<GiftItem>& gifts) {
  std::vector<std::string> icons;
  for (const auto& gift : gifts) {
    if (gift.gift_Icon && !gift.gift_Icon->empty()) icons.push_back(*gift.gift_Icon);
  }
  if (!icons.empty() && settings_.preloadIcons) settings_.preloadIcons(icons);
}

std::optional<std::string> GiftDownLoadManager::archiveUrlWithGiftItem(const GiftItem& gift) const {
  // The super test comes first because the lines below dereference gift_baseGoodId without a check
  // of their own.
  if (!isSuperGift(gift) || !store_->hasSuperGiftUrl()) return std::nullopt;
  const std::string url = store_->getSuperGiftUrl_prefix() + *gift.gift_baseGoodId + store_->getSuperGiftUrl_suffix();
  if (!mayFetchArchiveFrom(url, serviceOrigin())) return std::nullopt;
  return url;
}

std::optional<std::string> GiftDownLoadManager::serviceOrigin() const {
  return settings_.serviceBaseUrl ? originOf(settings_.serviceBaseUrl()) : std::nullopt;
}

void GiftDownLoadManager::downLoadRequestWithGiftItem(const GiftItem& gift) {
  const auto folder = folderNameWithGiftItem(gift);
  if (!folder) return;
  // A second job would write the same partial and destination files as the first. The request is
  // noted instead, the latest gift replacing an earlier one, and downloadFinished queues it if the
  // running download ends without a file.
  if (underWay_.count(*folder)) {
    askedAgain_.insert_or_assign(*folder, gift);
    return;
  }
  const auto url = archiveUrlWithGiftItem(gift);
  if (!url) {
    platform::Log::info("gift %s: no archive address that may be fetched", gift.gift_baseGoodId->c_str());
    return;
  }
  const fs::path giftFolder = settings_.resourceRoot / *folder;
  FileDownloadSpec spec;
  spec.url = *url;
  spec.destination = giftFolder / (*gift.gift_baseGoodId + ".zip");
  // Keyed by the folder: a new super number never resumes the bytes of the old archive.
  spec.partial = settings_.partialRoot / (*folder + ".zip.temp");
  spec.maxBytes = settings_.unpackLimits.maxTotalBytes;  // compressed, it is no larger
  // Every redirect is held to the same rule as the first address.
  spec.mayFetch = [service = serviceOrigin()](const std::string& hop) { return mayFetchArchiveFrom(hop, service); };
  underWay_.insert(*folder);
  netWorkQueue_->add(std::move(spec), [weak = weak_from_this(), gift, folder = *folder](const FileDownloadResult& r) {
    if (auto self = weak.lock()) self->downloadFinished(gift, folder, r);
  });
}

// A repeated request typically arises when the app goes to the background and returns before a
// cancelled download has ended. startDownload finds the folder still under way and notes the gift;
// the cancelled result then arrives here and queues it.
void GiftDownLoadManager::downloadFinished(const GiftItem& gift, const std::string& folder,
                                           const FileDownloadResult& result) {
  // The mark has to go first: while it stands, downLoadRequestWithGiftItem would only note the
  // repeated request again instead of queueing it.
  underWay_.erase(folder);
  const auto again = askedAgain_.find(folder);
  std::optional<GiftItem> askedAgain;
  if (again != askedAgain_.end()) {
    askedAgain = again->second;
    askedAgain_.erase(again);
  }
  if (result.outcome == FileDownloadOutcome::kFinished) {
    upZipGiftRecource(gift);
    return;
  }
  // A failed or cancelled download is dropped: the next start (sync or foreground) asks again,
  // unless someone already did while it ran.
  if (askedAgain) downLoadRequestWithGiftItem(*askedAgain);
}

// True means that the archive was unpacked, not that it held the GIF;
// isExistGiftResourceFileWithGiftItem answers that.
bool GiftDownLoadManager::upZipGiftRecource(const GiftItem& gift) {
  const auto giftFolder = getGiftSaveBaseFilePathWithGiftItem(gift);
  if (!giftFolder) return false;
  const fs::path archive = *giftFolder / (*gift.gift_baseGoodId + ".zip");
  const ZipUnpackResult unpacked = unpackZipArchive(archive, *giftFolder, settings_.unpackLimits);
  std::error_code ec;
  if (!unpacked.ok()) {
    platform::Log::warn("gift %s: archive refused: %s", gift.gift_baseGoodId->c_str(), unpacked.reason.c_str());
    fs::remove_all(*giftFolder, ec);  // the next start fetches it again
    return false;
  }
  // The archive goes before the budget is worked out, or its bytes would count towards the folder.
  fs::remove(archive, ec);
  const fs::path gif = *giftFolder / (*gift.gift_baseGoodId + ".gif");
  // Later checks compare the GIF with this record. A failed write only warns, because the gift
  // stays usable: without a record animationFault reports no damage.
  if (fs::is_regular_file(gif, ec) && !gift_resources::recordAnimation(gif)) {
    platform::Log::warn("gift %s: the animation file's record could not be written", gift.gift_baseGoodId->c_str());
  }
  gift_resources::markUsed(*giftFolder);
  keepWithinBudget(giftFolder->filename().string());
  return true;
}

void GiftDownLoadManager::keepWithinBudget(const std::string& keep) {
  // Folders with a download under way are kept along with the new one, since their archives are
  // delivered into them and deleting one could take an archive away before it is unpacked.
  std::vector<std::string> kept(underWay_.begin(), underWay_.end());
  kept.push_back(keep);
  for (const auto& name : gift_resources::foldersOverBudget(settings_.resourceRoot, settings_.maxResourceBytes, kept)) {
    // The shift turns bytes into KiB: the default budget of 64 MiB is logged as 65536.
    platform::Log::info("gift resources: %s removed, the least recently used, to stay within %llu KiB", name.c_str(),
                        static_cast<unsigned long long>(settings_.maxResourceBytes >> 10));
    std::error_code ec;
    fs::remove_all(settings_.resourceRoot / name, ec);
  }
}

void GiftDownLoadManager::markUsedWithGiftItem(const GiftItem& gift) const {
  if (const auto folder = getGiftSaveBaseFilePathWithGiftItem(gift)) gift_resources::markUsed(*folder);
}

void GiftDownLoadManager::updateSuperResouceFolderWithArray(const std::vector<std::string>& keep) {
  const auto names = getGiftRecourceFileNames();
  if (!names) return;
  for (const auto& name : *names) {
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    // A folder whose download is under way stays until that download ends.
    if (underWay_.count(name)) continue;
    std::error_code ec;
    fs::remove_all(settings_.resourceRoot / name, ec);
  }
}

std::optional<std::vector<std::string>> GiftDownLoadManager::getGiftRecourceFileNames() const {
  std::error_code ec;
  if (!fs::is_directory(settings_.resourceRoot, ec)) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(settings_.resourceRoot, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> GiftDownLoadManager::folderNameWithGiftItem(const GiftItem& gift) {
  if (!isSuperGift(gift)) return std::nullopt;
  // isSuperGift has to vouch for the id and the number before they are dereferenced. Id "12" with
  // number 3 gives "12_3".
  return *gift.gift_baseGoodId + "_" + std::to_string(*superGiftNumberOf(*gift.gift_isSuper));
}

std::optional<fs::path> GiftDownLoadManager::getGiftSaveBaseFilePathWithGiftItem(const GiftItem& gift) const {
  const auto folder = folderNameWithGiftItem(gift);
  if (!folder) return std::nullopt;
  return settings_.resourceRoot / *folder;
}

// Only the GIF counts: a folder holding just an archive or other files is treated as missing and
// its gift is fetched.
bool GiftDownLoadManager::isExistGiftResourceFileWithGiftItem(const GiftItem& gift) const {
  const auto path = getGiftCompletePathWithGiftItem(gift);
  std::error_code ec;
  return path && fs::is_regular_file(*path, ec);
}

std::optional<fs::path> GiftDownLoadManager::getGiftCompletePathWithGiftItem(const GiftItem& gift) const {
  const auto folder = getGiftSaveBaseFilePathWithGiftItem(gift);
  if (!folder) return std::nullopt;
  return *folder / (*gift.gift_baseGoodId + ".gif");
}

void GiftDownLoadManager::appDidEnterBackground() {
  // The partial files stay; the next download of each gift goes on from its own.
  netWorkQueue_->cancelAllOperations();
}

void GiftDownLoadManager::appWillEnterForeGround() {
  // Without a reachability function nothing is started. Otherwise the whole catalogue is gone
  // through again, which picks up downloads cancelled on entering the background, since their GIFs
  // are still missing.
  if (settings_.isNetworkReachable && settings_.isNetworkReachable()) startDownload();
}
