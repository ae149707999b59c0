//! \file The data of the distribution-function plot: its kinds, the sets of the selected runs,
//! the extents of their populated bins, the range rules and the points of each set.
#ifndef ZOLT_OUTPUT_PLOT_DATA_DISTRIBUTION_DATA_H
#define ZOLT_OUTPUT_PLOT_DATA_DISTRIBUTION_DATA_H

#include <string>
#include <vector>

#include "output/plot_data/plot_range.h"

namespace zolt::output {

// ---- Types -------------------------------------------------------------------------------

//! The kind combo 1059.
enum DistributionKind : int
{
  KIND_EDF = 1,      //!< F0 of every selected run against energy
  KIND_LEGENDRE = 2, //!< |F0| to |F3| of the first selected run
  KIND_VDF_L = 3,    //!< the L, T or X velocity distribution of every selected run
  KIND_VDF_T = 4,
  KIND_VDF_X = 5,
  KIND_VDF_LTX = 6,  //!< L, T and X of the first selected run
};

//! One data set: a component of a run's EdfTable (2..5: F0..F3) or VdfTable (2..4: L, T, X).
struct DistributionSet
{
  int run = 0;
  int component = 0;
  std::string name;
};

//! Extents of the counted bins, with their starting values for no data.
struct DistributionExtents
{
  double xmin = 1e99, xmax = 0, ymin = 1e99, ymax = 0;
  int minBin = 2000, maxBin = 1;
};

struct DistributionPlot
{
  int kind = KIND_EDF;
  DistributionExtents extents;
  std::vector<DistributionSet> sets;

  //! Points of every set: maxBin - minBin + 1, none without a counted bin.
  int PointCount() const;
};

// ---- Constants ---------------------------------------------------------------------------

//! Title of the window when it opens, and after each recompute by kind.
constexpr const char* DISTRIBUTION_OPEN_TITLE = "Plot EEDF (eV-3/2) vs Energy (eV)";
//! The components' set names of "Legendre Fn" and "VDF - LTX".
constexpr const char* LEGENDRE_SET_NAMES[4] = { "|F0|", "|F1|", "|F2|", "|F3|" };
constexpr const char* VELOCITY_SET_NAMES[3] = { "L", "T", "X" };

// ---- Functions ---------------------------------------------------------------------------

//! The window title of `kind`.
const char* DistributionTitle(int kind);

//! The sets and extents of `kind` from the selected runs (tables::runSelection) of the run and
//! distribution tables. A run's bins are those of its `velocityIntervals` n (at most the
//! 1000 that the tables hold): the EDF's bins 1 to n - 1 and the VDF's 1 to 2n - 2 count
//! where the value is positive. Velocity ranges are made symmetric about 0.
DistributionPlot ComputeDistributionPlot(int kind);

//! The range that a recompute starts from: the extents rounded to single precision.
PlotRange InitialRange(const DistributionPlot& plot);

//! The range rules applied before every drawing: the ends clamped to the extents, then fixed
//! by the axis types.
void ApplyDistributionRangeRules(const DistributionPlot& plot, PlotRange& r, bool logX, bool logY);

//! The points of set `set` (from 1), PointCount() of them: bin minBin + k - 1 of its run and
//! component for point k, X the bin's energy or velocity, Y as stored (the absolute value for
//! "Legendre Fn"), single precision.
void FillDistributionSet(const DistributionPlot& plot,
                         int set,
                         std::vector<float>& x,
                         std::vector<float>& y);

} // namespace zolt::output

#endif
