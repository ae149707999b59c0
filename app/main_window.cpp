/*
 * Drives the root window and its dialog 101. StartUp sets the floating-point mode, seeds the
 * program's random generator, loads settings and labels, empties the collision tables and opens
 * the root window with the running panel hidden. MainWindowLoop then waits for events until Exit
 * or the root window's close request, and writes the settings at the end. Before each wait every
 * command button is shown or hidden from the current collision and run counts. Each handler reads
 * the list selections it needs into the tables, usually hides the buttons, calls its subsystem
 * through main_commands, then selects dialog 101 again before refilling the lists it may have
 * changed.
 */
#include "app/main_window.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
// Defined only where the SSE control header is available; elsewhere SetFlushToZero does nothing.
#define ZOLT_HAVE_SSE_CONTROL 1
#endif

#include "app/main_commands.h"
#include "app/run_driver.h"
#include "engine/random_generators.h"
#include "kit/kit.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::app {

namespace {

using namespace zolt::kit;

constexpr const char* ROOT_TITLE = "ZOLT";
constexpr const char* ABOUT_TITLE = "About";
constexpr const char* ABOUT_TEXT =
  "ZOLT\n\nMonte Carlo simulation of charged-particle swarms in gases: transport and rate "
  "coefficients, distribution functions, plots and tables.";

// Flush-to-zero (bit 15) and denormals-are-zero (bit 6) of the SSE control register.
void SetFlushToZero()
{
#ifdef ZOLT_HAVE_SSE_CONTROL
  // Both bits are ORed into the current register value, so the other control bits, such as
  // rounding and exception masks, stay as they were.
  _mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
}

//! Counts, rotational levels and notes of an empty collision set.
void ClearCollisionData()
{
  // Clearing the collision set empties the run list as well; only the counts are reset, the run
  // table rows are left as they are.
  tables::speciesCount = 0;
  tables::collisionCount = 0;
  tables::runCount = 0;
  // Every species slot up to MAX_SPECIES is reset, not only the loaded ones, so no level count or
  // notes of an earlier, larger set survive into a smaller new one.
  for (int s = 1; s <= tables::MAX_SPECIES; ++s) {
    tables::species[s].rotLevelCount = 0;
    tables::species[s].speciesNotes.Blank();
  }
}

void StartUp()
{
  SetFlushToZero();
  // Seeded from the clock, so each start of the program draws a different random sequence.
  engine::SeedStandardUniformFromClock(engine::programRandom);
  tables::LoadSettings(); // applies the defaults itself when the file cannot be read
  tables::InitResultLabels();
  tables::InitParameterLabels();
  ClearCollisionData();
  // The program starts on an electron swarm; SimulatingElectrons compares this mass against its
  // limit.
  tables::particleMass = tables::ELECTRON_MASS_KG;
  tables::particleCharge = -1;

  KitInitialise("");
  WindowOpen(
    ROOT_WINDOW_FLAGS, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, MAIN_DIALOG, ROOT_TITLE);
  // Window 0 is the root window; it must be current before the main dialog is selected and shown
  // in it.
  KitSelectWindow(0);
  WDialogSelect(MAIN_DIALOG);
  WDialogPutImage(ID_ABOUT, ABOUT_BITMAP);
  WDialogShow();
  // The running panel stays hidden until the run driver fills it.
  for (const int id : RUNNING_PANEL)
    WDialogFieldState(id, FieldHidden);
}

void ShowCommandButtons()
{
  // The order of the Part's list of shown and hidden buttons.
  static constexpr int order[] = {
    ID_READ_COLLISIONS,  ID_EXIT,       ID_ABOUT,      ID_NEW_RUN,      ID_PLOT_CROSS_SECTIONS,
    ID_CLEAR_COLLISIONS, ID_SAVE_DATA,  ID_RESULTS,    ID_PLOT_EDF_VDF, ID_RESUME_LAST,
    ID_DELETE_RUN,       ID_INSERT_RUN, ID_CLEAR_RUNS, ID_PLOT_TRENDS,
  };
  // Each pass evaluates every button again from the counts, so handlers need no button bookkeeping
  // of their own; buttons hidden by HideMainButtons come back here.
  for (const int id : order)
    WDialogFieldState(id,
                      MainButtonShown(id, tables::collisionCount, tables::runCount) ? FieldEnabled
                                                                                    : FieldHidden);
}

void Reselect()
{
  WDialogSelect(MAIN_DIALOG);
}

void OnReadCollisions()
{
  // A dialog that leaves the process count unchanged leaves both lists untouched.
  const int before = tables::collisionCount;
  CallReadCollisionsDialog();
  Reselect();
  if (tables::collisionCount != before) {
    RefillCollisionList();
    RefillRunList();
  }
}

void OnPlotCrossSections()
{
  output::ReadCollisionListSelection();
  HideMainButtons();
  CallPlotCrossSections();
  Reselect();
}

void OnClearCollisions()
{
  ClearCollisionData();
  RefillCollisionList();
  RefillRunList();
}

void OnNewRun()
{
  HideMainButtons();
  int ok = 0;
  // runCount + 1 appends after the last run; ok stays 0 on Cancel, so the list is refilled only
  // after a confirmed dialog.
  CallEditAndRunRuns(tables::runCount + 1, ok);
  Reselect();
  if (ok == 1)
    RefillRunList();
}

//! Every run's list line anew (numbers follow their slots), and no run selected.
void ReformatRunLines()
{
  for (int k = 1; k <= tables::runCount; ++k) {
    tables::FormatRunListLine(k);
    tables::runSelection[k] = 0;
  }
}

void OnInsertRun()
{
  output::ReadRunListSelection();
  // With runs 1..5 and runs 3 and 4 selected the slot opens at 3; with nothing selected it opens
  // at 5, the last run's slot.
  const int i = InsertRunPosition(tables::runSelection, tables::runCount);
  // What a cancelled insertion gives back: the selection, and the slot past the list that the
  // insertion overwrites with the last run.
  const std::vector<std::int32_t> selection(&tables::runSelection[1],
                                            &tables::runSelection[1] + tables::LoadedRunCount());
  const int past_list = tables::runCount + 1;
  // Holds one run slot's data until the cancel path puts it back past the list.
  const auto past_list_slot = std::make_unique<tables::RunSlotRecord>();
  tables::SaveRunSlot(past_list, *past_list_slot);
  // A full run table (or no run) opens no slot, and then there is nothing to edit.
  if (!tables::InsertRunSlot(i))
    return;
  NoteRunSlotInserted(i);
  HideMainButtons();
  int ok = 0;
  CallEditAndRunRuns(i, ok);
  if (ok == 1) {
    // Every run after the inserted one now has a new number, so all lines are rebuilt; only the
    // inserted run stays selected.
    ReformatRunLines();
    tables::runSelection[i] = 1;
  } else {
    // Cancelled: nothing can execute the slot later, and a copy of its neighbour's results
    // must not pass for a run of its own. It goes again, as "Delete run" would remove it.
    tables::DeleteRunSlot(i);
    NoteRunSlotDeleted(i);
    tables::RestoreRunSlot(past_list, *past_list_slot);
    // The flags read before the insertion are written back from run 1 on.
    std::copy(selection.begin(), selection.end(), &tables::runSelection[1]);
  }
  Reselect();
  RefillRunList();
}

void OnDeleteRun()
{
  output::ReadRunListSelection();
  // Deleting from the highest number down keeps lower indices valid: with runs 2 and 4 selected,
  // removing 4 first leaves run 2 in slot 2.
  for (int k = tables::runCount; k >= 1; --k)
    if (tables::runSelection[k] == 1) {
      tables::DeleteRunSlot(k);
      NoteRunSlotDeleted(k);
    }
  ReformatRunLines();
  RefillRunList();
}

void OnClearRuns()
{
  // Only the count is reset; the run list then shows no lines.
  tables::runCount = 0;
  RefillRunList();
}

void OnResumeLast()
{
  HideMainButtons();
  output::ReadRunListSelection();
  int ok = 0;
  // -1 asks for the last executed run to be resumed; the list is refilled whether or not a run
  // resumed.
  CallEditAndRunRuns(-1, ok);
  Reselect();
  RefillRunList();
}

void OnResults()
{
  output::ReadRunListSelection();
  HideMainButtons();
  // No Reselect here: the results window selects dialog 101 itself when it closes.
  CallShowResultsWindow();
}

void OnPlotTrends()
{
  output::ReadRunListSelection();
  output::ReadCollisionListSelection();
  HideMainButtons();
  CallPlotTrends();
  Reselect();
}

void OnPlotDistributions()
{
  output::ReadRunListSelection();
  HideMainButtons();
  CallPlotDistributions();
  Reselect();
}

void OnSaveData()
{
  output::ReadRunListSelection();
  output::ReadCollisionListSelection();
  // Save data is the one dialog-opening command that leaves the command buttons shown.
  CallSaveDataFile();
  Reselect();
}

//! Runs the handler of button `id`; false for "Exit" (leave the loop).
bool HandleButton(int id)
{
  switch (id) {
    case ID_READ_COLLISIONS:
      OnReadCollisions();
      break;
    case ID_PLOT_CROSS_SECTIONS:
      OnPlotCrossSections();
      break;
    case ID_CLEAR_COLLISIONS:
      OnClearCollisions();
      break;
    case ID_NEW_RUN:
      OnNewRun();
      break;
    case ID_INSERT_RUN:
      OnInsertRun();
      break;
    case ID_DELETE_RUN:
      OnDeleteRun();
      break;
    case ID_CLEAR_RUNS:
      OnClearRuns();
      break;
    case ID_RESUME_LAST:
      OnResumeLast();
      break;
    case ID_RESULTS:
      OnResults();
      break;
    case ID_PLOT_TRENDS:
      OnPlotTrends();
      break;
    case ID_PLOT_EDF_VDF:
      OnPlotDistributions();
      break;
    case ID_SAVE_DATA:
      OnSaveData();
      break;
    case ID_ABOUT:
      ShowAboutBox();
      break;
    case ID_EXIT:
      return false;
    // Events from other controls, such as the two lists, change nothing here.
    default:
      break;
  }
  return true;
}

} // namespace

// Three tiers: always shown; shown with a collision set; shown with a collision set and at least
// one run. With collisionCount 3 and runCount 0, New run is shown and Results is hidden.
bool MainButtonShown(int buttonId, int collisionCount, int runCount)
{
  switch (buttonId) {
    case ID_READ_COLLISIONS:
    case ID_EXIT:
    case ID_ABOUT:
      return true;
    case ID_NEW_RUN:
    case ID_PLOT_CROSS_SECTIONS:
    case ID_CLEAR_COLLISIONS:
    case ID_SAVE_DATA:
      return collisionCount > 0;
    case ID_RESULTS:
    case ID_PLOT_EDF_VDF:
    case ID_RESUME_LAST:
    case ID_DELETE_RUN:
    case ID_INSERT_RUN:
    case ID_CLEAR_RUNS:
    case ID_PLOT_TRENDS:
      return collisionCount > 0 && runCount > 0;
    default:
      return false;
  }
}

// selection is indexed from 1; with runCount 0 the result is 0, which no run slot has.
int InsertRunPosition(const int* selection, int runCount)
{
  for (int k = 1; k <= runCount; ++k)
    if (selection[k] > 0)
      return k;
  return runCount;
}

void HideMainButtons()
{
  for (const int id : MAIN_BUTTONS)
    WDialogFieldState(id, FieldHidden);
}

void ShowAboutBox()
{
  WMessageBox(0, 0, 1, ABOUT_TEXT, ABOUT_TITLE);
}

void RefillRunList()
{
  // Both arrays are passed from element 1, as the tables are indexed from 1.
  WDialogPutMenu(ID_RUN_LIST, &tables::runListLines[1], tables::runCount, &tables::runSelection[1]);
}

void RefillCollisionList()
{
  // The labels are trimmed copies; the flags are copied into a contiguous vector for the span.
  std::vector<std::string> labels;
  std::vector<std::int32_t> flags;
  for (int p = 1; p <= tables::collisionCount; ++p) {
    labels.push_back(tables::collisions[p].collisionLabel.Trimmed());
    flags.push_back(tables::collisions[p].collisionSelected);
  }
  WDialogPutMenu(ID_COLLISION_LIST, labels, std::span<const std::int32_t>(flags));
}

void MainWindowLoop()
{
  StartUp();
  // The About box appears once, after the buttons of the first pass are shown.
  bool first_pass = true;
  for (;;) {
    ShowCommandButtons();
    if (first_pass) {
      first_pass = false;
      ShowAboutBox();
      // Dialog 101 is selected again after the About box, so the field-state calls of the next
      // pass act on it.
      Reselect();
    }
    int type = EventNone;
    KitEvent event;
    KitWaitEvent(type, event);
    // A close request of a child window closes only that window; the root window's request ends
    // the loop like Exit.
    if (type == EventCloseRequest) {
      if (event.windowNumber == 0)
        break; // the same as "Exit"
      WindowCloseChild(event.windowNumber);
    } else if (type == EventPushButton) {
      if (!HandleButton(event.value1))
        break;
    }
  }
  // Reached only through Exit or the root window's close request.
  tables::SaveSettings();
}

} // namespace zolt::app
