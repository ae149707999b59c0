/*
 * Builds the cross-section plot's data from the collision table. ComputeCrossSectionPlot gathers
 * the selected processes, a common point count and the extents over their table points and
 * analytic forms. InitialRange and the range rules start from those extents, and
 * FillCrossSectionSet samples one process into that common count of points.
 */
#include "output/plot_data/cross_section_data.h"

#include <algorithm>
#include <cmath>

#include "numerics/elementary.h"
#include "output/plot_data/plot_sets.h"
#include "tables/collision_tables.h"

namespace zolt::output {

namespace {

//! 0.0001 eV and 0.01 (its square root) as single-precision constants.
constexpr double LOWEST_ENERGY = double(1e-4f);
// sqrt(1e-4) is precomputed, so the analytic form C / sqrt(E) at the lowest energy becomes C /
// 0.01.
constexpr double ROOT_OF_LOWEST_ENERGY = double(0.01f);
constexpr double HIGHEST_ENERGY = 10000.0;

bool IsAnalytic(const tables::CollisionRecord& c)
{
  return c.analyticFlag == 1;
}

int TablePoints(const tables::CollisionRecord& c)
{
  return std::clamp(c.tablePointCount, 0, tables::MAX_TABLE_POINTS);
}

} // namespace

CrossSectionPlot ComputeCrossSectionPlot()
{
  CrossSectionPlot plot;
  for (int p = 1; p <= tables::LoadedProcessCount(); ++p) {
    const tables::CollisionRecord& c = tables::collisions[p];
    // Only processes with a positive selection flag contribute.
    if (c.collisionSelected <= 0)
      continue;
    plot.processes.push_back(p);
    plot.names.push_back(NumberedSetName('C', p));
    const int n = TablePoints(c);
    // P is the largest point count of any selected process. Shorter sets are padded up to it.
    plot.points = std::max(plot.points, n);
    for (int j = 1; j <= n; ++j) {
      const double E = c.tableEnergy[j], s = c.tableCrossSection[j];
      // Only positive cross sections and energies can lower the minima, which keeps the lower ends
      // usable on a logarithmic axis.
      if (s > 0)
        plot.ymin = std::min(plot.ymin, s);
      plot.ymax = std::max(plot.ymax, s);
      if (E > 0)
        plot.xmin = std::min(plot.xmin, E);
      plot.xmax = std::max(plot.xmax, E);
    }
    if (IsAnalytic(c)) {
      const double A = c.analyticCoefficients[0], B = c.analyticCoefficients[1],
                   C = c.analyticCoefficients[2];
      plot.points = std::max(plot.points, ANALYTIC_POINTS);
      plot.xmin = std::min(plot.xmin, 0.0001);
      plot.xmax = std::max(plot.xmax, HIGHEST_ENERGY);
      // The analytic form is the smaller of A·E^B and C/sqrt(E). Its extents are taken only at the
      // two ends, 1e-4 eV (where sqrt is 0.01) and 10000 eV (where sqrt is 100).
      const double s1 = std::min(A * numerics::Pow(LOWEST_ENERGY, B), C / ROOT_OF_LOWEST_ENERGY);
      const double s2 = std::min(A * numerics::Pow(HIGHEST_ENERGY, B), C / 100.0);
      plot.ymin = std::min({ plot.ymin, s1, s2 });
      plot.ymax = std::max({ plot.ymax, s1, s2 });
    }
  }
  return plot;
}

PlotRange InitialRange(const CrossSectionPlot& plot)
{
  return { float(plot.xmin), float(plot.ymin), float(plot.xmax), float(plot.ymax) };
}

void ApplyCrossSectionRangeRules(const CrossSectionPlot& plot, PlotRange& r, bool logX, bool logY)
{
  ApplyAxisRule(r.x1, r.x2, logX, 0, plot.xmin, plot.xmax);
  ApplyAxisRule(r.y1, r.y2, logY, 0, plot.ymin, plot.ymax);
}

void FillCrossSectionSet(const CrossSectionPlot& plot,
                         int set,
                         float upperX,
                         std::vector<float>& x,
                         std::vector<float>& y)
{
  const int P = plot.points;
  x.assign(static_cast<std::size_t>(P), 0.0f);
  y.assign(static_cast<std::size_t>(P), 0.0f);
  // An out-of-range set number leaves P zero points.
  if (set < 1 || set > static_cast<int>(plot.processes.size()))
    return;
  const tables::CollisionRecord& c = tables::collisions[plot.processes[set - 1]];
  // P > 1 keeps the step k · span / (P - 1) defined.
  if (IsAnalytic(c) && P > 1) {
    const double A = c.analyticCoefficients[0], B = c.analyticCoefficients[1],
                 C = c.analyticCoefficients[2];
    for (int k = 0; k < P; ++k) {
      // With k = 0 the energy is 1e-4 eV. With k = P - 1 it is 1e-4 · exp(ln 1e8), which is 10000
      // eV.
      const float E = float(LOWEST_ENERGY * numerics::Exp(k * ANALYTIC_LOG_SPAN / (P - 1)));
      x[k] = E;
      y[k] = float(std::min(A * numerics::Pow(double(E), B), C / double(std::sqrt(E))));
    }
    return;
  }
  // A table longer than P is cut to P points.
  const int n = std::min(TablePoints(c), P);
  for (int j = 1; j <= n; ++j) {
    x[j - 1] = float(c.tableEnergy[j]);
    y[j - 1] = float(c.tableCrossSection[j]);
  }
  // Filler points beyond the table, outside the plot; a table without points repeats 0.
  const float last = n >= 1 ? float(c.tableCrossSection[n]) : 0.0f;
  for (int j = n + 1; j <= P; ++j) {
    // Example: with upperX 100, the filler points sit at x = 200 and carry the last tabulated
    // cross section.
    x[j - 1] = upperX + upperX;
    y[j - 1] = last;
  }
}

} // namespace zolt::output
