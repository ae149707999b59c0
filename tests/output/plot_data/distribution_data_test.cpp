// The distribution plot's data: sets, counted bins and extents of each kind, the range rules,
// and the points of each set, on small runs written into the shared tables.
#include "output/plot_data/distribution_data.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "output/plot_data/plot_range.h"
#include "tables/run_tables.h"

namespace zolt::output {
namespace {

constexpr int RUNS = 4; // the slots these tests write

class DistributionDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (int i = 1; i <= RUNS; ++i) {
      std::memset(tables::edfTable[i], 0, sizeof tables::edfTable[i]);
      std::memset(tables::vdfTable[i], 0, sizeof tables::vdfTable[i]);
      tables::runTable[i][tables::COL_VELOCITY_INTERVALS] = 0;
      tables::runSelection[i] = 0;
    }
    tables::runCount = RUNS;
  }
  void TearDown() override { tables::runCount = 0; }

  //! Run i with n intervals: EDF bin j at energy 0.1 j eV with F0 = 1/j and F1..F3 = F0 / 2,
  //! 4, 8; VDF bin j at velocity (j - n) 1000 m/s with L = T = X = 1 (all bins written, so the
  //! tests see which ones are counted).
  static void MakeRun(int i, int n)
  {
    tables::runTable[i][tables::COL_VELOCITY_INTERVALS] = n;
    for (int j = 1; j <= std::min(n, tables::EDF_BINS); ++j) {
      tables::edfTable[i][j][1] = 0.1 * j;
      tables::edfTable[i][j][2] = 1.0 / j;
      tables::edfTable[i][j][3] = -0.5 / j;
      tables::edfTable[i][j][4] = 0.25 / j;
      tables::edfTable[i][j][5] = 0.125 / j;
    }
    for (int j = 1; j <= std::min(2 * n, tables::VDF_BINS); ++j) {
      tables::vdfTable[i][j][1] = (j - n) * 1000.0;
      for (int c = 2; c <= 4; ++c)
        tables::vdfTable[i][j][c] = 1.0;
    }
  }
  static void Select(std::initializer_list<int> runs)
  {
    for (int i : runs)
      tables::runSelection[i] = 1;
  }
};

TEST_F(DistributionDataTest, NoRunSelectedGivesNoSetAndTheStartingExtents)
{
  MakeRun(1, 10);
  for (int kind = KIND_EDF; kind <= KIND_VDF_LTX; ++kind) {
    const DistributionPlot plot = ComputeDistributionPlot(kind);
    EXPECT_TRUE(plot.sets.empty()) << kind;
    EXPECT_EQ(plot.PointCount(), 0) << kind;
    EXPECT_EQ(plot.extents.ymin, 1e99);
    EXPECT_EQ(plot.extents.ymax, 0);
  }
  EXPECT_EQ(ComputeDistributionPlot(KIND_EDF).extents.xmin, 1e99);
}

TEST_F(DistributionDataTest, EdfSetsShareTheCountedBinsOfAllRuns)
{
  // Runs of 200 and 100 intervals: one set each, both with the points of bins 1..199; the
  // second run's bins above its own 100 intervals hold energy 0 and value 0, drawn as such.
  MakeRun(1, 200);
  MakeRun(3, 100);
  Select({ 1, 3 });
  const DistributionPlot plot = ComputeDistributionPlot(KIND_EDF);
  ASSERT_EQ(plot.sets.size(), 2u);
  EXPECT_EQ(plot.sets[0].name, "R1");
  EXPECT_EQ(plot.sets[1].name, "R3");
  EXPECT_EQ(plot.extents.minBin, 1);
  EXPECT_EQ(plot.extents.maxBin, 199); // bin n is never counted
  EXPECT_EQ(plot.PointCount(), 199);
  EXPECT_DOUBLE_EQ(plot.extents.xmin, 0.1);
  EXPECT_DOUBLE_EQ(plot.extents.xmax, 19.9);
  EXPECT_DOUBLE_EQ(plot.extents.ymin, 1.0 / 199);
  EXPECT_DOUBLE_EQ(plot.extents.ymax, 1.0);

  std::vector<float> x, y;
  FillDistributionSet(plot, 2, x, y);
  ASSERT_EQ(x.size(), 199u);
  EXPECT_EQ(x[98], float(9.9));   // bin 99 of run 3
  EXPECT_EQ(y[99], float(0.01));  // bin 100: written, not counted, but in range
  EXPECT_EQ(x[150], 0.0f);        // bin 151: beyond run 3's intervals
  EXPECT_EQ(y[150], 0.0f);
}

TEST_F(DistributionDataTest, FirstRunOnlyKindsAndTheirNames)
{
  MakeRun(2, 20);
  MakeRun(3, 30);
  MakeRun(4, 40);
  Select({ 4, 2, 3 });
  const DistributionPlot legendre = ComputeDistributionPlot(KIND_LEGENDRE);
  ASSERT_EQ(legendre.sets.size(), 4u);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(legendre.sets[c].run, 2);
    EXPECT_EQ(legendre.sets[c].name, LEGENDRE_SET_NAMES[c]);
  }
  EXPECT_EQ(legendre.extents.maxBin, 19);
  // Absolute values of all four components count: |F1| = 0.5 F0 is negative as stored.
  EXPECT_DOUBLE_EQ(legendre.extents.ymin, 0.125 / 19);
  std::vector<float> x, y;
  FillDistributionSet(legendre, 2, x, y);
  EXPECT_EQ(y[0], 0.5f);

  const DistributionPlot ltx = ComputeDistributionPlot(KIND_VDF_LTX);
  ASSERT_EQ(ltx.sets.size(), 3u);
  EXPECT_EQ(ltx.sets[0].name, "L");
  EXPECT_EQ(ltx.sets[2].name, "X");
  EXPECT_EQ(ltx.sets[2].run, 2);
  EXPECT_EQ(ltx.extents.maxBin, 38); // bins 2n - 1 and 2n are never counted
}

TEST_F(DistributionDataTest, ZeroLegendreComponentDoesNotBecomeTheLowerEnd)
{
  MakeRun(1, 10);
  tables::edfTable[1][4][5] = 0; // F3 of bin 4 exactly zero
  Select({ 1 });
  const DistributionPlot plot = ComputeDistributionPlot(KIND_LEGENDRE);
  EXPECT_DOUBLE_EQ(plot.extents.ymin, 0.125 / 9);
  PlotRange r = InitialRange(plot);
  ApplyDistributionRangeRules(plot, r, false, true);
  EXPECT_GT(r.y1, 0);
}

TEST_F(DistributionDataTest, VelocityRangeIsSymmetric)
{
  MakeRun(1, 10);
  for (int j = 1; j <= 20; ++j)
    tables::vdfTable[1][j][2] = j > 12 ? 1.0 : 0.0; // only positive velocities populated
  Select({ 1 });
  const DistributionPlot plot = ComputeDistributionPlot(KIND_VDF_L);
  EXPECT_EQ(plot.extents.minBin, 13);
  EXPECT_EQ(plot.extents.maxBin, 18);
  EXPECT_DOUBLE_EQ(plot.extents.xmax, 8000);
  EXPECT_DOUBLE_EQ(plot.extents.xmin, -8000);
  PlotRange r = InitialRange(plot);
  ApplyDistributionRangeRules(plot, r, false, false);
  EXPECT_EQ(r.x1, -8000.0f);
  EXPECT_EQ(r.x2, 8000.0f);
  EXPECT_EQ(r.y1, 0.0f);
  ApplyDistributionRangeRules(plot, r, true, true);
  EXPECT_EQ(r.x1, 8.0f);
  EXPECT_EQ(r.x2, 8000.0f);
}

TEST_F(DistributionDataTest, IntervalsBeyondTheTablesAreNotRead)
{
  MakeRun(1, tables::EDF_BINS);
  tables::runTable[1][tables::COL_VELOCITY_INTERVALS] = 5000;
  Select({ 1 });
  EXPECT_EQ(ComputeDistributionPlot(KIND_EDF).extents.maxBin, tables::EDF_BINS - 1);
  const DistributionPlot vdf = ComputeDistributionPlot(KIND_VDF_T);
  EXPECT_EQ(vdf.extents.maxBin, tables::VDF_BINS - 2);
  std::vector<float> x, y;
  FillDistributionSet(vdf, 1, x, y);
  EXPECT_EQ(x.size(), std::size_t(tables::VDF_BINS - 2)); // more points than 1003: all kept
}

TEST_F(DistributionDataTest, RangeRulesByAxisType)
{
  MakeRun(1, 100);
  Select({ 1 });
  const DistributionPlot edf = ComputeDistributionPlot(KIND_EDF);
  // Linear: the EDF starts at energy 0 and Y at 0.
  PlotRange r = InitialRange(edf);
  ApplyDistributionRangeRules(edf, r, false, false);
  EXPECT_EQ(r, (PlotRange{ 0, 0, float(9.9), 1 }));
  // Logarithmic X: from the lowest populated energy; log Y ends at the maximum.
  ApplyDistributionRangeRules(edf, r, true, true);
  EXPECT_EQ(r, (PlotRange{ float(0.1), float(1.0 / 99), float(9.9), 1 }));

  // Zooming out stops at the data: "Y-" on linear Y and "X-" on log X, many times.
  for (int press = 0; press < 30; ++press) {
    ZoomPlotRange(r, ZoomColumn::Distribution, ZoomStep::WidenY, false);
    ZoomPlotRange(r, ZoomColumn::Distribution, ZoomStep::WidenX, true);
    ApplyDistributionRangeRules(edf, r, true, false);
  }
  EXPECT_EQ(r.y2, 1.0f);
  EXPECT_EQ(r.x1, float(0.1));
  // "X+" on log X moves only the lower end of the EDF ...
  ZoomPlotRange(r, ZoomColumn::Distribution, ZoomStep::NarrowX, true);
  ApplyDistributionRangeRules(edf, r, true, false);
  EXPECT_GT(r.x1, float(0.1));
  EXPECT_EQ(r.x2, float(9.9));
  // ... and changes nothing for the other kinds: 0.001 of the largest energy to it.
  const DistributionPlot legendre = ComputeDistributionPlot(KIND_LEGENDRE);
  PlotRange l = InitialRange(legendre);
  for (const ZoomStep step : { ZoomStep::NarrowX, ZoomStep::WidenX }) {
    ZoomPlotRange(l, ZoomColumn::Distribution, step, true);
    ApplyDistributionRangeRules(legendre, l, true, true);
    EXPECT_EQ(l.x1, 0.001f * float(9.9));
    EXPECT_EQ(l.x2, float(9.9));
  }
  // A logarithmic Y axis always ends at the data maximum, whatever "Y+" did.
  ZoomPlotRange(l, ZoomColumn::Distribution, ZoomStep::NarrowY, true);
  ApplyDistributionRangeRules(legendre, l, true, true);
  EXPECT_EQ(l.y2, 1.0f);
}

TEST_F(DistributionDataTest, TitlesByKind)
{
  EXPECT_STREQ(DistributionTitle(KIND_EDF), "Plot EDF (eV-3/2)  vs  Energy (eV)");
  EXPECT_STREQ(DistributionTitle(KIND_LEGENDRE),
               "Plot Legendre components Fn (eV-3/2)  vs  Energy (eV)");
  EXPECT_STREQ(DistributionTitle(KIND_VDF_X), "Plot VDF (s/m)  vs  Velocity (m/s)");
}

} // namespace
} // namespace zolt::output
