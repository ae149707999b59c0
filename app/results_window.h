//! \file The results window "Data": one selected run at a time in a three-column grid (label,
//! value, standard error) on one of four pages, following the selections of the main dialog.
#ifndef ZOLT_APP_RESULTS_WINDOW_H
#define ZOLT_APP_RESULTS_WINDOW_H

#include <cstdint>

#include "app/results_pages.h"

namespace zolt::app {

// ---- Identifiers -------------------------------------------------------------------------

constexpr int RESULTS_DIALOG = 107;       //!< content of the "Data" window
constexpr int RESULTS_COLUMNS = 121;      //!< column template of the results grid
constexpr int RESULTS_WINDOW_FLAGS = 519; //!< system menu, minimise and maximise box, on top

//! Controls of dialog 107.
enum ResultsDialogControl : int
{
  ID_PAGE_LIST = 1111,
  ID_FIRST_RUN = 1115,    //!< "<<"
  ID_PREVIOUS_RUN = 1123, //!< "<"
  ID_NEXT_RUN = 1039,     //!< ">"
  ID_LAST_RUN = 1116,     //!< ">>"
  ID_CLOSE_RESULTS = 1117,
  ID_ERROR_TITLE = 1017,
  ID_ERROR_PERCENT = 1124, //!< "%"
  ID_RESULTS_GRID = 1043,
};

// ---- Shared state ------------------------------------------------------------------------
// Kept from one opening of the window to the next for the life of the program.

extern std::int32_t resultsPage;    //!< page shown (ResultsPage; initially the transport page)
extern std::int32_t resultsPercent; //!< 1: errors in percent of the value (initially 1)

// ---- Functions ---------------------------------------------------------------------------

//! "Results": the window on the runs selected in the main dialog's run list (read by the
//! caller, who has hidden the main buttons). Returns when the window is closed, with dialog
//! 101 selected again.
void ShowResultsWindow();

//! Fills the results grid (dialog 107 current) with `page` of run r.
void FillResultsGrid(int page, int r, const ResultRowFlags& rowFlags, int percent);

} // namespace zolt::app

#endif
