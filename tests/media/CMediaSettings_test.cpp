/*
 * Checks that the transport takes its control cipher key from the process-wide media settings.
 * Each test changes the key before it creates and opens a transport; one then decrypts what a
 * scripted server received, the other expects the open to fail.
 */
#include "media/CMediaSettings.h"

#include <gtest/gtest.h>

#include "media/IRtpNetTrans.h"
#include "media/ScriptedMediaServer.h"
#include "media/TransportTestKit.h"

namespace {

// Puts the shared settings back when the test ends, also when an ASSERT leaves it early, so a
// changed key can't leak into later tests.
class SettingsRestorer {
 public:
  SettingsRestorer() : saved_(CMediaSettings::Get()) {}
  ~SettingsRestorer() { CMediaSettings::Set(saved_); }

 private:
  CMediaSettings saved_;
};

TEST(CMediaSettings, ControlKeyComesFromTheSettings) {
  SettingsRestorer restore;
  CMediaSettings settings = CMediaSettings::Get();
  EXPECT_EQ(settings.controlKey.size(), 38u);
  settings.controlKey = "{0123456789ABCDEF-another-key-000000}";
  CMediaSettings::Set(settings);

  mediatest::ScriptedMediaServer server;
  IRtpNetTrans* trans = CreateRtpNetTrans();
  ASSERT_EQ(trans->Open("127.0.0.1", 0, 1, 1, 1), 1);
  ASSERT_EQ(trans->SendDataByRtp("state", 5, &server.Address(), 1), 1);
  ASSERT_TRUE(server.WaitForCount(1));
  // Skips the first 16 bytes of the packet and takes one cipher block: the 5 bytes of "state"
  // padded with 11 zeros.
  std::string payload = server.Received()[0].bytes.substr(16, 16);
  // The independent cipher, keyed with the first 16 characters of the new setting.
  EXPECT_EQ(mediatest::PythonCipher("dec", {payload})[0], std::string("state") + std::string(11, '\0'));
  ReleasRtpNetTrans(trans);
}

TEST(CMediaSettings, AKeyTooShortToKeyTheCipherFailsTheOpen) {
  SettingsRestorer restore;
  CMediaSettings settings = CMediaSettings::Get();
  settings.controlKey = "short";
  CMediaSettings::Set(settings);
  IRtpNetTrans* trans = CreateRtpNetTrans();
  EXPECT_EQ(trans->Open("127.0.0.1", 0, 1, 1, 1), 0);
  EXPECT_FALSE(trans->IsOpened());
  ReleasRtpNetTrans(trans);
}

}  // namespace
