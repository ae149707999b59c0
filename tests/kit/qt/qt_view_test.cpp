// The Qt view, offscreen: widgets follow the model, and the user's actions become kit events.
#include "kit/qt/qt_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/script/kit_test_support.h"
#include "kit/resources.h"

namespace zolt::kit {
namespace {

// Dialog 500 holds one control of each kind the view tests use. Fields 5009 and 5010 are the same
// kind of edit field, but only 5009 is declared a file field in kDescription.
const char* kDialog = R"rc(
500 DIALOGEX 0, 0, 220, 140
CAPTION "Widgets"
FONT 8, "MS Shell Dlg 2", 400, 0, 0x1
BEGIN
    PUSHBUTTON      "Press", 5001, 150, 5, 60, 14
    LISTBOX         5002, 5, 5, 80, 50, LBS_EXTENDEDSEL | WS_VSCROLL
    EDITTEXT        5003, 5, 60, 80, 10
    AUTOCHECKBOX    "Tick", 5004, 5, 75, 60, 10
    COMBOBOX        5005, 100, 30, 60, 60, CBS_DROPDOWNLIST
    CONTROL         "", 5006, "msctls_progress32", 0, 5, 90, 200, 6
    LTEXT           "Caption", 5007, 100, 60, 60, 8
    CONTROL         "", 5008, "SysTabControl32", 0, 100, 75, 110, 60
    EDITTEXT        5009, 5, 100, 80, 10
    EDITTEXT        5010, 5, 115, 80, 10
END
)rc";

//! The two pages of tab control 5008, and 503 for a child window.
const char* kPages = R"rc(
501 DIALOGEX 0, 0, 100, 40
CAPTION "Page one"
BEGIN
    PUSHBUTTON      "On page", 5101, 5, 5, 40, 14
END
502 DIALOGEX 0, 0, 100, 40
CAPTION "Page two"
BEGIN
    EDITTEXT        5201, 5, 5, 40, 10
END
503 DIALOGEX 0, 0, 100, 40
BEGIN
    PUSHBUTTON      "OK", 1, 5, 5, 40, 14
END
)rc";

// 5003 becomes a double field shown with format F8.3. 5009 becomes a file-name field. The combo
// gets three items with the first chosen, and tab control 5008 gets pages 501 and 502.
const char* kDescription = R"(
[Fields]
5003 double (F8.3)
5009 file
[Menus]
5005 3 1 "Equal" "Random" "One takes all"
[Tabs]
5008 501 502
)";

class QtViewTest : public ::testing::Test
{
protected:
  // Pages 501 to 503 are registered before dialog 500, whose description names 501 and 502 as tab
  // pages. KitInitialise then clears what earlier tests left, and root window 0 is opened holding
  // dialog 500.
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(RegisterDialogTemplates(kPages, "", error)) << error;
    ASSERT_TRUE(RegisterDialogTemplates(kDialog, kDescription, error)) << error;
    KitInitialise();
    WindowOpen(SysMenuOn | MinButton | FixedSize,
               KIT_DEFAULT,
               KIT_DEFAULT,
               KIT_DEFAULT,
               KIT_DEFAULT,
               500,
               "Root");
    WDialogSelect(500);
    WDialogShow();
    root_ = WindowWidget(0);
    // A null widget here means some other view is active, and every later test would be
    // meaningless, so the fixture stops.
    ASSERT_NE(root_, nullptr) << "the Qt view is not in use";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_));
  }
  void TearDown() override
  {
    // The check below proves that reinitialising left no root window behind.
    KitInitialise(); // closes every window
    EXPECT_EQ(WindowWidget(0), nullptr);
  }

  // Finds control `controlId` of dialog `dialogId` as widget type W. qobject_cast gives null when
  // the widget has another type, and the failure then names the control.
  template<class W>
  W* Get(int controlId, int dialogId = 500)
  {
    auto* w = qobject_cast<W*>(WidgetOf(dialogId, controlId));
    EXPECT_NE(w, nullptr) << controlId;
    return w;
  }

  //! The next event, after letting Qt deliver what is pending.
  static KitEvent NextEvent()
  {
    // Polls the kit queue every 5 ms for up to 2000 ms. QTest::qWait keeps Qt's event loop running
    // in between, so signals from simulated input reach the kit. On timeout it records a failure
    // and returns the default event.
    int type = EventNone;
    KitEvent event;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) { // as QTRY_ does, for a function with a result
      KitPeekEvent(type, event);
      if (type != EventNone)
        return event;
      QTest::qWait(5);
    }
    ADD_FAILURE() << "no kit event arrived";
    return event;
  }

  QWidget* root_ = nullptr;
};

// The click comes back as a push-button event that carries the control id and root window 0.
TEST_F(QtViewTest, ClickOnAButtonGivesAPushButtonEvent)
{
  QTest::mouseClick(Get<QPushButton>(5001), Qt::LeftButton);
  const KitEvent e = NextEvent();
  EXPECT_EQ(e.type, EventPushButton);
  EXPECT_EQ(e.value1, 5001);
  EXPECT_EQ(e.windowNumber, 0);
}

TEST_F(QtViewTest, ListSelectionGivesAFieldChangedEventWhenSwitchedOn)
{
  const std::vector<std::string> items{ "R1", "R2", "R3" };
  // All zeros, so the list starts with nothing selected.
  const std::int32_t flags[] = { 0, 0, 0 };
  WDialogPutMenu(5002, items, flags);
  auto* list = Get<QListWidget>(5002);
  ASSERT_EQ(list->count(), 3);

  // With field-changed events off, this plain click must still update the model's selection but
  // queue nothing.
  QTest::mouseClick(
    list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  int type = EventNone;
  KitEvent event;
  QCoreApplication::processEvents();
  KitPeekEvent(type, event);
  EXPECT_EQ(type, EventNone) << "field-changed events are off";
  std::int32_t read[3] = {};
  WDialogGetMenu(5002, read);
  EXPECT_EQ(read[1], 1) << "the model follows the user's selection";

  KitEnableEvent(EventFieldChanged, 1);
  // The list allows extended selection, so a Ctrl-click on item 2 adds to item 1 and the model
  // reads {0, 1, 1}.
  QTest::mouseClick(list->viewport(),
                    Qt::LeftButton,
                    Qt::ControlModifier,
                    list->visualItemRect(list->item(2)).center());
  const KitEvent e = NextEvent();
  EXPECT_EQ(e.type, EventFieldChanged);
  EXPECT_EQ(e.value1, 5002);
  WDialogGetMenu(5002, read);
  EXPECT_EQ((std::vector<std::int32_t>(read, read + 3)), (std::vector<std::int32_t>{ 0, 1, 1 }));

  // The program's refill shows in the list without echoing as an event.
  const std::int32_t refill[] = { 1, 0 };
  // Flag 1 on "A" makes the refill select it. Since the program caused this change and not the
  // user, no event may follow.
  WDialogPutMenu(5002, std::vector<std::string>{ "A", "B" }, refill);
  EXPECT_EQ(list->count(), 2);
  EXPECT_TRUE(list->item(0)->isSelected());
  QCoreApplication::processEvents();
  KitPeekEvent(type, event);
  EXPECT_EQ(type, EventNone);
}

// Text typed into double field 5003 can be read at once, before the field is left. Pressing Return
// is what produces the field-changed event.
TEST_F(QtViewTest, TypedFieldIsReadAndReportedWhenLeft)
{
  KitEnableEvent(EventFieldChanged, 1);
  auto* edit = Get<QLineEdit>(5003);
  edit->setFocus();
  QTest::keyClicks(edit, "2.5");
  EXPECT_DOUBLE_EQ(WDialogGetDouble(5003), 2.5);
  QTest::keyClick(edit, Qt::Key_Return);
  const KitEvent e = NextEvent();
  EXPECT_EQ(e.type, EventFieldChanged);
  EXPECT_EQ(e.value1, 5003);

  // The F8.3 format from kDescription gives three decimals, so one third shows as "0.333".
  WDialogPutDouble(5003, 1.0 / 3.0);
  EXPECT_EQ(edit->text(), "0.333");
  WDialogPutString(5003, "");
  // An empty field reads back as -999.
  EXPECT_EQ(WDialogGetDouble(5003), -999);
}

// A file-name field and a window titled with a file name show the name's UTF-8 bytes decoded
// and take typed names without loss; other texts stay Latin-1.
TEST_F(QtViewTest, FileNamesAreTheFileSystemsBytesOtherTextsLatin1)
{
  // 5009 was declared a file field, so its text is taken as UTF-8. Plain field 5010 below maps
  // each byte to one character as Latin-1.
  const std::string folder = "donn\u00e9es/"; // UTF-8, as every narrow literal here
  auto* file = Get<QLineEdit>(5009);
  auto* plain = Get<QLineEdit>(5010);
  WDialogPutString(5009, folder);
  EXPECT_EQ(file->text(), QString::fromUtf8(folder));
  WDialogPutString(5010, "20 \260C"); // Latin-1 degree sign
  EXPECT_EQ(plain->text(), QString::fromUtf8("20 \u00b0C"));

  const QString typed = QString::fromUtf8("\u00fcn\u00ef \u03b2\u2013Td");
  file->setFocus();
  // The caret goes to the end without selecting, so the typed text is appended to the folder name
  // rather than replacing it.
  file->end(false);
  testing::TypeText(file, typed);
  // The file field returns the UTF-8 bytes of everything typed, including characters outside
  // Latin-1.
  EXPECT_EQ(WDialogGetString(5009), folder + typed.toUtf8().toStdString());
  plain->setFocus();
  plain->clear();
  testing::TypeText(plain, QString::fromUtf8("\u00e9"));
  EXPECT_EQ(WDialogGetString(5010), "\351"); // Latin-1

  // WindowFileTitle decodes its name as UTF-8, while WindowTitle keeps Latin-1.
  KitSelectWindow(0);
  WindowFileTitle(folder);
  EXPECT_EQ(root_->windowTitle(), QString::fromUtf8(folder));
  WindowTitle("\260");
  EXPECT_EQ(root_->windowTitle(), QString::fromUtf8("\u00b0"));

  // A message box that names a file: the name decoded, the rest Latin-1.
  QString shown;
  // The message box is modal, so the call below returns only after the box is accepted. This timer
  // fires every 10 ms inside the box's event loop, copies its text, and accepts it.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  answer.start(10);
  // Only the middle argument, the file name, is decoded as UTF-8, and the parts around it stay
  // Latin-1.
  WMessageBoxNamingFile("Cannot write file ", folder + "r\u00e9sultats.dat", "\n20 \260C", "Error");
  answer.stop();
  EXPECT_EQ(shown,
            QString::fromUtf8("Cannot write file donn\u00e9es/r\u00e9sultats.dat\n20 \u00b0C"));
}

TEST_F(QtViewTest, CheckBoxComboAndTabActionsGiveEvents)
{
  KitEnableEvent(EventFieldChanged, 1);
  KitEnableEvent(EventTabChanged, 1);
  auto* box = Get<QCheckBox>(5004);
  // x = 6 lands on the indicator, so the click toggles the box.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); // on its indicator
  KitEvent e = NextEvent();
  EXPECT_EQ(e.type, EventFieldChanged);
  EXPECT_EQ(e.value1, 5004);
  EXPECT_EQ(WDialogGetCheckBox(5004), 1);

  auto* combo = Get<QComboBox>(5005);
  // The description chose option 1, so the first item shows.
  EXPECT_EQ(combo->currentText(), "Equal");
  combo->setCurrentIndex(1); // as choosing in its drop-down list does
  e = NextEvent();
  EXPECT_EQ(e.type, EventFieldChanged);
  EXPECT_EQ(e.value1, 5005);
  // Combo index 1 reads back as menu option 2, because the model counts from 1.
  EXPECT_EQ(WDialogGetMenu(5005), 2);

  auto* tabs = Get<QTabWidget>(5008);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "Page two");
  tabs->setCurrentIndex(1); // as a click on the tab does
  e = NextEvent();
  EXPECT_EQ(e.type, EventTabChanged);
  EXPECT_EQ(e.value1, 5008);
  // value2 carries the dialog number of the page now shown, not the tab index.
  EXPECT_EQ(e.value2, 502);
  EXPECT_EQ(WDialogGetTab(5008), 502);
}

// Hidden and disabled are kept apart: a hidden widget stays enabled, and a disabled one stays
// visible. Read-only keeps the field enabled.
TEST_F(QtViewTest, FieldStatesHideShowAndGreyWidgets)
{
  QWidget* button = Get<QPushButton>(5001);
  EXPECT_TRUE(button->isVisible());
  WDialogFieldState(5001, FieldHidden);
  EXPECT_FALSE(button->isVisible());
  EXPECT_TRUE(button->isEnabled()) << "hidden, not greyed";
  WDialogFieldState(5001, FieldEnabled);
  EXPECT_TRUE(button->isVisible());
  WDialogFieldState(5001, FieldDisabled);
  EXPECT_TRUE(button->isVisible());
  EXPECT_FALSE(button->isEnabled());

  auto* edit = Get<QLineEdit>(5003);
  WDialogFieldState(5003, FieldReadOnly);
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_TRUE(edit->isReadOnly());

  WDialogRangeProgressBar(5006, 0, 10);
  WDialogPutProgressBar(5006, 4);
  EXPECT_EQ(Get<QProgressBar>(5006)->value(), 4);
  WDialogPutString(5007, "New caption");
  EXPECT_EQ(Get<QLabel>(5007)->text(), "New caption");
}

TEST_F(QtViewTest, CloseBoxGivesACloseRequestAndKeepsTheWindow)
{
  // The width is KIT_DEFAULT and the height is 300. The window takes the width of its dialog 503
  // and stays hidden until WDialogShow.
  const int child = WindowOpenChild(519, 40, 40, KIT_DEFAULT, 300, 503, "Child");
  QWidget* top = WindowWidget(child);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->height(), 300);
  EXPECT_EQ(top->width(), WidgetOf(503, 0)->width()) << "the dialog's own width";
  EXPECT_FALSE(top->isVisible()) << "shown with its dialog";
  WDialogShow();
  EXPECT_TRUE(top->isVisible());
  // A user's close of either window only queues EventCloseRequest with that window's number. The
  // window stays open until the program calls WindowCloseChild.
  top->close();
  KitEvent e = NextEvent();
  EXPECT_EQ(e.type, EventCloseRequest);
  EXPECT_EQ(e.windowNumber, child);
  EXPECT_TRUE(top->isVisible()) << "only the program closes windows";
  WindowCloseChild(child);
  EXPECT_EQ(WindowWidget(child), nullptr);

  root_->close();
  e = NextEvent();
  EXPECT_EQ(e.type, EventCloseRequest);
  EXPECT_EQ(e.windowNumber, 0);
}

// Recomputes the scaling: base_x is the average width of the 52 letters, halved with rounding, and
// base_y is the font height. For example, an advance of 312 gives 312 / 26 = 12, then (12 + 1) / 2
// = 6. Button x = 150 du is then (900 + 2) / 4 = 225 px, and with base_y = 13 a height of 14 du is
// (182 + 4) / 8 = 23 px.
TEST_F(QtViewTest, DialogUnitsScaleByTheDialogFontAndWindowInfoReportsPixels)
{
  const QFontMetrics metrics(WidgetOf(500, 0)->font());
  const int base_x =
    (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) /
    2;
  const int base_y = metrics.height();
  const QRect button = Get<QPushButton>(5001)->geometry();
  EXPECT_EQ(button.x(), (150 * base_x + 2) / 4);
  EXPECT_EQ(button.width(), (60 * base_x + 2) / 4);
  EXPECT_EQ(button.height(), (14 * base_y + 4) / 8);
  // KitWindowInfo reports the root window's client size in pixels, scaled from the 220 × 140 du of
  // dialog 500.
  KitSelectWindow(0);
  EXPECT_EQ(KitWindowInfo(InfoWidth), (220 * base_x + 2) / 4);
  EXPECT_EQ(KitWindowInfo(InfoHeight), (140 * base_y + 4) / 8);
  EXPECT_EQ(root_->windowTitle(), "Root");
}

TEST_F(QtViewTest, MainDialogShowsItsImageOnTheAboutButton)
{
  // The embedded main dialog 101 is loaded into child window 519. Putting image 2005 on button
  // 1090 replaces its text with an icon.
  WDialogLoad(101);
  const int child = WindowOpenChild(519, 0, 0, 101, "Main");
  WDialogSelect(101);
  WDialogPutImage(1090, 2005);
  WDialogShow();
  auto* about = Get<QPushButton>(1090, 101);
  EXPECT_FALSE(about->icon().isNull());
  EXPECT_TRUE(about->text().isEmpty());
  auto* plus_minus = Get<QLabel>(1130, 101);
  // The label's one Latin-1 byte in the model becomes the Qt character with the same code.
  EXPECT_EQ(plus_minus->text(), QString(QChar(0xB1)));
  WindowCloseChild(child);
}

} // namespace
} // namespace zolt::kit
