//! \file The data of the cross-section plot: one set per selected process, tabulated or in
//! analytic form, its extents, range rules and points.
#ifndef ZOLT_OUTPUT_PLOT_DATA_CROSS_SECTION_DATA_H
#define ZOLT_OUTPUT_PLOT_DATA_CROSS_SECTION_DATA_H

#include <string>
#include <vector>

#include "output/plot_data/plot_range.h"

namespace zolt::output {

// ---- Types -------------------------------------------------------------------------------

struct CrossSectionPlot
{
  std::vector<int> processes; //!< the selected processes, ascending
  std::vector<std::string> names;
  int points = 0; //!< P: points of every set
  double xmin = 1e99, xmax = 0, ymin = 1e99, ymax = 0;
};

// ---- Constants ---------------------------------------------------------------------------

constexpr const char* CROSS_SECTION_OPEN_TITLE = "Plot Cross section (m2) vs Energy (eV)";
constexpr const char* CROSS_SECTION_CAPTION = "Cross section (m2)  vs  Energy (eV)";
//! An analytic form is sampled at least at this many points from 0.0001 eV to 10000 eV.
constexpr int ANALYTIC_POINTS = 1000;
//! ln(10000 / 0.0001), with 0.0001 the single-precision constant.
constexpr double ANALYTIC_LOG_SPAN = 18.420680769214492;

// ---- Functions ---------------------------------------------------------------------------

//! The sets, point count and extents of the processes selected in the collision table.
CrossSectionPlot ComputeCrossSectionPlot();

PlotRange InitialRange(const CrossSectionPlot& plot);

//! The range rules: a linear axis starts at 0, a logarithmic one ends at the data maximum, and
//! the other end is clamped to the extents.
void ApplyCrossSectionRangeRules(const CrossSectionPlot& plot, PlotRange& r, bool logX, bool logY);

//! The `points` points of set `set` (from 1): the process's table, then filler points that
//! repeat its last cross section at twice `upperX` (outside the plot); an analytic process
//! gives its formula at energies evenly spaced in the logarithm from 0.0001 to 10000 eV.
void FillCrossSectionSet(const CrossSectionPlot& plot,
                         int set,
                         float upperX,
                         std::vector<float>& x,
                         std::vector<float>& y);

} // namespace zolt::output

#endif
