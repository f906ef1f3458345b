/*
 * Keeps a usable chat page in the offline folder and builds the address it is opened at. The
 * packaged page is copied in when the local one is absent, faulty or older; a newer page offered
 * by the configuration is downloaded and installed on a worker queue, and the outcome is posted
 * back to the main run loop. updateInProcessing_ lets one update run at a time, while download_
 * and closing_ are shared with the worker under requestLock_. Both routes end in swapFolderIn(),
 * so the page is replaced as a whole folder.
 */
#include "roomchat/bundle/LocalChatWebManager.h"

#include "dataservice/ConfigurationItem.h"
#include "dataservice/FileDownload.h"
#include "foundation/KuvApplication.h"
#include "foundation/PercentEncoding.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/DispatchQueue.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "roomchat/bundle/ChatPageCheck.h"
#include "roomchat/bundle/ChatPageInstaller.h"
#include "roomchat/bundle/ChatPageVersion.h"
#include "screens/BaseUIWebViewController.h"
#include "screens/WebLoginCookies.h"

namespace fs = std::filesystem;

namespace {

constexpr char kWorkFolderName[] = "TmpChatPannelHTML";
constexpr char kArchiveName[] = "chatPannel.zip";
// An unfinished download has its own name, so it is not mistaken for an archive ready to install.
// Changing this name gives up any download waiting to be continued.
constexpr char kPartialArchiveName[] = "chatPannel_tmp.zip";

// A file path as the path of a file URL: every byte outside the unreserved set and "/" escaped.
std::string fileUrlOf(const fs::path& path) { return "file://" + percentEncode(path.string(), "-._~/"); }

double localVersionOf(const fs::path& folder) { return chat_page::versionNumber(chat_page::versionText(folder)); }

// The sandbox's own files are the user's alone: a copy of the package gets 0700 folders and
// 0600 files, whatever the package's modes.
void makePrivate(const fs::path& folder, std::error_code& ec) {
  // The walk below visits only what is inside the folder, so the folder itself is set first.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const bool isFolder = it->is_directory(ec);
    fs::permissions(it->path(), isFolder ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, ec);
  }
}

}  // namespace

LocalChatWebManager& LocalChatWebManager::sharedManager() { return *sharedInstance(); }

const std::shared_ptr<LocalChatWebManager>& LocalChatWebManager::sharedInstance() {
  static const std::shared_ptr<LocalChatWebManager> manager = make(defaultOptions());
  return manager;
}

LocalChatWebManager::Options LocalChatWebManager::defaultOptions() {
  Options options;
  options.packagedFolder = platform::Bundle::mainBundle().resourcePath() / kChatPageFolderName;
  options.offlineFolder = KuvApplication::offlineDataPath();
  return options;
}

std::shared_ptr<LocalChatWebManager> LocalChatWebManager::make(Options options) {
  // The manager needs a shared owner from the start: without one, weak_from_this() would be empty,
  // updateEnded() would not run and updateInProcessing_ would stay set.
  return std::shared_ptr<LocalChatWebManager>(new LocalChatWebManager(std::move(options)));
}

LocalChatWebManager::LocalChatWebManager(Options options)
    : options_(std::move(options)), queue_(std::make_unique<platform::DispatchQueue>("chat-page-update")) {}

LocalChatWebManager::~LocalChatWebManager() {
  {
    // The worker tests closing_ and publishes download_ under this same lock. So either it sees
    // the flag and stops before fetching, or its download is already here to be cancelled.
    platform::MutexLock lock(requestLock_);
    closing_ = true;
    if (download_) download_->cancel();
  }
  // The lock is released before this, because the worker takes it to clear download_ and the join
  // would otherwise wait forever. The job also uses this object's fields, so it has to end before
  // they are destroyed.
  queue_.reset();  // joins the worker
}

fs::path LocalChatWebManager::localFolder() const { return options_.offlineFolder / kChatPageFolderName; }

fs::path LocalChatWebManager::workFolder() const { return options_.offlineFolder / kWorkFolderName; }

void LocalChatWebManager::copyHTMLToLocalIfNeeded() {
  KUV_ASSERT_MAIN_THREAD();
  std::error_code ec;
  // Without a packaged page there is nothing to put in place, so the local page is left alone,
  // faulty or not.
  if (!fs::is_directory(options_.packagedFolder, ec)) {
    platform::Log::warn("chat page: the application package holds no page");
    return;
  }
  const fs::path local = localFolder();
  // A copy is made when there is no local page, when it has a fault, or when the package is
  // strictly newer. A package at 1.2 leaves a whole local page at 1.2 or 1.3 in place, so an
  // installed update outlives a restart.
  if (fs::exists(local, ec)) {
    if (const auto fault = chat_page::pageFault(local)) {
      platform::Log::error("chat page: the local page cannot be used (%s): the packaged page is put back",
                           fault->c_str());
      // A damaged update is fetched again when it is offered again.
      platform::UserDefaults::standard().removeObjectForKey(kInstalledOfferKey);
    } else if (!(localVersionOf(options_.packagedFolder) > localVersionOf(local))) {
      return;
    }
  }
  copyPackagedPage();
}

bool LocalChatWebManager::copyPackagedPage() {
  // Copied beside the local page first, recorded, then swapped in: the boards never find no page.
  std::error_code ec;
  const fs::path staging = workFolder() / kChatPageFolderName;
  platform::AppFolders::createPrivateDirectories(workFolder(), ec);
  fs::remove_all(staging, ec);
  fs::copy(options_.packagedFolder, staging, fs::copy_options::recursive, ec);
  if (!ec) makePrivate(staging, ec);
  // The chain stops at the first failure: an incomplete copy is not recorded, and an unrecorded
  // one is not swapped in.
  if (ec || !chat_page::recordPageFiles(staging) || !swapFolderIn(staging, localFolder())) {
    fs::remove_all(staging, ec);
    platform::Log::warn("chat page: the packaged page could not be copied");
    return false;
  }
  return true;
}

bool LocalChatWebManager::fallBackToPackagedPage() {
  KUV_ASSERT_MAIN_THREAD();
  // A running update may be using the same staging folder or swapping the local one. In the other
  // address modes the boards are not given the local page, so replacing it would not help.
  if (updateInProcessing_ || chatWebUrlMode_ != 0) return false;
  const fs::path local = localFolder();
  // A whole page of the package's own version means that another copy would change nothing. With
  // 1.3 installed and 1.2 packaged the copy goes ahead, although it lowers the version.
  if (!chat_page::pageFault(local) &&
      chat_page::versionText(local) == chat_page::versionText(options_.packagedFolder)) {
    return false;  // the packaged page already
  }
  platform::Log::error("chat page: the installed page (version %s) never became ready: the packaged page is put back",
                       chat_page::versionText(local).c_str());
  // The stored offer stays, unlike in copyHTMLToLocalIfNeeded(): with 1.3 stored, an offer of 1.3
  // is turned down, so the page that did not become ready is not fetched again, while 1.4 is.
  return copyPackagedPage();
}

bool LocalChatWebManager::isAcceptableArchiveUrl(const std::string& url) {
  if (url.rfind("https://", 0) == 0) return BaseUIWebViewController::getDomainWith(url).has_value();
  const auto host = BaseUIWebViewController::getDomainWith(url);
  return host && WebLoginCookies::isServiceHost(*host);
}

void LocalChatWebManager::updateLocaChatWebWithItem(const LocalChatWebItem& item) {
  KUV_ASSERT_MAIN_THREAD();
  if (updateInProcessing_) return;
  // Written as "not greater" so that an equal version, or one that is not a number, is turned away
  // too.
  if (!(item.version > localVersionOf(localFolder()))) return;
  auto& defaults = platform::UserDefaults::standard();
  // The offered number and the archive's own version.dat may differ. If 1.3 is offered but the
  // installed page says 1.2, the test above would pass every time; the stored 1.3 stops the same
  // archive from being fetched again and again.
  if (defaults.hasKey(kInstalledOfferKey) && !(item.version > defaults.doubleForKey(kInstalledOfferKey))) return;
  if (!isAcceptableArchiveUrl(item.webDownloadUrl)) {
    platform::Log::warn("chat page: an update from an address that is neither https nor the service's is refused");
    return;
  }
  updateInProcessing_ = true;
  // The job may use this object directly because the destructor waits for it. The step posted to
  // the main run loop can come after the destructor, so it holds a weak pointer.
  queue_->async([this, weak = weak_from_this(), url = item.webDownloadUrl, version = item.version] {
    const UpdateOutcome outcome = downloadAndInstall(url);
    platform::RunLoop::main().postAsync([weak, outcome, version] {
      if (auto self = weak.lock()) self->updateEnded(outcome, version);
    });
  });
}

LocalChatWebManager::UpdateOutcome LocalChatWebManager::downloadAndInstall(const std::string& url) {
  const fs::path work = workFolder();
  std::error_code ec;
  platform::AppFolders::createPrivateDirectories(work, ec);
  // A finished archive left from an earlier run must not be taken for this download.
  fs::remove(work / kArchiveName, ec);
  // The partial file stays: a download cut off earlier goes on from where it stopped, when the
  // server's copy is still the same.
  FileDownloadSpec spec;
  spec.url = url;
  spec.destination = work / kArchiveName;
  spec.partial = work / kPartialArchiveName;
  spec.maxBytes = options_.maxArchiveBytes;
  spec.timeOutSeconds = options_.downloadTimeOutSeconds;
  // Every redirect is held to the same rule as the offered address.
  spec.mayFetch = &LocalChatWebManager::isAcceptableArchiveUrl;
  auto download = std::make_shared<FileDownload>(spec);
  {
    platform::MutexLock lock(requestLock_);
    if (closing_) return UpdateOutcome::kDownloadFailed;
    download_ = download;
  }
  // Runs without the lock, so the destructor can take it and cancel the download meanwhile.
  const FileDownloadResult fetched = download->run();
  {
    platform::MutexLock lock(requestLock_);
    download_.reset();
  }
  if (fetched.outcome != FileDownloadOutcome::kFinished) {
    platform::Log::warn("chat page: the update's download failed: %s", fetched.reason.c_str());
    return UpdateOutcome::kDownloadFailed;
  }
  const auto installed = installChatPageArchive(work / kArchiveName, work, localFolder());
  // The archive goes whether or not it was installed, so a refused one is not kept for the next
  // try.
  fs::remove(work / kArchiveName, ec);
  if (installed.outcome != ChatPageInstallOutcome::kInstalled) {
    platform::Log::warn("chat page: the update was not installed: %s", installed.reason.c_str());
    return UpdateOutcome::kInstallFailed;
  }
  return UpdateOutcome::kInstalled;
}

void LocalChatWebManager::updateWithConfiguration(const ConfigurationItem& config) {
  // A missing version becomes an empty text, which fails the form check when an address comes with
  // it. The form is checked first because versionNumber() reads just the leading number and would
  // take "1.2abc" as 1.2.
  const std::string offered = config.web_ver.value_or("");
  if (config.web_down_url && !config.web_down_url->empty() && !chat_page::isVersionForm(offered)) {
    // "1e999" or "inf" would outrank every later offer once installed.
    platform::Log::warn("chat page: an update offered as version \"%s\" is refused", offered.c_str());
  } else {
    LocalChatWebItem item;
    item.version = chat_page::versionNumber(offered);
    item.webDownloadUrl = config.web_down_url.value_or("");
    updateLocaChatWebWithItem(item);
  }
  // The page's parameters are taken over even when the offered update is refused.
  setWebUrlSuffix(config.web_params.value_or(""));
}

void LocalChatWebManager::updateEnded(UpdateOutcome outcome, double offeredVersion) {
  KUV_ASSERT_MAIN_THREAD();
  // Cleared before the observer is called, so the observer may start another update at once.
  updateInProcessing_ = false;
  if (outcome == UpdateOutcome::kInstalled) {
    // Stored only after success, so an offer that failed to download or install can be tried
    // again.
    platform::UserDefaults::standard().setDouble(kInstalledOfferKey, offeredVersion);
  }
  if (observer_) observer_(outcome);
}

std::string LocalChatWebManager::getChatWebUrl() const {
  if (chatWebUrlMode_ == 1 && options_.allowsDebugAddress) {
    const std::string custom = platform::UserDefaults::standard().stringForKey(kCustomChatWebUrlKey);
    return custom.empty() ? custom : "http://" + custom;
  }
  if (chatWebUrlMode_ != 0) return {};
  // The path is escaped, but the suffix is added as given, so it must already be in query form. An
  // empty suffix leaves the address ending in "?".
  return fileUrlOf(localFolder() / kChatPageFile) + "?" + webUrlSuffix_;
}

std::string LocalChatWebManager::getCurrentChatWebVersion() const { return chat_page::versionText(localFolder()); }

void LocalChatWebManager::setChatWebUrlMode(int mode) {
  KUV_ASSERT_MAIN_THREAD();
  if (mode == 1 && !options_.allowsDebugAddress) return;
  chatWebUrlMode_ = mode;
}

std::optional<std::string> LocalChatWebManager::getCustomChatWebUrl() {
  // Reading the address also switches to mode 1, where that is allowed. An empty optional means no
  // address was stored, which is different from a stored empty text.
  setChatWebUrlMode(1);
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.hasKey(kCustomChatWebUrlKey)) return std::nullopt;
  return defaults.stringForKey(kCustomChatWebUrlKey);
}

void LocalChatWebManager::setCustomChatWebUrl(const std::string& address) {
  if (!options_.allowsDebugAddress) return;
  platform::UserDefaults::standard().setString(kCustomChatWebUrlKey, address);
}

void LocalChatWebManager::clearCustomChatWebUrl() {
  // Only the stored address goes. The mode stays, so returning to the local page also takes
  // setChatWebUrlMode(0).
  platform::UserDefaults::standard().removeObjectForKey(kCustomChatWebUrlKey);
}
