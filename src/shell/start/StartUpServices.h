#pragma once

#include <memory>
#include <string>

#include "dataservice/RequestItem.h"

// What start-up asks of the other subsystems, one call per step, so that the order of the steps
// can be read (and tested) in one place. The default (makeDefaultStartUpServices) answers with the
// data service, the user session, the usage log, the room-query manager, the room kit's gift
// stores (catalogue sync, package gifts), the chat boards' page keeper app/ installs
// (roomkit/ChatPageKeeper.h), the terms page, the version check, the push registration, the
// daily activity and the price list (PurchaseHooks.h).
//
// Main thread only; answers come back on the main thread.
class StartUpServices {
 public:
  using Target = std::weak_ptr<void>;
  virtual ~StartUpServices() = default;

  // ---- Requests --------------------------------------------------------------------------------
  virtual void sendInitRequest(Target target, ResponseHandler success, ResponseHandler fail) = 0;
  // The silent login with the saved meck token.
  virtual void sendMeckLogin(const std::string& meck, Target target, ResponseHandler success, ResponseHandler fail) = 0;
  // Page 1 of the home list at `url` ("&page=" is appended).
  virtual void requestHomeList(const std::string& url, Target target, ResponseHandler success,
                               ResponseHandler fail) = 0;

  // ---- The user session ------------------------------------------------------------------------
  virtual bool isLogin() = 0;
  virtual void setIsLogin(bool on) = 0;
  virtual std::string meckToken() = 0;
  virtual bool hasSavedAccount() = 0;
  // The previous login restored (the identity headers rewritten), or the guest made current.
  virtual void restorePreviousLogin() = 0;
  virtual void becomeGuest() = 0;
  virtual void reportDeviceToken(const std::string& loginType) = 0;
  virtual bool isNetworkReachable() = 0;
  virtual void addGrayscaleHeader() = 0;
  // The configuration's grayscale flag ("1", "0", or anything else).
  virtual std::string grayscale() = 0;
  virtual void startAnalytics(const std::string& grayscale) = 0;

  // ---- Long-lived services started at launch ---------------------------------------------------
  virtual void updateGiftResourceData() = 0;
  virtual void startPackageGifts() = 0;
  virtual void registerForRemoteNotifications() = 0;
  virtual void startTrackLog() = 0;
  virtual void openRoomQuerySessions() = 0;
  virtual void copyChatBoardPagesIfNeeded() = 0;

  // ---- After an init answer --------------------------------------------------------------------
  virtual void updateChatBoardPages() = 0;
  virtual void showTermsIfNeverAgreed() = 0;
  virtual void requestCheckAppVersion() = 0;
  virtual bool versionCheckSucceeded() = 0;
  virtual void requestDailyActivity() = 0;
  virtual void updatePaymentAmounts() = 0;
};

std::shared_ptr<StartUpServices> makeDefaultStartUpServices();
