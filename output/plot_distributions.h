//! \file The distribution-function plot window: the energy distribution, its Legendre
//! components or the velocity distributions of the runs selected in the main run list.
#ifndef ZOLT_OUTPUT_PLOT_DISTRIBUTIONS_H
#define ZOLT_OUTPUT_PLOT_DISTRIBUTIONS_H

namespace zolt::output {

// ---- Identifiers -------------------------------------------------------------------------

constexpr int DISTRIBUTION_PLOT_DIALOG = 109;
constexpr int ID_DISTRIBUTION_KIND = 1059; //!< output::DistributionKind combo

// ---- Functions ---------------------------------------------------------------------------

//! Shows the plot window until it is closed; it follows the main run list meanwhile. Its
//! choices (kind, style, "Log" boxes) are kept for the next opening.
void PlotDistributions();

//! The choices back to those of a program start (for tests).
void ResetDistributionChoices();

} // namespace zolt::output

#endif
