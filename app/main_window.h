//! \file The main program: start-up, the root window with main dialog 101, the main event
//! loop with the visibility of the command buttons, their handlers, and the About box.
#ifndef ZOLT_APP_MAIN_WINDOW_H
#define ZOLT_APP_MAIN_WINDOW_H

#include "output/main_lists.h"

namespace zolt::app {

// ---- Identifiers -------------------------------------------------------------------------

using output::MAIN_DIALOG; //!< main dialog, the content of the root window
constexpr int ROOT_WINDOW_FLAGS = 67; //!< system menu, minimise box, fixed size
constexpr int ABOUT_BITMAP = 2005;    //!< picture of the About button

//! Controls of dialog 101.
enum MainDialogControl : int
{
  // The two live lists and their titles.
  ID_COLLISIONS_TITLE = 1138,
  ID_COLLISION_LIST = output::MAIN_COLLISION_LIST,
  ID_RUNS_TITLE = 1017,
  ID_RUN_LIST = output::MAIN_RUN_LIST,
  // The fourteen command buttons.
  ID_ABOUT = 1090,
  ID_READ_COLLISIONS = 1004,
  ID_PLOT_CROSS_SECTIONS = 1009,
  ID_CLEAR_COLLISIONS = 1052,
  ID_NEW_RUN = 1007,
  ID_INSERT_RUN = 1045,
  ID_DELETE_RUN = 1068,
  ID_CLEAR_RUNS = 1095,
  ID_RESUME_LAST = 1006,
  ID_RESULTS = 1005,
  ID_PLOT_TRENDS = 1015,
  ID_PLOT_EDF_VDF = 1001,
  ID_SAVE_DATA = 1047,
  ID_EXIT = 1094,
  // The running panel, filled by the run driver.
  ID_RUNNING_GROUP = 1147,
  ID_RUNNING_TITLE = 1139,
  ID_FIELD_CAPTION = 1134,
  ID_FIELD_VALUE = 1010, //!< electric field /N, (G15.5)
  ID_ENERGY_CAPTION = 1135,
  ID_ENERGY_VALUE = 1100, //!< mean energy, (F10.5)
  ID_ENERGY_PLUS_MINUS = 1130,
  ID_ENERGY_ERROR = 1101,
  ID_POWER_CAPTION = 1136,
  ID_POWER_VALUE = 1102, //!< power residue, (F10.5)
  ID_POWER_PLUS_MINUS = 1023,
  ID_POWER_ERROR = 1028,
  ID_LARGEST_ERROR_CAPTION = 1137,
  ID_LARGEST_ERROR = 1128, //!< largest relative error [%]
  ID_LARGEST_ERROR_DIFFUSION = 1129,
  ID_DIFFUSION_CAPTION = 1141,
  ID_TIME_CAPTION = 1133,
  ID_TIME_REMAINING = 1034,
  ID_RUN_PROGRESS = 1110,
  ID_BATCH_PROGRESS = 1109,
  ID_STOP = 1140,
};

//! The command buttons in the order in which HideMainButtons hides them.
constexpr int MAIN_BUTTONS[14] = {
  ID_READ_COLLISIONS,  ID_EXIT,      ID_NEW_RUN,      ID_CLEAR_RUNS,  ID_PLOT_CROSS_SECTIONS,
  ID_CLEAR_COLLISIONS, ID_RESULTS,   ID_PLOT_EDF_VDF, ID_RESUME_LAST, ID_DELETE_RUN,
  ID_INSERT_RUN,       ID_SAVE_DATA, ID_PLOT_TRENDS,  ID_ABOUT,
};

//! The controls of the running panel in the order in which start-up hides them.
constexpr int RUNNING_PANEL[21] = {
  ID_RUNNING_GROUP,
  ID_RUNNING_TITLE,
  ID_FIELD_CAPTION,
  ID_ENERGY_CAPTION,
  ID_POWER_CAPTION,
  ID_LARGEST_ERROR_CAPTION,
  ID_TIME_CAPTION,
  ID_ENERGY_PLUS_MINUS,
  ID_POWER_PLUS_MINUS,
  ID_DIFFUSION_CAPTION,
  ID_FIELD_VALUE,
  ID_ENERGY_VALUE,
  ID_ENERGY_ERROR,
  ID_POWER_VALUE,
  ID_POWER_ERROR,
  ID_LARGEST_ERROR,
  ID_LARGEST_ERROR_DIFFUSION,
  ID_TIME_REMAINING,
  ID_BATCH_PROGRESS,
  ID_RUN_PROGRESS,
  ID_STOP,
};

// ---- Functions ---------------------------------------------------------------------------

//! The program: start-up, then the main loop until "Exit" or a close request of the root
//! window, which write the settings file.
void MainWindowLoop();

//! Whether command button `buttonId` is shown with `collisionCount` processes and `runCount`
//! runs loaded (buttons that cannot apply are hidden, never greyed).
bool MainButtonShown(int buttonId, int collisionCount, int runCount);
//! Where "Insert run" opens a slot: the lowest-numbered run whose flag in `selection` (runs
//! 1..runCount, selection[k] for run k) is positive, or runCount when none is selected.
int InsertRunPosition(const int* selection, int runCount);

//! Hides the fourteen command buttons (dialog 101 must be current).
void HideMainButtons();
//! The About box.
void ShowAboutBox();

//! Refills the run list from `runListLines` and `runSelection` (dialog 101 current).
void RefillRunList();
//! Refills the collision list from the process labels and `collisionSelected`.
void RefillCollisionList();

} // namespace zolt::app

#endif
