/*
 * Keeps the whole state of the kit in one model (open windows, dialogs copied from their
 * templates, their controls and a queue of events) and passes every visible change on to a
 * backend. The backend is a script set by SetBackend, else the Qt view created by KitInitialise,
 * else a fallback that only writes to stderr and aborts on a wait. Program calls (WDialog…,
 * WGrid…) act on the current dialog, which OpenWindow, WDialogLoad and WDialogSelect set, and then
 * notify the backend. The User… functions are what a view or script calls for user input: they
 * change the model and post events, which KitWaitEvent and KitPeekEvent take in order.
 */
#include "kit/kit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <QApplication>

#include "kit/kit_backend.h"
#include "kit/kit_model.h"
#include "kit/number_input.h"
#include "kit/qt/qt_view.h"
#include "kit/resources.h"

namespace zolt::kit {

namespace {

//! Without a display and without a script nothing can answer a wait.
class NoDisplay : public Backend
{
public:
  // Only reached when the queue is empty; with no display and no script nothing could ever post an
  // event, so the process aborts instead of waiting forever.
  void Wait() override
  {
    std::fprintf(stderr, "zolt kit: KitWaitEvent with no display and no script\n");
    std::abort();
  }
  // Does nothing, so KitPeekEvent returns an empty event whenever the queue is empty.
  void Peek() override {}
  void MessageBox(std::string_view message, std::string_view title) override
  {
    // Message boxes become one line on stderr, the title first, then the message.
    std::fprintf(stderr,
                 "%.*s: %.*s\n",
                 static_cast<int>(title.size()),
                 title.data(),
                 static_cast<int>(message.size()),
                 message.data());
  }
  // No file is ever chosen; `name` is not touched.
  bool SelectFile(std::string_view, int, std::string&, std::string_view) override { return false; }
};

// Returned by CurrentBackend when neither a script is installed nor a view has been chosen.
NoDisplay no_display;
Backend* installed = nullptr;    // a script, set by SetBackend
// Dropped at the start of each KitInitialise and by KitShutdown.
std::unique_ptr<Backend> chosen; // chosen by KitInitialise

// Null when no dialog of that id is loaded.
Dialog* MutableDialog(int dialogId)
{
  Model& m = TheModel();
  const auto it = m.dialogs.find(dialogId);
  return it == m.dialogs.end() ? nullptr : &it->second;
}

Control* MutableControl(int dialogId, int controlId)
{
  Dialog* d = MutableDialog(dialogId);
  return d == nullptr ? nullptr : d->Find(controlId);
}

// Null when the current dialog is not loaded or has no control of that id.
Control* CurrentControl(int id)
{
  return MutableControl(TheModel().currentDialog, id);
}

// Lets the backend show a control's new state; it runs after the model has changed.
void Changed(int id)
{
  CurrentBackend().ControlChanged(TheModel().currentDialog, id);
}

void CellChanged(int id, int column, int row)
{
  CurrentBackend().GridCellChanged(TheModel().currentDialog, id, column, row);
}

// The control kinds that hold items; WDialogPutMenu and WDialogPutOption ignore every other kind.
bool IsList(ControlKind k)
{
  return k == ControlKind::ListBox || k == ControlKind::DropDownList || k == ControlKind::ComboEdit;
}

//! Item `item` (from 1) alone selected, and a combo edit shows its text; none when out of range.
void SelectOnly(Control& c, int item)
{
  // `selected` is rebuilt to the item count on each call, so it stays in step with `items`. With 3
  // items, item 2 gives selected {0,1,0} and option 2; item 5 or 0 gives {0,0,0} and option 0.
  c.selected.assign(c.items.size(), 0);
  c.option = item >= 1 && item <= static_cast<int>(c.items.size()) ? item : 0;
  if (c.option != 0) {
    c.selected[c.option - 1] = 1;
    if (c.kind == ControlKind::ComboEdit)
      c.text = c.items[c.option - 1];
  }
}

//! The items whose flag is non-zero selected; the first of them is the current item.
void SelectByFlags(Control& c, std::span<const std::int32_t> flags)
{
  // Flags {0,1,1} over 4 items give selected {0,1,1,0} and option 2; missing flags leave items
  // unselected and extra flags are ignored.
  c.selected.assign(c.items.size(), 0);
  c.option = 0;
  for (std::size_t i = 0; i < c.items.size() && i < flags.size(); ++i) {
    c.selected[i] = flags[i] != 0;
    if (c.selected[i] && c.option == 0)
      c.option = static_cast<int>(i) + 1;
  }
}

//! Edit fields that take numbers only, and whether a real.
bool IsNumberField(const Control& c, bool& real)
{
  // `real` is set on every call, false for integer fields and for other kinds.
  real = c.kind == ControlKind::DoubleField;
  return real || c.kind == ControlKind::IntegerField;
}

//! The text of a double field or cell: its format's rendering, in the format's width even
//! where the value is too wide for the format, so that it shows a number that reads back.
std::string FieldText(double value, const std::string& format)
{
  // An empty format falls back to DEFAULT_DOUBLE_FORMAT.
  return text::FormatRealToFit(value, format.empty() ? DEFAULT_DOUBLE_FORMAT : format);
}

//! What a double field or cell keeps of a real put into it as `text`: a finite value.
std::optional<PutReal> KeptReal(const std::string& text, double value)
{
  // A value that is not finite keeps no put real, so reading back goes by the text alone.
  if (!std::isfinite(value))
    return std::nullopt;
  return PutReal{ text, value };
}

//! The value of a double field or cell: the real put into it while it still shows the text it
//! was put with, else its text as read; EMPTY_NUMBER for an empty or unreadable text.
double ReadRealField(const std::string& text, const PutReal* put)
{
  // The exact value put is returned while the text is unchanged, so a value that the format rounds
  // reads back unrounded; once the text is edited it is read as typed.
  if (put != nullptr && put->text == text)
    return put->value;
  double value = 0;
  return ReadRealText(text, value) ? value : EMPTY_NUMBER;
}

// Sets the host on the dialog and, recursively, on each dialog that its controls name as pages.
void SetHost(Dialog& d, int window)
{
  d.hostWindow = window;
  Model& m = TheModel();
  for (const Control& c : d.controls)
    for (int page : c.pages)
      if (auto it = m.dialogs.find(page); it != m.dialogs.end())
        SetHost(it->second, window);
}

//! A fresh copy of the dialog's template with its pages; false when there is none.
bool Instantiate(int dialogId, int parentDialog, int parentTab)
{
  // A missing template is reported on stderr and nothing is loaded.
  const Dialog* t = DialogTemplate(dialogId);
  if (t == nullptr) {
    std::fprintf(stderr, "zolt kit: no resource for dialog %d\n", dialogId);
    return false;
  }
  Model& m = TheModel();
  // Works on a copy, so the template itself is never changed.
  Dialog d = *t;
  d.parentDialog = parentDialog;
  d.parentTab = parentTab;
  for (Control& c : d.controls) {
    // A grid takes one column from each control of its column template, then gets its `rows` rows
    // of empty cells, one per column.
    if (c.kind == ControlKind::Grid && c.templateDialog != 0) {
      if (const Dialog* columns = DialogTemplate(c.templateDialog)) {
        for (const Control& col : columns->controls)
          c.columns.push_back(
            { col.text, col.rect.w, col.kind, col.format, col.readOnlyStyle, col.rect.h });
      }
      c.cells.assign(static_cast<std::size_t>(c.rows), std::vector<std::string>(c.columns.size()));
    }
    // Gives every list a selection flag per item.
    c.selected.resize(c.items.size(), 0);
  }
  // Replaces any dialog already loaded under this id.
  m.dialogs[dialogId] = std::move(d);
  const Dialog& loaded = m.dialogs[dialogId];
  // Pages are loaded after the dialog is stored, each with this dialog and its tab control as
  // parent; pages of pages follow by recursion, and a page without a template is skipped after its
  // message.
  for (const Control& c : loaded.controls)
    for (int page : c.pages)
      Instantiate(page, dialogId, c.id);
  return true;
}

void Unload(int dialogId)
{
  Model& m = TheModel();
  const auto it = m.dialogs.find(dialogId);
  if (it == m.dialogs.end())
    return;
  // The backend hears of the unload while the dialog still exists.
  CurrentBackend().DialogUnloading(dialogId);
  // Page ids are gathered before the erase destroys the controls that list them.
  std::vector<int> pages;
  for (const Control& c : it->second.controls)
    pages.insert(pages.end(), c.pages.begin(), c.pages.end());
  m.dialogs.erase(it);
  // The program's current dialog falls back to 0 when it is the one unloaded.
  if (m.currentDialog == dialogId)
    m.currentDialog = 0;
  for (int page : pages)
    Unload(page);
}

// A page is visible only while its parent is visible, its tab control is not hidden and that tab
// shows this page; a top dialog only while shown and its host window is open.
bool DialogVisible(const Dialog& d)
{
  Model& m = TheModel();
  if (d.parentDialog != 0) {
    const Dialog* parent = FindDialog(d.parentDialog);
    if (parent == nullptr || !DialogVisible(*parent))
      return false;
    const Control* tab = parent->Find(d.parentTab);
    return tab != nullptr && tab->state != FieldHidden && tab->currentPage == d.id;
  }
  return d.shown && m.windows.count(d.hostWindow) != 0;
}

void Post(int type, int window, int v1, int v2)
{
  // PostEvent drops events of disabled types.
  PostEvent({ type, window, v1, v2 });
}

//! After a user changed a control's value: the view shows it, the control takes the focus and
//! a field-changed event is posted.
void UserChanged(int dialogId, int controlId)
{
  // The view is updated first, then focus moves to the control, then the event is queued.
  CurrentBackend().ControlChanged(dialogId, controlId);
  if (Dialog* d = MutableDialog(dialogId))
    d->focus = controlId;
  Post(EventFieldChanged, WindowOfDialog(dialogId), controlId, controlId);
}

} // namespace

// ---- Model -----------------------------------------------------------------------------------

Control* Dialog::Find(int controlId)
{
  // Linear search; the first control with that id, or null.
  for (Control& c : controls)
    if (c.id == controlId)
      return &c;
  return nullptr;
}

const Control* Dialog::Find(int controlId) const
{
  for (const Control& c : controls)
    if (c.id == controlId)
      return &c;
  return nullptr;
}

Model& TheModel()
{
  // Created on first use; every function of the kit shares this one model.
  static Model model;
  return model;
}

const Dialog* FindDialog(int dialogId)
{
  return MutableDialog(dialogId);
}

const Control* FindControl(int dialogId, int controlId)
{
  return MutableControl(dialogId, controlId);
}

bool Control::HasCell(int column, int row) const
{
  // Columns and rows count from 1.
  return row >= 1 && row <= rows && column >= 1 && column <= static_cast<int>(columns.size());
}

std::string ShownText(const Control& c)
{
  // List boxes and drop-down lists show their current item (empty when none); every other kind,
  // combo edits too, shows its own text.
  if (c.kind == ControlKind::DropDownList || c.kind == ControlKind::ListBox)
    return c.option >= 1 && c.option <= static_cast<int>(c.items.size()) ? c.items[c.option - 1]
                                                                         : std::string();
  return c.text;
}

int WindowOfDialog(int dialogId)
{
  // Walks up the parents to the top dialog; -1 when the dialog or a parent is not loaded.
  const Dialog* d = FindDialog(dialogId);
  while (d != nullptr && d->parentDialog != 0)
    d = FindDialog(d->parentDialog);
  return d == nullptr ? -1 : d->hostWindow;
}

bool UserCanReach(int dialogId, int controlId, bool forInput)
{
  const Dialog* d = FindDialog(dialogId);
  if (d == nullptr || !DialogVisible(*d))
    return false;
  const Control* c = d->Find(controlId);
  if (c == nullptr || c->state == FieldHidden)
    return false;
  // Seeing a control needs only that it is not hidden; input also needs it enabled.
  return !forInput || c->state == FieldEnabled;
}

bool EventTypeEnabled(int type)
{
  // Only these three types can be switched off by KitEnableEvent; every other type is always
  // posted.
  if (type == EventFieldChanged || type == EventTabChanged || type == EventFrameMouseDown)
    return TheModel().enabled[type];
  return true;
}

void PostEvent(const KitEvent& event)
{
  if (EventTypeEnabled(event.type))
    TheModel().queue.push_back(event);
}

void UserSetText(int dialogId, int controlId, const std::string& text)
{
  const Control* c = MutableControl(dialogId, controlId);
  if (c == nullptr)
    return;
  bool real = false;
  // Number fields get TypeNumberText from their current and typed text; UserEditText then cuts to
  // the length limit or refuses an invalid number, and the change notice and event follow in
  // either case.
  UserEditText(
    dialogId, controlId, IsNumberField(*c, real) ? TypeNumberText(c->text, text, real) : text);
  UserChanged(dialogId, controlId);
}

void UserSetCheck(int dialogId, int controlId, int checked)
{
  Control* c = MutableControl(dialogId, controlId);
  if (c == nullptr)
    return;
  c->checked = checked != 0;
  UserChanged(dialogId, controlId);
}

void UserSetSelection(int dialogId, int controlId, const std::vector<std::int32_t>& flags)
{
  Control* c = MutableControl(dialogId, controlId);
  if (c == nullptr)
    return;
  SelectByFlags(*c, flags);
  UserChanged(dialogId, controlId);
}

void UserSetOption(int dialogId, int controlId, int item)
{
  Control* c = MutableControl(dialogId, controlId);
  if (c == nullptr)
    return;
  SelectOnly(*c, item);
  UserChanged(dialogId, controlId);
}

void UserSetTab(int dialogId, int controlId, int pageDialogId)
{
  Control* c = MutableControl(dialogId, controlId);
  if (c == nullptr)
    return;
  // Only the tab control's current page changes; the event carries the tab control and the new
  // page.
  c->currentPage = pageDialogId;
  CurrentBackend().ControlChanged(dialogId, controlId);
  Post(EventTabChanged, WindowOfDialog(dialogId), controlId, pageDialogId);
}

void UserSetCell(int dialogId, int controlId, int column, int row, const std::string& text)
{
  Control* c = MutableControl(dialogId, controlId);
  if (c == nullptr || !c->HasCell(column, row))
    return;
  // The cell's put real is left in place; ReadRealField ignores it once the text differs from the
  // text it was put with.
  std::string& cell = c->cells[row - 1][column - 1];
  cell = c->columns[column - 1].kind == ControlKind::DoubleField ? TypeNumberText(cell, text, true)
                                                                 : text;
  UserChanged(dialogId, controlId);
}

// Posts no event; UserSetText adds the notice and the event.
void UserEditText(int dialogId, int controlId, const std::string& text)
{
  Control* c = MutableControl(dialogId, controlId);
  if (c == nullptr)
    return;
  bool real = false;
  if (IsNumberField(*c, real) && ClassifyNumberText(text, real) == NumberInput::Invalid)
    return; // the field refuses what can become no number
  c->text = c->maxLength > 0 ? text.substr(0, static_cast<std::size_t>(c->maxLength)) : text;
  // A combo edit whose new text equals an item makes that item current; other text leaves the
  // current item as it was.
  if (c->kind == ControlKind::ComboEdit) {
    const auto it = std::find(c->items.begin(), c->items.end(), c->text);
    if (it != c->items.end())
      c->option = static_cast<int>(it - c->items.begin()) + 1;
  }
}

void UserLeftField(int dialogId, int controlId, int focus)
{
  Dialog* d = MutableDialog(dialogId);
  if (d == nullptr)
    return;
  // The event carries the control left and the control that now has the focus.
  d->focus = focus;
  Post(EventFieldChanged, WindowOfDialog(dialogId), controlId, focus);
}

void UserPushButton(int dialogId, int controlId)
{
  Dialog* d = MutableDialog(dialogId);
  if (d == nullptr)
    return;
  d->focus = controlId;
  Post(EventPushButton, WindowOfDialog(dialogId), controlId, 0);
}

int HeadlessPixelsX(int dialogUnits)
{
  // Dialog units to pixels without a display: 100 units give 150 px across (integer division).
  return dialogUnits * 6 / 4;
}

int HeadlessPixelsY(int dialogUnits)
{
  // 100 units give 162 px down, since 1300 / 8 truncates 162.5.
  return dialogUnits * 13 / 8;
}

// ---- Backend ---------------------------------------------------------------------------------

int Backend::LocalTimeMs()
{
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Milliseconds since local midnight: 13:05:07.250 gives ((13·60+5)·60+7)·1000+250 = 47107250,
  // below the int limit for any time of day.
  const int ms =
    static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms;
}

Backend& CurrentBackend()
{
  // A script comes first, then the view, then the fallback.
  if (installed != nullptr)
    return *installed;
  if (chosen)
    return *chosen;
  return no_display;
}

void SetBackend(Backend* backend)
{
  // Null removes the script, leaving the view or the fallback.
  installed = backend;
}

// ---- Windows ---------------------------------------------------------------------------------

void KitInitialise(std::string_view)
{
  // Windows are closed highest number first through the old backend before the model is reset, so
  // the view can drop their widgets.
  Model& m = TheModel();
  // Close what a previous use left, so that the view drops its widgets.
  while (!m.windows.empty()) {
    const int n = m.windows.rbegin()->first;
    CurrentBackend().WindowClosing(n);
    m.windows.erase(n);
  }
  while (!m.dialogs.empty())
    Unload(m.dialogs.begin()->first);
  m = Model{};
  chosen.reset(); // a view deletes its remaining widgets
  // The Qt view is made only with no script installed and a QApplication running; other runs fall
  // back to the no-display backend.
  if ((installed == nullptr || !installed->IsScript()) &&
      qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    chosen = MakeQtView();
}

void KitShutdown()
{
  // Clears everything and may create a view, which the reset then drops.
  KitInitialise();
  chosen.reset();
}

namespace {

void OpenWindow(int number,
                int flags,
                int x,
                int y,
                int width,
                int height,
                int dialogId,
                std::string_view title)
{
  Model& m = TheModel();
  // A dialog not yet loaded is loaded here; if that fails the window gets no dialog.
  if (dialogId != 0 && m.dialogs.count(dialogId) == 0)
    Instantiate(dialogId, 0, 0);
  Window w;
  w.number = number;
  w.flags = flags;
  w.title = std::string(title);
  w.dialogId = m.dialogs.count(dialogId) != 0 ? dialogId : 0;
  const Dialog* d = FindDialog(w.dialogId);
  // Default size: the dialog's size in headless pixels, else 400 by 300 px; the default position
  // is 100, 100.
  w.width = width != KIT_DEFAULT ? width : d != nullptr ? HeadlessPixelsX(d->width) : 400;
  w.height = height != KIT_DEFAULT ? height : d != nullptr ? HeadlessPixelsY(d->height) : 300;
  w.x = x != KIT_DEFAULT ? x : 100;
  w.y = y != KIT_DEFAULT ? y : 100;
  w.defaultPosition = x == KIT_DEFAULT || y == KIT_DEFAULT;
  w.defaultWidth = width == KIT_DEFAULT;
  w.defaultHeight = height == KIT_DEFAULT;
  // Overwrites any window of the same number without a closing notice.
  m.windows[number] = w;
  // The new window and its dialog become the current ones for later calls.
  if (w.dialogId != 0) {
    SetHost(m.dialogs[w.dialogId], number);
    m.currentDialog = w.dialogId;
  }
  m.currentWindow = number;
  CurrentBackend().WindowOpened(number);
}

} // namespace

void WindowOpen(int flags,
                int x,
                int y,
                int width,
                int height,
                int dialogId,
                std::string_view title)
{
  // The main window is number 0; one already open is closed first.
  if (TheModel().windows.count(0) != 0) {
    CurrentBackend().WindowClosing(0);
    TheModel().windows.erase(0);
  }
  OpenWindow(0, flags, x, y, width, height, dialogId, title);
}

int WindowOpenChild(int flags,
                    int x,
                    int y,
                    int width,
                    int height,
                    int dialogId,
                    std::string_view title)
{
  const Model& m = TheModel();
  // The lowest free number from 1: with windows 0, 1 and 3 open the new child is 2.
  int number = 1;
  while (m.windows.count(number) != 0)
    ++number;
  OpenWindow(number, flags, x, y, width, height, dialogId, title);
  return number;
}

int WindowOpenChild(int flags, int x, int y, int dialogId, std::string_view title)
{
  return WindowOpenChild(flags, x, y, KIT_DEFAULT, KIT_DEFAULT, dialogId, title);
}

void WindowCloseChild(int windowNumber)
{
  Model& m = TheModel();
  const auto it = m.windows.find(windowNumber);
  // Window 0 and unknown numbers are ignored; the main window is closed by WindowOpen or
  // KitInitialise.
  if (windowNumber == 0 || it == m.windows.end())
    return;
  const int dialogId = it->second.dialogId;
  CurrentBackend().WindowClosing(windowNumber);
  m.windows.erase(windowNumber);
  if (dialogId != 0)
    Unload(dialogId);
  if (m.currentWindow == windowNumber)
    m.currentWindow = 0;
}

namespace {

void SetWindowTitle(std::string_view title, bool fileName)
{
  // Acts on the current window; nothing happens when there is none.
  Model& m = TheModel();
  const auto it = m.windows.find(m.currentWindow);
  if (it == m.windows.end())
    return;
  it->second.title = std::string(title);
  it->second.titleIsFileName = fileName;
  CurrentBackend().WindowChanged(m.currentWindow);
}

} // namespace

void WindowTitle(std::string_view title)
{
  SetWindowTitle(title, false);
}

void WindowFileTitle(std::string_view fileName)
{
  SetWindowTitle(fileName, true);
}

void KitSelectWindow(int windowNumber)
{
  if (TheModel().windows.count(windowNumber) != 0)
    TheModel().currentWindow = windowNumber;
}

int KitWindowInfo(int item)
{
  Model& m = TheModel();
  const auto it = m.windows.find(m.currentWindow);
  if (it == m.windows.end())
    return 0;
  int x = it->second.x, y = it->second.y, w = it->second.width, h = it->second.height;
  // The backend may replace the stored geometry with what the view shows.
  CurrentBackend().WindowGeometry(m.currentWindow, x, y, w, h);
  switch (item) {
    case InfoWidth:
      return w;
    case InfoHeight:
      return h;
    case InfoLeft:
      return x;
    case InfoTop:
      return y;
    default:
      return 0;
  }
}

// ---- Dialogs ---------------------------------------------------------------------------------

void WDialogLoad(int dialogId)
{
  Model& m = TheModel();
  // A dialog loaded for the first time has no host (-1) and is not shown.
  int host = -1;
  bool shown = false;
  int parentDialog = 0, parentTab = 0; // a tab page stays on its tab control
  // Reloading keeps host, shown state and tab placement but takes fresh contents from the
  // template.
  if (const Dialog* old = FindDialog(dialogId)) {
    host = old->hostWindow;
    shown = old->shown;
    parentDialog = old->parentDialog;
    parentTab = old->parentTab;
    Unload(dialogId);
  }
  // When the template is missing the old dialog stays unloaded.
  if (!Instantiate(dialogId, parentDialog, parentTab))
    return;
  Dialog& d = m.dialogs[dialogId];
  d.shown = shown;
  SetHost(d, host);
  m.currentDialog = dialogId;
  CurrentBackend().DialogLoaded(dialogId);
}

void WDialogSelect(int dialogId)
{
  Model& m = TheModel();
  // A dialog loaded here has no parent and no host until a window takes it.
  if (m.dialogs.count(dialogId) == 0 && !Instantiate(dialogId, 0, 0))
    return;
  m.currentDialog = dialogId;
}

void WDialogShow(int)
{
  Dialog* d = MutableDialog(TheModel().currentDialog);
  if (d == nullptr)
    return;
  d->shown = true;
  CurrentBackend().DialogChanged(d->id);
}

void WDialogUnload()
{
  Unload(TheModel().currentDialog);
}

void WDialogUnload(int dialogId)
{
  Unload(dialogId);
}

void WDialogTitle(std::string_view title)
{
  Dialog* d = MutableDialog(TheModel().currentDialog);
  if (d == nullptr)
    return;
  d->caption = std::string(title);
  CurrentBackend().DialogChanged(d->id);
}

void WDialogFieldState(int id, int state)
{
  if (Control* c = CurrentControl(id)) {
    // Out-of-range states are clamped to 0..3.
    c->state = std::clamp(state, 0, 3);
    Changed(id);
  }
}

void WDialogSetField(int id)
{
  Dialog* d = MutableDialog(TheModel().currentDialog);
  if (d == nullptr || d->Find(id) == nullptr)
    return;
  d->focus = id;
  Changed(id);
}

int WDialogGetTab(int tabId)
{
  const Control* c = CurrentControl(tabId);
  return c == nullptr ? 0 : c->currentPage;
}

void WDialogPutString(int id, std::string_view text)
{
  if (Control* c = CurrentControl(id)) {
    // Any kind takes the text; list boxes and drop-down lists still show their current item.
    c->text = std::string(text);
    Changed(id);
  }
}

std::string WDialogGetString(int id)
{
  const Control* c = CurrentControl(id);
  return c == nullptr ? std::string() : ShownText(*c);
}

void WDialogPutInteger(int id, std::int64_t value)
{
  if (Control* c = CurrentControl(id)) {
    // Stored as decimal text, read back by the integer getters.
    c->text = std::to_string(value);
    Changed(id);
  }
}

namespace {

//! The integer field's value cut to the 32-bit range; false for an empty or unreadable field.
bool TypedInteger(const Control* c, int& value)
{
  long long v = 0;
  if (c == nullptr || !ReadIntegerText(c->text, v))
    return false;
  // Clamped, not wrapped: 5000000000 reads as 2147483647.
  value = static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  return true;
}

} // namespace

int WDialogGetTypedInteger(int id)
{
  int value = 0;
  return TypedInteger(CurrentControl(id), value) ? value : EMPTY_NUMBER;
}

int WDialogGetInteger(int id)
{
  const Control* c = CurrentControl(id);
  int value = 0;
  if (!TypedInteger(c, value))
    return EMPTY_NUMBER;
  // The range limits the value only after WDialogRangeProgressBar has set one.
  return c->hasRange ? std::clamp(value, c->rangeMin, c->rangeMax) : value;
}

void WDialogPutDouble(int id, double value)
{
  if (Control* c = CurrentControl(id)) {
    // The text follows the field's format; the exact value is kept with it for WDialogGetDouble.
    c->text = FieldText(value, c->format);
    c->putReal = KeptReal(c->text, value);
    Changed(id);
  }
}

double WDialogGetDouble(int id)
{
  const Control* c = CurrentControl(id);
  if (c == nullptr)
    return EMPTY_NUMBER;
  return ReadRealField(c->text, c->putReal ? &*c->putReal : nullptr);
}

void WDialogPutCheckBox(int id, int checked)
{
  if (Control* c = CurrentControl(id)) {
    c->checked = checked != 0;
    Changed(id);
  }
}

int WDialogGetCheckBox(int id)
{
  const Control* c = CurrentControl(id);
  return c == nullptr ? 0 : c->checked;
}

void WDialogPutMenu(int id, std::span<const std::string> items, int selected)
{
  Control* c = CurrentControl(id);
  if (c == nullptr || !IsList(c->kind))
    return;
  c->items.assign(items.begin(), items.end());
  // `selected` counts from 1; 0 or out of range selects nothing.
  SelectOnly(*c, selected);
  Changed(id);
}

void WDialogPutMenu(int id, std::span<const std::string> items, std::span<const std::int32_t> flags)
{
  Control* c = CurrentControl(id);
  if (c == nullptr || !IsList(c->kind))
    return;
  c->items.assign(items.begin(), items.end());
  SelectByFlags(*c, flags);
  Changed(id);
}

int WDialogGetMenu(int id)
{
  const Control* c = CurrentControl(id);
  return c == nullptr ? 0 : c->option;
}

void WDialogGetMenu(int id, std::span<std::int32_t> flags)
{
  const Control* c = CurrentControl(id);
  if (c == nullptr)
    return;
  // Copies the shorter of the two lengths; further flags are left as they were.
  for (std::size_t i = 0; i < flags.size() && i < c->selected.size(); ++i)
    flags[i] = c->selected[i];
}

void WDialogPutOption(int id, int item)
{
  Control* c = CurrentControl(id);
  if (c == nullptr || !IsList(c->kind))
    return;
  SelectOnly(*c, item);
  Changed(id);
}

int WDialogGetOption(int id)
{
  // Same as WDialogGetMenu: the current item, 0 when none.
  return WDialogGetMenu(id);
}

void WDialogRangeProgressBar(int id, int minimum, int maximum)
{
  if (Control* c = CurrentControl(id)) {
    // This range also clamps WDialogGetInteger of the same control.
    c->hasRange = true;
    c->rangeMin = minimum;
    c->rangeMax = maximum;
    Changed(id);
  }
}

void WDialogPutProgressBar(int id, int value)
{
  if (Control* c = CurrentControl(id)) {
    c->progress = value;
    Changed(id);
  }
}

void WDialogPutImage(int id, int imageId)
{
  if (Control* c = CurrentControl(id)) {
    c->imageId = imageId;
    Changed(id);
  }
}

// ---- Grids -----------------------------------------------------------------------------------

namespace {

std::string* Cell(int id, int column, int row, Control** grid = nullptr)
{
  // Null unless the id is a grid and the cell exists; `grid` is set only on success.
  Control* c = CurrentControl(id);
  if (c == nullptr || c->kind != ControlKind::Grid || !c->HasCell(column, row))
    return nullptr;
  if (grid != nullptr)
    *grid = c;
  return &c->cells[row - 1][column - 1];
}

} // namespace

void WGridRows(int id, int rows)
{
  Control* c = CurrentControl(id);
  if (c == nullptr || c->kind != ControlKind::Grid)
    return;
  // Rows are clamped to 1..max(1, maxRows); with maxRows 0 a grid always has one row.
  c->rows = std::clamp(rows, 1, std::max(1, c->maxRows));
  // Kept rows keep their text; added rows are empty.
  c->cells.resize(static_cast<std::size_t>(c->rows), std::vector<std::string>(c->columns.size()));
  // Put reals of rows that no longer exist are dropped (key is column, row).
  std::erase_if(c->putCells, [c](const auto& put) { return put.first.second > c->rows; });
  Changed(id);
}

void WGridPutCellString(int id, int column, int row, std::string_view text)
{
  if (std::string* cell = Cell(id, column, row)) {
    *cell = std::string(text);
    CellChanged(id, column, row);
  }
}

void WGridPutCellDouble(int id, int column, int row, double value)
{
  Control* grid = nullptr;
  if (std::string* cell = Cell(id, column, row, &grid)) {
    *cell = FieldText(value, grid->columns[column - 1].format);
    if (const auto put = KeptReal(*cell, value))
      grid->putCells[{ column, row }] = *put;
    else
      grid->putCells.erase({ column, row });
    CellChanged(id, column, row);
  }
}

double WGridGetCellDouble(int id, int column, int row)
{
  Control* grid = nullptr;
  const std::string* cell = Cell(id, column, row, &grid);
  if (cell == nullptr)
    return EMPTY_NUMBER;
  const auto put = grid->putCells.find({ column, row });
  // Without a kept value the cell's text is read; an empty or unreadable cell gives EMPTY_NUMBER.
  return ReadRealField(*cell, put == grid->putCells.end() ? nullptr : &put->second);
}

std::string WGridGetCellString(int id, int column, int row)
{
  const std::string* cell = Cell(id, column, row);
  return cell == nullptr ? std::string() : *cell;
}

void WGridClearCell(int id, int column, int row)
{
  // Writes an empty text, which reads back as EMPTY_NUMBER.
  WGridPutCellString(id, column, row, "");
}

// ---- Events ----------------------------------------------------------------------------------

namespace {

//! Takes the next queued event (an empty one when the queue is empty).
void TakeQueuedEvent(int& type, KitEvent& event)
{
  Model& m = TheModel();
  // Events leave in the order they were posted; an empty queue gives a default event.
  if (m.queue.empty()) {
    event = KitEvent{};
  } else {
    event = m.queue.front();
    m.queue.pop_front();
  }
  type = event.type;
}

} // namespace

void KitWaitEvent(int& type, KitEvent& event)
{
  // The backend is expected to queue events while waiting; if it returns with none the event is
  // empty.
  if (TheModel().queue.empty())
    CurrentBackend().Wait();
  TakeQueuedEvent(type, event);
}

void KitPeekEvent(int& type, KitEvent& event)
{
  if (TheModel().queue.empty())
    CurrentBackend().Peek();
  TakeQueuedEvent(type, event);
}

void KitEnableEvent(int type, int on)
{
  // Other types cannot be switched off and are ignored.
  if (type == EventFieldChanged || type == EventTabChanged || type == EventFrameMouseDown)
    TheModel().enabled[type] = on != 0;
}

// ---- Services --------------------------------------------------------------------------------

void WMessageBox(int, int, int, std::string_view message, std::string_view title)
{
  // The three integers are ignored.
  CurrentBackend().MessageBox(message, title);
}

void WMessageBoxNamingFile(std::string_view before,
                           std::string_view fileName,
                           std::string_view after,
                           std::string_view title)
{
  CurrentBackend().MessageBoxNamingFile(before, fileName, after, title);
}

bool WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title)
{
  return CurrentBackend().SelectFile(filter, flags, name, title);
}

void KitLocalTime(int& hours, int& minutes, int& seconds, int& milliseconds)
{
  // 47107250 ms splits into 250 ms, 7 s, 5 min and 13 h.
  int t = CurrentBackend().LocalTimeMs();
  milliseconds = t % 1000;
  t /= 1000;
  seconds = t % 60;
  t /= 60;
  minutes = t % 60;
  hours = t / 60;
}

std::string KitFormatTime(int hours, int minutes, int seconds)
{
  auto two = [](int v) {
    // Each part takes two digits; values outside 0..99 show as "**", so 9, 5, 30 gives "09:05:30".
    if (v < 0 || v > 99)
      return std::string("**");
    return std::string{ static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10) };
  };
  return two(hours) + ":" + two(minutes) + ":" + two(seconds);
}

} // namespace zolt::kit
