/*
 * Tests the parsing of resource scripts into dialog templates, the description files that add
 * settings to those templates, and the templates embedded in the program. ParseResourceScript
 * fills a map of Dialog values keyed by their numbers, and ApplyDialogDescription then changes one
 * of those dialogs in place, so the description tests parse first and describe after. Failing
 * input is checked both ways: the call returns false, and the error text names the line or the
 * offending item.
 */
#include "kit/resources.h"

#include <gtest/gtest.h>

namespace zolt::kit {
namespace {

// Dialog 200 has one control of each statement and class the parser accepts, and the edit field's
// style runs onto a second line. It also has a caption with doubled quotes inside a quoted string
// and a UTF-8 character in a caption. The MENU block must be skipped without error, so only
// dialogs 200 and 201 are expected, and 201 uses the older DIALOG keyword.
const char* kScript = R"rc(
#include "resource.h"
// A dialog with one control of each kind the parser knows.
200 DIALOGEX 0, 0, 120, 90
STYLE DS_SETFONT | WS_CHILD | NOT WS_VISIBLE
CAPTION "Test ""dialog"""
FONT 9, "Tahoma", 400, 0, 0x1
BEGIN
    LTEXT           "Left", 10, 1, 2, 30, 8
    RTEXT           "Angle (°)", 11, 1, 12, 30, 8
    GROUPBOX        " Box", 12, 0, 0, 100, 50
    PUSHBUTTON      "Go", 13, 40, 2, 20, 14, BS_BITMAP
    DEFPUSHBUTTON   "OK", 1, 60, 2, 20, 14
    AUTOCHECKBOX    "Tick", 14, 1, 20, 40, 10, BS_MULTILINE
    EDITTEXT        15, 1, 30, 40, 10, ES_READONLY |
                    ES_AUTOHSCROLL
    LISTBOX         16, 1, 40, 40, 30, LBS_EXTENDEDSEL | WS_VSCROLL
    LISTBOX         17, 50, 40, 40, 30
    COMBOBOX        18, 1, 70, 40, 60, CBS_DROPDOWNLIST | WS_VSCROLL
    COMBOBOX        19, 50, 70, 40, 60, CBS_DROPDOWN
    CONTROL         "", 20, "msctls_progress32", WS_BORDER, 1, 80, 90, 6
    CONTROL         "", 21, "Static", SS_BITMAP | SS_CENTERIMAGE, 95, 0, 20, 20
    CONTROL         "", 22, "ZoltGrid", WS_BORDER, 95, 20, 20, 20
    CONTROL         "Auto", 23, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 95, 40, 20, 10
    CONTROL         "", 24, "SysTabControl32", 0x0, 95, 50, 20, 20
    CONTROL         "", 25, "msctls_updown32", UDS_ARROWKEYS, 0, 0, 0, 0
END

1 MENU
BEGIN
    POPUP "File"
    BEGIN
        MENUITEM "Open", 40001
    END
END

201 DIALOG 0, 0, 50, 20
BEGIN
    EDITTEXT 30, 0, 0, 50, 10
END
)rc";

// Checks the size, caption, font, control kinds, alignment, flags read from styles, and one
// rectangle of the parsed dialog.
TEST(ResourceScriptTest, ParsesEveryControlKindWithRectanglesAndStyles)
{
  std::map<int, Dialog> dialogs;
  std::string error;
  ASSERT_TRUE(ParseResourceScript(kScript, dialogs, error)) << error;
  ASSERT_EQ(dialogs.size(), 2u);
  const Dialog& d = dialogs.at(200);
  EXPECT_EQ(d.width, 120);
  EXPECT_EQ(d.height, 90);
  // Each pair of doubled quotes inside the string becomes one quote in the caption.
  EXPECT_EQ(d.caption, "Test \"dialog\"");
  EXPECT_EQ(d.fontName, "Tahoma");
  EXPECT_EQ(d.fontPoints, 9);
  // There are 17 control lines and the up-down control on the last one is not counted, which
  // leaves 16.
  ASSERT_EQ(d.controls.size(), 16u); // the up-down arrows belong to their field

  struct Expected
  {
    int id;
    ControlKind kind;
  };
  // The same kind comes from different statements: LTEXT and RTEXT both give StaticText, and
  // DEFPUSHBUTTON gives PushButton like PUSHBUTTON. A generic CONTROL line is mapped by its class
  // name, as ids 20 to 24 show.
  const Expected kinds[] = {
    { 10, ControlKind::StaticText }, { 11, ControlKind::StaticText },
    { 12, ControlKind::GroupBox },   { 13, ControlKind::PushButton },
    { 1, ControlKind::PushButton },  { 14, ControlKind::CheckBox },
    { 15, ControlKind::TextField },  { 16, ControlKind::ListBox },
    { 17, ControlKind::ListBox },    { 18, ControlKind::DropDownList },
    { 19, ControlKind::ComboEdit },  { 20, ControlKind::ProgressBar },
    { 21, ControlKind::Picture },    { 22, ControlKind::Grid },
    { 23, ControlKind::CheckBox },   { 24, ControlKind::TabControl },
  };
  for (const Expected& e : kinds) {
    const Control* c = d.Find(e.id);
    ASSERT_NE(c, nullptr) << e.id;
    EXPECT_EQ(c->kind, e.kind) << e.id;
  }
  EXPECT_EQ(d.Find(11)->text, "Angle (\xB0)"); // UTF-8 in the file, Latin-1 in the model
  EXPECT_EQ(d.Find(11)->align, TextAlign::Right);
  EXPECT_TRUE(d.Find(1)->defaultButton);
  EXPECT_FALSE(d.Find(13)->defaultButton);
  EXPECT_TRUE(d.Find(15)->readOnlyStyle); // the style continued on the next line
  EXPECT_TRUE(d.Find(16)->multiSelection);
  EXPECT_FALSE(d.Find(17)->multiSelection);
  EXPECT_TRUE(d.Find(14)->multiLine);
  // The rectangle is kept in dialog units as written, with no scaling to pixels at parse time.
  const DialogRect r = d.Find(20)->rect;
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, 80);
  EXPECT_EQ(r.w, 90);
  EXPECT_EQ(r.h, 6);
  EXPECT_EQ(dialogs.at(201).Find(30)->kind, ControlKind::TextField);
}

// Each bad script must fail, and its error must contain the expected text. That text is the line
// number for faults inside a line, "no END" for a block that is never closed, "twice" for a
// repeated id, and the class name for an unknown class.
TEST(ResourceScriptTest, ReportsErrorsWithTheirLine)
{
  const struct
  {
    const char* name;
    const char* script;
    const char* line;
  } cases[] = {
    { "unknown statement", "5 DIALOGEX 0,0,10,10\nBEGIN\n  SLIDER 1,0,0,1,1\nEND\n", "line 3" },
    { "missing rectangle", "5 DIALOGEX 0,0,10,10\nBEGIN\n  LTEXT \"a\", 1, 0, 0\nEND\n", "line 3" },
    { "unterminated string", "5 DIALOGEX 0,0,10,10\nBEGIN\n  LTEXT \"a, 1\nEND\n", "line 3" },
    { "no END", "5 DIALOGEX 0,0,10,10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1\n", "no END" },
    { "duplicate id",
      "5 DIALOGEX 0,0,10,10\nBEGIN\nLTEXT \"a\",1,0,0,1,1\nLTEXT \"b\",1,0,0,1,1\nEND",
      "twice" },
    { "unknown class",
      "5 DIALOGEX 0,0,10,10\nBEGIN\nCONTROL \"\",1,\"Slider\",0,0,0,1,1\nEND",
      "Slider" },
  };
  for (const auto& c : cases) {
    std::map<int, Dialog> dialogs;
    std::string error;
    EXPECT_FALSE(ParseResourceScript(c.script, dialogs, error)) << c.name;
    EXPECT_NE(error.find(c.line), std::string::npos) << c.name << ": " << error;
  }
}

// A description may start with a semicolon comment line and has one section per kind of setting.
// Each line in a section starts with a control id, and the [Dialog] line names 22 as the control
// that takes up a resize.
TEST(DialogDescriptionTest, AppliesEverySection)
{
  std::map<int, Dialog> dialogs;
  std::string error;
  ASSERT_TRUE(ParseResourceScript(kScript, dialogs, error)) << error;
  Dialog& d = dialogs.at(200);
  const char* description = R"(; every section once
[Dialog]
0 22 0
[Fields]
15 double (F10.4)
[Ranges]
20 1 1000
[Checks]
14 1
[Menus]
18 3 2 "Dots" "Line" "Line & dots"
[Lengths]
18 4
[Colours]
15 white
[Fonts]
11 "Symbol" 9 400
[Tabs]
24 201 202
[Grids]
22 201 100
)";
  ASSERT_TRUE(ApplyDialogDescription(description, d, error)) << error;
  EXPECT_EQ(d.resizeControl, 22);
  // A "double" entry in [Fields] turns the plain text field into a DoubleField and keeps its
  // Fortran-style format string as written.
  EXPECT_EQ(d.Find(15)->kind, ControlKind::DoubleField);
  EXPECT_EQ(d.Find(15)->format, "(F10.4)");
  EXPECT_TRUE(d.Find(15)->whiteBackground);
  EXPECT_TRUE(d.Find(20)->hasRange);
  EXPECT_EQ(d.Find(20)->rangeMax, 1000);
  EXPECT_EQ(d.Find(14)->checked, 1);
  EXPECT_EQ(d.Find(18)->items, (std::vector<std::string>{ "Dots", "Line", "Line & dots" }));
  // The menu line "18 3 2" gives three items with the second one chosen, so option is numbered
  // from 1.
  EXPECT_EQ(d.Find(18)->option, 2);
  EXPECT_EQ(d.Find(18)->maxLength, 4);
  EXPECT_EQ(d.Find(11)->fontName, "Symbol");
  EXPECT_EQ(d.Find(24)->pages, (std::vector<int>{ 201, 202 }));
  // The first page listed in [Tabs] becomes the current page.
  EXPECT_EQ(d.Find(24)->currentPage, 201);
  EXPECT_EQ(d.Find(22)->templateDialog, 201);
  EXPECT_EQ(d.Find(22)->maxRows, 100);

  // A line naming a control that the dialog lacks makes the whole description fail.
  EXPECT_FALSE(ApplyDialogDescription("[Checks]\n99 1\n", d, error));
  EXPECT_NE(error.find("no control 99"), std::string::npos) << error;
  // The item count of 3 does not match the two quoted items, so the line is rejected.
  EXPECT_FALSE(ApplyDialogDescription("[Menus]\n18 3 1 \"a\" \"b\"\n", d, error));
  // Only known field types are accepted, so "float" is refused.
  EXPECT_FALSE(ApplyDialogDescription("[Fields]\n15 float\n", d, error));
}

// The program's own embedded scripts must have parsed with no error. Dialog 101 is checked by its
// counts, formats, flags, texts and one rectangle.
TEST(EmbeddedResourcesTest, MainDialogHasItsControlsAndDescription)
{
  EXPECT_EQ(ResourceErrors(), "");
  const Dialog* d = DialogTemplate(101);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->width, 270);
  EXPECT_EQ(d->height, 240);
  EXPECT_EQ(d->fontName, "MS Shell Dlg 2");
  EXPECT_EQ(d->fontPoints, 8);
  // The expected control count is written as a sum of three groups.
  EXPECT_EQ(d->controls.size(), 4u + 14u + 21u);
  EXPECT_TRUE(d->Find(1008)->multiSelection);
  EXPECT_TRUE(d->Find(1024)->multiSelection);
  EXPECT_EQ(d->Find(1010)->format, "(G15.5)");
  EXPECT_EQ(d->Find(1100)->format, "(F10.5)");
  EXPECT_TRUE(d->Find(1129)->whiteBackground);
  EXPECT_EQ(d->Find(1110)->rangeMax, 100);
  // The same byte is shown by the Qt view test as a label holding one character with this code.
  EXPECT_EQ(d->Find(1130)->text, "\xB1");
  EXPECT_TRUE(d->Find(1140)->defaultButton);
  EXPECT_EQ(d->Find(1147)->text, " Running...");
  const DialogRect exit = d->Find(1094)->rect;
  EXPECT_EQ(exit.x, 188);
  EXPECT_EQ(exit.y, 221);
  EXPECT_EQ(exit.w, 69);
  EXPECT_EQ(exit.h, 14);
}

} // namespace
} // namespace zolt::kit
