// The trends plot's data: the flags of the opening, the sets of each group and variant, the
// points against each axis, extents with error bars, range rules and the logarithmic clamp.
#include "output/plot_data/trend_data.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/plot_data/plot_range.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"

namespace zolt::output {
namespace {

using Strings = std::vector<std::string>;

// Slots 1 to 6 are reset before each test, and runCount is set to 6, so unselected slots still lie
// within the list.
constexpr int RUNS = 6;

class TrendDataTest : public ::testing::Test
{
protected:
  // Every run gets E/N = 10 i Td, so the E/N axis shows 10, 20, ... 60 for runs 1 to 6. Each also
  // gets growth model 3, which the flag test shows yields no growth variant.
  void SetUp() override
  {
    for (int i = 1; i <= RUNS; ++i) {
      for (double& v : tables::runTable[i])
        v = 0;
      for (double& v : tables::resultTable[i])
        v = 0;
      tables::runTable[i][tables::COL_ELECTRIC_FIELD_N] = 10.0 * i;
      tables::runTable[i][tables::COL_GROWTH_MODEL] = 3;
      tables::runSelection[i] = 0;
    }
    tables::runCount = RUNS;
    // No processes are loaded unless a test calls Processes, so the attachment and ionization
    // flags start false.
    tables::collisionCount = 0;
  }
  void TearDown() override
  {
    tables::runCount = 0;
    tables::collisionCount = 0;
  }

  // Processes are numbered from 1 in the order given, which is the index the rate sets are named
  // by; none of them starts selected.
  static void Processes(std::initializer_list<int> kinds)
  {
    tables::collisionCount = 0;
    for (const int kind : kinds) {
      const int p = ++tables::collisionCount;
      tables::collisions[p].collisionKind = kind;
      tables::collisions[p].collisionSelected = 0;
    }
  }
  static void Select(std::initializer_list<int> runs)
  {
    for (const int i : runs)
      tables::runSelection[i] = 1;
  }
  // Only names are compared, which still checks both the number and the order of a group's sets.
  static Strings NamesOf(int group, const TrendFlags& f)
  {
    Strings names;
    for (const TrendSetSpec& s : TrendSets(group, f))
      names.push_back(s.name);
    return names;
  }
};

TEST_F(TrendDataTest, SetsOfEachGroupAndVariant)
{
  // Default-constructed flags are all off with growth variant 0, the plain DC case; each of the
  // others switches on one or two flags.
  TrendFlags dc, magnetic, ac, acMagnetic, temporal, spatial, magneticTemporal, magneticSpatial;
  magnetic.magneticField = magneticTemporal.magneticField = magneticSpatial.magneticField = true;
  ac.acField = acMagnetic.acField = true;
  acMagnetic.magneticField = true;
  // Growth variants 1 and 2 are the temporal and spatial cases that the set names below refer to.
  temporal.growthVariant = magneticTemporal.growthVariant = 1;
  spatial.growthVariant = magneticSpatial.growthVariant = 2;
  TrendFlags attachmentOnly, ionizationOnly;
  attachmentOnly.attachmentLoaded = true;
  ionizationOnly.ionizationLoaded = true;

  const struct
  {
    const char* name;
    int group;
    TrendFlags flags;
    Strings sets;
  } cases[] = {
    { "mean energy", GROUP_MEAN_ENERGY, dc, { "Total", "kT L", "kT T" } },
    { "mean energy with B", GROUP_MEAN_ENERGY, magnetic, { "Total", "kT L", "kT T", "kT X" } },
    { "mobility without growth: one unnamed set", GROUP_MOBILITY, dc, { "" } },
    { "mobility with spatial growth", GROUP_MOBILITY, spatial, { "" } },
    { "mobility with temporal growth", GROUP_MOBILITY, temporal, { "Flux", "Bulk" } },
    { "mobility with B", GROUP_MOBILITY, magnetic, { "L", "X" } },
    { "mobility with B and growth", GROUP_MOBILITY, magneticTemporal, { "L", "X", "Bulk L", "Bulk X" } },
    { "mobility AC", GROUP_MOBILITY, ac, { "Re", "Im" } },
    { "mobility AC with B", GROUP_MOBILITY, acMagnetic, { "Re L", "Re X", "Im L", "Im X" } },
    { "diffusion", GROUP_DIFFUSION, dc, { "L", "T" } },
    { "diffusion, temporal growth", GROUP_DIFFUSION, temporal, { "L", "T", "Bulk L", "Bulk T" } },
    { "diffusion, spatial growth", GROUP_DIFFUSION, spatial, { "T" } },
    { "diffusion with B", GROUP_DIFFUSION, magnetic, { "L", "T", "X" } },
    { "diffusion with B, temporal growth", GROUP_DIFFUSION, magneticTemporal,
      { "L", "T", "X", "Bulk L", "Bulk T", "Bulk X" } },
    { "diffusion with B, spatial growth", GROUP_DIFFUSION, magneticSpatial, { "T", "X" } },
    { "frequencies, no growth processes", GROUP_FREQUENCIES, dc, { "Total", "Momentum" } },
    { "frequencies, attachment only", GROUP_FREQUENCIES, attachmentOnly,
      { "Total", "Momentum", "Ionization", "Attachment" } },
    { "frequencies, ionization only", GROUP_FREQUENCIES, ionizationOnly,
      { "Total", "Momentum", "Ionization" } },
    { "Townsend, attachment only", GROUP_TOWNSEND, attachmentOnly, { "Ionization", "Attachment" } },
    { "Townsend, ionization only", GROUP_TOWNSEND, ionizationOnly, { "Ionization" } },
    { "Townsend, neither", GROUP_TOWNSEND, dc, {} },
    { "power", GROUP_POWER, dc, { "Total", "Elastic", "Inelas" } },
    { "power with attachment", GROUP_POWER, attachmentOnly, { "Total", "Elastic", "Inelas", "Growth" } },
    { "power residue", GROUP_POWER_RESIDUE, dc, { "" } },
  };
  // In the table, spatial growth drops the L diffusion set and leaves mobility unnamed, temporal
  // growth adds Bulk sets, and with no growth process loaded the Townsend group has no set at all.
  for (const auto& c : cases)
    EXPECT_EQ(NamesOf(c.group, c.flags), c.sets) << c.name;

  // Processes 2 and 4 are selected, so their sets are named by process index, C2 and C4, not by
  // kind; the second inverse-rate set reads process 4.
  Processes({ 0, 3, 3, 2 });
  tables::collisions[2].collisionSelected = 1;
  tables::collisions[4].collisionSelected = 1;
  EXPECT_EQ(NamesOf(GROUP_RATES, dc), (Strings{ "C2", "C4" }));
  EXPECT_EQ(TrendSets(GROUP_INVERSE_RATES, dc).at(1).source, 4);
}

TEST_F(TrendDataTest, FlagsFromLoadedProcessesAndSelectedRuns)
{
  // With these two kinds, attachment counts as loaded and ionization does not.
  Processes({ 0, 1 });
  // Only selected runs decide acField and magneticField. Run 2's angular frequency is ignored,
  // while run 3's negative field still counts as a magnetic field.
  tables::runTable[2][tables::COL_ANGULAR_FREQUENCY_N] = 1e-16; // AC, but not selected
  tables::runTable[3][tables::COL_MAGNETIC_FIELD_N] = -200;
  Select({ 1, 3 });
  TrendFlags f = EvaluateTrendFlags();
  EXPECT_TRUE(f.attachmentLoaded);
  EXPECT_FALSE(f.ionizationLoaded);
  EXPECT_FALSE(f.acField);
  EXPECT_TRUE(f.magneticField);
  EXPECT_EQ(f.growthVariant, 0);

  // Growth results decide whether growth counts at all; then spatial growth wins.
  tables::runTable[1][tables::COL_GROWTH_MODEL] = 1;
  // A growth model alone gives variant 0. Once a selected run holds a non-zero growth result,
  // variant 1 follows, and a model within 0.1 of spatial growth in any selected run gives 2.
  EXPECT_EQ(EvaluateTrendFlags().growthVariant, 0);
  tables::resultTable[3][29] = 1e23;
  EXPECT_EQ(EvaluateTrendFlags().growthVariant, 1);
  tables::runTable[3][tables::COL_GROWTH_MODEL] = 2.05; // within 0.1 of spatial growth
  EXPECT_EQ(EvaluateTrendFlags().growthVariant, 2);
  tables::runTable[3][tables::COL_GROWTH_MODEL] = 3;
  tables::runTable[1][tables::COL_GROWTH_MODEL] = 3;
  tables::resultTable[3][29] = 0;
  // A negative growth result is non-zero too, but with every selected model at 3 there is no
  // growth variant.
  tables::resultTable[1][28] = -1e22;
  EXPECT_EQ(EvaluateTrendFlags().growthVariant, 0); // growth results, but no growth model
}

TEST_F(TrendDataTest, PointsAgainstEachAxisWithExtents)
{
  Select({ 2, 5 });
  for (const int i : { 2, 5 }) {
    tables::resultTable[i][1] = i;        // mean energy
    tables::resultTable[i][61] = 0.1 * i; // its standard error
    tables::resultTable[i][5] = 2.0 * i;  // kT L
    tables::resultTable[i][65] = 0.5;
  }
  const TrendFlags dc;
  // Run number: the run's index, not its rank among the selected runs.
  TrendPlot byRun = ComputeTrendPlot(GROUP_MEAN_ENERGY, AXIS_RUN_NUMBER, dc, 3);
  EXPECT_EQ(byRun.x, (std::vector<float>{ 2, 5 }));
  // The run-number axis has no error, so xse is zero and the X extents are the run numbers 2 and
  // 5.
  EXPECT_EQ(byRun.xse, (std::vector<float>{ 0, 0 }));
  ASSERT_EQ(byRun.SetCount(), 3);
  EXPECT_EQ(byRun.y[1], (std::vector<float>{ 4, 10 }));
  // Extents take three standard errors either side: values 2 +- 0.6 .. 10 +- 1.5; kT T is 0.
  EXPECT_EQ(byRun.xmin, 2.0f);
  EXPECT_EQ(byRun.xmax, 5.0f);
  // yminPos is the smallest positive bar end: run 2's mean energy of 2 with error 0.2 gives 2 -
  // 0.6 = 1.4. yminAll is 0 because the kT T set holds zeros.
  EXPECT_FLOAT_EQ(byRun.yminPos, 2.0f - 3 * 0.2f);
  EXPECT_EQ(byRun.yminAll, 0.0f);
  EXPECT_FLOAT_EQ(byRun.ymax, 10.0f + 3 * 0.5f);

  const TrendPlot byField = ComputeTrendPlot(GROUP_MEAN_ENERGY, AXIS_ELECTRIC_FIELD, dc, 3);
  EXPECT_EQ(byField.x, (std::vector<float>{ 20, 50 }));
  // Mean energy: its standard error makes slanted bars and widens the X extents.
  const TrendPlot byEnergy = ComputeTrendPlot(GROUP_MEAN_ENERGY, AXIS_MEAN_ENERGY, dc, 3);
  // On the mean-energy axis X is the mean energy itself, so its error widens X too, from 2 - 0.6 =
  // 1.4 to 5 + 1.5 = 6.5.
  EXPECT_FLOAT_EQ(byEnergy.xmin, 2.0f - 3 * 0.2f);
  EXPECT_FLOAT_EQ(byEnergy.xmax, 5.0f + 3 * 0.5f);
  // Set 2, counted from 1, is kT L: run 5's value of 10 with error 0.5 gives a bar from 8.5 to
  // 11.5, and the X bars come from the mean energy.
  const ErrorBars bars = TrendErrorBars(byEnergy, 2, 3, false);
  EXPECT_FLOAT_EQ(bars.xlo[0], 2.0f - 0.6f);
  EXPECT_FLOAT_EQ(bars.xhi[0], 2.0f + 0.6f);
  EXPECT_FLOAT_EQ(bars.ylo[1], 10.0f - 1.5f);
  EXPECT_FLOAT_EQ(bars.yhi[1], 10.0f + 1.5f);

  // A factor of 0: bars of zero length, and extents of the values alone.
  const TrendPlot bare = ComputeTrendPlot(GROUP_MEAN_ENERGY, AXIS_MEAN_ENERGY, dc, 0);
  // With factor 0 the extents come from the values alone: xmin is 2, and ymax is 10, the kT L
  // value of run 5.
  EXPECT_EQ(bare.xmin, 2.0f);
  EXPECT_EQ(bare.ymax, 10.0f);
  const ErrorBars none = TrendErrorBars(bare, 1, 0, false);
  EXPECT_EQ(none.xlo, none.xhi);
  EXPECT_EQ(none.ylo, none.yhi);

  // No run selected: the sets keep their names, without points, and the starting extents.
  tables::runSelection[2] = tables::runSelection[5] = 0;
  // With both selections cleared the names remain but there are no points, and the extents keep
  // their starting values of 1e30 and -1e30.
  const TrendPlot empty = ComputeTrendPlot(GROUP_MEAN_ENERGY, AXIS_ELECTRIC_FIELD, dc, 3);
  EXPECT_EQ(empty.names, (Strings{ "Total", "kT L", "kT T" }));
  EXPECT_EQ(empty.PointCount(), 0);
  EXPECT_EQ(empty.xmin, 1e30f);
  EXPECT_EQ(empty.ymax, -1e30f);
}

TEST_F(TrendDataTest, LinearYStartsAtANegativeErrorBarEndElseAtZero)
{
  Select({ 1, 2 });
  tables::resultTable[1][51] = -2.0; // power residue
  tables::resultTable[1][111] = 0.5;
  tables::resultTable[2][51] = 1.0;
  // Run 1's residue of -2 with error 0.5 reaches -2 - 1.5 = -3.5, which becomes y1; y2 is run 2's
  // 1, and X spans E/N 10 to 20.
  const TrendPlot negative = ComputeTrendPlot(GROUP_POWER_RESIDUE, AXIS_ELECTRIC_FIELD, {}, 3);
  PlotRange r = InitialRange(negative);
  ApplyTrendRangeRules(negative, r, false, false);
  EXPECT_EQ(r, (PlotRange{ 10, -3.5f, 20, 1 }));

  tables::resultTable[1][51] = 2.0;
  // With both residues positive, the linear axis starts at 0 and ends at 2 + 1.5 = 3.5.
  const TrendPlot positive = ComputeTrendPlot(GROUP_POWER_RESIDUE, AXIS_ELECTRIC_FIELD, {}, 3);
  r = InitialRange(positive);
  ApplyTrendRangeRules(positive, r, false, false);
  EXPECT_EQ(r.y1, 0.0f);
  EXPECT_EQ(r.y2, 3.5f);
  // Logarithmic: from the lowest positive error-bar end to the highest.
  ApplyTrendRangeRules(positive, r, true, true);
  // On log axes y1 becomes the lowest positive bar end, 2 - 1.5 = 0.5.
  EXPECT_EQ(r, (PlotRange{ 10, 0.5f, 20, 3.5f }));
}

// Power residues near 0: every bar reaches below zero. The logarithmic axis still starts at
// the smallest positive value, so the positive points are drawn; a negative one is not.
TEST_F(TrendDataTest, LogarithmicYKeepsPositiveValuesWhoseBarsReachBelowZero)
{
  Select({ 1, 2, 3 });
  // Run 1 is 0.3 ± 1.5, run 2 is 2 ± 3 and run 3 is -0.1 ± 0.6, so every lower end is negative.
  // yminPos is therefore the smallest positive value, 0.3, and y2 is 2 + 3 = 5.
  const double residues[][2] = { { 0.3, 0.5 }, { 2.0, 1.0 }, { -0.1, 0.2 } };
  for (int i = 1; i <= 3; ++i) {
    tables::resultTable[i][51] = residues[i - 1][0];
    tables::resultTable[i][111] = residues[i - 1][1];
  }
  const TrendPlot plot = ComputeTrendPlot(GROUP_POWER_RESIDUE, AXIS_ELECTRIC_FIELD, {}, 3);
  EXPECT_FLOAT_EQ(plot.yminPos, 0.3f);
  PlotRange r = InitialRange(plot);
  ApplyTrendRangeRules(plot, r, false, true);
  EXPECT_FLOAT_EQ(r.y1, 0.3f);
  EXPECT_FLOAT_EQ(r.y2, 5.0f);
}

TEST_F(TrendDataTest, LogarithmicBarsStopAtATwentiethPowerOfTheirValue)
{
  Select({ 1, 2 });
  // Run 1's ionization coefficient of 1e-15 has error 1e-14, so three errors reach far below zero;
  // run 2's value is negative.
  tables::resultTable[1][45] = 1e-15; // Townsend ionization, error far larger than the value
  tables::resultTable[1][105] = 1e-14;
  tables::resultTable[2][45] = -1e-16;
  tables::resultTable[2][105] = 1e-15;
  TrendFlags f;
  f.ionizationLoaded = true;
  const TrendPlot plot = ComputeTrendPlot(GROUP_TOWNSEND, AXIS_ELECTRIC_FIELD, f, 3);
  const ErrorBars linear = TrendErrorBars(plot, 1, 3, false);
  EXPECT_LT(linear.ylo[0], 0.0f);
  const ErrorBars log = TrendErrorBars(plot, 1, 3, true);
  // On a log axis, run 1's lower bar end becomes 1e-20 times its value instead of a negative
  // number, and its upper end stays at value plus three errors. For run 2's negative value the
  // expected replacement falls on the upper end, and the lower end keeps its linear value.
  EXPECT_EQ(log.ylo[0], 1e-20f * 1e-15f);
  EXPECT_FLOAT_EQ(log.yhi[0], 1e-15f + 3e-14f);
  EXPECT_EQ(log.yhi[1], 1e-20f * -1e-16f);
  EXPECT_FLOAT_EQ(log.ylo[1], -1e-16f - 3e-15f);
}

} // namespace
} // namespace zolt::output
