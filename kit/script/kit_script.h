//! \file Headless scripted mode of the kit, for tests that drive the real program code.
//!
//! A script is a list of steps in the order the program meets them. Each wait of the program
//! (KitWaitEvent) runs the Check steps at the front of the script, then takes the next user
//! action (a click, typing, a selection, a close request), applies it to the kit model as the
//! user would and returns the event it gives; an action whose event type is switched off
//! changes the model only, and the wait goes on to the next step. Message boxes and file
//! dialogs take their own answer steps. A wait with nothing scripted, an action on a control
//! the user could not reach (hidden, disabled, on a window that is not open) or a message
//! box nobody expected is a failure: it is reported through the failure handler, and a wait
//! then ends the code under test by throwing ScriptStop, which Run catches.
//!
//!   script::Begin();
//!   script::AnswerMessageBox("About");
//!   script::Check([] { EXPECT_EQ(script::State(101, 1007), kit::FieldHidden); });
//!   script::Click(101, 1094);                       // "Exit"
//!   EXPECT_TRUE(script::Run([] { app::MainWindowLoop(); }));
//!   script::End();
#ifndef ZOLT_KIT_KIT_SCRIPT_H
#define ZOLT_KIT_KIT_SCRIPT_H

#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace zolt::kit::script {

// ---- Types -------------------------------------------------------------------------------

//! Thrown by a wait that ends the code under test (nothing scripted, a failed step, StopHere).
struct ScriptStop
{
  std::string reason;
  bool failed = true;
};

struct MessageRecord
{
  std::string title;
  std::string text;
};

struct FileRequest
{
  std::string filter;
  std::string title;
  std::string startName;
};

// ---- Session -----------------------------------------------------------------------------

//! Switches the kit to headless scripted mode with an empty script and empty records. The
//! model itself is reset by KitInitialise (call ResetKit when the code under test does not).
void Begin();
//! Reports unused steps as a failure and leaves scripted mode.
void End();
bool Active();
//! KitInitialise, for tests of code that expects the kit to be running already.
void ResetKit();
//! Runs `code` until it returns (true) or a wait ends it with ScriptStop (false).
bool Run(const std::function<void()>& code);
//! Where failures go; the default prints them and aborts. kit/script/kit_test_support.h
//! installs GoogleTest's ADD_FAILURE.
void SetFailureHandler(std::function<void(const std::string&)> handler);
//! The clock KitLocalTime reads in scripted mode, as milliseconds of the day (default: the
//! real clock).
void SetClock(std::function<int()> millisecondsOfDay);
//! Consecutive KitPeekEvent calls that may find the script empty before it counts as a
//! program that never stops (default 100000).
void SetPeekLimit(int peeks);

// ---- Steps: user actions, answered to waits --------------------------------------------------
// Dialogs and controls by id; list items and combo items from 1.

void Click(int dialogId, int buttonId);
//! Replaces the text of an edit field (or a combo's edit field) and leaves the field.
void Type(int dialogId, int fieldId, std::string text);
void Tick(int dialogId, int checkBoxId, int checked);
//! Selects exactly `items` of a list box (an empty list clears the selection).
void Select(int dialogId, int listId, std::vector<int> items);
//! Chooses item `item` of a combo or single-selection list.
void Choose(int dialogId, int comboId, int item);
void ChooseTab(int dialogId, int tabId, int pageDialogId);
void TypeCell(int dialogId, int gridId, int column, int row, std::string text);
//! The user asks to close window `windowNumber` (its close box or system menu).
void Close(int windowNumber);
void MenuSelect(int windowNumber, int itemId);
//! The Escape key in dialog `dialogId`; it must press the dialog's Cancel button.
void PressEscape(int dialogId);
//! The Enter key in dialog `dialogId` with the focus on control `focusControl` of dialog
//! `focusDialog` (0: none); it must press a button.
void PressEnter(int dialogId, int focusDialog = 0, int focusControl = 0);
void Resize(int windowNumber, int width, int height);
void FrameMouseDown(int windowNumber);
//! Any event as it stands.
void Post(KitEvent event);

// ---- Steps: control of the script ------------------------------------------------------------

//! Runs `check` at the next wait or peek, before the next action (inspect the model here).
void Check(std::function<void()> check);
//! `peeks` KitPeekEvent calls find nothing.
void Idle(int peeks = 1);
//! The next wait ends the code under test without a failure.
void StopHere();

// ---- Steps: answers to message boxes and file dialogs ----------------------------------------

//! Confirms the next message box; a non-empty title or text must match.
void AnswerMessageBox(std::string expectedTitle = "", std::string expectedText = "");
//! Chooses `name` in the next file dialog.
void AnswerFile(std::string name);
//! Cancels the next file dialog.
void CancelFile();

// ---- Records and inspection ------------------------------------------------------------------

const std::vector<MessageRecord>& MessageBoxes();
const std::vector<FileRequest>& FileRequests();
//! Number of script steps not used yet.
int StepsLeft();

bool DialogLoaded(int dialogId);
//! A control's text: an edit field's text, a caption, a combo's edit text or item.
std::string Text(int dialogId, int controlId);
//! FieldState of a control (FieldHidden when the dialog or control does not exist).
int State(int dialogId, int controlId);
bool Hidden(int dialogId, int controlId);
int Checked(int dialogId, int controlId);
std::vector<std::string> Items(int dialogId, int listId);
//! Selected items from 1.
std::vector<int> SelectedItems(int dialogId, int listId);
int Option(int dialogId, int comboId);
int Progress(int dialogId, int barId);
int ImageOf(int dialogId, int controlId);
int Focus(int dialogId);
int GridRowCount(int dialogId, int gridId);
std::string Cell(int dialogId, int gridId, int column, int row);
std::string DialogCaption(int dialogId);

bool WindowIsOpen(int windowNumber);
std::string WindowTitleOf(int windowNumber);
//! Open windows, the root window included.
int OpenWindowCount();
int CurrentWindow();
int CurrentDialog();
bool EventEnabled(int type);
//! Events waiting in the queue.
int QueuedEvents();

} // namespace zolt::kit::script

#endif
