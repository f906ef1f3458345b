// Secure entry (passwords) and keyboard types of text fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OverlaySnapshot.h"
#include "PictureCompare.h"
#include "UiTestEnvironment.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInputNotifications.h"
#include "platform/ui/TextInputTraits.h"

namespace ui = platform::ui;
using ui::Color;
using ui::EditAction;
using ui::KeyboardType;
using ui::Rect;
using ui::TextField;

namespace {

// Fields compared by picture come from here, so background and font are equal and a difference can
// only come from the size, the text or the caret.
std::shared_ptr<TextField> whiteField(const Rect& frame) {
  auto field = std::make_shared<TextField>(frame);
  field->setBackgroundColor(Color::white());
  field->setFont(ui::Font::systemFont(17));
  return field;
}

// Two fields drawn alone at scale 2.
bool drawnAlike(ui::View& a, ui::View& b) {
  // Each view is rendered by itself, so the two may stand at different places in the window. Both
  // measures have to be exactly zero; there is no tolerance for small differences.
  auto pa = ui::renderView(a, 2), pb = ui::renderView(b, 2);
  const Difference d = compare(*pa, *pb);
  return d.meanAbs == 0 && d.farFraction == 0;
}

// Counts the posts of one notification by name, whoever sends it. The handler captures this, so a
// counter has to stay where it was constructed.
struct EditCounter {
  int count = 0;
  platform::ObserverToken token;
  explicit EditCounter(const char* name) {
    token = platform::NotificationCenter::defaultCenter().observe(name, nullptr,
                                                                  [this](const platform::Notification&) { ++count; });
  }
};

// Here n counts characters: each bullet is one UTF-16 unit but three UTF-8 bytes, so bullets(6) is
// 6 units long and 18 bytes. Zero gives an empty string.
std::string bullets(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\u2022";
  return s;
}

// Both fields are 240 x 36 and differ only in their y and in the secure flag, so their pictures
// can be compared directly. They are in the window because the tests give them the focus.
struct SecureFixture : ::testing::Test {
  UiTestEnvironment env;
  std::shared_ptr<TextField> password = whiteField({10, 100, 240, 36});
  std::shared_ptr<TextField> bulletsShown = whiteField({10, 150, 240, 36});  // what the password should look like
  SecureFixture() {
    password->setSecureTextEntry(true);
    env.window->addSubview(password);
    env.window->addSubview(bulletsShown);
  }
};

TEST_F(SecureFixture, APasswordIsDrawnAsOneBulletPerCharacterNeverAsItsText) {
  // Latin, an ideograph and a character outside the basic plane: one bullet each.
  password->setText("pa55中\U0001F600");
  // Six characters make six bullets, although the text has 7 UTF-16 units and 11 bytes, so a count
  // of units or bytes would fail here.
  bulletsShown->setText(bullets(6));
  EXPECT_TRUE(drawnAlike(*password, *bulletsShown));
  // The same text in an ordinary field has to look different; otherwise a comparison that finds
  // everything equal would pass above.
  auto plain = whiteField({10, 150, 240, 36});
  plain->setText("pa55中\U0001F600");
  EXPECT_FALSE(drawnAlike(*password, *plain));
  EXPECT_EQ(password->text(), "pa55中\U0001F600");  // the text itself is the typed one

  // Editing: the caret stands after the bullet of the character it follows (5 UTF-16 units:
  // after the ideograph, before the emoji).
  ASSERT_TRUE(password->becomeFirstResponder());
  // The same offset serves both fields because the first five characters, like five bullets, take
  // one unit each. At the end the offsets would differ: 7 in the password, 6 in the bullets.
  password->setSelectedRange({5, 0});
  auto passwordPicture = ui::renderView(*password, 2);
  // The password's picture has to be taken before this, since giving the focus to the other field
  // ends the password's editing and with it the caret.
  ASSERT_TRUE(bulletsShown->becomeFirstResponder());
  bulletsShown->setSelectedRange({5, 0});
  auto bulletPicture = ui::renderView(*bulletsShown, 2);
  EXPECT_EQ(compare(*passwordPicture, *bulletPicture).meanAbs, 0);
  // One bullet further the pictures must differ, which proves that the caret is in them and that
  // the zero above was not for want of one.
  bulletsShown->setSelectedRange({6, 0});
  EXPECT_GT(compare(*passwordPicture, *ui::renderView(*bulletsShown, 2)).meanAbs, 0);
}

TEST_F(SecureFixture, TheShowPasswordBoxSwitchesTheDrawingAndKeepsTextCaretAndEditing) {
  ASSERT_TRUE(password->becomeFirstResponder());
  for (const char* key : {"s", "e", "c", "r", "e", "t"}) password->insertText(key);
  password->setSelectedRange({2, 0});
  // The counter and the action are attached after the typing, so neither the six letters nor the
  // start of editing is counted.
  EditCounter changes(ui::kTextFieldTextDidChangeNotification);
  int editingEvents = 0;
  // Begin and end share the counter with changes, so a switch that quietly ended and restarted
  // editing would show up too.
  password->addAction(
      "count", [&](ui::Control&) { ++editingEvents; },
      ui::ControlEventEditingChanged | ui::ControlEventEditingDidBegin | ui::ControlEventEditingDidEnd);
  auto hidden = ui::renderView(*password, 2);

  password->setSecureTextEntry(false);  // shown in clear
  auto shown = ui::renderView(*password, 2);
  EXPECT_GT(compare(*hidden, *shown).meanAbs, 0);
  EXPECT_TRUE(password->isEditing());
  EXPECT_EQ(password->text(), "secret");
  EXPECT_EQ(password->selectedRange(), (ui::Utf16Range{2, 0}));
  password->insertText("X");
  EXPECT_EQ(password->text(), "seXcret");

  password->setSecureTextEntry(true);  // hidden again
  // This removes the X and leaves "secret" with the caret at 2, the state in which the first
  // picture was taken, so one comparison checks text, caret and bullets together.
  password->deleteBackward();
  EXPECT_EQ(compare(*ui::renderView(*password, 2), *hidden).meanAbs, 0);
  // Switching posted nothing; the two edits did.
  EXPECT_EQ(changes.count, 2);
  EXPECT_EQ(editingEvents, 2);
}

TEST_F(SecureFixture, APasswordCannotBeCopiedOrCutButCanBeDeleted) {
  password->setText("secret");
  ASSERT_TRUE(password->becomeFirstResponder());
  // Copy and cut are offered only for a selection, so all of the text is selected before asking.
  password->setSelectedRange({0, 6});
  struct Case {
    EditAction action;
    bool secure;
    bool plain;
  };
  // The two flags are the answers expected while the text is secure and while it is in clear. Only
  // the actions that would hand the text out change.
  const Case cases[] = {{EditAction::Copy, false, true},
                        {EditAction::Cut, false, true},
                        {EditAction::Delete, true, true},
                        {EditAction::Paste, true, true}};
  for (const auto& c : cases) {
    // Each round ends with the text in clear, and the menu opened after the loop depends on that
    // to offer Copy.
    password->setSecureTextEntry(true);
    EXPECT_EQ(password->canPerformAction(c.action, nullptr), c.secure) << int(c.action);
    password->setSecureTextEntry(false);
    EXPECT_EQ(password->canPerformAction(c.action, nullptr), c.plain) << int(c.action);
  }
  // A menu open over the text in clear loses copy and cut once the text is hidden again.
  password->showEditMenu();
  auto& menu = ui::EditMenu::shared();
  ASSERT_TRUE(menu.isMenuVisible());
  EXPECT_NE(std::find(menu.items().begin(), menu.items().end(), EditAction::Copy), menu.items().end());
  password->setSecureTextEntry(true);
  EXPECT_TRUE(menu.isMenuVisible());
  EXPECT_EQ(menu.items(), (std::vector<EditAction>{EditAction::Paste, EditAction::Delete}));
}

TEST(KeyboardTypes, APadDropsTheKeysItDoesNotHave) {
  struct Case {
    KeyboardType keyboard;
    const char* typed;
    const char* kept;
  };
  // Single characters are dropped and the rest closes up: "3.4" becomes "34" on the number pad but
  // stays "3.4" on the decimal pad. The phone pad keeps +, # and * and loses spaces, brackets and
  // letters.
  const Case cases[] = {
      {KeyboardType::Default, "12ab 3.4+#中", "12ab 3.4+#中"},
      {KeyboardType::NumbersAndPunctuation, "12ab-3", "12ab-3"},
      {KeyboardType::NumberPad, "12ab 3.4+#中", "1234"},
      {KeyboardType::NumberPad, "１２３", ""},  // full-width digits are not the pad's
      {KeyboardType::DecimalPad, "12ab 3.4+#", "123.4"},
      {KeyboardType::PhonePad, "+86 (10) 1234#*x", "+86101234#*"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::keysOfKeyboard(c.keyboard, c.typed), c.kept) << c.typed;
}

TEST(KeyboardTypes, ACardNumberFieldTakesOnlyDigitsFromTheKeyboardButTextFromCodeAsItIs) {
  UiTestEnvironment env;
  auto card = std::make_shared<TextField>(Rect{10, 100, 240, 36});
  env.window->addSubview(card);
  card->setKeyboardType(KeyboardType::NumberPad);
  ASSERT_TRUE(card->becomeFirstResponder());
  EditCounter changes(ui::kTextFieldTextDidChangeNotification);
  for (const char* key : {"6", "2", "a", " ", "2", "中", "8"}) card->insertText(key);
  EXPECT_EQ(card->text(), "6228");
  EXPECT_EQ(changes.count, 4);  // a dropped key is no edit
  // Text set in code skips the keyboard's filter, so a program can show a number grouped with
  // spaces that the user could not type.
  card->setText("6228 48");
  EXPECT_EQ(card->text(), "6228 48");
}

// A login form as a user sees it: an account typed, a password hidden, the same password shown.
TEST(KeyboardTypes, TheFormIsDrawnForAPersonToLookAt) {
  UiTestEnvironment env;
  auto root = std::make_shared<ui::View>(Rect{0, 0, 320, 200});
  root->setBackgroundColor(Color::rgb255(245, 240, 240));
  env.window->addSubview(root);
  auto account = whiteField({20, 20, 280, 40});
  account->setKeyboardType(KeyboardType::NumberPad);
  account->setPlaceholder("请输入KuvKuv号");
  root->addSubview(account);
  auto hidden = whiteField({20, 80, 280, 40});
  hidden->setSecureTextEntry(true);
  root->addSubview(hidden);
  auto shown = whiteField({20, 140, 280, 40});
  shown->setText("kuv2026密码");
  root->addSubview(shown);
  ASSERT_TRUE(account->becomeFirstResponder());
  // A piece typed at once is filtered character by character, not refused whole: only the "a" is
  // lost.
  account->insertText("8800a123");
  ASSERT_TRUE(hidden->becomeFirstResponder());
  hidden->insertText("kuv2026密码");
  auto picture = ui::renderView(*root, 2);
  saveOverlaySnapshot(picture, "text_entry_secure_and_number");
  EXPECT_EQ(account->text(), "8800123");
  // This point lies in the margin above and to the left of the first field, so it shows the root's
  // own colour.
  EXPECT_TRUE(colorNear(picture->pixelAt(4, 4), Color::rgb255(245, 240, 240)));
  // The hidden password is drawn as the bullets alone (its picture is that of a bullet row).
  auto dots = whiteField({20, 80, 280, 40});
  // Nine bullets for three letters, four digits and two ideographs. The row is added after the
  // snapshot, so it does not appear in the saved picture.
  dots->setText(bullets(9));
  root->addSubview(dots);
  // The field gives up the focus first, because its caret would otherwise make it differ from a
  // row that is not being edited.
  ASSERT_TRUE(hidden->resignFirstResponder());
  EXPECT_EQ(compare(*ui::renderView(*hidden, 2), *ui::renderView(*dots, 2)).meanAbs, 0);
}

}  // namespace
