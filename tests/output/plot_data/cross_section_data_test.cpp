// The cross-section plot's data: sets of tabulated and analytic processes, their common point
// count with filler points, extents and range rules.
#include "output/plot_data/cross_section_data.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "output/plot_data/plot_range.h"
#include "tables/collision_tables.h"

namespace zolt::output {
namespace {

class CrossSectionDataTest : public ::testing::Test
{
protected:
  void SetUp() override { tables::collisionCount = 0; }
  void TearDown() override { tables::collisionCount = 0; }

  //! A selected process with `n` table points at energies 0, 1, 2, ... eV and cross sections
  //! 1e-20 times energy (0 at 0 eV).
  static int Tabulated(int n)
  {
    const int p = ++tables::collisionCount;
    tables::CollisionRecord& c = tables::collisions[p];
    c.analyticFlag = 0;
    c.tablePointCount = n;
    for (int j = 1; j <= n; ++j) {
      c.tableEnergy[j] = j - 1;
      c.tableCrossSection[j] = 1e-20 * (j - 1);
    }
    c.collisionSelected = 1;
    return p;
  }
  //! A selected analytic process sigma = min(A E^B, C / sqrt(E)), with its two-point table.
  static int Analytic(double A, double B, double C)
  {
    const int p = Tabulated(2);
    tables::CollisionRecord& c = tables::collisions[p];
    c.tableEnergy[2] = 10000;
    c.tableCrossSection[2] = 0;
    c.analyticFlag = 1;
    c.analyticCoefficients[0] = A;
    c.analyticCoefficients[1] = B;
    c.analyticCoefficients[2] = C;
    return p;
  }
};

TEST_F(CrossSectionDataTest, AnalyticAloneIsSampledAtThousandLogarithmicPoints)
{
  Analytic(2e-20, -0.5, 3e-21);
  const CrossSectionPlot plot = ComputeCrossSectionPlot();
  ASSERT_EQ(plot.points, 1000);
  EXPECT_EQ(plot.names, (std::vector<std::string>{ "C1" }));
  EXPECT_EQ(plot.xmin, 0.0001);
  EXPECT_EQ(plot.xmax, 10000);
  // min(A E^B, C / sqrt(E)) at 0.0001 and 10000 eV: 2e-18 against 3e-19, then 2e-22 against
  // 3e-23.
  EXPECT_DOUBLE_EQ(plot.ymax, 3e-21 / double(0.01f));
  EXPECT_DOUBLE_EQ(plot.ymin, 3e-23);

  std::vector<float> x, y;
  FillCrossSectionSet(plot, 1, 10000, x, y);
  ASSERT_EQ(x.size(), 1000u);
  EXPECT_EQ(x[0], 1e-4f);
  EXPECT_FLOAT_EQ(x[999], 10000);
  EXPECT_FLOAT_EQ(x[333] / x[332], x[1] / x[0]); // evenly spaced in the logarithm
  const float E = x[500];
  EXPECT_EQ(y[500], float(std::min(2e-20 * std::pow(double(E), -0.5), 3e-21 / double(std::sqrt(E)))));
}

TEST_F(CrossSectionDataTest, SetsShareTheLargestPointCount)
{
  // An analytic process beside a table of 1500 points: 1500 points, over 1499 steps.
  Analytic(1e-20, 0.0, 1e-19);
  Tabulated(1500);
  const CrossSectionPlot both = ComputeCrossSectionPlot();
  ASSERT_EQ(both.points, 1500);
  std::vector<float> x, y;
  FillCrossSectionSet(both, 1, 1499, x, y);
  EXPECT_EQ(x[1], float(double(1e-4f) * std::exp(ANALYTIC_LOG_SPAN / 1499)));
  EXPECT_FLOAT_EQ(x[1499], 10000);

  // Tables of 3 and 10 points: the short one repeats its last cross section at twice the
  // upper X end, outside the plot.
  tables::collisionCount = 0;
  Tabulated(3);
  Tabulated(10);
  const CrossSectionPlot tables = ComputeCrossSectionPlot();
  ASSERT_EQ(tables.points, 10);
  EXPECT_EQ(tables.names, (std::vector<std::string>{ "C1", "C2" }));
  PlotRange r = InitialRange(tables);
  ApplyCrossSectionRangeRules(tables, r, true, true);
  FillCrossSectionSet(tables, 1, r.x2, x, y);
  EXPECT_EQ(x[2], 2.0f);
  for (int j = 3; j < 10; ++j) {
    EXPECT_EQ(x[j], 18.0f);
    EXPECT_EQ(y[j], 2e-20f);
  }
}

TEST_F(CrossSectionDataTest, RangeRules)
{
  Tabulated(10);
  const CrossSectionPlot plot = ComputeCrossSectionPlot();
  // The smallest positive energy and cross section bound the logarithmic axes.
  EXPECT_EQ(plot.xmin, 1);
  EXPECT_EQ(plot.ymin, 1e-20);
  PlotRange r = InitialRange(plot);
  ApplyCrossSectionRangeRules(plot, r, false, false);
  EXPECT_EQ(r, (PlotRange{ 0, 0, 9, 9e-20f }));

  r = InitialRange(plot);
  for (int press = 0; press < 20; ++press) {
    ZoomPlotRange(r, ZoomColumn::CrossSections, ZoomStep::WidenX, true);
    ZoomPlotRange(r, ZoomColumn::CrossSections, ZoomStep::WidenY, true);
    ApplyCrossSectionRangeRules(plot, r, true, true);
  }
  EXPECT_EQ(r, (PlotRange{ 1, 1e-20f, 9, 9e-20f }));
  ZoomPlotRange(r, ZoomColumn::CrossSections, ZoomStep::NarrowY, true);
  ApplyCrossSectionRangeRules(plot, r, true, true);
  EXPECT_EQ(r.y2, 9e-20f);
  EXPECT_FLOAT_EQ(r.y1, 1e-20f * std::cbrt(9.0f));
}

TEST_F(CrossSectionDataTest, NothingSelectedOrAnEmptyTable)
{
  Tabulated(4);
  tables::collisions[1].collisionSelected = 0;
  const CrossSectionPlot none = ComputeCrossSectionPlot();
  EXPECT_TRUE(none.processes.empty());
  EXPECT_EQ(none.points, 0);
  EXPECT_EQ(none.xmin, 1e99);
  EXPECT_EQ(none.ymax, 0);

  tables::collisions[1].collisionSelected = 1;
  Tabulated(0);
  const CrossSectionPlot empty = ComputeCrossSectionPlot();
  std::vector<float> x, y;
  FillCrossSectionSet(empty, 2, 3, x, y);
  EXPECT_EQ(x, (std::vector<float>(4, 6.0f)));
  EXPECT_EQ(y, (std::vector<float>(4, 0.0f)));
}

} // namespace
} // namespace zolt::output
