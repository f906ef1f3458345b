#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Mutex.h"
#include "roomkit/ChatPageKeeper.h"

namespace platform {
class DispatchQueue;
}
class FileDownload;

// A chat board page the service offers (from the init configuration).
struct LocalChatWebItem {
  std::string webDownloadUrl;
  double version = 0;
};

// Keeps the chat boards' local page: "ChatPannelHTML" of the offline folder. At start-up it is
// copied from the application package when it is missing, older or cannot be used (a needed file
// missing, empty or changed since it was put there, a version that is no version); a page that
// never becomes ready on a board is replaced by the packaged one; an offered newer page is
// downloaded as a zip archive and installed in its place (ChatPageInstaller: unpacked safely,
// staged, swapped in one rename); getChatWebUrl() is the address the boards load.
//
// Safety: an archive is fetched only over https or from one of the service's own hosts (the
// configured base URL's, the trusted ones), whatever their scheme. The offered version that
// was installed is remembered, so an archive whose own version file says less is not fetched
// again at every start. In debug builds a tester may point the boards at an address of their
// own (mode 1, "customChatWebUrlKey"); release builds always answer the local page.
//
// Threads: every call on the main thread. The download and the installation run on the
// manager's own serial queue; their end comes back to the main thread, which alone sets and
// clears the "update in progress" flag. The destructor cancels a running download and joins.
class LocalChatWebManager : public ChatPageKeeper, public std::enable_shared_from_this<LocalChatWebManager> {
 public:
  // Whether this build offers the tester's address override.
#ifdef NDEBUG
  static constexpr bool kDebugBuild = false;
#else
  static constexpr bool kDebugBuild = true;
#endif
  static constexpr char kCustomChatWebUrlKey[] = "customChatWebUrlKey";
  // The offered version whose archive was installed last.
  static constexpr char kInstalledOfferKey[] = "chatWebInstalledOfferVersion";

  struct Options {
    // The application package's page folder.
    std::filesystem::path packagedFolder;
    // The folder that holds the local page and the download work folder (Library/PrivateDocuments).
    std::filesystem::path offlineFolder;
    bool allowsDebugAddress = kDebugBuild;
    // An archive larger than this is not taken (a page bundle is far smaller).
    size_t maxArchiveBytes = size_t{16} << 20;
    int64_t downloadTimeOutSeconds = 60;
  };

  enum class UpdateOutcome { kInstalled, kDownloadFailed, kInstallFailed };

  static LocalChatWebManager& sharedManager();
  static const std::shared_ptr<LocalChatWebManager>& sharedInstance();
  // The application's: the package's page, Library/PrivateDocuments.
  static Options defaultOptions();
  static std::shared_ptr<LocalChatWebManager> make(Options options);
  ~LocalChatWebManager() override;
  LocalChatWebManager(const LocalChatWebManager&) = delete;
  LocalChatWebManager& operator=(const LocalChatWebManager&) = delete;

  // Start-up: copies the packaged page when the local one is missing, older, or cannot be used
  // (ChatPageCheck.h; said in the log, and a damaged update is fetched again when offered).
  void copyHTMLToLocalIfNeeded() override;
  // A board's page never became ready: an installed update is replaced by the packaged page
  // (said in the log; the same offer is not fetched again). Answers whether the page changed.
  bool fallBackToPackagedPage();
  // The offer of the init configuration ("web_ver" read as a number, "web_down_url"), then the
  // suffix "web_params".
  void updateWithConfiguration(const ConfigurationItem& config) override;
  // Starts a download when `item` is newer than the local page and than the offer installed
  // last, no update runs and its address is acceptable.
  void updateLocaChatWebWithItem(const LocalChatWebItem& item);
  // The address the boards load: the local page's file URL with "?" and the suffix (or, mode 1
  // in a debug build, "http://" + the custom address).
  [[nodiscard]] std::string getChatWebUrl() const;
  void setWebUrlSuffix(std::string suffix) { webUrlSuffix_ = std::move(suffix); }
  [[nodiscard]] const std::string& webUrlSuffix() const { return webUrlSuffix_; }
  [[nodiscard]] std::string getCurrentChatWebVersion() const;

  [[nodiscard]] int chatWebUrlMode() const { return chatWebUrlMode_; }
  // Mode 1 only where the build allows the override.
  void setChatWebUrlMode(int mode);
  // Mode 1, and the stored custom address.
  std::optional<std::string> getCustomChatWebUrl();
  void setCustomChatWebUrl(const std::string& address);
  void clearCustomChatWebUrl();

  [[nodiscard]] bool updateInProcessing() const { return updateInProcessing_; }
  // Told on the main thread when an update ends.
  void setUpdateObserver(std::function<void(UpdateOutcome)> observer) { observer_ = std::move(observer); }

  [[nodiscard]] std::filesystem::path localFolder() const;
  [[nodiscard]] std::filesystem::path workFolder() const;
  // An address an archive may come from.
  [[nodiscard]] static bool isAcceptableArchiveUrl(const std::string& url);

 private:
  explicit LocalChatWebManager(Options options);
  // The packaged page, recorded, swapped in for the local one; false (and logged) when it fails.
  bool copyPackagedPage();
  // On the worker: fetch and install; answers the outcome.
  UpdateOutcome downloadAndInstall(const std::string& url);
  void updateEnded(UpdateOutcome outcome, double offeredVersion);

  const Options options_;
  int chatWebUrlMode_ = 0;
  std::string webUrlSuffix_;
  bool updateInProcessing_ = false;  // main thread only
  std::function<void(UpdateOutcome)> observer_;
  platform::Mutex requestLock_;
  std::shared_ptr<FileDownload> download_ GUARDED_BY(requestLock_);  // the running download
  bool closing_ GUARDED_BY(requestLock_) = false;
  std::unique_ptr<platform::DispatchQueue> queue_;
};
