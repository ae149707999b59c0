//! \file The routines of other subsystems that the main dialog's command buttons start.
//!
//! Each Call... forwards to its routine. Until a routine exists its Call... returns at once
//! (ok = 0): wire it in app/main_commands.cpp when the routine arrives.
#ifndef ZOLT_APP_MAIN_COMMANDS_H
#define ZOLT_APP_MAIN_COMMANDS_H

namespace zolt::app {

// ---- Functions ---------------------------------------------------------------------------

//! "Read collisions": the read dialog of the collision data.
void CallReadCollisionsDialog();
//! "New run" (index runCount + 1), "Insert run" (the inserted slot), "Resume last" (-1): the run
//! dialog and the run driver; ok = 1 when the dialog was confirmed (or a run resumed).
void CallEditAndRunRuns(int index, int& ok);
//! "Results": the results grid window (it selects dialog 101 again when it closes).
void CallShowResultsWindow();
//! "Plot EDF/VDF", "Plot cross sections", "Plot trends".
void CallPlotDistributions();
void CallPlotCrossSections();
void CallPlotTrends();
//! "Save data": the save dialog and the viewer.
void CallSaveDataFile();

} // namespace zolt::app

#endif
