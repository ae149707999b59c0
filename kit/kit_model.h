//! \file The kit model: windows, loaded dialogs with their controls, the current window and
//! dialog, the enabled event types and the event queue. Backend-independent; the Qt view and
//! the test scripts read it, and user actions change it through the functions below.
#ifndef ZOLT_KIT_KIT_MODEL_H
#define ZOLT_KIT_KIT_MODEL_H

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"

class QImage;

namespace zolt::kit {

struct Editor; // kit/text_editor.h

// ---- Types -------------------------------------------------------------------------------

enum class ControlKind
{
  StaticText,
  GroupBox,
  PushButton,
  CheckBox,
  TextField,    //!< edit field holding text
  IntegerField, //!< edit field holding an integer, with an optional range
  DoubleField,  //!< edit field holding a real, rendered by its format
  SpinField,    //!< integer field with up and down arrows
  ListBox,
  DropDownList, //!< combo without edit field
  ComboEdit,    //!< combo with an edit field
  ProgressBar,
  TabControl,
  Grid,
  Picture,
};

//! Rectangle in dialog units.
struct DialogRect
{
  int x = 0, y = 0, w = 0, h = 0;
};

enum class TextAlign
{
  Left,
  Right,
  Centre,
};

//! One column of a grid, from a control of its column template dialog.
struct GridColumn
{
  std::string caption;
  int width = 40; //!< [dialog units]
  ControlKind kind = ControlKind::TextField;
  std::string format; //!< double columns
  bool readOnly = false;
  int height = 14; //!< [dialog units] height of the template's control: the row height
};

//! A finite real put into a double field or grid cell, with the text it was shown as. While
//! the field still shows that text it reads as the value itself, not as the rounded text.
struct PutReal
{
  std::string text;
  double value = 0;
};

struct Control
{
  int id = 0;
  ControlKind kind = ControlKind::StaticText;
  DialogRect rect;
  std::string text; //!< caption, or the text of an edit field or combo edit
  int state = FieldEnabled;

  // Styles from the resource script.
  bool defaultButton = false;
  bool multiSelection = false; //!< list box with extended selection
  bool readOnlyStyle = false;  //!< edit field created read-only
  bool fileName = false;       //!< text field of a file name: the file system's bytes
  bool multiLine = false;
  TextAlign align = TextAlign::Left;

  // Description settings.
  std::string format; //!< double fields
  bool hasRange = false;
  int rangeMin = 0, rangeMax = 100;
  int maxLength = 0; //!< 0: no limit
  bool whiteBackground = false;
  std::string fontName; //!< empty: the dialog's font
  int fontPoints = 0;
  int fontWeight = 400;

  // Values.
  std::optional<PutReal> putReal; //!< double fields
  int checked = 0;
  std::vector<std::string> items;
  std::vector<std::int32_t> selected; //!< one 0/1 flag per item
  int option = 0;                     //!< current item from 1 (combos, single lists); 0 none
  int progress = 0;
  int imageId = 0;
  std::shared_ptr<const QImage> picture; //!< a picture field's copy of a bitmap (WBitmapPut)

  // Tab control: page dialog ids and the page shown.
  std::vector<int> pages;
  int currentPage = 0;

  // Grid.
  int templateDialog = 0;
  int maxRows = 1000;
  int rows = 1;
  std::vector<GridColumn> columns;
  std::vector<std::vector<std::string>> cells;     //!< [row - 1][column - 1]
  std::map<std::pair<int, int>, PutReal> putCells; //!< by (column, row): double cells' reals

  //! True when the grid has cell (`column`, `row`), both from 1.
  bool HasCell(int column, int row) const;
};

struct Dialog
{
  int id = 0;
  int width = 0, height = 0; //!< [dialog units]
  std::string caption;
  std::string fontName = "MS Shell Dlg 2";
  int fontPoints = 8;
  int resizeControl = 0; //!< control that takes up a change of the window's size
  std::vector<Control> controls;

  int hostWindow = -1;  //!< window hosting the dialog, -1 none
  int parentDialog = 0; //!< for a tab page: the dialog holding the tab control
  int parentTab = 0;    //!< for a tab page: the tab control
  bool shown = false;
  int focus = 0; //!< control with the input focus

  Control* Find(int controlId);
  const Control* Find(int controlId) const;
};

struct Window
{
  int number = 0;
  int flags = 0;
  int x = KIT_DEFAULT, y = KIT_DEFAULT;          //!< [px] screen position
  int width = KIT_DEFAULT, height = KIT_DEFAULT; //!< [px] client size
  std::string title;
  bool titleIsFileName = false; //!< the title is a file name (WindowFileTitle)
  int dialogId = 0;
  bool defaultPosition = false;   //!< the kit chose x, y
  bool defaultWidth = false;      //!< the width is the dialog's
  bool defaultHeight = false;     //!< the height is the dialog's
  std::shared_ptr<Editor> editor; //!< the text editor it shows (WEditFile), or none
};

//! The whole kit state.
struct Model
{
  std::map<int, Window> windows; //!< open windows by number
  std::map<int, Dialog> dialogs; //!< loaded dialogs by id
  int currentWindow = 0;
  int currentDialog = 0;
  bool enabled[16] = {}; //!< optional event types switched on
  std::deque<KitEvent> queue;
};

// ---- Functions ---------------------------------------------------------------------------

//! The one model of the process.
Model& TheModel();

const Dialog* FindDialog(int dialogId);
const Control* FindControl(int dialogId, int controlId);
//! The text a control shows: a single-selection list's current item (empty when there is
//! none), else its text (edit field, caption, combo edit).
std::string ShownText(const Control& c);
//! For the view: changes a control's text while the user is typing, without an event.
void UserEditText(int dialogId, int controlId, const std::string& text);
//! Number of the window that shows dialog `dialogId` (a tab page: its parent's window); -1.
int WindowOfDialog(int dialogId);

//! True when the user can reach the control: its dialog is shown in an open window (a tab page
//! only while its tab shows it) and the control is not hidden. With `forInput` it must also
//! be enabled (not disabled or read-only).
bool UserCanReach(int dialogId, int controlId, bool forInput);

//! Appends an event unless its type is switched off.
void PostEvent(const KitEvent& event);
bool EventTypeEnabled(int type);

// What a user's action does to the model, shared by the Qt view and the scripts. Each changes
// the control's value and posts the event the action gives (field changed, tab changed).
void UserSetText(int dialogId, int controlId, const std::string& text);
void UserSetCheck(int dialogId, int controlId, int checked);
void UserSetSelection(int dialogId, int controlId, const std::vector<std::int32_t>& flags);
void UserSetOption(int dialogId, int controlId, int item);
void UserSetTab(int dialogId, int controlId, int pageDialogId);
void UserSetCell(int dialogId, int controlId, int column, int row, const std::string& text);
void UserPushButton(int dialogId, int controlId);
//! A field-changed event for a field that was already updated by UserEditText; `focus` is the
//! control that has the focus now.
void UserLeftField(int dialogId, int controlId, int focus);
//! A click on push button `controlId` of `dialogId`: its push-button event, when the user can
//! reach the button (shown, enabled, in an open window); false otherwise.
bool UserClickButton(int dialogId, int controlId);
//! The Escape key in dialog `dialogId` or one of its tab pages: the push-button event of the
//! dialog's button 2 (Cancel). False when the dialog has no such button the user can reach.
bool UserPressEscape(int dialogId);
//! The Enter key in dialog `dialogId` or one of its tab pages, with the focus on control
//! `focusControl` of dialog `focusDialog` (0: none): the push-button event of that control
//! when it is a push button, else of the dialog's default button. False when there is none
//! the user can reach.
bool UserPressEnter(int dialogId, int focusDialog, int focusControl);

//! Geometry of dialogs without a Qt view: dialog units to pixels with the base units of an
//! 8-point dialog font (6 x 13 pixels).
int HeadlessPixelsX(int dialogUnits);
int HeadlessPixelsY(int dialogUnits);

} // namespace zolt::kit

#endif
