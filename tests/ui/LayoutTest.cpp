/*
 * Feeds JSON texts to the layout loader and checks the view tree it builds, the owner members it
 * fills and the methods its controls call. A load takes a name for its messages, the text, a pair
 * of possible owners (controller first, view second) and a table that maps names in the text to
 * members and methods of the owner. It gives back either the top-level views or an error, and a
 * failed load must leave the owner as it was. Taps are simulated on trees placed in the test
 * environment's window. The later tests cover the properties of further kinds, loaded without an
 * owner.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/LazyScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewKinds.h"
#include "platform/ui/WebView.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;

namespace {

// A small panel owned by a controller: one outlet per kind of member, two actions.
class PanelController : public ui::ViewController {
 public:
  using ui::ViewController::ViewController;
  // The declared type of an outlet decides what it takes: a UIButton entry that names this one
  // makes the load fail.
  std::shared_ptr<ui::Label> titleLabel;
  // A weak outlet does not keep its button alive. The view tree has to, so lock it and check the
  // result before use.
  std::weak_ptr<ui::Button> okButton;
  std::shared_ptr<ui::View> badge;
  std::vector<std::string> clicks;

  void onOk() { clicks.push_back("ok"); }
  // Takes the control that sent the event, and is bound under a name with a trailing colon. The
  // colon is part of the name: a text that asks for "onOk:" does not find "onOk".
  void onCancel(ui::Control& sender) { clicks.push_back("cancel from " + std::to_string(sender.tag())); }

  const ui::LayoutBindings& layoutBindings() const override {
    // Built on the first call and shared by all instances. It holds pointers to members and not to
    // an object, so the owner has to be handed to the loader separately. Add an outlet or action
    // here before a layout text names it, or the load fails.
    static const ui::LayoutBindings table = ui::LayoutBindings::of<PanelController>()
                                                .outlet("titleLabel", &PanelController::titleLabel)
                                                .outlet("okButton", &PanelController::okButton)
                                                .outlet("badge", &PanelController::badge)
                                                .action("onOk", &PanelController::onOk)
                                                .action("onCancel:", &PanelController::onCancel);
    return table;
  }
};

// The text covers both forms of a button title: an object with a string per control state, and a
// single string. The cancel button has no outlet and is found by its tag, 702. The second
// top-level object shows that a file may hold more than one tree.
constexpr char kPanel[] = R"({ "objects": [
  { "kind": "UIView", "frame": [0, 0, 320, 568], "autoresizing": ["flexibleWidth", "flexibleHeight"],
    "backgroundColor": "#102030",
    "subviews": [
      { "kind": "UILabel", "outlet": "titleLabel", "frame": [20, 20, 280, 21], "text": "房间公告",
        "font": { "bold": 15 }, "textColor": "#FFFFFF80", "textAlignment": "center", "tag": 7 },
      { "kind": "UIButton", "outlet": "okButton", "frame": [20, 100, 130, 40], "tag": 701,
        "title": { "normal": "确定", "highlighted": "按下" }, "actions": { "touchUpInside": "onOk" } },
      { "kind": "UIButton", "frame": [170, 100, 130, 40], "tag": 702, "title": "取消",
        "actions": { "touchUpInside": "onCancel:" } },
      { "kind": "UIView", "outlet": "badge", "frame": [0, 0, 10, 10], "hidden": true }
    ] },
  { "kind": "UILabel", "text": "second top-level object" }
] })";

}  // namespace

TEST(LayoutLoader, BuildsTheTreeAndBindsOutletsAndActions) {
  UiTestEnvironment env;
  auto owner = std::make_shared<PanelController>();
  // The first place of the pair is for an owner that is a controller, the second for one that is
  // itself a view.
  auto result = ui::LayoutLoader::loadFromText("Panel", kPanel, {owner, nullptr}, owner->layoutBindings());
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.topLevelObjects.size(), 2u);
  EXPECT_EQ(result.topLevelObjects[1]->className(), "UILabel");
  const auto root = result.topLevelObjects[0];
  EXPECT_EQ(root->autoresizingMask(), unsigned(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight));
  ASSERT_EQ(root->subviews().size(), 4u);

  ASSERT_TRUE(owner->titleLabel);
  EXPECT_EQ(owner->titleLabel, root->subviews()[0]);
  EXPECT_EQ(owner->titleLabel->text(), "房间公告");
  EXPECT_EQ(owner->titleLabel->font(), ui::Font::boldSystemFont(15));
  // The last two of the eight hex digits are the alpha: 0x80 is 128, so 128 / 255, about 0.5.
  EXPECT_NEAR(owner->titleLabel->textColor().a, 128 / 255.0, 1e-9);
  EXPECT_EQ(owner->titleLabel->frame(), (ui::Rect{20, 20, 280, 21}));
  // The lock succeeds because the result still holds the tree that contains the button.
  auto ok = owner->okButton.lock();
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->title(ui::ControlStateHighlighted), "按下");
  EXPECT_EQ(root->viewWithTag(702)->className(), "UIButton");
  EXPECT_TRUE(owner->badge->isHidden());

  env.window->addSubview(root);
  ui::TouchSimulator::tapView(ok);
  ui::TouchSimulator::tapView(root->viewWithTag(702));
  // The tag in the second entry shows that the action received the tapped button itself as its
  // sender.
  EXPECT_EQ(owner->clicks, (std::vector<std::string>{"ok", "cancel from 702"}));
}

// Actions hold their owner weakly: once the owner is gone a tap does nothing.
TEST(LayoutLoader, ActionsDoNotKeepTheOwnerAlive) {
  UiTestEnvironment env;
  auto owner = std::make_shared<PanelController>();
  auto result = ui::LayoutLoader::loadFromText("Panel", kPanel, {owner, nullptr}, owner->layoutBindings());
  ASSERT_TRUE(result.ok()) << result.error;
  std::weak_ptr<PanelController> weak = owner;
  // Taken before the owner goes, because the outlet that leads to the button is a member of the
  // owner.
  auto button = owner->okButton.lock();
  env.window->addSubview(result.topLevelObjects[0]);
  owner.reset();
  // This was the last strong pointer outside the loader's work, so expiry shows that neither the
  // tree, still in the window, nor the button's action holds the owner.
  EXPECT_TRUE(weak.expired());
  ui::TouchSimulator::tapView(button);  // nothing to call, nothing crashes
}

// Every fault names the file and the entry, and leaves the owner untouched.
TEST(LayoutLoader, BadFilesFailWithAMessageNamingTheEntry) {
  struct Case {
    const char* name;
    const char* text;
    // Looked for anywhere in the error, so an expected text may leave out the "layout Bad: " in
    // front.
    const char* expected;
  };
  // The message gives the path to the entry, counted from 0, then its kind and, if it names one,
  // its outlet in quotes. The second subview of the first object, a label bound to titleLabel, is
  // objects[0].subviews[1] (UILabel "titleLabel"). A file that is not JSON or has no objects list
  // has no entry to name, so its message stops at the file.
  const Case cases[] = {
      {"not JSON", "{ objects: ", "layout Bad: not valid JSON"},
      {"no objects list", R"({ "views": [] })", "layout Bad: the file needs an \"objects\" list"},
      {"unknown kind", R"({ "objects": [ { "kind": "UILabl", "outlet": "titleLabel" } ] })",
       "layout Bad: objects[0]: unknown kind \"UILabl\""},
      {"missing kind", R"({ "objects": [ { "frame": [0, 0, 1, 1] } ] })", "layout Bad: objects[0]: no \"kind\""},
      {"unknown property in a subview",
       R"({ "objects": [ { "kind": "UIView", "subviews": [ { "kind": "UIView" },
            { "kind": "UILabel", "outlet": "titleLabel", "textColour": "#FFFFFF" } ] } ] })",
       "layout Bad: objects[0].subviews[1] (UILabel \"titleLabel\"): unknown property \"textColour\""},
      {"a label has no title", R"({ "objects": [ { "kind": "UILabel", "title": "x" } ] })",
       "objects[0] (UILabel): unknown property \"title\""},
      {"bad frame", R"({ "objects": [ { "kind": "UIView", "frame": [0, 0, 10] } ] })",
       "objects[0] (UIView): property \"frame\": [x, y, width, height] is expected"},
      {"bad colour", R"({ "objects": [ { "kind": "UIView", "backgroundColor": "red" } ] })",
       "objects[0] (UIView): property \"backgroundColor\": a colour"},
      {"bad state", R"({ "objects": [ { "kind": "UIButton", "title": { "pressed": "x" } } ] })",
       "objects[0] (UIButton): property \"title\": unknown control state \"pressed\""},
      {"refused picture name", R"({ "objects": [ { "kind": "UIImageView", "image": "../../etc/passwd" } ] })",
       "objects[0] (UIImageView): property \"image\": refused picture name \"../../etc/passwd\""},
      {"undeclared outlet", R"({ "objects": [ { "kind": "UIView", "outlet": "nonesuch" } ] })",
       "objects[0] (UIView \"nonesuch\"): the owner has no outlet \"nonesuch\""},
      {"outlet of the wrong class", R"({ "objects": [ { "kind": "UIButton", "outlet": "titleLabel" } ] })",
       "objects[0] (UIButton \"titleLabel\"): outlet \"titleLabel\" does not take a UIButton"},
      {"undeclared action",
       R"({ "objects": [ { "kind": "UIButton", "tag": 1, "actions": { "touchUpInside": "onOk:" } } ] })",
       "objects[0] (UIButton): the owner has no action \"onOk:\""},
      {"unknown event", R"({ "objects": [ { "kind": "UIButton", "actions": { "tap": "onOk" } } ] })",
       "objects[0] (UIButton): unknown control event \"tap\""},
      {"actions on a plain view", R"({ "objects": [ { "kind": "UIView", "actions": { "touchUpInside": "onOk" } } ] })",
       "objects[0] (UIView): only controls have actions"},
      {"owner entry for a controller owner", R"({ "objects": [ { "owner": true } ] })",
       "objects[0]: the owner is not a view"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiTestEnvironment env;
    // A new owner for each case, so that an outlet bound by one could not hide or cause a failure
    // in the next.
    auto owner = std::make_shared<PanelController>();
    // A valid part first, so that a late fault must undo what came before it.
    auto result = ui::LayoutLoader::loadFromText("Bad", c.text, {owner, nullptr}, owner->layoutBindings());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    EXPECT_TRUE(result.topLevelObjects.empty());
    // Several of the texts do name titleLabel, so this also shows that a refused entry is not
    // bound.
    EXPECT_EQ(owner->titleLabel, nullptr);
  }
}

// A fault after a valid outlet leaves even that outlet unbound.
TEST(LayoutLoader, AFailedLoadBindsNothing) {
  UiTestEnvironment env;
  auto owner = std::make_shared<PanelController>();
  // The label is valid and comes first; the fault is the second entry's outlet "x", which the
  // table does not have. Binding each outlet as its entry is read would leave titleLabel set here.
  auto result = ui::LayoutLoader::loadFromText(
      "Bad", R"({ "objects": [ { "kind": "UILabel", "outlet": "titleLabel" }, { "kind": "UIView", "outlet": "x" } ] })",
      {owner, nullptr}, owner->layoutBindings());
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(owner->titleLabel, nullptr);
}

namespace {

// A view that is its layout's owner (the alert pattern), and a kind of its own registered for
// layouts.
class QVChatSwitchButton : public ui::Button {
 public:
  // The same string as the kind registered for this class and used in the layout text.
  std::string className() const override { return "QVChatSwitchButton"; }
};

class AlertPanel : public ui::View {
 public:
  // Narrower than ui::Button, so a plain UIButton does not fit even though this class derives from
  // it. The failed load of a view owner further down rests on that.
  std::shared_ptr<QVChatSwitchButton> switchButton;
  int presses = 0;
  void press() { ++presses; }
  std::string className() const override { return "AlertPanel"; }
  // Not an override, unlike the controller's: the test passes the table to the loader itself.
  const ui::LayoutBindings& layoutBindings() const {
    static const ui::LayoutBindings table = ui::LayoutBindings::of<AlertPanel>()
                                                .outlet("switchButton", &AlertPanel::switchButton)
                                                .action("press", &AlertPanel::press);
    return table;
  }
};

}  // namespace

TEST(LayoutLoader, ViewOwnerTakesTheOwnerEntryAndRegisteredKinds) {
  UiTestEnvironment env;
  // Registration has to come before the load, since the text names this kind and an unknown kind
  // is an error.
  ui::ViewKinds::shared().registerKind<QVChatSwitchButton>("QVChatSwitchButton");
  // Created by the test and not by the loader. The entry marked "owner" applies its values and
  // subviews to this object.
  auto alert = std::make_shared<AlertPanel>();
  const char* text = R"({ "objects": [ { "owner": true, "frame": [0, 0, 320, 480], "tag": 401,
      "subviews": [ { "kind": "QVChatSwitchButton", "outlet": "switchButton", "frame": [10, 10, 40, 40],
                      "title": "语音", "actions": { "touchDown": "press" } } ] } ] })";
  auto result = ui::LayoutLoader::loadFromText("AlertPanel", text, {nullptr, alert}, alert->layoutBindings());
  ASSERT_TRUE(result.ok()) << result.error;
  // The owner entry makes no new view: the one top-level object is the owner itself.
  EXPECT_EQ(result.topLevelObjects, std::vector<std::shared_ptr<ui::View>>{alert});
  EXPECT_EQ(alert->tag(), 401);
  ASSERT_TRUE(alert->switchButton);
  EXPECT_EQ(alert->switchButton->superview(), alert);
  EXPECT_EQ(alert->switchButton->title(ui::ControlStateNormal), "语音");  // a button's properties apply
  env.window->addSubview(alert);
  // The text binds press to touchDown and not to touchUpInside, so the tap must send the
  // touch-down event too. One tap counts one press.
  ui::TouchSimulator::tapView(alert->switchButton);
  EXPECT_EQ(alert->presses, 1);
}

// A controller made with a layout name loads its view from the bundle's layouts folder.
TEST(LayoutLoader, ControllerLoadsItsViewFromTheBundle) {
  UiTestEnvironment env;
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.path() / "layouts");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the controller reads it.
  std::ofstream(dir.path() / "layouts" / "Panel.json") << kPanel;
  // The main bundle is shared by the whole process, so its path is put back at the end. Keep to
  // EXPECT until then: a failed ASSERT returns at once and would leave later tests with the
  // temporary folder.
  const auto saved = platform::Bundle::mainBundle().resourcePath();
  platform::Bundle::mainBundle().setResourcePath(dir.path());

  // Only the layout's name is given; the folder "layouts" and the ending ".json" are added in the
  // lookup. The controller is its own layout's owner, so its outlets are filled as well.
  auto owner = std::make_shared<PanelController>("Panel");
  auto view = owner->view();
  EXPECT_EQ(view->subviews().size(), 4u);
  EXPECT_EQ(view->viewController(), owner);
  EXPECT_TRUE(owner->titleLabel);

  // A missing file or a name that is not a plain layout name gives a plain view and no outlets.
  for (const char* name : {"Missing", "../layouts/Panel"}) {
    // The second name would lead back to the Panel.json that exists, by way of "layouts/..". The
    // empty view therefore shows that the name was refused, not that the file was missing.
    auto other = std::make_shared<PanelController>(name);
    EXPECT_TRUE(other->view()->subviews().empty());
    EXPECT_EQ(other->titleLabel, nullptr);
  }
  platform::Bundle::mainBundle().setResourcePath(saved);
}

// A view owner is left as it was when the file fails: no values, no subviews, no outlets.
TEST(LayoutLoader, FailedLoadLeavesAViewOwnerUntouched) {
  UiTestEnvironment env;
  auto alert = std::make_shared<AlertPanel>();
  // The fault sits in the subview, after the owner entry with its tag of 401. Values applied while
  // reading would already have changed the owner by then.
  const char* text = R"({ "objects": [ { "owner": true, "tag": 401,
      "subviews": [ { "kind": "UIButton", "outlet": "switchButton" } ] } ] })";
  auto result = ui::LayoutLoader::loadFromText("AlertPanel", text, {nullptr, alert}, alert->layoutBindings());
  EXPECT_NE(result.error.find("outlet \"switchButton\" does not take a UIButton"), std::string::npos) << result.error;
  // 0 is the tag of a view that was never given one.
  EXPECT_EQ(alert->tag(), 0);
  EXPECT_TRUE(alert->subviews().empty());
  EXPECT_EQ(alert->switchButton, nullptr);
}

// Layout files make the scrolling and text kinds with their properties.
TEST(LayoutLoader, ScrollingAndTextKindsTakeTheirProperties) {
  UiTestEnvironment env;
  auto owner = std::make_shared<ui::View>();
  const char* text = R"({ "objects": [ { "kind": "UIView", "frame": [0, 0, 320, 568], "subviews": [
      { "kind": "UIScrollView", "tag": 1, "frame": [0, 0, 320, 100], "contentSize": [640, 100],
        "pagingEnabled": true, "bounces": false, "showsHorizontalScrollIndicator": false },
      { "kind": "UITableView", "tag": 2, "frame": [0, 100, 320, 300], "rowHeight": 96,
        "separatorStyle": "none" },
      { "kind": "UITextField", "tag": 3, "frame": [10, 410, 300, 30], "placeholder": "输入文字...",
        "font": { "system": 13 }, "textColor": "#7C7C80" },
      { "kind": "UITextView", "tag": 4, "frame": [10, 450, 300, 60], "editable": false },
      { "kind": "LazyScrollView", "tag": 5, "frame": [0, 0, 320, 240], "circular": true } ] } ] })";
  // With neither owner nor bindings, a text may set properties but cannot name an outlet or
  // action.
  auto result = ui::LayoutLoader::loadFromText("Kinds", text, {nullptr, nullptr}, ui::LayoutBindings::of<ui::View>());
  ASSERT_TRUE(result.ok()) << result.error;
  auto root = result.topLevelObjects.at(0);
  // viewWithTag gives a plain View, so the cast also proves that the kind made the right class. It
  // yields null for another class, hence the ASSERT before each first use.
  auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(root->viewWithTag(1));
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->contentSize(), (ui::Size{640, 100}));
  EXPECT_TRUE(scroll->isPagingEnabled());
  EXPECT_FALSE(scroll->bounces());
  EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
  auto table = std::dynamic_pointer_cast<ui::TableView>(root->viewWithTag(2));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rowHeight(), 96);
  EXPECT_EQ(table->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
  auto field = std::dynamic_pointer_cast<ui::TextField>(root->viewWithTag(3));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->placeholder(), "输入文字...");
  EXPECT_EQ(field->font().pointSize(), 13);
  auto textView = std::dynamic_pointer_cast<ui::TextView>(root->viewWithTag(4));
  ASSERT_TRUE(textView);
  EXPECT_FALSE(textView->isEditable());
  auto lazy = std::dynamic_pointer_cast<ui::LazyScrollView>(root->viewWithTag(5));
  ASSERT_TRUE(lazy);
  EXPECT_TRUE(lazy->enableCircularScroll());

  // The property is known and only its value is wrong; the message still has to name the property.
  auto bad = ui::LayoutLoader::loadFromText(
      "Bad", R"({ "objects": [ { "kind": "UITableView", "separatorStyle": "dotted" } ] })", {nullptr, nullptr},
      ui::LayoutBindings::of<ui::View>());
  EXPECT_NE(bad.error.find("separatorStyle"), std::string::npos) << bad.error;
}

// Layout files name the pieces of the settings, login and terms screens.
TEST(LayoutLoader, FormSettingsAndPageKindsTakeTheirProperties) {
  UiTestEnvironment env;
  const char* text = R"({ "objects": [ { "kind": "UIView", "frame": [0, 0, 320, 568], "subviews": [
      { "kind": "UITextField", "tag": 1, "secureTextEntry": true, "keyboardType": "numberPad" },
      { "kind": "UISwitch", "tag": 2, "onTintColor": "#FF64E3", "tintColor": "#D6D6D6", "activeColor": "#D6D6D6",
        "inactiveColor": "#D6D6D6", "thumbTintColor": "#FFFFFF", "thumbShadowColor": "#000000" },
      { "kind": "UITableView", "tag": 3, "backgroundColor": "clear", "style": "grouped", "sectionFooterHeight": 4,
        "separatorInset": [10, 10] },
      { "kind": "UIWebView", "tag": 4, "frame": [0, 64, 320, 504], "dataDetectorTypes": "none" },
      { "kind": "UIWebView", "tag": 5, "dataDetectorTypes": ["link", "phoneNumber"] } ] } ] })";
  auto result = ui::LayoutLoader::loadFromText("Pieces", text, {nullptr, nullptr}, ui::LayoutBindings::of<ui::View>());
  ASSERT_TRUE(result.ok()) << result.error;
  auto root = result.topLevelObjects.at(0);
  auto field = std::dynamic_pointer_cast<ui::TextField>(root->viewWithTag(1));
  ASSERT_TRUE(field);
  EXPECT_TRUE(field->isSecureTextEntry());
  EXPECT_EQ(field->keyboardType(), ui::KeyboardType::NumberPad);
  auto sw = std::dynamic_pointer_cast<ui::Switch>(root->viewWithTag(2));
  ASSERT_TRUE(sw);
  // Hex pairs read as decimal: FF is 255, 64 is 100 and E3 is 227.
  EXPECT_EQ(sw->onTintColor(), ui::Color::rgb255(255, 100, 227));
  EXPECT_EQ(sw->inactiveColor(), ui::Color::rgb255(214, 214, 214));
  EXPECT_EQ(sw->thumbShadowColor(), ui::Color::black());
  auto table = std::dynamic_pointer_cast<ui::TableView>(root->viewWithTag(3));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
  EXPECT_EQ(table->backgroundColor(), ui::Color::clear());  // named before the style, kept
  // The text sets no header height, so the grouped style's own gap applies, while the footer keeps
  // the 4 it was given.
  EXPECT_EQ(table->sectionHeaderHeight(), ui::TableView::kGroupedSectionGap);
  EXPECT_EQ(table->sectionFooterHeight(), 4);
  // The two numbers are left and right. The insets are in the order top, left, bottom, right, so
  // top and bottom stay 0.
  EXPECT_EQ(table->separatorInset(), (ui::EdgeInsets{0, 10, 0, 10}));
  auto page = std::dynamic_pointer_cast<ui::WebView>(root->viewWithTag(4));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->className(), "UIWebView");
  EXPECT_EQ(page->dataDetectorTypes(), unsigned(ui::DataDetectorTypeNone));
  EXPECT_EQ(page->frame(), (ui::Rect{0, 64, 320, 504}));
  auto linked = std::dynamic_pointer_cast<ui::WebView>(root->viewWithTag(5));
  ASSERT_TRUE(linked);
  // A list of names becomes the union of their flags, where the page above gave the single word
  // "none".
  EXPECT_EQ(linked->dataDetectorTypes(), unsigned(ui::DataDetectorTypeLink | ui::DataDetectorTypePhoneNumber));

  struct Case {
    const char* entry;
    const char* property;
  };
  // Each entry gives a property its kind does have a value it cannot take: an unknown word, a
  // string for a boolean, a colour name for a hex colour, or one inset where two are needed. The
  // name beside it is the one the error must quote.
  const Case bad[] = {{R"({ "kind": "UITextField", "keyboardType": "digits" })", "keyboardType"},
                      {R"({ "kind": "UITextField", "secureTextEntry": "yes" })", "secureTextEntry"},
                      {R"({ "kind": "UISwitch", "thumbTintColor": "white" })", "thumbTintColor"},
                      {R"({ "kind": "UITableView", "style": "inset" })", "style"},
                      {R"({ "kind": "UITableView", "separatorInset": [10] })", "separatorInset"},
                      {R"({ "kind": "UIWebView", "dataDetectorTypes": ["email"] })", "dataDetectorTypes"}};
  for (const auto& c : bad) {
    // The entries are bare objects, so each is wrapped here in the "objects" list that the loader
    // requires. Without it the load would fail for the wrong reason.
    const std::string doc = std::string(R"({ "objects": [ )") + c.entry + " ] }";
    auto r = ui::LayoutLoader::loadFromText("Bad", doc, {nullptr, nullptr}, ui::LayoutBindings::of<ui::View>());
    // The quotes are part of the search, so "style" is not satisfied by a message about a longer
    // name such as "separatorStyle".
    EXPECT_NE(r.error.find(std::string("property \"") + c.property + "\""), std::string::npos) << r.error;
  }
}
