//! \file What the results window shows: the rows of its four pages for one run, which result
//! quantities the transport page lists, and the run each navigation button moves to.
#ifndef ZOLT_APP_RESULTS_PAGES_H
#define ZOLT_APP_RESULTS_PAGES_H

#include <cstdint>
#include <string>
#include <vector>

#include "tables/run_tables.h"

namespace zolt::app {

// ---- Types -------------------------------------------------------------------------------

//! Pages of the results window (items of its page list).
enum ResultsPage : int
{
  PAGE_CONDITIONS = 1,
  PAGE_TRANSPORT = 2,
  PAGE_RATES = 3,
  PAGE_INVERSE_RATES = 4,
};

//! Steps of the navigation buttons "<<", "<", ">" and ">>".
enum class RunStep
{
  First,
  Previous,
  Next,
  Last,
};

//! One row of a page: label, value and the text of the error column (none on the conditions
//! page, where that cell is cleared).
struct ResultsRow
{
  std::string label;
  double value = 0;
  bool hasError = false;
  std::string error;
};

//! Which result quantities the transport page lists: rowFlags[q] for q = 1..60.
using ResultRowFlags = std::int32_t[tables::RESULT_QUANTITIES + 1];

// ---- Functions ---------------------------------------------------------------------------

//! Flags each quantity that has a label and is non-zero in at least one selected run.
void ComputeResultRowFlags(ResultRowFlags& rowFlags);

//! The rows of `page` for run `r`; errors in percent of the value when `percent` is 1. Any
//! other page has no rows.
std::vector<ResultsRow> ResultsPageRows(int page,
                                        int r,
                                        const ResultRowFlags& rowFlags,
                                        int percent);

//! The run a pass shows: r while it is selected, else the lowest-numbered selected run, or
//! run 1 when none is (selection[k] for run k = 1..runCount).
int RunToShow(int r, const std::int32_t* selection, int runCount);

//! The selected run that `step` moves to from run r: the lowest or the next lower one below r
//! (First, Previous), the next higher or the highest one above r (Next, Last); r when there is
//! none in that direction.
int NavigateRun(RunStep step, int r, const std::int32_t* selection, int runCount);

} // namespace zolt::app

#endif
