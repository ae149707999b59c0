/*
 * Drives the kit's event loop from a queue of test steps instead of a real user, through a single
 * ScriptBackend that Begin installs and End removes. Step functions only append closures or
 * expectations to the queue, so controls are looked up when a step runs, not when it is scripted.
 * Wait and Peek consume the queue whenever the program asks for events: Wait performs actions
 * until the model's event queue holds something, and Peek advances one idle count or action per
 * call. MessageBox and SelectFile consume the answer steps queued for them and record every
 * request for later inspection. Failures go to the failure handler or abort the process, and Stop
 * steps unwind the tested code with ScriptStop, which Run catches.
 */
#include "kit/script/kit_script.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

#include "kit/kit_backend.h"
#include "kit/kit_model.h"

namespace zolt::kit::script {

namespace {

// Wait, Peek, MessageBox and SelectFile each branch on the kind of the step at the front of the
// queue.
enum class StepKind
{
  Action, // a user action: `act` changes the model and posts events
  Check,
  Idle,
  Stop,
  MessageAnswer,
  FileAnswer,
};

//! One script step; a designated initialiser names the members its kind uses.
struct Step
{
  // The members must stay in this order, because the designated initialisers in the step functions
  // must name them in declaration order.
  StepKind kind = StepKind::Check;
  std::string description{};
  std::function<bool()> act{}; // Action: false when the user could not do it
  std::function<void()> check{};
  // Idle: the number of Peek calls this step absorbs before it is removed.
  int idle = 0;
  std::string expectedTitle{}, expectedText{}; // MessageAnswer
  bool cancel = false;                         // FileAnswer
  std::string fileName{};
};

// Stands in for the interactive backend while a script is active, feeding the program scripted
// input and capturing message boxes and file dialogs.
class ScriptBackend : public Backend
{
public:
  bool IsScript() const override { return true; }
  void Wait() override;
  void Peek() override;
  void MessageBox(std::string_view message, std::string_view title) override;
  bool SelectFile(std::string_view filter,
                  int flags,
                  std::string& name,
                  std::string_view title) override;
  // With no clock set, as after Begin, the inherited local time is used; a set clock lets a test
  // control time.
  int LocalTimeMs() override { return clock ? clock() : Backend::LocalTimeMs(); }

  std::deque<Step> steps;
  std::vector<MessageRecord> messages;
  std::vector<FileRequest> files;
  std::function<int()> clock;
  // Consecutive Peek calls that found nothing to do; Wait resets it once events are queued.
  int emptyPeeks = 0;
  int peekLimit = 100000;
  bool active = false;
};

// A single backend is shared by every script session; Begin resets all of its fields before a
// session.
ScriptBackend backend;
std::function<void(const std::string&)> failureHandler;

// With a handler installed, the failure is only reported and execution continues after the call;
// without one, the message goes to stderr and the process aborts.
void Fail(const std::string& message)
{
  if (failureHandler) {
    failureHandler(message);
    return;
  }
  std::fprintf(stderr, "zolt kit script: %s\n", message.c_str());
  std::abort();
}

// Reports the failure and then unwinds the tested code. The `true` in ScriptStop separates this
// from a scripted stop, which throws with `false`.
[[noreturn]] void FailAndStop(const std::string& message)
{
  Fail(message);
  throw ScriptStop{ message, true };
}

// Runs every Check step at the front of the queue, in order, stopping at the first step of another
// kind.
void RunChecks()
{
  while (!backend.steps.empty() && backend.steps.front().kind == StepKind::Check) {
    // The step is moved out and popped before it runs, so a check that queues steps or throws
    // leaves the queue consistent.
    const Step step = std::move(backend.steps.front());
    backend.steps.pop_front();
    step.check();
  }
}

//! Performs the action at the front of the script.
void PerformAction()
{
  const Step step = std::move(backend.steps.front());
  backend.steps.pop_front();
  // A refused action, such as clicking a control the user cannot reach, stops the script instead
  // of being skipped.
  if (!step.act())
    FailAndStop("the user cannot " + step.description);
}

void Add(Step step)
{
  backend.steps.push_back(std::move(step));
}

void AddAction(std::string description, std::function<bool()> act)
{
  Add({ .kind = StepKind::Action, .description = std::move(description), .act = std::move(act) });
}

//! An action that posts `event` from the window it names, which must be open.
void AddWindowEvent(std::string description, KitEvent event)
{
  // The window is looked up when the step runs, so a window closed by earlier steps makes the
  // action fail.
  AddAction(std::move(description), [=] {
    if (TheModel().windows.count(event.windowNumber) == 0)
      return false;
    PostEvent(event);
    return true;
  });
}

std::string Where(int dialogId, int controlId)
{
  return "control " + std::to_string(controlId) + " of dialog " + std::to_string(dialogId);
}

// Blocks in the sense of the script: the loop keeps performing steps until some action has posted
// an event into the model's queue.
void ScriptBackend::Wait()
{
  Model& m = TheModel();
  while (m.queue.empty()) {
    // After RunChecks the front step cannot be a Check, so the switch below always consumes a step
    // or throws.
    RunChecks();
    if (steps.empty())
      FailAndStop("KitWaitEvent with nothing scripted");
    Step& front = steps.front();
    switch (front.kind) {
      case StepKind::Action:
        PerformAction();
        break;
      case StepKind::Idle:
        steps.pop_front(); // an idle step means nothing to a wait
        break;
      case StepKind::Stop:
        steps.pop_front();
        throw ScriptStop{ "stopped by the script", false };
      case StepKind::MessageAnswer:
        FailAndStop("KitWaitEvent while the script expects a message box");
      case StepKind::FileAnswer:
        FailAndStop("KitWaitEvent while the script expects a file dialog");
      case StepKind::Check:
        break;
    }
  }
  // Because an event is now queued, the run of fruitless peeks is over.
  emptyPeeks = 0;
}

// Runs pending checks and then consumes at most one idle count, stop or action per call.
void ScriptBackend::Peek()
{
  RunChecks();
  // Answer steps can only be consumed by MessageBox or SelectFile, so here they count as nothing
  // to do, as does an empty queue.
  if (steps.empty() || steps.front().kind == StepKind::MessageAnswer ||
      steps.front().kind == StepKind::FileAnswer) {
    // With the default limit of 100000, the 100001st such peek in a row fails, which catches a
    // polling loop that never ends.
    if (++emptyPeeks > peekLimit)
      FailAndStop("KitPeekEvent found nothing scripted " + std::to_string(peekLimit) +
                  " times in a row");
    return;
  }
  emptyPeeks = 0;
  Step& front = steps.front();
  switch (front.kind) {
    case StepKind::Idle:
      // With idle 3, the first and second peeks leave 2 and 1, and the third pops the step; an
      // idle of 0 or less is popped by the first peek.
      if (--front.idle <= 0)
        steps.pop_front();
      return;
    case StepKind::Stop:
      steps.pop_front();
      throw ScriptStop{ "stopped by the script", false };
    case StepKind::Action:
      PerformAction();
      return;
    default:
      return;
  }
}

void ScriptBackend::MessageBox(std::string_view message, std::string_view title)
{
  // Recorded before any check, so MessageBoxes also lists unexpected boxes.
  messages.push_back({ std::string(title), std::string(message) });
  const std::string shown =
    "message box \"" + std::string(title) + "\": \"" + std::string(message) + "\"";
  if (steps.empty() || steps.front().kind != StepKind::MessageAnswer) {
    Fail("unexpected " + shown);
    return;
  }
  const Step step = std::move(steps.front());
  steps.pop_front();
  // An empty expected title or text matches anything, so a test can check only one of the two.
  if ((!step.expectedTitle.empty() && step.expectedTitle != title) ||
      (!step.expectedText.empty() && step.expectedText != message))
    Fail("expected message box \"" + step.expectedTitle + "\": \"" + step.expectedText +
         "\", got " + shown);
}

// The flags argument is ignored. The incoming name is recorded as the request's initial name and
// is changed only when the script answers with a file.
bool ScriptBackend::SelectFile(std::string_view filter,
                               int,
                               std::string& name,
                               std::string_view title)
{
  files.push_back({ std::string(filter), std::string(title), name });
  if (steps.empty() || steps.front().kind != StepKind::FileAnswer) {
    Fail("unexpected file dialog \"" + std::string(title) + "\"");
    return false;
  }
  const Step step = std::move(steps.front());
  steps.pop_front();
  // Returning false as a cancelled dialog would, leaving `name` unchanged.
  if (step.cancel)
    return false;
  name = step.fileName;
  return true;
}

} // namespace

// ---- Session -------------------------------------------------------------------------------

void Begin()
{
  // Discards everything from a previous session, including leftover steps, records, clock and peek
  // limit.
  backend.steps.clear();
  backend.messages.clear();
  backend.files.clear();
  backend.clock = nullptr;
  backend.emptyPeeks = 0;
  backend.peekLimit = 100000;
  backend.active = true;
  SetBackend(&backend);
}

void End()
{
  // Leftover steps count as a failure, because the program did not ask for as many events as the
  // test expected.
  if (!backend.steps.empty())
    Fail(std::to_string(backend.steps.size()) +
         " script step(s) not used, the first: " + backend.steps.front().description);
  // Reached only when a failure handler returned, so the backend is still detached and the session
  // closed.
  backend.steps.clear();
  backend.active = false;
  SetBackend(nullptr);
}

bool Active()
{
  return backend.active;
}

void ResetKit()
{
  KitInitialise();
}

bool Run(const std::function<void()>& code)
{
  // Both scripted stops and failures end the code through ScriptStop; this returns false for
  // either.
  try {
    code();
    return true;
  } catch (const ScriptStop&) {
    return false;
  }
}

void SetFailureHandler(std::function<void(const std::string&)> handler)
{
  failureHandler = std::move(handler);
}

void SetClock(std::function<int()> millisecondsOfDay)
{
  backend.clock = std::move(millisecondsOfDay);
}

void SetPeekLimit(int peeks)
{
  backend.peekLimit = peeks;
}

// ---- Steps -----------------------------------------------------------------------------------

void Click(int dialogId, int buttonId)
{
  AddAction("click " + Where(dialogId, buttonId),
            [=] { return UserClickButton(dialogId, buttonId); });
}

void Type(int dialogId, int fieldId, std::string text)
{
  // The text is captured now, but the field is checked only when the step runs, so a field opened
  // by an earlier step can be typed into.
  AddAction("type \"" + text + "\" into " + Where(dialogId, fieldId), [=] {
    const Control* c = FindControl(dialogId, fieldId);
    // UserCanReach decides whether the user could reach the field, for example one that is hidden
    // or whose dialog is not shown; unknown controls fail the action.
    if (c == nullptr || !UserCanReach(dialogId, fieldId, true))
      return false;
    switch (c->kind) {
      case ControlKind::TextField:
      case ControlKind::IntegerField:
      case ControlKind::DoubleField:
      case ControlKind::SpinField:
      case ControlKind::ComboEdit:
        break;
      default:
        return false;
    }
    UserSetText(dialogId, fieldId, text);
    return true;
  });
}

void Tick(int dialogId, int checkBoxId, int checked)
{
  AddAction("tick " + Where(dialogId, checkBoxId), [=] {
    const Control* c = FindControl(dialogId, checkBoxId);
    if (c == nullptr || c->kind != ControlKind::CheckBox ||
        !UserCanReach(dialogId, checkBoxId, true))
      return false;
    UserSetCheck(dialogId, checkBoxId, checked);
    return true;
  });
}

void Select(int dialogId, int listId, std::vector<int> items)
{
  AddAction("select items in " + Where(dialogId, listId), [=] {
    const Control* c = FindControl(dialogId, listId);
    if (c == nullptr || c->kind != ControlKind::ListBox || !UserCanReach(dialogId, listId, true))
      return false;
    // A single-selection list box refuses more than one item, but an empty list of items is
    // allowed and clears the selection.
    if (!c->multiSelection && items.size() > 1)
      return false;
    // Items are numbered from 1; choosing {2, 4} in a list of five sets the flags 0, 1, 0, 1, 0.
    std::vector<std::int32_t> flags(c->items.size(), 0);
    for (int item : items) {
      if (item < 1 || item > static_cast<int>(flags.size()))
        return false;
      flags[item - 1] = 1;
    }
    UserSetSelection(dialogId, listId, flags);
    return true;
  });
}

void Choose(int dialogId, int comboId, int item)
{
  AddAction("choose item " + std::to_string(item) + " of " + Where(dialogId, comboId), [=] {
    const Control* c = FindControl(dialogId, comboId);
    // The item is numbered from 1 and must lie within the control's current items when the step
    // runs.
    if (c == nullptr || !UserCanReach(dialogId, comboId, true) || item < 1 ||
        item > static_cast<int>(c->items.size()))
      return false;
    if (c->kind != ControlKind::DropDownList && c->kind != ControlKind::ComboEdit &&
        c->kind != ControlKind::ListBox)
      return false;
    UserSetOption(dialogId, comboId, item);
    return true;
  });
}

void ChooseTab(int dialogId, int tabId, int pageDialogId)
{
  AddAction("choose page " + std::to_string(pageDialogId) + " of " + Where(dialogId, tabId), [=] {
    const Control* c = FindControl(dialogId, tabId);
    if (c == nullptr || c->kind != ControlKind::TabControl || !UserCanReach(dialogId, tabId, true))
      return false;
    bool known = false;
    // The page must be one of the dialogs the tab control holds, as set by the [Tabs] section of
    // the dialog description.
    for (int page : c->pages)
      known = known || page == pageDialogId;
    if (!known)
      return false;
    UserSetTab(dialogId, tabId, pageDialogId);
    return true;
  });
}

void TypeCell(int dialogId, int gridId, int column, int row, std::string text)
{
  AddAction("type \"" + text + "\" into cell " + std::to_string(column) + "," +
              std::to_string(row) + " of " + Where(dialogId, gridId),
            [=] {
              const Control* c = FindControl(dialogId, gridId);
              // HasCell is tested before columns[column - 1] is indexed, so an out-of-range column
              // fails the action; read-only columns refuse typing.
              if (c == nullptr || c->kind != ControlKind::Grid ||
                  !UserCanReach(dialogId, gridId, true) || !c->HasCell(column, row) ||
                  c->columns[column - 1].readOnly)
                return false;
              UserSetCell(dialogId, gridId, column, row, text);
              return true;
            });
}

void Close(int windowNumber)
{
  AddWindowEvent("close window " + std::to_string(windowNumber),
                 { EventCloseRequest, windowNumber, 0, 0 });
}

void MenuSelect(int windowNumber, int itemId)
{
  AddWindowEvent("choose menu item " + std::to_string(itemId),
                 { EventMenuSelect, windowNumber, itemId, 0 });
}

void PressEscape(int dialogId)
{
  AddAction("press Escape in dialog " + std::to_string(dialogId),
            [=] { return UserPressEscape(dialogId); });
}

void PressEnter(int dialogId, int focusDialog, int focusControl)
{
  AddAction("press Enter in dialog " + std::to_string(dialogId),
            [=] { return UserPressEnter(dialogId, focusDialog, focusControl); });
}

void Resize(int windowNumber, int width, int height)
{
  AddAction("resize window " + std::to_string(windowNumber), [=] {
    auto it = TheModel().windows.find(windowNumber);
    // Fixed-size windows refuse the resize, and the model's size changes before the resize event
    // is posted.
    if (it == TheModel().windows.end() || (it->second.flags & FixedSize) != 0)
      return false;
    it->second.width = width;
    it->second.height = height;
    PostEvent({ EventResize, windowNumber, width, height });
    return true;
  });
}

void FrameMouseDown(int windowNumber)
{
  AddWindowEvent("click the frame of window " + std::to_string(windowNumber),
                 { EventFrameMouseDown, windowNumber, 0, 0 });
}

void Post(KitEvent event)
{
  // Unlike the window events, this posts without checking that any window is open, so it never
  // fails.
  AddAction("post event " + std::to_string(event.type), [=] {
    PostEvent(event);
    return true;
  });
}

void Check(std::function<void()> check)
{
  // Runs as soon as the queue reaches it, during the next Wait or Peek, before any later action.
  Add({ .kind = StepKind::Check, .description = "check", .check = std::move(check) });
}

void Idle(int peeks)
{
  Add({ .kind = StepKind::Idle, .description = "idle", .idle = peeks });
}

void StopHere()
{
  Add({ .kind = StepKind::Stop, .description = "stop" });
}

void AnswerMessageBox(std::string expectedTitle, std::string expectedText)
{
  Add({ .kind = StepKind::MessageAnswer,
        .description = "answer message box \"" + expectedTitle + "\"",
        .expectedTitle = std::move(expectedTitle),
        .expectedText = std::move(expectedText) });
}

void AnswerFile(std::string name)
{
  Add({ .kind = StepKind::FileAnswer,
        .description = "choose file " + name,
        .fileName = std::move(name) });
}

void CancelFile()
{
  Add({ .kind = StepKind::FileAnswer, .description = "cancel file dialog", .cancel = true });
}

// ---- Records and inspection ------------------------------------------------------------------

const std::vector<MessageRecord>& MessageBoxes()
{
  return backend.messages;
}

const std::vector<FileRequest>& FileRequests()
{
  return backend.files;
}

int StepsLeft()
{
  return static_cast<int>(backend.steps.size());
}

bool DialogLoaded(int dialogId)
{
  return FindDialog(dialogId) != nullptr;
}

std::string Text(int dialogId, int controlId)
{
  const Control* c = FindControl(dialogId, controlId);
  return c == nullptr ? std::string() : ShownText(*c);
}

int State(int dialogId, int controlId)
{
  const Control* c = FindControl(dialogId, controlId);
  // A control that does not exist reports FieldHidden, so Hidden is true for it.
  return c == nullptr ? FieldHidden : c->state;
}

bool Hidden(int dialogId, int controlId)
{
  return State(dialogId, controlId) == FieldHidden;
}

int Checked(int dialogId, int controlId)
{
  const Control* c = FindControl(dialogId, controlId);
  return c == nullptr ? 0 : c->checked;
}

std::vector<std::string> Items(int dialogId, int listId)
{
  const Control* c = FindControl(dialogId, listId);
  return c == nullptr ? std::vector<std::string>{} : c->items;
}

std::vector<int> SelectedItems(int dialogId, int listId)
{
  std::vector<int> items;
  // The returned item numbers are 1-based, matching Select.
  if (const Control* c = FindControl(dialogId, listId))
    for (std::size_t i = 0; i < c->selected.size(); ++i)
      if (c->selected[i])
        items.push_back(static_cast<int>(i) + 1);
  return items;
}

int Option(int dialogId, int comboId)
{
  const Control* c = FindControl(dialogId, comboId);
  return c == nullptr ? 0 : c->option;
}

int Progress(int dialogId, int barId)
{
  const Control* c = FindControl(dialogId, barId);
  return c == nullptr ? 0 : c->progress;
}

int ImageOf(int dialogId, int controlId)
{
  const Control* c = FindControl(dialogId, controlId);
  return c == nullptr ? 0 : c->imageId;
}

int Focus(int dialogId)
{
  const Dialog* d = FindDialog(dialogId);
  return d == nullptr ? 0 : d->focus;
}

int GridRowCount(int dialogId, int gridId)
{
  const Control* c = FindControl(dialogId, gridId);
  return c == nullptr ? 0 : c->rows;
}

std::string Cell(int dialogId, int gridId, int column, int row)
{
  const Control* c = FindControl(dialogId, gridId);
  if (c == nullptr || !c->HasCell(column, row))
    return {};
  // Cells are stored row first, so (column 2, row 3) reads cells[2][1].
  return c->cells[row - 1][column - 1];
}

std::string DialogCaption(int dialogId)
{
  const Dialog* d = FindDialog(dialogId);
  return d == nullptr ? std::string() : d->caption;
}

bool WindowIsOpen(int windowNumber)
{
  return TheModel().windows.count(windowNumber) != 0;
}

std::string WindowTitleOf(int windowNumber)
{
  const auto it = TheModel().windows.find(windowNumber);
  return it == TheModel().windows.end() ? std::string() : it->second.title;
}

int OpenWindowCount()
{
  return static_cast<int>(TheModel().windows.size());
}

int CurrentWindow()
{
  return TheModel().currentWindow;
}

int CurrentDialog()
{
  return TheModel().currentDialog;
}

bool EventEnabled(int type)
{
  return EventTypeEnabled(type);
}

int QueuedEvents()
{
  return static_cast<int>(TheModel().queue.size());
}

} // namespace zolt::kit::script
