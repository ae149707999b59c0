// The kit's text editor: reading a file, the menu of its menu bar, searches, and the Qt view.
#include "kit/text_editor.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/menus.h"
#include "kit/qt/qt_view.h"

namespace zolt::kit {
namespace {

namespace fs = std::filesystem;

// Offsets in the text: "Mean energy (eV)\n" is 17 bytes, so "Energy" starts at 17. The third line
// starts at 29 and its second word at 37. Case-sensitive search from 6 finds nothing, and any
// start at or past the end gives npos.
TEST(FindTextTest, FindsFromAnOffsetInEitherCase)
{
  const std::string text = "Mean energy (eV)\nEnergy loss\n\xC9nergie \xE9nergie\n";
  const struct
  {
    const char* needle;
    std::size_t from;
    bool ignoreCase;
    std::size_t at;
  } cases[] = {
    { "energy", 0, false, 5 },
    { "energy", 6, false, std::string::npos },
    { "energy", 6, true, 17 },
    { "ENERGY", 0, true, 5 },
    { "\xE9nergie", 0, true, 29 }, // Latin-1 capitals fold too
    { "\xE9nergie", 30, true, 37 },
    { "loss", text.size(), true, std::string::npos },
    { "x", text.size() + 5, true, std::string::npos },
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindText(text, c.needle, c.from, c.ignoreCase), c.at)
      << c.needle << " from " << c.from;
}

// The menu parser skips // comments and accepts CRLF line ends. It skips the separator, which
// leaves two items in menu 7, with ids as written.
TEST(MenuScriptTest, ReadsTheItemsOfEachMenu)
{
  std::map<int, std::vector<MenuItem>> menus;
  std::string error;
  ASSERT_TRUE(ParseMenuScript("// search words\n"
                              "7 MENU\r\nBEGIN\r\n  MENUITEM \"Energy\", 40003 // first\r\n"
                              "  MENUITEM SEPARATOR\r\n  MENUITEM \"Power\", 40004\r\nEND\r\n",
                              menus,
                              error))
    << error;
  ASSERT_EQ(menus[7].size(), 2u);
  EXPECT_EQ(menus[7][1].text, "Power");
  EXPECT_EQ(menus[7][1].id, 40004);

  // A POPUP inside a menu is rejected at its line. A menu with no END also fails.
  EXPECT_FALSE(ParseMenuScript("7 MENU\nBEGIN\n  POPUP \"Search\"\nEND\n", menus, error));
  EXPECT_EQ(error, "line 3: expected MENUITEM \"text\", id");
  EXPECT_FALSE(ParseMenuScript("7 MENU\nBEGIN\n  MENUITEM \"A\", 1\n", menus, error));

  // The viewer's menu from the program's resources, in its order.
  const std::vector<MenuItem>& viewer = MenuTemplate(30001);
  ASSERT_EQ(viewer.size(), 5u);
  EXPECT_EQ(viewer[0].text, "Energy");
  EXPECT_EQ(viewer[1].id, 40006);
  EXPECT_EQ(viewer[4].text, "Power");
  EXPECT_TRUE(MenuTemplate(12345).empty());
}

//! A kit with a root window and an editor window, the file written into a scratch folder.
class TextEditorTest : public ::testing::Test
{
protected:
  // Each test gets a fresh kit, a root window, and a scratch file named after the test, so tests
  // do not share files. TearDown removes the file.
  void SetUp() override
  {
    KitInitialise();
    WindowOpen(SysMenuOn, KIT_DEFAULT, KIT_DEFAULT, 300, 200, 0, "Root");
    path_ = fs::temp_directory_path() /
            ("zolt_editor_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
  }
  void TearDown() override
  {
    KitInitialise();
    fs::remove(path_);
  }
  int OpenEditor(const std::string& content, int menu = 30001)
  {
    // Written in binary so the CR and LF bytes reach the file exactly as given.
    std::ofstream(path_, std::ios::binary) << content;
    const int window = WindowOpenChild(647, 50, 50, 400, 300, 0, "Viewer");
    EXPECT_TRUE(WEditFile(path_.string(), EDIT_VIEW_ONLY, menu, 288, 4, 9));
    return window;
  }
  static std::string Selected(int window)
  {
    const Editor* e = FindEditor(window);
    // The selection runs from selectionStart up to the caret, so this assumes the caret is not
    // before the start.
    return e->text.substr(e->selectionStart, e->caret - e->selectionStart);
  }

  fs::path path_;
};

TEST_F(TextEditorTest, LinesEndedByCrLfOrCrReadAsLines)
{
  // CRLF, a lone CR, and LF all become "\n", and the last line gains one. That makes the line
  // starts 0, 4, 8 and 14.
  const int window = OpenEditor("one\r\ntwo\rthree\nfour");
  const Editor* e = FindEditor(window);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text, "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(e->lineStarts, (std::vector<std::size_t>{ 0, 4, 8, 14 }));
  // The menu was copied from template 30001 when the editor opened.
  EXPECT_EQ(e->menu.size(), 5u);

  // A file that cannot be read leaves an empty editor.
  EXPECT_FALSE(WEditFile((path_.string() + ".missing"), EDIT_VIEW_ONLY, 0));
  EXPECT_TRUE(FindEditor(window)->text.empty());
  EXPECT_FALSE(WEditFind("one", FindSelect));
}

// Offsets: "Power" at 0, "power" at 16, and "POWER" at 22. With 43 each search continues after the
// current selection and stops at the last match, with nothing wrapping. With 42 the search
// restarts at 0.
TEST_F(TextEditorTest, SearchesFromTheCaretOrTheStartSelectWhatTheyFind)
{
  const int window = OpenEditor("Power/N\nElastic power\nPOWER residue\n");
  EXPECT_TRUE(WEditFind("power", FindFromCaret | FindIgnoreCase | FindSelect | FindScroll));
  EXPECT_EQ(FindEditor(window)->selectionStart, 0u);
  EXPECT_EQ(FindEditor(window)->caret, 5u);
  EXPECT_TRUE(FindEditor(window)->scrollToSelection);
  EXPECT_TRUE(WEditFind("power", 43));
  EXPECT_EQ(FindEditor(window)->selectionStart, 16u);
  EXPECT_TRUE(WEditFind("power", 43));
  EXPECT_EQ(Selected(window), "POWER");
  EXPECT_FALSE(WEditFind("power", 43)) << "nothing after the last";
  EXPECT_EQ(Selected(window), "POWER") << "a failed search changes nothing";
  EXPECT_TRUE(WEditFind("power", 42));
  EXPECT_EQ(FindEditor(window)->selectionStart, 0u);

  // Case-sensitive from the start.
  EXPECT_TRUE(WEditFind("POWER", FindSelect | FindScroll));
  // Without the caret flag the search starts at 0, and with case kept only "POWER" at 22 matches.
  EXPECT_EQ(FindEditor(window)->selectionStart, 22u);
  EXPECT_FALSE(WEditFind("Residue", FindSelect));

  // The user's caret is where the next search starts.
  UserSetEditorSelection(window, 3, 3);
  EXPECT_TRUE(WEditFind("power", 43));
  EXPECT_EQ(FindEditor(window)->selectionStart, 16u);
}

// 3000 short lines make the view scroll. The menu bar and the text view are found by their object
// names.
TEST_F(TextEditorTest, TheQtViewShowsTheMenuAndScrollsTheMatchIntoView)
{
  std::string content;
  for (int k = 1; k <= 3000; ++k)
    content += "R" + std::to_string(k) + "\tline\r\n";
  const int window = OpenEditor(content);
  QWidget* top = WindowWidget(window);
  ASSERT_NE(top, nullptr) << "the Qt view is not in use";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top));

  auto* bar = top->findChild<QMenuBar*>("zoltEditorMenu");
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 5);
  EXPECT_EQ(bar->actions()[0]->text(), "Energy");
  // Triggering the fifth action, "Power", queues a menu event with its id 40004 and the editor's
  // window number.
  bar->actions()[4]->trigger();
  int type = EventNone;
  KitEvent event;
  KitPeekEvent(type, event);
  EXPECT_EQ(type, EventMenuSelect);
  EXPECT_EQ(event.value1, 40004);
  EXPECT_EQ(event.windowNumber, window);

  auto* view = top->findChild<QAbstractScrollArea*>("zoltEditorView");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
  ASSERT_TRUE(WEditFind("R2500\t", FindSelect | FindScroll));
  const int shown = view->verticalScrollBar()->pageStep();
  EXPECT_LE(view->verticalScrollBar()->value(), 2499);
  EXPECT_GT(view->verticalScrollBar()->value() + shown, 2499);
  QTest::qWait(10); // paints with the selection
}

} // namespace
} // namespace zolt::kit
