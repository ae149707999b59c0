/*
 * Builds the trends plot from the run, result, rate and collision tables. Flags from the loaded
 * processes and the selected runs choose which result columns or processes each group draws as
 * sets. Each selected run becomes one point, with X taken from the chosen axis. ComputeTrendPlot
 * stores values and standard errors in single precision and widens the extents by the error-bar
 * factor. The initial range, the range rules and the error bars read only the returned TrendPlot.
 */
#include "output/plot_data/trend_data.h"

#include <algorithm>
#include <cmath>

#include "output/plot_data/plot_sets.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"

namespace zolt::output {

namespace {

//! Single-precision constants of the flags, the extents and the logarithmic clamp.
constexpr double TINY = double(1e-30f);
// Growth-model codes match within 0.1, so a stored code slightly off 2.0 still counts as spatial
// growth.
constexpr double MODEL_TOLERANCE = double(0.1f);
constexpr float POSITIVE_FLOOR = 1e-30f;
constexpr float LOG_CLAMP = 1e-20f;

//! The XT diffusion coefficient, a result only when growth is simulated, like the bulk ones.
constexpr int RQ_DIFFUSION_XT = 28;

//! Growth models of the run table.
constexpr double TEMPORAL_GROWTH = 1.0;
constexpr double SPATIAL_GROWTH = 2.0;

// True when any selected run (runSelection above 0, runs 1 to LoadedRunCount) passes the test on
// its conditions and results rows; false when none is selected. Captureless lambdas convert to
// this pointer.
bool AnySelectedRun(bool (*test)(const double* conditions, const double* results))
{
  for (int i = 1; i <= tables::LoadedRunCount(); ++i)
    if (tables::runSelection[i] > 0 && test(tables::runTable[i], tables::resultTable[i]))
      return true;
  return false;
}

//! The sets of a group as a list, of which the first `count` are drawn.
std::vector<TrendSetSpec> First(std::vector<TrendSetSpec> sets, int count)
{
  // The count is clamped to 0..size: a count of 0 gives no sets, and a count past the end keeps
  // the whole list.
  sets.resize(static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(sets.size()))));
  return sets;
}

// Each process with collisionSelected above 0 becomes a set named 'C' plus its number, e.g.
// process 3 as C3.
std::vector<TrendSetSpec> ProcessSets()
{
  std::vector<TrendSetSpec> sets;
  for (int p = 1; p <= tables::LoadedProcessCount(); ++p)
    if (tables::collisions[p].collisionSelected > 0)
      sets.push_back({ p, NumberedSetName('C', p) });
  return sets;
}

//! Value and standard error of a set for run i.
void SetValue(int group, int source, int i, double& value, double& error)
{
  // The rate groups read the value at index 1 and the error at index 2 of process `source` for run
  // i. The other groups read the result column and the column ERROR_OFFSET past it.
  if (group == GROUP_RATES || group == GROUP_INVERSE_RATES) {
    const auto& table = group == GROUP_RATES ? tables::rateCoefficients : tables::inverseRates;
    value = table[i][source][1];
    error = table[i][source][2];
  } else {
    value = tables::resultTable[i][source];
    error = tables::resultTable[i][source + tables::ERROR_OFFSET];
  }
}

} // namespace

TrendFlags EvaluateTrendFlags()
{
  TrendFlags f;
  for (int p = 1; p <= tables::LoadedProcessCount(); ++p) {
    f.attachmentLoaded |= tables::collisions[p].collisionKind == tables::KIND_ATTACHMENT;
    f.ionizationLoaded |= tables::collisions[p].collisionKind == tables::KIND_IONIZATION;
  }
  f.acField = AnySelectedRun(
    [](const double* c, const double*) { return c[tables::COL_ANGULAR_FREQUENCY_N] > 0; });
  f.magneticField = AnySelectedRun([](const double* c, const double*) {
    return std::fabs(c[tables::COL_MAGNETIC_FIELD_N]) > TINY;
  });
  // Growth results mean nonzero XT or bulk L diffusion. Only then is the model checked, spatial
  // before temporal, so a selection mixing both gives 2, and a code matching neither leaves 0.
  const bool growthResults = AnySelectedRun([](const double*, const double* r) {
    return std::fabs(r[RQ_DIFFUSION_XT]) > TINY || std::fabs(r[tables::RQ_BULK_DIFFUSION_L]) > TINY;
  });
  if (growthResults) {
    if (AnySelectedRun([](const double* c, const double*) {
          return std::fabs(c[tables::COL_GROWTH_MODEL] - SPATIAL_GROWTH) < MODEL_TOLERANCE;
        }))
      f.growthVariant = 2;
    else if (AnySelectedRun([](const double* c, const double*) {
               return std::fabs(c[tables::COL_GROWTH_MODEL] - TEMPORAL_GROWTH) < MODEL_TOLERANCE;
             }))
      f.growthVariant = 1;
  }
  return f;
}

std::vector<TrendSetSpec> TrendSets(int group, const TrendFlags& f)
{
  // Bulk sets are offered only under temporal growth.
  const bool bulk = f.growthVariant == 1;
  switch (group) {
    case GROUP_MEAN_ENERGY:
      return First({ { 1, "Total" }, { 5, "kT L" }, { 6, "kT T" }, { 7, "kT X" } },
                   f.magneticField ? 4 : 3);
    case GROUP_MOBILITY:
      if (!f.acField && !f.magneticField) {
        if (bulk)
          return { { 11, "Flux" }, { 17, "Bulk" } };
        return { { 11, "" } };
      }
      if (!f.acField)
        return First({ { 11, "L" }, { 13, "X" }, { 17, "Bulk L" }, { 19, "Bulk X" } },
                     bulk ? 4 : 2);
      if (!f.magneticField)
        return { { 11, "Re" }, { 14, "Im" } };
      return { { 11, "Re L" }, { 13, "Re X" }, { 14, "Im L" }, { 16, "Im X" } };
    case GROUP_DIFFUSION:
      if (!f.magneticField) {
        // Under spatial growth without a magnetic field, diffusion has only T.
        if (f.growthVariant == 2)
          return { { 21, "T" } };
        return First({ { 20, "L" }, { 21, "T" }, { 29, "Bulk L" }, { 30, "Bulk T" } },
                     bulk ? 4 : 2);
      }
      if (f.growthVariant == 2)
        return { { 21, "T" }, { 22, "X" } };
      return First(
        { { 20, "L" }, { 21, "T" }, { 22, "X" }, { 29, "Bulk L" }, { 30, "Bulk T" }, { 31, "Bulk X" } },
        bulk ? 6 : 3);
    case GROUP_FREQUENCIES:
      // With attachment loaded all four frequencies show; ionization alone drops Attachment; with
      // neither, only Total and Momentum remain.
      return First({ { 41, "Total" }, { 42, "Momentum" }, { 43, "Ionization" }, { 44, "Attachment" } },
                   f.attachmentLoaded ? 4 : f.ionizationLoaded ? 3 : 2);
    case GROUP_TOWNSEND:
      return First({ { 45, "Ionization" }, { 46, "Attachment" } },
                   f.attachmentLoaded ? 2 : f.ionizationLoaded ? 1 : 0);
    case GROUP_POWER:
      return First({ { 47, "Total" }, { 48, "Elastic" }, { 49, "Inelas" }, { 50, "Growth" } },
                   f.ionizationLoaded || f.attachmentLoaded ? 4 : 3);
    case GROUP_POWER_RESIDUE:
      return { { 51, "" } };
    case GROUP_RATES:
    case GROUP_INVERSE_RATES:
      return ProcessSets();
    default:
      return {};
  }
}

TrendPlot ComputeTrendPlot(int group, int axis, const TrendFlags& flags, float e)
{
  TrendPlot plot;
  plot.group = group;
  plot.axis = axis;
  const std::vector<TrendSetSpec> sets = TrendSets(group, flags);
  for (const TrendSetSpec& s : sets)
    plot.names.push_back(s.name.substr(0, SET_NAME_LENGTH));
  plot.y.resize(sets.size());
  plot.se.resize(sets.size());
  for (int i = 1; i <= tables::LoadedRunCount(); ++i) {
    if (tables::runSelection[i] <= 0)
      continue;
    float x = 0, xse = 0;
    switch (axis) {
      case AXIS_ELECTRIC_FIELD:
        x = float(tables::runTable[i][tables::COL_ELECTRIC_FIELD_N]);
        break;
      case AXIS_MEAN_ENERGY:
        x = float(tables::resultTable[i][tables::RQ_MEAN_ENERGY]);
        // Only the mean-energy axis has an X standard error; the other axes keep 0, so their X
        // bars have no width.
        xse = float(tables::resultTable[i][tables::RQ_MEAN_ENERGY + tables::ERROR_OFFSET]);
        break;
      default:
        // The run-number axis, and any other axis value, uses the run's index in the table.
        x = float(i);
        break;
    }
    plot.x.push_back(x);
    plot.xse.push_back(xse);
    for (std::size_t s = 0; s < sets.size(); ++s) {
      double value = 0, error = 0;
      SetValue(group, sets[s].source, i, value, error);
      plot.y[s].push_back(float(value));
      plot.se[s].push_back(float(error));
    }
  }
  // Each point widens the extents by e standard errors on either side: x 5, xse 1 and e 2 give
  // ends 3 and 7.
  for (int k = 0; k < plot.PointCount(); ++k) {
    const float lo = plot.x[k] - e * plot.xse[k], hi = plot.x[k] + e * plot.xse[k];
    // Only a positive lower end moves xmin, so xmin stays 1e30 when no X end is positive.
    if (lo > 0)
      plot.xmin = std::min(plot.xmin, lo);
    plot.xmax = std::max(plot.xmax, hi);
    for (std::size_t s = 0; s < sets.size(); ++s) {
      const float ylo = plot.y[s][k] - e * plot.se[s][k], yhi = plot.y[s][k] + e * plot.se[s][k];
      // A positive value whose bar reaches zero or below still sits on a logarithmic axis
      // (its bar is cut there); without it, values of that kind alone (a power residue near
      // 0) would leave no lower end and an empty plot.
      if (ylo > POSITIVE_FLOOR)
        plot.yminPos = std::min(plot.yminPos, ylo);
      else if (plot.y[s][k] > POSITIVE_FLOOR)
        plot.yminPos = std::min(plot.yminPos, plot.y[s][k]);
      plot.yminAll = std::min(plot.yminAll, ylo);
      plot.ymax = std::max(plot.ymax, yhi);
    }
  }
  return plot;
}

PlotRange InitialRange(const TrendPlot& plot)
{
  return { plot.xmin, plot.yminPos, plot.xmax, plot.ymax };
}

void ApplyTrendRangeRules(const TrendPlot& plot, PlotRange& r, bool logX, bool logY)
{
  ApplyAxisRule(r.x1, r.x2, logX, plot.xmin, plot.xmin, plot.xmax);
  // A linear Y axis starts at 0 unless some bar end is negative; a logarithmic one starts no lower
  // than yminPos.
  ApplyAxisRule(r.y1, r.y2, logY, plot.yminAll < 0 ? plot.yminAll : 0.0f, plot.yminPos, plot.ymax);
}

ErrorBars TrendErrorBars(const TrendPlot& plot, int set, float e, bool logY)
{
  ErrorBars bars;
  const int K = plot.PointCount();
  for (int k = 0; k < K; ++k) {
    const float hi = plot.x[k] + e * plot.xse[k];
    bars.xhi.push_back(hi);
    // The lower end mirrors the upper end about x, which gives x minus e times xse.
    bars.xlo.push_back(2 * plot.x[k] - hi);
  }
  // A set number out of range yields the X bars with empty Y vectors.
  if (set < 1 || set > plot.SetCount())
    return bars;
  const std::vector<float>& y = plot.y[set - 1];
  const std::vector<float>& se = plot.se[set - 1];
  for (int k = 0; k < K; ++k) {
    float hi = y[k] + e * se[k];
    float lo = 2 * y[k] - hi;
    // Example: y 2, se 3 and e 1 give hi 5 and lo -1; on a logarithmic axis lo becomes 2e-20. A
    // negative value has its upper end held at 1e-20 of itself instead.
    if (logY) {
      if (y[k] > 0)
        lo = std::max(lo, LOG_CLAMP * y[k]);
      if (y[k] < 0)
        hi = std::min(hi, LOG_CLAMP * y[k]);
    }
    bars.ylo.push_back(lo);
    bars.yhi.push_back(hi);
  }
  return bars;
}

} // namespace zolt::output
