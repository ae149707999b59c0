//! \file The data of the trends plot: the flags of the opening, the nine groups of results
//! with their sets, the points of the selected runs against the chosen axis with standard
//! errors, the extents with the error bars, the range rules and the error-bar ends.
#ifndef ZOLT_OUTPUT_PLOT_DATA_TREND_DATA_H
#define ZOLT_OUTPUT_PLOT_DATA_TREND_DATA_H

#include <string>
#include <vector>

#include "output/plot_data/plot_range.h"

namespace zolt::output {

// ---- Types -------------------------------------------------------------------------------

//! The group combo 1061.
enum TrendGroup : int
{
  GROUP_MEAN_ENERGY = 1,
  GROUP_MOBILITY = 2,
  GROUP_DIFFUSION = 3,
  GROUP_FREQUENCIES = 4,
  GROUP_TOWNSEND = 5,
  GROUP_POWER = 6,
  GROUP_POWER_RESIDUE = 7,
  GROUP_RATES = 8,
  GROUP_INVERSE_RATES = 9,
};

//! The axis combo 1062.
enum TrendAxis : int
{
  AXIS_ELECTRIC_FIELD = 1,
  AXIS_MEAN_ENERGY = 2,
  AXIS_RUN_NUMBER = 3,
};

//! What the loaded processes and the runs selected at the opening hold; they choose the sets
//! of the groups until the window closes.
struct TrendFlags
{
  bool attachmentLoaded = false;
  bool ionizationLoaded = false;
  bool acField = false;
  bool magneticField = false;
  int growthVariant = 0; //!< 0 no growth results, 1 temporal, 2 spatial growth
};

//! One set of a group: a result quantity (or, in the rate groups, a process) and its name.
struct TrendSetSpec
{
  int source = 0;
  std::string name;
};

struct TrendPlot
{
  int group = GROUP_MEAN_ENERGY;
  int axis = AXIS_ELECTRIC_FIELD;
  std::vector<float> x, xse;           //!< [k] the selected runs' X and its standard error
  std::vector<std::vector<float>> y, se; //!< [s][k] the S sets' values and standard errors
  std::vector<std::string> names;        //!< the S set names
  float xmin = 1e30f, xmax = -1e30f, yminPos = 1e30f, yminAll = 1e30f, ymax = -1e30f;

  int PointCount() const { return static_cast<int>(x.size()); }
  int SetCount() const { return static_cast<int>(names.size()); }
};

//! The error bars of one set: a line from (xlo, ylo) to (xhi, yhi) per point.
struct ErrorBars
{
  std::vector<float> xlo, ylo, xhi, yhi;
};

// ---- Constants ---------------------------------------------------------------------------

constexpr const char* TRENDS_TITLE = "Plot trends";

// ---- Functions ---------------------------------------------------------------------------

//! The flags from the collision table and the runs selected now (tables::runSelection).
TrendFlags EvaluateTrendFlags();

//! The sets of `group` that the flags choose (only these are drawn), with their names.
std::vector<TrendSetSpec> TrendSets(int group, const TrendFlags& flags);

//! Points, sets and extents of the selected runs; the extents include `errorBarFactor`
//! standard errors either side of every value.
TrendPlot ComputeTrendPlot(int group, int axis, const TrendFlags& flags, float errorBarFactor);

//! (xmin, yminPos, xmax, ymax).
PlotRange InitialRange(const TrendPlot& plot);

//! The range rules: a linear X axis starts at xmin, a linear Y axis at 0 or a negative lowest
//! error-bar end, a logarithmic axis ends at the data's maximum; the other ends are clamped to
//! the extents.
void ApplyTrendRangeRules(const TrendPlot& plot, PlotRange& r, bool logX, bool logY);

//! The error bars of set `set` (from 1) at `errorBarFactor` standard errors; on a logarithmic
//! Y axis no bar of a value reaches past 1e-20 of it toward zero.
ErrorBars TrendErrorBars(const TrendPlot& plot, int set, float errorBarFactor, bool logY);

} // namespace zolt::output

#endif
