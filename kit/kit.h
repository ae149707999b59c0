//! \file The GUI kit: windows, dialogs and their controls, events, message boxes, file
//! selection, grids and the clock, addressed by the numeric identifiers of the resources.
//!
//! Every operation reads and writes the kit model (kit/kit_model.h). With a QApplication and
//! no script the Qt view (kit/qt/qt_view.h) shows the model as widgets and turns the user's
//! actions into kit events; in the headless scripted mode (kit/script/kit_script.h) a test
//! script answers every wait. Texts are 8-bit (Latin-1), like the program's fixed-length
//! texts; file names (file fields of the descriptions, WSelectFile, WindowFileTitle) are the
//! bytes of the file system's encoding, passed as they are.
#ifndef ZOLT_KIT_KIT_H
#define ZOLT_KIT_KIT_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/fixed_text.h"
#include "text/number_format.h"

namespace zolt::kit {

// ---- Types -------------------------------------------------------------------------------

//! Event types. Menu select, push button, expose, resize and close request are always
//! reported; field changed, tab changed and frame mouse-down only while KitEnableEvent has
//! switched them on.
enum KitEventType : int
{
  EventNone = 0,            //!< KitPeekEvent found nothing
  EventMenuSelect = 2,      //!< value1 menu item id
  EventPushButton = 3,      //!< value1 button id
  EventExpose = 7,          //!< a window must be repainted
  EventResize = 8,          //!< value1 width, value2 height of the client area [px]
  EventCloseRequest = 9,    //!< the user asked to close windowNumber
  EventFieldChanged = 10,   //!< value1 the changed field, value2 the field that has the focus
  EventTabChanged = 11,     //!< value1 the tab control, value2 the dialog id of the new page
  EventFrameMouseDown = 12, //!< value1, value2: position in the window [px]
};

//! One event of the queue.
struct KitEvent
{
  int type = EventNone;
  int windowNumber = 0; //!< 0 is the root window
  int value1 = 0;
  int value2 = 0;
};

//! States of a control (WDialogFieldState). Hidden controls are not shown at all.
enum FieldStateCode : int
{
  FieldDisabled = 0,
  FieldEnabled = 1,
  FieldReadOnly = 2,
  FieldHidden = 3,
};

//! Window flags of WindowOpen and WindowOpenChild (they add up: 519 = 512 + 4 + 2 + 1).
enum WindowFlag : int
{
  SysMenuOn = 1,      //!< system menu with its close box
  MinButton = 2,      //!< minimise box
  MaxButton = 4,      //!< maximise box
  FixedSize = 64,     //!< the user cannot resize the window
  EditorWindow = 128, //!< a window that hosts the text editor
  AlwaysOnTop = 512,  //!< stays above the root window
};

//! KitWindowInfo items.
enum WindowInfoItem : int
{
  InfoWidth = 1,  //!< client width [px]
  InfoHeight = 2, //!< client height [px]
  InfoLeft = 5,   //!< left edge on the screen [px]
  InfoTop = 6,    //!< top edge on the screen [px]
};

//! A position or size left to the kit.
constexpr int KIT_DEFAULT = -1;
//! What an empty or unreadable numeric field reads as.
constexpr int EMPTY_NUMBER = -999;
//! Format of double fields whose description gives none.
constexpr const char* DEFAULT_DOUBLE_FORMAT = "(G13.6)";

// ---- Windows -----------------------------------------------------------------------------

//! Resets the kit: no window, no dialog, an empty event queue, optional event types off.
//! `settingsName` is accepted for compatibility and not used.
void KitInitialise(std::string_view settingsName = "");
//! Closes every window and releases the Qt view; the program calls it before its
//! QApplication ends.
void KitShutdown();
//! Opens the root window (number 0) with dialog `dialogId` (0: none) as its content. x, y,
//! width and height may be KIT_DEFAULT; the size then is the dialog's. Makes it current.
void WindowOpen(int flags,
                int x,
                int y,
                int width,
                int height,
                int dialogId,
                std::string_view title);
//! Opens a child window hosting dialog `dialogId` (0: none, e.g. for the text editor) at
//! screen position x, y; returns its number (1 upward). Width and height as for WindowOpen.
//! The new window becomes current; the dialog is loaded when it is not.
int WindowOpenChild(int flags,
                    int x,
                    int y,
                    int width,
                    int height,
                    int dialogId,
                    std::string_view title);
//! As above with the size of the dialog.
int WindowOpenChild(int flags, int x, int y, int dialogId, std::string_view title);
//! Closes child window `windowNumber` and unloads the dialog it hosts; the root window
//! becomes current. Closing window 0 or a closed window does nothing.
void WindowCloseChild(int windowNumber);
//! Title of the current window.
void WindowTitle(std::string_view title);
//! Title of the current window that is a file name: the bytes of the file system's encoding,
//! shown decoded (other titles are Latin-1).
void WindowFileTitle(std::string_view fileName);
//! Makes window `windowNumber` current (for KitWindowInfo and WindowTitle).
void KitSelectWindow(int windowNumber);
//! Geometry of the current window, by WindowInfoItem; 0 for other items.
int KitWindowInfo(int item);

// ---- Dialogs -----------------------------------------------------------------------------
// Every control operation works on the current dialog (WDialogSelect) and ignores an id the
// dialog does not hold.

//! Loads dialog `dialogId` (and the dialogs of its tab pages) afresh from the resources and
//! makes it current. A dialog that is loaded already is reset to its resource state and
//! keeps its window.
void WDialogLoad(int dialogId);
//! Makes dialog `dialogId` current, loading it when it is not loaded.
void WDialogSelect(int dialogId);
//! Shows the current dialog; `mode` (none, 1 modal in effect, 3 modeless) does not change
//! how it is shown: every loop of the program waits on the same queue.
void WDialogShow(int mode = 0);
//! Unloads the current dialog (or `dialogId`).
void WDialogUnload();
void WDialogUnload(int dialogId);
//! Caption of the current dialog.
void WDialogTitle(std::string_view title);
//! State of control `id`: FieldDisabled, FieldEnabled, FieldReadOnly or FieldHidden.
void WDialogFieldState(int id, int state);
//! Gives control `id` the input focus.
void WDialogSetField(int id);
//! Dialog id of the page that tab control `tabId` shows.
int WDialogGetTab(int tabId);

//! Text of an edit field, the caption of a static text, button, check box or group box.
void WDialogPutString(int id, std::string_view text);
template<std::size_t N>
void WDialogPutString(int id, const text::FixedText<N>& text)
{
  WDialogPutString(id, text.Trimmed());
}
//! Text of an edit field (the caption of other controls; a combo's edit text).
std::string WDialogGetString(int id);

//! Integer fields: the value in decimal digits. Get gives EMPTY_NUMBER for an empty or
//! unreadable field, and clamps to the field's range from the description.
void WDialogPutInteger(int id, std::int64_t value);
int WDialogGetInteger(int id);
//! WDialogGetInteger before the field's range applies: the value as typed.
int WDialogGetTypedInteger(int id);
//! Double fields: the value rendered by the field's format descriptor (DEFAULT_DOUBLE_FORMAT
//! when the description gives none), without surrounding blanks; a value too wide for the
//! descriptor's width is shown in that width all the same (text::FormatRealToFit), never as
//! asterisks. Get gives the value put while the field still shows the text it was put with
//! (a finite value), so a field the user did not change keeps the exact value; else it reads
//! the shown text, three-digit exponents without a letter included ("0.100000+101"):
//! EMPTY_NUMBER for an empty or unreadable field.
void WDialogPutDouble(int id, double value);
double WDialogGetDouble(int id);

//! Check boxes: 1 ticked, 0 not.
void WDialogPutCheckBox(int id, int checked);
int WDialogGetCheckBox(int id);

//! Items of a list box or combo, with `selected` (from 1; 0 none) the selected item.
void WDialogPutMenu(int id, std::span<const std::string> items, int selected);
//! Items of a multi-selection list with one 0/1 selection flag per item.
void WDialogPutMenu(int id,
                    std::span<const std::string> items,
                    std::span<const std::int32_t> flags);
//! The same from fixed texts: `items` and `flags` point to item 1 of the caller's arrays.
template<std::size_t N>
void WDialogPutMenu(int id, const text::FixedText<N>* items, int count, const std::int32_t* flags)
{
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i)
    texts.push_back(items[i].Trimmed());
  WDialogPutMenu(id, texts, std::span<const std::int32_t>(flags, count > 0 ? count : 0));
}
//! Selected item of a combo or single-selection list (from 1; 0 none).
int WDialogGetMenu(int id);
//! Selection of a multi-selection list: one 0/1 flag per item into flags[0], flags[1], ...
//! (at most flags.size(); entries beyond the list's items are left as they are).
void WDialogGetMenu(int id, std::span<std::int32_t> flags);
//! Selects item `item` (from 1) of a combo or list (only that item in a multi-selection list).
void WDialogPutOption(int id, int item);
//! Current item of a combo or single-selection list, as WDialogGetMenu(id).
int WDialogGetOption(int id);

//! Progress bars: range and value.
void WDialogRangeProgressBar(int id, int minimum, int maximum);
void WDialogPutProgressBar(int id, int value);

//! Puts bitmap resource `imageId` on a push button or picture field.
void WDialogPutImage(int id, int imageId);

// ---- Grids -------------------------------------------------------------------------------
// Columns come from the grid's column template dialog; rows and columns count from 1.

//! Number of rows, raised to 1 and cut to the grid's maximum.
void WGridRows(int id, int rows);
void WGridPutCellString(int id, int column, int row, std::string_view text);
//! The value rendered by the column's format (its template control's format), as in a double
//! field.
void WGridPutCellDouble(int id, int column, int row, double value);
//! The cell's value, as a double field's: the value put while the cell still shows its text;
//! EMPTY_NUMBER for an empty or unreadable cell.
double WGridGetCellDouble(int id, int column, int row);
std::string WGridGetCellString(int id, int column, int row);
void WGridClearCell(int id, int column, int row);

// ---- Events ------------------------------------------------------------------------------

//! Waits for the next event and takes it from the queue.
void KitWaitEvent(int& type, KitEvent& event);
//! Takes the next event when one is pending; type EventNone otherwise. Never waits.
void KitPeekEvent(int& type, KitEvent& event);
//! Switches the reporting of event type `type` on (1) or off (0). Only field changed, tab
//! changed and frame mouse-down can be switched.
void KitEnableEvent(int type, int on);

// ---- Services ----------------------------------------------------------------------------

//! Message box with an OK button and no icon (`buttons`, `icon` and `defaultButton` as the
//! program passes them: 0, 0, 1). Returns when the user has confirmed it.
void WMessageBox(int buttons,
                 int icon,
                 int defaultButton,
                 std::string_view message,
                 std::string_view title);
//! Message box as WMessageBox whose text names a file: `before`, then `fileName` (the bytes
//! of the file system's encoding, shown decoded as file names are elsewhere), then `after`;
//! `before`, `after` and `title` are Latin-1 like every other text.
void WMessageBoxNamingFile(std::string_view before,
                           std::string_view fileName,
                           std::string_view after,
                           std::string_view title);
//! Open-type file dialog. `filter` pairs descriptions and patterns separated by '|'
//! ("Data files (*.dat)|*.dat|All files (*.*)|*.*|"). `name` is the starting and the chosen
//! file; returns false (name unchanged) when the user cancelled.
bool WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title);

//! Local time of day.
void KitLocalTime(int& hours, int& minutes, int& seconds, int& milliseconds);
//! "hh:mm:ss", two digits each with a leading zero; a part outside 0..99 gives "**".
std::string KitFormatTime(int hours, int minutes, int seconds);

using text::IDoubleToString;
using text::IntegerToString;

} // namespace zolt::kit

#endif
