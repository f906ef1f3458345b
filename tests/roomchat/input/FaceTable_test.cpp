// The emoticon table, the chat text rules (length, face key, delete key) and the face board.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/TestMainLoop.h"
#include "platform/ui/TouchSimulator.h"
#include "roomchat/RoomChatTestEnvironment.h"
#include "roomchat/input/ChatTextRules.h"
#include "roomchat/input/QVFaceArray.h"
#include "roomchat/input/QVFaceBoard.h"

namespace {

namespace ui = platform::ui;

// Index, id and file names run in step: index i has the id 20000 + i, so the last of the eighty,
// index 79, is 20079.
TEST(FaceTable, HoldsEightyFacesInIdOrderWithTheirCodesAndPictures) {
  const auto& table = QVFaceArray::localFaceArray();
  // Both calls must return the same object, so references to its items stay good between calls.
  EXPECT_EQ(&table, &QVFaceArray::localFaceArray());
  ASSERT_EQ(table.count(), 80U);
  EXPECT_EQ(table.facePageNumber(), 3U);
  EXPECT_EQ(table.faceCountPerPage(), 27U);
  EXPECT_EQ(table.faceCodeLength(), 12U);
  // The grid has one slot more than a page has faces, 28 against 27; the delete key takes it.
  EXPECT_EQ(table.rowCount() * table.lineCount(), table.faceCountPerPage() + 1);
  EXPECT_EQ(table.faceNameAtIndex(0), "[emid:20000]");
  EXPECT_EQ(table.faceItemAtIndex(79).faceID, "20079");
  EXPECT_EQ(table.faceItemAtIndex(79).normalFaceFileName, "20079@2x");
  EXPECT_EQ(table.faceItemAtIndex(79).highlightFaceFileName, "20079_highlight@2x");
  // Every face's pictures are in the application package.
  for (uint64_t i = 0; i < table.count(); ++i) {
    const auto& item = table.faceItemAtIndex(i);
    // Six characters of "[emid:", five digits and the closing bracket make twelve. The delete and
    // length rules depend on this fixed size.
    EXPECT_EQ(item.faceName.size(), 12U);
    EXPECT_FALSE(item.faceUrlNormal.empty()) << item.faceID;
    EXPECT_FALSE(item.faceUrlHighLight.empty()) << item.faceID;
    EXPECT_EQ(table.faceURLAtIndex(i), item.faceUrlNormal);
  }
}

// The whole text must be one code, in lower case, with an id from 20000 to 20079. A space after it
// or a letter before it is enough to fail.
TEST(FaceTable, OnlyTheExactCodeOfAFaceIsValid) {
  struct Case {
    const char* text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"[emid:20000]", true},  {"[emid:20079]", true},   {"[emid:20080]", false},  {"[emid:2000]", false},
      {"[EMID:20000]", false}, {"[emid:20000] ", false}, {"x[emid:20000]", false}, {"", false},
      {"[emid:19999]", false},
  };
  const auto& table = QVFaceArray::localFaceArray();
  for (const auto& c : cases) EXPECT_EQ(table.isValidFaceCode(c.text), c.valid) << c.text;
}

// Only a valid code at the very end goes as a unit. 20080 has the right form but is no face, so it
// loses just its closing bracket, as ordinary text does.
TEST(ChatTextRules, TheDeleteKeyTakesAWholeTrailingFaceOrOneCharacter) {
  struct Case {
    const char* before;
    const char* after;
  };
  const std::vector<Case> cases = {
      {"ab[emid:20001]", "ab"},
      {"ab[emid:2000]", "ab[emid:2000"},
      {"", ""},
      {"[emid:20079]", ""},
      {"[emid:20079][emid:20000]", "[emid:20079]"},
      {"你好", "你"},
      {"ab[emid:20080]", "ab[emid:20080"},
      // A character outside the basic plane goes whole, never half of it.
      {"a\xF0\x9F\x98\x80", "a"},
      {"\xF0\x9F\x98\x80[emid:20001]", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(chat_text::deleteBackwardFaceAware(c.before), c.after) << c.before;
}

// Builds a text that measures exactly n units; in bytes it is three times as long.
std::string ideographs(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "中";
  return s;
}

// The text is measured before the code is added, and the code itself is not counted. A text of 139
// therefore takes a face and ends up at 145, since the twelve characters of the code measure six.
TEST(ChatTextRules, AFaceKeyAppendsItsCodeWhileTheTextMeasuresBelow140) {
  struct Case {
    std::string text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"", true},
      {ideographs(139), true},
      {ideographs(139) + "a", true},  // 139.5 is cut to 139
      {ideographs(140), false},
      {ideographs(139) + "ab", false},  // exactly 140
      {std::string(279, 'a'), true},
      {std::string(280, 'a'), false},
  };
  for (const auto& c : cases) {
    const std::string out = chat_text::appendFaceCode(c.text, "[emid:20003]");
    // A refused face leaves the text exactly as it was. The message prints the length in bytes,
    // not in units.
    EXPECT_EQ(out, c.accepted ? c.text + "[emid:20003]" : c.text) << c.text.size();
  }
}

// Unlike the face key's rule, halves are not cut off here: 139 + 1.5 is 140.5 and is refused,
// while exactly 140 passes.
TEST(ChatTextRules, AnEditIsJudgedByTheTextBeforeItsRangePlusTheReplacement) {
  struct Case {
    std::string text;
    // Location and length in UTF-16 units. An ideograph is one such unit, so 139 is the end of the
    // full text.
    ui::Utf16Range range;
    std::string replacement;
    bool allowed;
  };
  const std::string full = ideographs(139);  // 139 units
  const std::vector<Case> cases = {
      {full, {139, 0}, "a", true},     // 139.5
      {full, {139, 0}, "ab", true},    // 140
      {full, {139, 0}, "abc", false},  // 140.5
      {full, {139, 0}, "中", true},    // 140
      {full, {139, 0}, "中a", false},
      {full, {10, 0}, std::string(260, 'a'), true},  // 10 + 130: what follows is not counted
      {full, {10, 0}, std::string(262, 'a'), false},
      {full, {0, 139}, ideographs(140), true},  // replacing everything
      {"", {0, 0}, ideographs(141), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chat_text::isEditAllowed(c.text, c.range, c.replacement), c.allowed)
        << c.range.location << "+" << c.range.length << " " << c.replacement.size();
  }
}

// Writes down each pressed face as name/id, so one comparison checks both arguments and the order
// of the presses.
class Keys : public QVFaceViewDelegate {
 public:
  std::vector<std::string> pressed;
  void clickedFaceName(const std::string& faceName, const std::string& faceID) override {
    pressed.push_back(faceName + "/" + faceID);
  }
};

// Faces fill a page from slot 0, and the delete key takes the slot right after the last one. It
// therefore moves up by one place on the shorter last page.
TEST(FaceBoard, PagesHoldTwentySevenFacesAndTheLastOneTwentySixWithTheDeleteKeyAfterThem) {
  RoomChatTestEnvironment env;
  auto keys = std::make_shared<Keys>();
  auto board = QVFaceBoard::make(ui::Rect{0, 0, 320, 216}, keys, [] {});
  ASSERT_EQ(board->numberOfPages(), 3);
  struct Case {
    int page;
    std::size_t faces;
    const char* firstId;
    const char* lastId;
    // Equal to the number of faces on the page, because slots count from 0.
    uint64_t deleteSlot;
  };
  const std::vector<Case> cases = {
      {0, 27, "20000", "20026", 27},
      {1, 27, "20027", "20053", 27},
      {2, 26, "20054", "20079", 26},
  };
  for (const auto& c : cases) {
    const auto& faces = board->faceViews(c.page);
    ASSERT_EQ(faces.size(), c.faces) << c.page;
    EXPECT_EQ(faces.front()->item().faceID, c.firstId);
    EXPECT_EQ(faces.back()->item().faceID, c.lastId);
    const ui::Rect slot = QVFaceBoard::slotFrame(c.deleteSlot);
    // A slot is 40 by 44, so adding 20 and 22 gives its middle; the smaller key, 27 by 22, sits
    // centred in it.
    EXPECT_EQ(board->deleteKey(c.page)->center(), (ui::Point{slot.x() + 20, slot.y() + 22})) << c.page;
    EXPECT_EQ(board->deleteKey(c.page)->frame().size, (ui::Size{27, 22}));
  }
  // Slot 27 is the fourth row's seventh key; slot 26 its sixth.
  EXPECT_EQ(QVFaceBoard::slotFrame(27), (ui::Rect{7 + 44 * 6, 4 + 48 * 3, 40, 44}));
  // Seven slots make a row: 26 is row 3, column 5, counted from 0, which puts its corner at 227,
  // 148.
  EXPECT_EQ(QVFaceBoard::slotFrame(26), (ui::Rect{7 + 44 * 5, 4 + 48 * 3, 40, 44}));
  // The dots start at 194 and end at 214, inside the board's height of 216.
  EXPECT_EQ(board->pageControl()->frame(), (ui::Rect{0, 194, 320, 20}));
}

// Faces are reported through the delegate and the delete key through the callback given to make,
// so the two are recorded separately.
TEST(FaceBoard, AKeyTellsItsCodeAndTheDeleteKeyItsPress) {
  RoomChatTestEnvironment env;
  auto keys = std::make_shared<Keys>();
  int deletes = 0;
  auto board = QVFaceBoard::make(ui::Rect{0, 0, 320, 216}, keys, [&] { ++deletes; });
  // Taps are delivered through the window, so the board has to be in it first.
  env.window->addSubview(board);
  ASSERT_TRUE(ui::TouchSimulator::tapView(board->faceViews(0)[3]));
  ASSERT_TRUE(ui::TouchSimulator::tapView(board->deleteKey(0)));
  // Still a single entry after two taps: the delete key must not reach the delegate as a face.
  EXPECT_EQ(keys->pressed, (std::vector<std::string>{"[emid:20003]/20003"}));
  EXPECT_EQ(deletes, 1);
  // The next page comes into view; its first key is the 28th face.
  board->showPage(1, false);
  // The turn to the next page has to be finished before its keys are tapped.
  env.loop.runUntilIdle();
  EXPECT_EQ(board->pageControl()->currentPage(), 1);
  // Page 0 holds faces 0 to 26, so the first key here is index 27, with id 20027.
  ASSERT_TRUE(ui::TouchSimulator::tapView(board->faceViews(1)[0]));
  EXPECT_EQ(keys->pressed.back(), "[emid:20027]/20027");
}

TEST(FaceBoard, ASwipeOnThePageDotsTurnsTheFaces) {
  RoomChatTestEnvironment env;
  auto keys = std::make_shared<Keys>();
  auto board = QVFaceBoard::make(ui::Rect{0, 0, 320, 216}, keys, [] {});
  env.window->addSubview(board);
  // The simulator wants window coordinates, so the dots' bounds are converted out of the board
  // first.
  const auto dots = board->pageControl()->convertRectTo(board->pageControl()->bounds(), nullptr);
  const ui::Point middle{dots.midX(), dots.midY()};
  struct Case {
    double dx;  // the finger's move along the dots
    int page;
  };
  // Leftwards: the next page; at the last page nothing further; rightwards: back.
  for (const auto& c : std::vector<Case>{{-80, 1}, {-80, 2}, {-80, 2}, {80, 1}}) {
    // Each swipe starts at the same middle point and carries on from the page the last one
    // reached: 0 to 1, 1 to 2, 2 stays, then back to 1.
    ui::TouchSimulator::swipe(middle, ui::Point{middle.x + c.dx, middle.y});
    // The turn gets a second to finish before the next swipe begins.
    env.loop.advance(platform::seconds(1));
    EXPECT_EQ(board->pageControl()->currentPage(), c.page) << c.dx;
    // The dots and the pager each keep a current page, and a swipe on the dots has to move both.
    EXPECT_EQ(board->pager()->currentPage(), c.page) << c.dx;
  }
  // The faces under a finger are the turned page's.
  ASSERT_TRUE(ui::TouchSimulator::tapView(board->faceViews(1)[0]));
  EXPECT_EQ(keys->pressed.back(), "[emid:20027]/20027");
}

}  // namespace
