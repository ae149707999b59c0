// The kit operations on the model, headless.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/script/kit_script.h"
#include "kit/script/kit_test_support.h"
#include "kit/resources.h"

namespace zolt::kit {
namespace {

// Dialog 300, the one every KitModelTest works in: an edit field and a check box for each value
// kind, two list boxes (3007 allows several selections), a drop-down list and an editable combo, a
// progress bar, a grid and a push button, all addressed by their ids below.
const char* kFields = R"rc(
300 DIALOGEX 0, 0, 200, 100
CAPTION "Fields"
BEGIN
    LTEXT           "Label", 3001, 0, 0, 40, 8
    EDITTEXT        3002, 0, 10, 40, 10
    EDITTEXT        3003, 0, 20, 40, 10
    EDITTEXT        3004, 0, 30, 40, 10
    EDITTEXT        3005, 0, 40, 40, 10
    AUTOCHECKBOX    "Tick", 3006, 0, 50, 40, 10
    LISTBOX         3007, 50, 0, 40, 40, LBS_EXTENDEDSEL
    LISTBOX         3008, 50, 40, 40, 40
    COMBOBOX        3009, 100, 0, 40, 60, CBS_DROPDOWNLIST
    COMBOBOX        3010, 100, 20, 40, 60, CBS_DROPDOWN
    CONTROL         "", 3011, "msctls_progress32", 0, 100, 40, 40, 6
    CONTROL         "", 3012, "ZoltGrid", 0, 100, 50, 90, 40
    PUSHBUTTON      "Go", 3013, 150, 0, 30, 14
END
)rc";

// 3003 is an integer clamped to 1 to 1000, 3004 shows four decimals in ten characters, 3009 starts
// on the second of its three items (so it reads 2 and "Two" until changed), and grid 3012 takes
// its columns from template 301 with at most 5 rows.
const char* kFieldsDescription = R"(
[Fields]
3003 integer
3004 double (F10.4)
3005 double
[Ranges]
3003 1 1000
[Menus]
3009 3 2 "One" "Two" "Three"
3010 2 1 "NR ran" "Intrinsic"
[Grids]
3012 301 5
)";

// The second grid column is a G12.5 double, so 0.5 put there shows as "0.50000".
const char* kColumnsDescription = R"(
[Fields]
3101 text
3102 double (G12.5)
)";

// Each test starts from ScriptedTest's set-up, registers dialog 300 and column template 301 before
// WindowOpen names 300, then makes 300 the current, shown dialog of the root window.
class KitModelTest : public testing::ScriptedTest
{
protected:
  void SetUp() override
  {
    ScriptedTest::SetUp();
    std::string error;
    ASSERT_TRUE(RegisterDialogTemplates(kFields, kFieldsDescription, error)) << error;
    // Template 301 serves as grid 3012's columns and as the dialog of child windows below; its
    // 1000-unit width gives the 1500-pixel window of the third child.
    ASSERT_TRUE(
      RegisterDialogTemplates("301 DIALOGEX 0, 0, 1000, 16\nBEGIN\n"
                              "CONTROL \"Name\", 3101, \"Edit\", ES_READONLY, 0, 0, 60, 14\n"
                              "CONTROL \"Value\", 3102, \"Edit\", 0, 0, 0, 50, 14\nEND\n",
                              kColumnsDescription,
                              error))
      << error;
    WindowOpen(SysMenuOn, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, 300, "Test");
    WDialogSelect(300);
    WDialogShow();
  }
};

TEST_F(KitModelTest, NumericFieldsRenderByTheirFormatAndReadEmptyAsMinus999)
{
  // A field that still shows the text a value was put with reads as that value, not as the
  // rounded text; a changed text reads as typed, the same text typed again as the value.
  WDialogPutDouble(3004, 3.14159265);
  EXPECT_EQ(WDialogGetString(3004), "3.1416");
  EXPECT_EQ(WDialogGetDouble(3004), 3.14159265);
  WDialogPutString(3004, "3.14160");
  EXPECT_EQ(WDialogGetDouble(3004), 3.1416);
  WDialogPutString(3004, "3.1416");
  EXPECT_EQ(WDialogGetDouble(3004), 3.14159265);
  WDialogPutDouble(3004, 1e9); // too wide for F10.4: in its width all the same, no asterisks
  EXPECT_EQ(WDialogGetString(3004), "1.0000E+09");
  EXPECT_EQ(WDialogGetDouble(3004), 1e9);

  WDialogPutDouble(3005, 15.0); // default format
  EXPECT_DOUBLE_EQ(WDialogGetDouble(3005), 15.0);

  // Any text that is not a whole real number reads -999: empty, blanks only, letters or trailing
  // junk; blanks around a number are ignored and a D exponent reads like E.
  const struct
  {
    const char* typed;
    double value;
  } doubles[] = { { "", -999 },     { "   ", -999 },    { "abc", -999 },   { "1.5x", -999 },
                  { " 2.5 ", 2.5 }, { "1e-12", 1e-12 }, { "1.0D3", 1000 }, { "-7", -7 } };
  for (const auto& c : doubles) {
    WDialogPutString(3004, c.typed);
    EXPECT_EQ(WDialogGetDouble(3004), c.value) << '"' << c.typed << '"';
  }

  // WDialogGetInteger clamps into 3003's range 1 to 1000 (0 and -999 read 1, 5000 reads 1000),
  // while WDialogGetTypedInteger gives the number as typed; unreadable text such as "12.5" gives
  // -999 from both, unclamped.
  const struct
  {
    const char* typed;
    int value;
    int typed_value; // before the field's range applies
  } integers[] = { { "", -999, -999 }, { "12.5", -999, -999 }, { "17", 17, 17 },
                   { "0", 1, 0 },      { "-999", 1, -999 },    { "5000", 1000, 5000 } };
  for (const auto& c : integers) {
    WDialogPutString(3003, c.typed);
    EXPECT_EQ(WDialogGetInteger(3003), c.value) << '"' << c.typed << '"';
    EXPECT_EQ(WDialogGetTypedInteger(3003), c.typed_value) << '"' << c.typed << '"';
  }
  WDialogPutInteger(3003, 250);
  EXPECT_EQ(WDialogGetString(3003), "250");
}

TEST_F(KitModelTest, ListsCombosChecksAndProgress)
{
  const std::vector<std::string> items{ "a", "b", "c", "d" };
  const std::int32_t flags[] = { 0, 1, 0, 1 };
  // Flags of 1 select "b" and "d".
  WDialogPutMenu(3007, items, flags);
  std::int32_t read[6] = { 9, 9, 9, 9, 9, 9 };
  // The span has room for five flags but the list holds four, so only four are written: the fifth
  // stays 9, and read[0], outside the span, is never touched.
  WDialogGetMenu(3007, std::span<std::int32_t>(read + 1, 5));
  EXPECT_EQ(read[0], 9);
  EXPECT_EQ((std::vector<std::int32_t>(read + 1, read + 6)),
            (std::vector<std::int32_t>{ 0, 1, 0, 1, 9 }));
  // In the multi-selection list, putting option 3 leaves item 3 as the only selection.
  WDialogPutOption(3007, 3);
  EXPECT_EQ(script::SelectedItems(300, 3007), std::vector<int>{ 3 });

  text::FixedText<64> lines[3];
  lines[0].Assign("first  ");
  lines[1].Assign("second");
  lines[2].Assign("third");
  const std::int32_t none[] = { 0, 0, 1 };
  // Only the first two lines are put (count 2) with trailing blanks trimmed; the third flag
  // belongs to the line not put, so nothing ends up selected.
  WDialogPutMenu(3007, lines, 2, none);
  EXPECT_EQ(script::Items(300, 3007), (std::vector<std::string>{ "first", "second" }));
  EXPECT_TRUE(script::SelectedItems(300, 3007).empty());

  EXPECT_EQ(WDialogGetMenu(3009), 2); // from the description
  EXPECT_EQ(WDialogGetString(3009), "Two");
  WDialogPutOption(3009, 3);
  EXPECT_EQ(WDialogGetMenu(3009), 3);
  // An option past the three items reads back as 0, no selection.
  WDialogPutOption(3009, 7);
  EXPECT_EQ(WDialogGetMenu(3009), 0);
  WDialogPutOption(3010, 2);
  EXPECT_EQ(WDialogGetString(3010), "Intrinsic");

  WDialogPutCheckBox(3006, 1);
  EXPECT_EQ(WDialogGetCheckBox(3006), 1);
  WDialogPutCheckBox(3006, 0);
  EXPECT_EQ(WDialogGetCheckBox(3006), 0);

  WDialogRangeProgressBar(3011, 1, 1000);
  WDialogPutProgressBar(3011, 500);
  EXPECT_EQ(script::Progress(300, 3011), 500);

  WDialogFieldState(3013, FieldHidden);
  EXPECT_TRUE(script::Hidden(300, 3013));
  WDialogFieldState(3013, FieldEnabled);
  EXPECT_EQ(script::State(300, 3013), FieldEnabled);
}

TEST_F(KitModelTest, GridTakesColumnsFromItsTemplateAndLimitsRows)
{
  // Cells are addressed column first, then row: (1, 2) is the Name column of row 2, (2, 2) its
  // double column.
  WGridRows(3012, 3);
  EXPECT_EQ(script::GridRowCount(300, 3012), 3);
  WGridPutCellString(3012, 1, 2, "Ar");
  WGridPutCellDouble(3012, 2, 2, 0.5);
  EXPECT_EQ(script::Cell(300, 3012, 1, 2), "Ar");
  EXPECT_EQ(script::Cell(300, 3012, 2, 2), "0.50000"); // G12.5 without blanks
  EXPECT_DOUBLE_EQ(WGridGetCellDouble(3012, 2, 2), 0.5);
  // An empty double cell reads -999, as an empty double field does.
  EXPECT_EQ(WGridGetCellDouble(3012, 2, 3), -999);
  // As a double field: the value put while the cell shows its text, else the text as read.
  WGridPutCellDouble(3012, 2, 3, 0.1 + 0.2);
  EXPECT_EQ(script::Cell(300, 3012, 2, 3), "0.30000");
  EXPECT_EQ(WGridGetCellDouble(3012, 2, 3), 0.1 + 0.2);
  WGridPutCellString(3012, 2, 3, "0.3");
  EXPECT_EQ(WGridGetCellDouble(3012, 2, 3), 0.3);
  WGridClearCell(3012, 1, 2);
  EXPECT_EQ(script::Cell(300, 3012, 1, 2), "");
  WGridPutCellString(3012, 1, 4, "beyond"); // row 4 does not exist: ignored
  // The row count is held between 1 and the description's limit: 0 gives one row, 50 gives 5.
  WGridRows(3012, 0);
  EXPECT_EQ(script::GridRowCount(300, 3012), 1);
  WGridRows(3012, 50);
  EXPECT_EQ(script::GridRowCount(300, 3012), 5);
}

TEST_F(KitModelTest, ReloadedTabPageStaysOnItsTabControl)
{
  std::string error;
  ASSERT_TRUE(RegisterDialogTemplates(
    "311 DIALOGEX 0, 0, 100, 40\nBEGIN\nEDITTEXT 3111, 5, 5, 40, 10\nEND\n", "", error))
    << error;
  ASSERT_TRUE(RegisterDialogTemplates("310 DIALOGEX 0, 0, 200, 100\nBEGIN\n"
                                      "CONTROL \"\", 3100, \"SysTabControl32\", 0, 0, 0, 200, 80\n"
                                      "END\n",
                                      "[Tabs]\n3100 311\n",
                                      error))
    << error;
  const int child = WindowOpenChild(519, 0, 0, 310, "Pages");
  WDialogSelect(310);
  WDialogShow();
  ASSERT_TRUE(UserCanReach(311, 3111, true));
  // Page 311 is already loaded as tab 3100 of dialog 310; loading it again keeps its parent
  // dialog, tab and window, and its field stays reachable.
  WDialogLoad(311);
  const Dialog* page = FindDialog(311);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->parentDialog, 310);
  EXPECT_EQ(page->parentTab, 3100);
  EXPECT_EQ(WindowOfDialog(311), child);
  EXPECT_TRUE(UserCanReach(311, 3111, true));
  // Closing the child window unloads page 311 along with dialog 310.
  WindowCloseChild(child);
  EXPECT_FALSE(script::DialogLoaded(311)) << "the page goes with its dialog";
}

TEST_F(KitModelTest, ChildWindowsAndEventTypes)
{
  EXPECT_EQ(KitWindowInfo(InfoWidth), 300); // 200 dialog units at 6 pixels per 4
  // 100 dialog units at 13 pixels per 8 give 162.5, truncated to 162.
  EXPECT_EQ(KitWindowInfo(InfoHeight), 162);
  const int child = WindowOpenChild(519, 500, 60, 301, "Child");
  EXPECT_EQ(child, 1);
  EXPECT_EQ(script::CurrentWindow(), 1);
  EXPECT_EQ(KitWindowInfo(InfoLeft), 500);
  EXPECT_EQ(KitWindowInfo(InfoTop), 60);
  EXPECT_EQ(WindowOpenChild(519, 0, 0, 0, "Second"), 2);
  // A given height with the dialog's own width.
  const int third = WindowOpenChild(519, 0, 0, KIT_DEFAULT, 444, 301, "Third");
  EXPECT_EQ(KitWindowInfo(InfoWidth), 1500);
  EXPECT_EQ(KitWindowInfo(InfoHeight), 444);
  WindowCloseChild(third);
  WindowCloseChild(child);
  EXPECT_FALSE(script::DialogLoaded(301));
  EXPECT_EQ(WindowOpenChild(519, 0, 0, 0, "Third"), 1); // the lowest free number
  WindowCloseChild(1);
  WindowCloseChild(2);
  WindowCloseChild(0); // the root window is not a child
  EXPECT_TRUE(script::WindowIsOpen(0));
  EXPECT_EQ(script::CurrentDialog(), 0); // the dialog of the closed window was current
  WDialogSelect(300);

  // Field-changed events only while switched on; push buttons always.
  script::Type(300, 3002, "x");
  // With field-changed events still off, the typing queues nothing, so the first event waited for
  // is the click.
  script::Click(300, 3013);
  int type = 0;
  KitEvent event;
  KitWaitEvent(type, event);
  EXPECT_EQ(type, EventPushButton);
  EXPECT_EQ(event.value1, 3013);
  EXPECT_EQ(event.windowNumber, 0);
  EXPECT_EQ(WDialogGetString(3002), "x");

  KitEnableEvent(EventFieldChanged, 1);
  script::Type(300, 3002, "y");
  KitWaitEvent(type, event);
  EXPECT_EQ(type, EventFieldChanged);
  EXPECT_EQ(event.value1, 3002);
  // After the one change is taken, a peek finds the queue empty.
  KitPeekEvent(type, event);
  EXPECT_EQ(type, EventNone);
}

TEST(KitTimeTest, FormatsTwoDigitsAndAsterisks)
{
  EXPECT_EQ(KitFormatTime(1, 2, 3), "01:02:03");
  EXPECT_EQ(KitFormatTime(99, 59, 0), "99:59:00");
  // Each part is printed on its own: 100 hours and -1 minutes cannot be shown in two digits and
  // become asterisks, while the seconds still show.
  EXPECT_EQ(KitFormatTime(100, -1, 7), "**:**:07");
}

TEST(KitTimeTest, ScriptClockDrivesLocalTime)
{
  testing::UseGoogleTestFailures();
  script::Begin();
  // The clock gives milliseconds since midnight: ((23 * 60 + 59) * 60 + 50) * 1000 + 125 =
  // 86390125, which KitLocalTime splits into 23:59:50 and 125 ms.
  script::SetClock([] { return ((23 * 60 + 59) * 60 + 50) * 1000 + 125; });
  int h = 0, m = 0, s = 0, ms = 0;
  KitLocalTime(h, m, s, ms);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(m, 59);
  EXPECT_EQ(s, 50);
  EXPECT_EQ(ms, 125);
  script::End();
}

} // namespace
} // namespace zolt::kit
