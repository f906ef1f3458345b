// The developer pages exist in debug builds only, and so do their tests.
#ifndef NDEBUG

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "dataservice/TokenManager.h"
#include "platform/ui/Button.h"
#include "shell/ShellTestEnvironment.h"
#include "shell/diagnostics/DiagnosticsSources.h"
#include "shell/diagnostics/ShakeCustomChatUrlViewController.h"
#include "shell/diagnostics/ShakeLogViewController.h"
#include "shell/diagnostics/ShakeViewController.h"

namespace ui = platform::ui;

namespace {

// The chat boards' address as the pages change it.
struct AddressStore {
  // 1 while the override is on, 0 while it is off. It is independent of the address: switching off
  // keeps `custom`, and clearing `custom` keeps the mode.
  int mode = 0;
  std::optional<std::string> custom;
};

// Points the pages' address hooks at a local store, so tests can set what a page reads and see
// what it writes.
struct Diagnostics : ::testing::Test {
  ShellTestEnvironment env;
  AddressStore store;
  std::shared_ptr<ui::Button> pressed = ui::Button::withType(ui::ButtonType::Custom);

  void SetUp() override {
    auto& s = DiagnosticsSources::shared();
    // Starts from default sources, so hooks not set below stay unset; the test without a play
    // address depends on that.
    s = DiagnosticsSources{};
    s.chatWebUrlMode = [this] { return store.mode; };
    s.setChatWebUrlMode = [this](int mode) { store.mode = mode; };
    s.customChatWebUrl = [this] { return store.custom; };
    s.setCustomChatWebUrl = [this](const std::string& a) { store.custom = a; };
    s.clearCustomChatWebUrl = [this] { store.custom.reset(); };
  }
  void TearDown() override {
    // The hooks capture this fixture, so they must leave the shared object before the fixture is
    // destroyed.
    DiagnosticsSources::shared() = DiagnosticsSources{};
    TokenManager::shareTokenManager().deleteSavingToken();
  }
};

}  // namespace

TEST_F(Diagnostics, TheLoginValuesShowOnlyTheirLastFourCharacters) {
  TokenManager::shareTokenManager().savingLoginToken("login-secret-1234", "meck-secret-5678", "old-secret-9abc");
  auto page = std::make_shared<ShakeViewController>();
  page->view();
  page->viewDidAppear(false);
  // The panel stays hidden until a button asks for something.
  EXPECT_TRUE(page->infoView()->isHidden());
  page->showTokenMeaasge(*pressed);
  const std::string text = page->textView()->text();
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  // Masking keeps the length: "login-secret-1234" has 17 characters, so 13 stars come before the
  // last four. The 15 and 16 characters of the other two give 11 and 12 stars.
  EXPECT_NE(text.find("登陆Token:*************1234\n"), std::string::npos) << text;
  EXPECT_NE(text.find("oldToken:***********9abc\n"), std::string::npos) << text;
  EXPECT_NE(text.find("cas连接使用Token:************5678\n"), std::string::npos) << text;
  EXPECT_FALSE(page->infoView()->isHidden());
  // With four characters or fewer there is nothing in front of the visible tail, so three come
  // back unchanged.
  EXPECT_EQ(ShakeViewController::masked("abc"), "abc");
}

TEST_F(Diagnostics, WithoutAPlayAddressThePageSaysSoAndAnEmptyLogShowsNothing) {
  auto page = std::make_shared<ShakeViewController>();
  page->view();
  page->fmsAddressList(*pressed);
  EXPECT_EQ(page->textView()->text(), "无相关信息");
  auto log = std::make_shared<ShakeLogViewController>();
  log->view();
  EXPECT_EQ(log->logs(), "");
}

TEST_F(Diagnostics, SwitchingTheOverrideOffShowsTheLocalPageButKeepsTheAddress) {
  // Filled before the page loads its view, which takes the switch and the text from here.
  store = {1, std::string("192.168.1.5/board.html")};
  auto page = std::make_shared<ShakeCustomChatUrlViewController>();
  page->view();
  EXPECT_TRUE(page->urlSwitch()->isOn());
  EXPECT_EQ(page->urlTextField()->text(), "192.168.1.5/board.html");

  page->urlSwitch()->setOn(false);
  // The handler is called by hand after the switch is set, in place of a user's touch.
  page->isTextFieldCanEdit(*page->urlSwitch());
  EXPECT_EQ(store.mode, 0);
  EXPECT_EQ(store.custom.value_or(""), "192.168.1.5/board.html");
  EXPECT_FALSE(page->clearButton()->isEnabled());
  // While the override is off the field refuses editing, so the kept address cannot be changed by
  // typing.
  EXPECT_FALSE(page->textFieldShouldBeginEditing(*page->urlTextField()));

  page->urlSwitch()->setOn(true);
  page->isTextFieldCanEdit(*page->urlSwitch());
  EXPECT_EQ(store.mode, 1);
  // The address comes back from the store, where switching off had left it.
  EXPECT_EQ(page->urlTextField()->text(), "192.168.1.5/board.html");
  page->urlTextField()->setText("10.0.0.2/b.html");
  // The new address is stored when editing ends.
  page->textFieldDidEndEditing(*page->urlTextField());
  EXPECT_EQ(store.custom.value_or(""), "10.0.0.2/b.html");
  page->clearTextFielf(*pressed);
  EXPECT_FALSE(store.custom.has_value());
  EXPECT_EQ(store.mode, 1) << "clearing keeps the mode";
}

#endif  // NDEBUG
