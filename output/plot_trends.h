//! \file The trends plot window: a group of results of the runs selected in the main run list
//! against their E/N, mean energy or run number, with error bars.
#ifndef ZOLT_OUTPUT_PLOT_TRENDS_H
#define ZOLT_OUTPUT_PLOT_TRENDS_H

namespace zolt::output {

// ---- Identifiers -------------------------------------------------------------------------

constexpr int TRENDS_PLOT_DIALOG = 108;

//! Controls of dialog 108 besides those of the frame.
enum TrendsControl : int
{
  ID_TREND_GROUP = 1061,      //!< output::TrendGroup combo
  ID_TREND_AXIS = 1062,       //!< output::TrendAxis combo
  ID_ERROR_BAR_FACTOR = 1107, //!< integer spin field, standard errors per error bar
};

// ---- Functions ---------------------------------------------------------------------------

//! Shows the plot window until it is closed; it follows both main lists meanwhile. Its
//! choices (group, axis, style, "Log" boxes, error-bar factor) are kept for the next opening.
void PlotTrends();

//! The choices back to those of a program start (for tests).
void ResetTrendChoices();

} // namespace zolt::output

#endif
