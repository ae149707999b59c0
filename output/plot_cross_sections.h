//! \file The cross-section plot window: the cross sections of the processes selected in the
//! main collision list, tabulated or in analytic form, against energy.
#ifndef ZOLT_OUTPUT_PLOT_CROSS_SECTIONS_H
#define ZOLT_OUTPUT_PLOT_CROSS_SECTIONS_H

namespace zolt::output {

// ---- Functions ---------------------------------------------------------------------------

//! Shows the plot window (dialog 109 without its kind combo) until it is closed; it follows
//! the main collision list meanwhile. Its choices are kept for the next opening.
void PlotCrossSections();

//! The choices back to those of a program start (for tests).
void ResetCrossSectionChoices();

} // namespace zolt::output

#endif
