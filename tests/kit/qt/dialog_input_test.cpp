// What the user can enter: numeric fields and grid cells take only numbers of their kind, and
// Escape and Enter press a dialog's Cancel and default buttons. Headless and in the Qt view.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/script/kit_script.h"
#include "kit/script/kit_test_support.h"
#include "kit/number_input.h"
#include "kit/qt/qt_view.h"
#include "kit/resources.h"

namespace zolt::kit {
namespace {

// Tab page 601 of dialog 600.
const char* kPage = R"rc(
601 DIALOGEX 0, 0, 120, 60
CAPTION "Page"
BEGIN
    EDITTEXT        6101, 5, 5, 50, 10
    PUSHBUTTON      "Defaults", 6102, 5, 20, 50, 14
END
)rc";

// The column template of grid 6005.
const char* kColumns = R"rc(
602 DIALOGEX 0, 0, 1000, 16
BEGIN
    CONTROL         "Name", 6201, "Edit", ES_READONLY, 0, 0, 60, 14
    CONTROL         "Value", 6202, "Edit", 0, 0, 0, 60, 14
END
)rc";

// The second grid column is a G12.5 double, so grid cells there take only real numbers.
const char* kColumnsDescription = R"(
[Fields]
6201 text
6202 double (G12.5)
)";

// Dialog 600: three edit fields, tab control 6004 holding page 601, grid 6005, a plain push
// button, Cancel with id 2 and the default OK with id 1; Escape and Enter are reported as
// push-button events carrying these ids.
const char* kDialog = R"rc(
600 DIALOGEX 0, 0, 260, 150
CAPTION "Input"
BEGIN
    EDITTEXT        6001, 5, 5, 60, 10
    EDITTEXT        6002, 5, 20, 60, 10
    EDITTEXT        6003, 5, 35, 60, 10
    CONTROL         "", 6004, "SysTabControl32", 0, 130, 5, 125, 80
    CONTROL         "", 6005, "ZoltGrid", 0, 5, 50, 122, 60
    PUSHBUTTON      "Other", 6006, 130, 90, 40, 14
    PUSHBUTTON      "Cancel", 2, 170, 130, 40, 14
    DEFPUSHBUTTON   "OK", 1, 215, 130, 40, 14
END
)rc";

// 6001 is a real shown as F10.4 (100.0 shows "100.0000"), 6002 an integer clamped to 1 to 1000,
// page 601 sits on tab 6004, and grid 6005 takes its columns from 602 with at most 10 rows.
const char* kDescription = R"(
[Fields]
6001 double (F10.4)
6002 integer
[Ranges]
6002 1 1000
[Tabs]
6004 601
[Grids]
6005 602 10
)";

// The page and the column template are registered before dialog 600, whose description names them;
// an ASSERT failing here returns from this helper only, and the caller's test goes on with the
// failure recorded.
void RegisterAndOpen()
{
  std::string error;
  ASSERT_TRUE(RegisterDialogTemplates(kPage, "", error)) << error;
  ASSERT_TRUE(RegisterDialogTemplates(kColumns, kColumnsDescription, error)) << error;
  ASSERT_TRUE(RegisterDialogTemplates(kDialog, kDescription, error)) << error;
  WindowOpen(SysMenuOn, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, 600, "Input");
  WDialogSelect(600);
  WDialogShow();
}

// Each text is classed as a real field and as an integer field would class it: Acceptable is a
// whole number or empty, Intermediate a start that more typing can complete, Unreadable held while
// typed but refused on leaving, Invalid something no further typing turns into a number.
TEST(NumberInputTest, ClassifiesRealsAndIntegersAsTyped)
{
  using enum NumberInput;
  // Underflow is accepted but overflow is not: "1e-400" is Acceptable, "1e309" Invalid; an integer
  // past 2147483647 or below -2147483648 is Invalid.
  const struct
  {
    const char* text;
    NumberInput real;
    NumberInput integer;
  } cases[] = {
    { "", Acceptable, Acceptable },
    { "  ", Acceptable, Acceptable },
    { "-", Intermediate, Intermediate },
    { "+12", Acceptable, Acceptable },
    { " 42 ", Acceptable, Acceptable },
    { "1.5", Acceptable, Unreadable },
    { ".", Intermediate, Unreadable },
    { "-.5", Acceptable, Unreadable },
    { "3.", Acceptable, Unreadable },
    { "1e", Intermediate, Unreadable },
    { "1e-", Intermediate, Unreadable },
    { "1.0D3", Acceptable, Unreadable },
    { "2E+08", Acceptable, Unreadable },
    { "1e-400", Acceptable, Unreadable },
    { "1e308", Acceptable, Unreadable },
    { "1e309", Invalid, Unreadable },
    { "abc", Invalid, Invalid },
    { "e5", Invalid, Unreadable },
    // A comma or blank inside (in an integer also a point or an exponent): held while typed,
    // refused as a whole when the field is left.
    { "1 2", Unreadable, Unreadable },
    { "1,5", Unreadable, Unreadable },
    { "1,000", Unreadable, Unreadable },
    { ",", Unreadable, Unreadable },
    { "-1,5e3", Unreadable, Unreadable },
    { "1,5x", Invalid, Invalid },
    { "1.5.", Invalid, Unreadable },
    { "nan", Invalid, Invalid },
    { "inf", Invalid, Invalid },
    { "0x10", Invalid, Invalid },
    { "99999999999999999999", Acceptable, Invalid }, // beyond the 32-bit range
    { "2147483647", Acceptable, Acceptable },
    { "-2147483648", Acceptable, Acceptable },
    { "2147483648", Acceptable, Invalid },
    // A sign alone after the mantissa begins an exponent, as three-digit exponents are written.
    { "0.100000+101", Acceptable, Unreadable },
    { "-2.50000-120", Acceptable, Unreadable },
    { "1.5+", Intermediate, Unreadable },
    { "7-", Intermediate, Invalid },
    { "0.1+400", Invalid, Unreadable },
    { "1e+-5", Invalid, Unreadable },
    { "1+5+", Invalid, Invalid },
    { "+-1", Invalid, Invalid },
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyNumberText(c.text, true), c.real) << '"' << c.text << "\" as a real";
    EXPECT_EQ(ClassifyNumberText(c.text, false), c.integer) << '"' << c.text << "\" as an integer";
  }
  // A mantissa that would overflow once its exponent is complete is refused already.
  EXPECT_EQ(ClassifyNumberText(std::string(400, '9') + "e", true), Invalid);
}

// Each typed key that would make the text Invalid is dropped, then leaving completes the text: an
// unfinished exponent or lone sign is cut ("1e-" gives "1", "-" gives ""), and an Unreadable entry
// gives back the old text; "1e400" stops at "1e40" because the last 0 would pass the largest
// double.
TEST(NumberInputTest, LeavingAFieldCompletesItAndTypingSkipsRefusedKeys)
{
  const struct
  {
    const char* old;
    const char* typed;
    bool real;
    const char* result;
  } cases[] = {
    { "100.0000", "abc", true, "100.0000" }, // every key refused: the old text stays
    { "100.0000", "", true, "" },
    { "100.0000", "-1.5e", true, "-1.5" },
    { "7", "1e-", true, "1" },
    { "7", "-", true, "" },
    { "7", "12.5", false, "7" },
    { "7", "1e4", false, "7" },
    { "7", "x3y", false, "3" },
    { "7", "1e400", true, "1e40" },
    { "7", "0.1+400", true, "0.1+40" },
    { "7", "2147483648", false, "214748364" },
    // An entry with a comma or blank inside leaves the field as it was, as "abc" does.
    { "300.0000", "1,5", true, "300.0000" },
    { "400", "1,000", false, "400" },
    { "7", "1 5x", true, "7" },
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypeNumberText(c.old, c.typed, c.real), c.result)
      << '"' << c.typed << "\" typed over \"" << c.old << '"';
}

// Each test starts from ScriptedTest's set-up with dialog 600 open, shown and current.
class DialogInputScriptTest : public testing::ScriptedTest
{
protected:
  void SetUp() override
  {
    ScriptedTest::SetUp();
    RegisterAndOpen();
  }
};

// Every number a double field shows fits the format's width and reads back as the value shown
// (three-digit exponents; a value too wide for an F format with fewer decimals or in ES form),
// and the field, untouched, reads as the value put.
TEST_F(DialogInputScriptTest, DoubleFieldsShowNumbersThatFitAndReadBack)
{
  const char* formats = R"rc(
603 DIALOGEX 0, 0, 100, 100
BEGIN
    EDITTEXT        6301, 5, 5, 60, 10
    EDITTEXT        6302, 5, 20, 60, 10
    EDITTEXT        6303, 5, 35, 60, 10
    EDITTEXT        6304, 5, 50, 60, 10
    EDITTEXT        6305, 5, 65, 60, 10
    EDITTEXT        6306, 5, 80, 60, 10
END
)rc";
  std::string error;
  ASSERT_TRUE(RegisterDialogTemplates(formats,
                                      "[Fields]\n6301 double (G15.6)\n6302 double (ES15.5)\n"
                                      "6303 double (G12.4)\n6304 double (F10.4)\n6305 double\n"
                                      "6306 double (F12.1)\n",
                                      error))
    << error;
  WDialogSelect(603);
  // A three-digit exponent drops the E and keeps its sign ("0.100000+151"); F10.4 gives up
  // decimals to fit 123456.78901 (F10.3, ten characters) and 123456789.25 (F10.0), then turns to
  // ES10.3 for -1e20.
  const struct
  {
    int field;
    double value;
    const char* shown;
    double readBack;
  } cases[] = {
    { 6301, 1e150, "0.100000+151", 1e150 },
    { 6301, -1e300, "-0.100000+301", -1e300 },
    { 6302, 2.5e-120, "2.50000-120", 2.5e-120 },
    { 6303, 1e-99, "0.1000E-98", 1e-99 },
    { 6304, 123456.78901, "123456.789", 123456.789 },  // F10.3
    { 6304, 123456789.25, "123456789.", 123456789.0 }, // F10.0, as wide as the field
    { 6304, -1e20, "-1.000E+20", -1e20 },              // ES10.3
    { 6304, 0.5, "0.5000", 0.5 },
    { 6305, 1e100, "0.100000+101", 1e100 }, // the default format
    { 6306, 1e300, "1.000000+300", 1e300 }, // ES12.6
    { 6306, -1.2345678e300, "-1.23457+300", -1.23457e300 },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    WDialogPutDouble(c.field, c.value);
    EXPECT_EQ(WDialogGetString(c.field), c.shown);
    // Untouched, the field still shows the text put, so it reads as the exact value, while
    // ReadRealText of the shown text gives the rounded readBack, such as 123456.789.
    EXPECT_EQ(WDialogGetDouble(c.field), c.value);
    double typed = 0;
    EXPECT_TRUE(ReadRealText(c.shown, typed));
    EXPECT_EQ(typed, c.readBack);
  }
  WDialogUnload(603);
}

TEST_F(DialogInputScriptTest, TypedTextThatCanBecomeNoNumberIsRefused)
{
  WDialogPutDouble(6001, 100.0);
  WDialogPutInteger(6002, 50);
  WGridRows(6005, 2);
  // Cell (2, 1) is the double column of row 1, the cell Qt calls item (0, 1) in the view test.
  WGridPutCellDouble(6005, 2, 1, 0.25);
  script::Type(600, 6001, "abc");
  // Of the eleven nines only nine are kept, since a tenth would pass 2147483647; the 999999999
  // left is clamped to the range's 1000.
  script::Type(600, 6002, "99999999999");
  script::TypeCell(600, 6005, 2, 1, "x");
  script::Check([] {
    EXPECT_EQ(WDialogGetDouble(6001), 100.0) << "abc cannot be typed into a real field";
    EXPECT_EQ(WDialogGetInteger(6002), 1000) << "999999999 (no digit past the 32-bit range) clamps";
    EXPECT_EQ(WGridGetCellDouble(6005, 2, 1), 0.25);
  });
  // Typing nothing empties the field, which then reads -999.
  script::Type(600, 6001, "");
  script::Check([] { EXPECT_EQ(WDialogGetDouble(6001), -999) << "an empty field"; });
  script::StopHere();
  // The queued typing and checks play out while this endless KitWaitEvent loop runs, and the test
  // requires Run to return false for it.
  EXPECT_FALSE(script::Run([] {
    for (;;) {
      int type = EventNone;
      KitEvent event;
      KitWaitEvent(type, event);
    }
  }));
}

// Each key press queues a push-button event and returns whether a button could be pressed; the
// three queued events are then peeked off in order: Cancel 2, OK 1, then the page's own button
// 6102.
TEST_F(DialogInputScriptTest, EscapeAndEnterPressCancelTheFocusedOrTheDefaultButton)
{
  EXPECT_TRUE(UserPressEscape(601)) << "from the tab page too";
  EXPECT_TRUE(UserPressEnter(600, 600, 6001)) << "focus on a field: the default button";
  EXPECT_TRUE(UserPressEnter(600, 601, 6102)) << "focus on a push button: that button";
  const int expected[][2] = { { 2, 0 }, { 1, 0 }, { 6102, 0 } };
  for (const auto& e : expected) {
    int type = EventNone;
    KitEvent event;
    KitPeekEvent(type, event);
    EXPECT_EQ(type, EventPushButton);
    EXPECT_EQ(event.value1, e[0]);
    EXPECT_EQ(event.windowNumber, 0);
  }

  // With Cancel disabled and OK hidden, neither key presses anything; the queue is empty because
  // the peeks above took the earlier three.
  WDialogFieldState(2, FieldDisabled);
  WDialogFieldState(1, FieldHidden);
  EXPECT_FALSE(UserPressEscape(600)) << "a disabled Cancel cannot be pressed";
  EXPECT_FALSE(UserPressEnter(600, 0, 0)) << "nor a hidden default button";
  EXPECT_EQ(script::QueuedEvents(), 0);
}

// ---- The Qt view -------------------------------------------------------------------------------

class DialogInputViewTest : public ::testing::Test
{
protected:
  // KitInitialise clears what earlier tests left; root_ is null when the Qt view is not in use,
  // and the root window is made active before any widget is given focus or keys.
  void SetUp() override
  {
    KitInitialise();
    RegisterAndOpen();
    root_ = WindowWidget(0);
    ASSERT_NE(root_, nullptr) << "the Qt view is not in use";
    root_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root_));
  }
  void TearDown() override { KitInitialise(); }

  // Returns null, with a failure recorded, when the control does not exist or is not a W.
  template<class W>
  static W* Get(int controlId, int dialogId = 600)
  {
    auto* w = qobject_cast<W*>(WidgetOf(dialogId, controlId));
    EXPECT_NE(w, nullptr) << controlId;
    return w;
  }

  //! The events Qt has delivered so far, as (type, value1).
  static std::vector<std::pair<int, int>> TakeEvents()
  {
    // The 20 ms wait lets Qt deliver pending input first; each peek takes one event off the queue
    // until EventNone.
    QTest::qWait(20);
    std::vector<std::pair<int, int>> events;
    for (;;) {
      int type = EventNone;
      KitEvent event;
      KitPeekEvent(type, event);
      if (type == EventNone)
        return events;
      events.emplace_back(type, event.value1);
    }
  }

  QWidget* root_ = nullptr;
};

using EventList = std::vector<std::pair<int, int>>;

TEST_F(DialogInputViewTest, RealFieldRefusesLettersAndCompletesANumberWhenLeft)
{
  KitEnableEvent(EventFieldChanged, 1);
  WDialogPutDouble(6001, 100.0);
  auto* edit = Get<QLineEdit>(6001);
  edit->setFocus();
  edit->selectAll();
  // Every letter is refused, so the selected text stays and no change is reported.
  QTest::keyClicks(edit, "abc");
  EXPECT_EQ(edit->text(), "100.0000");
  EXPECT_EQ(WDialogGetDouble(6001), 100.0);
  EXPECT_EQ(TakeEvents(), EventList{}) << "nothing was typed";

  edit->selectAll();
  // "-2.5e" is held while typing; Tab leaves the field, cutting the unfinished exponent, and
  // reports one change.
  QTest::keyClicks(edit, "-2.5e");
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(edit->text(), "-2.5");
  EXPECT_EQ(WDialogGetDouble(6001), -2.5);
  EXPECT_EQ(TakeEvents(), (EventList{ { EventFieldChanged, 6001 } }));

  // A decimal comma is held while typed and refused with the whole entry when the field is
  // left: the field shows the text it had, as it does after "abc", never 15.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "1,5");
  EXPECT_EQ(edit->text(), "1,5");
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(edit->text(), "-2.5");
  EXPECT_EQ(WDialogGetDouble(6001), -2.5);

  // A point in a whole-number field is held and refused the same way; a letter is dropped.
  auto* integer = Get<QLineEdit>(6002);
  const QString before = integer->text();
  integer->setFocus();
  // The "x" is dropped as typed, while "1.5" is held until Tab refuses it and restores the earlier
  // text.
  QTest::keyClicks(integer, "1.5x");
  EXPECT_EQ(integer->text(), "1.5");
  QTest::keyClick(integer, Qt::Key_Tab);
  EXPECT_EQ(integer->text(), before);
}

TEST_F(DialogInputViewTest, EscapeCancelsAndEnterPressesTheDefaultOrFocusedButton)
{
  KitEnableEvent(EventFieldChanged, 1);
  auto* edit = Get<QLineEdit>(6001);
  edit->setFocus();
  // Escape in a field presses Cancel, id 2.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(TakeEvents(), (EventList{ { EventPushButton, 2 } }));

  QTest::keyClicks(edit, "7");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(TakeEvents(), (EventList{ { EventFieldChanged, 6001 }, { EventPushButton, 1 } }))
    << "the field is reported before OK";

  auto* page_edit = Get<QLineEdit>(6101, 601);
  page_edit->setFocus();
  // Enter and Escape on page 601 press OK and Cancel of its dialog 600.
  QTest::keyClick(page_edit, Qt::Key_Enter);
  QTest::keyClick(page_edit, Qt::Key_Escape);
  EXPECT_EQ(TakeEvents(), (EventList{ { EventPushButton, 1 }, { EventPushButton, 2 } }))
    << "keys on a tab page reach its dialog";

  auto* other = Get<QPushButton>(6006);
  other->setFocus();
  // Return on a focused push button presses that button, not the default OK.
  QTest::keyClick(other, Qt::Key_Return);
  auto* ok = Get<QPushButton>(1);
  ok->setFocus();
  QTest::keyClick(ok, Qt::Key_Return);
  EXPECT_EQ(TakeEvents(), (EventList{ { EventPushButton, 6006 }, { EventPushButton, 1 } }));
}

TEST_F(DialogInputViewTest, GridCellBeingEditedKeepsEnterAndTakesNumbersOnly)
{
  KitEnableEvent(EventFieldChanged, 1);
  WGridRows(6005, 2);
  WGridPutCellDouble(6005, 2, 1, 0.25);
  auto* table = Get<QTableWidget>(6005);
  table->setFocus();
  // Qt's row 0, column 1 is grid row 1 in the G12.5 double column.
  table->setCurrentCell(0, 1);
  table->editItem(table->item(0, 1));
  QTest::qWait(10);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "no cell editor";
  editor->selectAll();
  // "x" is refused, "0.5e" is held while editing, and Return ends the editing with the exponent
  // cut, giving 0.5.
  QTest::keyClicks(editor, "x0.5e");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(TakeEvents(), (EventList{ { EventFieldChanged, 6005 } }))
    << "Enter ended the editing only";
  EXPECT_EQ(WGridGetCellDouble(6005, 2, 1), 0.5);

  table->editItem(table->item(0, 1));
  QTest::qWait(10);
  editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "no cell editor";
  editor->selectAll();
  QTest::keyClicks(editor, "0,7");
  QTest::keyClick(editor, Qt::Key_Return);
  // Takes the events of the refused entry so they do not reach the final check.
  TakeEvents();
  EXPECT_EQ(WGridGetCellDouble(6005, 2, 1), 0.5) << "a decimal comma refuses the entry";
  EXPECT_EQ(table->item(0, 1)->text(), "0.5");

  // With no cell editor open, Return reaches the dialog and presses OK.
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(TakeEvents(), (EventList{ { EventPushButton, 1 } })) << "a grid not being edited";
}

} // namespace
} // namespace zolt::kit
