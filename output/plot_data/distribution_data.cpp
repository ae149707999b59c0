/*
 * Builds the distribution plots' data from the EDF and VDF tables of the selected runs.
 * ComputeDistributionPlot adds sets per run according to the kind, while an ExtentCounter gathers
 * the x and y extents and the lowest and highest bins used. Every set is then filled over that
 * same bin span, so all sets share one point count, and the range rules clamp a zoom to the
 * extents.
 */
#include "output/plot_data/distribution_data.h"

#include <algorithm>
#include <cmath>

#include "output/plot_data/plot_sets.h"
#include "tables/run_tables.h"
#include "tables/truncation.h"

namespace zolt::output {

namespace {

// Component 1 of each bin is its energy, which is the x value.
constexpr int EDF_F0 = 2; //!< EdfTable component of F0; F1..F3 follow
// Component 1 of each VDF bin is its velocity, which is the x value.
constexpr int VDF_L = 2;  //!< VdfTable component of L; T and X follow

bool IsVelocityKind(int kind)
{
  return kind >= KIND_VDF_L && kind <= KIND_VDF_LTX;
}

//! Intervals of run i that the tables hold.
int StoredIntervals(int i)
{
  // The stored interval count is truncated to an integer and kept within 0..EDF_BINS.
  return std::clamp(tables::TruncateToInt32(tables::runTable[i][tables::COL_VELOCITY_INTERVALS]),
                    0,
                    tables::EDF_BINS);
}

class ExtentCounter
{
public:
  explicit ExtentCounter(DistributionExtents& e)
    : e_(e)
  {
  }
  // Besides the x extents, records the span of bins used. PointCount and FillDistributionSet build
  // every set over that span.
  void Bin(int bin, double x)
  {
    e_.xmin = std::min(e_.xmin, x);
    e_.xmax = std::max(e_.xmax, x);
    e_.minBin = std::min(e_.minBin, bin);
    e_.maxBin = std::max(e_.maxBin, bin);
  }
  void Value(double y)
  {
    // A zero Legendre component cannot be the lower end of a logarithmic axis.
    if (y > 0)
      e_.ymin = std::min(e_.ymin, y);
    e_.ymax = std::max(e_.ymax, y);
  }

private:
  DistributionExtents& e_;
};

void AddEdfRun(DistributionPlot& plot, int i, ExtentCounter& count)
{
  const int n = StoredIntervals(i);
  // The Legendre kind gives four sets, F0 to F3, for one run. The EDF kind gives one set per run.
  const int components = plot.kind == KIND_LEGENDRE ? 4 : 1;
  for (int c = 0; c < components; ++c)
    plot.sets.push_back(
      { i, EDF_F0 + c, plot.kind == KIND_LEGENDRE ? LEGENDRE_SET_NAMES[c] : NumberedSetName('R', i) });
  // Bins run from 1 to n - 1. A bin is skipped unless F0 is positive, so a NaN is skipped too. The
  // extents use absolute components, because Legendre components can be negative.
  for (int j = 1; j <= n - 1; ++j) {
    const double* bin = tables::edfTable[i][j];
    if (!(bin[EDF_F0] > 0))
      continue;
    count.Bin(j, bin[1]);
    for (int c = 0; c < components; ++c)
      count.Value(std::fabs(bin[EDF_F0 + c]));
  }
}

void AddVdfComponent(DistributionPlot& plot, int i, int component, std::string name, ExtentCounter& count)
{
  const int n = StoredIntervals(i);
  plot.sets.push_back({ i, component, std::move(name) });
  // The VDF holds 2n - 2 bins, covering both velocity signs. Only positive values count toward the
  // extents.
  for (int j = 1; j <= 2 * n - 2; ++j) {
    const double v = tables::vdfTable[i][j][component];
    if (v > 0) {
      count.Bin(j, tables::vdfTable[i][j][1]);
      count.Value(v);
    }
  }
}

} // namespace

int DistributionPlot::PointCount() const
{
  return std::max(0, extents.maxBin - extents.minBin + 1);
}

const char* DistributionTitle(int kind)
{
  switch (kind) {
    case KIND_EDF:
      return "Plot EDF (eV-3/2)  vs  Energy (eV)";
    case KIND_LEGENDRE:
      return "Plot Legendre components Fn (eV-3/2)  vs  Energy (eV)";
    default:
      return "Plot VDF (s/m)  vs  Velocity (m/s)";
  }
}

DistributionPlot ComputeDistributionPlot(int kind)
{
  DistributionPlot plot;
  plot.kind = kind;
  ExtentCounter count(plot.extents);
  const int runs = tables::LoadedRunCount();
  for (int i = 1; i <= runs; ++i) {
    if (tables::runSelection[i] <= 0)
      continue;
    if (kind == KIND_EDF || kind == KIND_LEGENDRE) {
      AddEdfRun(plot, i, count);
    } else if (kind == KIND_VDF_LTX) {
      for (int c = 0; c < 3; ++c)
        AddVdfComponent(plot, i, VDF_L + c, VELOCITY_SET_NAMES[c], count);
    } else if (IsVelocityKind(kind)) {
      AddVdfComponent(plot, i, VDF_L + kind - KIND_VDF_L, NumberedSetName('R', i), count);
    }
    // Both of these kinds plot the components of a single run, so the walk stops after the first
    // selected run.
    if (kind == KIND_LEGENDRE || kind == KIND_VDF_LTX)
      break; // the first selected run only
  }
  DistributionExtents& e = plot.extents;
  // The velocity axis is made symmetric. Example: xmin = -3e5 and xmax = 2e5 become -3e5 and 3e5.
  if (IsVelocityKind(kind)) {
    e.xmax = std::max(e.xmax, -e.xmin);
    e.xmin = -e.xmax;
  }
  return plot;
}

PlotRange InitialRange(const DistributionPlot& plot)
{
  const DistributionExtents& e = plot.extents;
  return { float(e.xmin), float(e.ymin), float(e.xmax), float(e.ymax) };
}

void ApplyDistributionRangeRules(const DistributionPlot& plot, PlotRange& r, bool logX, bool logY)
{
  const DistributionExtents& e = plot.extents;
  // A zoomed range is first kept inside the extents.
  RaiseToExtent(r.x1, e.xmin);
  LowerToExtent(r.x2, e.xmax);
  RaiseToExtent(r.y1, e.ymin);
  LowerToExtent(r.y2, e.ymax);
  if (logX) {
    r.x2 = float(e.xmax);
    // On a logarithmic x axis, every kind except the EDF starts three decades below the maximum.
    if (plot.kind != KIND_EDF)
      r.x1 = 0.001f * float(e.xmax);
  } else {
    if (r.x1 > 0)
      r.x1 = float(e.xmin);
    // On a linear axis, the EDF always starts at energy 0.
    if (plot.kind == KIND_EDF)
      r.x1 = 0;
  }
  if (logY)
    r.y2 = float(e.ymax);
  else
    r.y1 = 0;
}

void FillDistributionSet(const DistributionPlot& plot,
                         int set,
                         std::vector<float>& x,
                         std::vector<float>& y)
{
  const int points = plot.PointCount();
  x.assign(static_cast<std::size_t>(points), 0.0f);
  y.assign(static_cast<std::size_t>(points), 0.0f);
  if (set < 1 || set > static_cast<int>(plot.sets.size()))
    return;
  const DistributionSet& s = plot.sets[set - 1];
  const bool velocity = IsVelocityKind(plot.kind);
  const int bins = velocity ? tables::VDF_BINS : tables::EDF_BINS;
  // Point k maps to bin minBin + k - 1. Bins outside the table are left at 0.
  for (int k = 1; k <= points; ++k) {
    const int bin = plot.extents.minBin + k - 1;
    if (bin < 1 || bin > bins)
      continue;
    const double* values = velocity ? tables::vdfTable[s.run][bin] : tables::edfTable[s.run][bin];
    const double v = values[s.component];
    x[k - 1] = float(values[1]);
    // The Legendre set is drawn as the absolute value of the component, as its extents were
    // counted.
    y[k - 1] = float(plot.kind == KIND_LEGENDRE ? std::fabs(v) : v);
  }
}

} // namespace zolt::output
