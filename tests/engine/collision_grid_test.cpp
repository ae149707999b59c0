#include "engine/collision_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine_support.h"

namespace zolt::engine {
namespace {

using test::AddProcess;
using test::AddSpecies;
using test::ClearGas;
using test::FreshState;
using test::PlainConditions;
using test::SetUpRun;

std::vector<double> Grid(const EngineState& s)
{
  return std::vector<double>(s.mergedEnergyGrid.begin() + 1,
                             s.mergedEnergyGrid.begin() + 1 + s.gridPointCount);
}

TEST(HeapSortTest, SortsOneBasedArraysAscending)
{
  const std::vector<std::vector<double>> cases = {
    {},
    { 3.0 },
    { 2.0, 1.0 },
    { 5.0, 4.0, 3.0, 2.0, 1.0 },
    { 1.0, 1.0, 0.0, 1e4, 10.0, 10.0, 5.000000001, 5.0 },
    { 0.0, -1.0, 7.5, 7.5, 7.5, 2.0, 1e-10, 3.0, 9.0, 8.0, 6.0 },
  };
  for (const std::vector<double>& values : cases) {
    std::vector<double> a = { -99.0 };
    a.insert(a.end(), values.begin(), values.end());
    HeapSort(a.data(), int(values.size()));
    std::vector<double> expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(a[0], -99.0);
    EXPECT_EQ(std::vector<double>(a.begin() + 1, a.end()), expected);
  }
}

TEST(EnergyGridTest, SingleTableGivesItsOwnEnergies)
{
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 2e-20 }, { 10, 3e-20 }, { 1e4, 1e-20 } }, 0.0, 1e-4);
  EngineState& s = FreshState();
  SetUpRun(s, PlainConditions());

  EXPECT_EQ(Grid(s), (std::vector<double>{ 0.0, 10.0, 1e4 }));
  EXPECT_EQ(NSigma(s, 1, 1), 2e-20 * N_REF);
  EXPECT_EQ(NSigma(s, 2, 1), 3e-20 * N_REF);
  EXPECT_EQ(NSigma(s, 3, 1), 1e-20 * N_REF);
  EXPECT_EQ(s.tablePointTotal, 3);
  EXPECT_TRUE(s.nSigmaReverseTable.empty());
}

TEST(EnergyGridTest, EnergiesWithinOneTenthOfANanoVoltMerge)
{
  struct Case
  {
    double secondEnergy;
    int points;
  };
  // 5.000000001 lies 1e-9 eV above 5 and stays a point of its own; 5.00000000001 merges.
  for (const Case c : { Case{ 5.000000001, 4 }, Case{ 5.00000000001, 3 } }) {
    ClearGas();
    AddSpecies("A");
    AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-20 }, { 5, 2e-20 }, { 1e4, 2e-20 } }, 0.0, 1e-4);
    AddProcess(tables::KIND_ATTACHMENT, 1, { { 0, 0 }, { c.secondEnergy, 1e-21 }, { 1e4, 1e-21 } });
    EngineState& s = FreshState();
    SetUpRun(s, PlainConditions());
    EXPECT_EQ(s.gridPointCount, c.points) << c.secondEnergy;
    EXPECT_EQ(s.mergedEnergyGrid[1], 0.0);
    EXPECT_EQ(s.mergedEnergyGrid[2], 5.0);
    EXPECT_EQ(s.mergedEnergyGrid[s.gridPointCount], 1e4);
  }
}

TEST(EnergyGridTest, EnergiesAboveTheCapEndAtTheCap)
{
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-20 }, { 5e3, 1e-20 }, { 2e4, 4e-20 } }, 0.0, 1e-4);
  EngineState& s = FreshState();
  SetUpRun(s, PlainConditions());

  EXPECT_EQ(Grid(s), (std::vector<double>{ 0.0, 5e3, 1e4 }));
  // The value at 1e4 eV is the table's own interpolation there.
  EXPECT_NEAR(NSigma(s, 3, 1), 2e-20 * N_REF, 1e-12 * 2e-20 * N_REF);
}

TEST(EnergyGridTest, SuperelasticsAddEnergiesShiftedByTheThreshold)
{
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-20 }, { 1e4, 1e-20 } }, 0.0, 1e-4);
  const int x = AddProcess(tables::KIND_EXCITATION,
                           1,
                           { { 0, 0 }, { 10, 0 }, { 20, 2e-20 }, { 40, 1e-20 }, { 1e4, 1e-20 } },
                           10.0);
  tables::RunConditions c = PlainConditions();

  EngineState& plain = FreshState();
  SetUpRun(plain, c);
  EXPECT_EQ(Grid(plain), (std::vector<double>{ 0, 10, 20, 40, 1e4 }));
  EXPECT_TRUE(plain.nSigmaReverseTable.empty());

  c.excitationTemperature = 3000.0;
  EngineState& s = FreshState();
  SetUpRun(s, c);
  ASSERT_TRUE(s.flags.superelastics);
  EXPECT_EQ(s.tablePointTotal, 2 + 5 + 5);
  // 0 and 10 shift to 0, 20 to 10, 40 to 30. The shifted top energy 9990 is counted but
  // never reached: the walk ends when the forward tables have.
  EXPECT_EQ(Grid(s), (std::vector<double>{ 0, 10, 20, 30, 40, 1e4 }));
  EXPECT_EQ(s.distinctEnergyCount, 7);
  // Reverse at E is sigma(E + 10) times the weight ratio 1 / 1.
  EXPECT_EQ(NSigmaReverse(s, 1, x), 0.0);
  EXPECT_DOUBLE_EQ(NSigmaReverse(s, 2, x), 2e-20 * N_REF);
  EXPECT_DOUBLE_EQ(NSigmaReverse(s, 3, x), 1.5e-20 * N_REF);
  EXPECT_DOUBLE_EQ(NSigmaReverse(s, 4, x), 1e-20 * N_REF);
  // Forward values at the shifted points are interpolated in the table.
  EXPECT_DOUBLE_EQ(NSigma(s, 4, x), 1.5e-20 * N_REF);
}

// The reverse cross section at a grid energy E interpolates at E + T with the weight
// (E(u) - E - T) / (E(u) - E(u-1)), the threshold subtracted last: at E = 2.24 eV with
// T = 0.3 eV that differs from E(u) - (E + T) in the last bit.
TEST(EnergyGridTest, ReverseWeightSubtractsTheThresholdLast)
{
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-20 }, { 2.24, 1e-20 }, { 1e4, 1e-20 } }, 0, 1e-4);
  const int x = AddProcess(tables::KIND_EXCITATION,
                           1,
                           { { 0, 0 }, { 0.3, 0 }, { 1.5, 2e-20 }, { 4.3, 1e-20 }, { 1e4, 1e-20 } },
                           0.3);
  tables::RunConditions c = PlainConditions();
  c.excitationTemperature = 3000.0;
  EngineState& s = FreshState();
  SetUpRun(s, c);
  const std::vector<double> grid = Grid(s);
  const auto at = std::find(grid.begin(), grid.end(), 2.24);
  ASSERT_NE(at, grid.end());
  const int i = int(at - grid.begin()) + 1;

  const double t = ((4.3 - 2.24) - 0.3) / (4.3 - 1.5);
  const double expected = 1.0 * N_REF * (2e-20 * t + (1.0 - t) * 1e-20) / 1.0;
  const double t2 = (4.3 - (2.24 + 0.3)) / (4.3 - 1.5);
  ASSERT_NE(expected, 1.0 * N_REF * (2e-20 * t2 + (1.0 - t2) * 1e-20) / 1.0);
  EXPECT_EQ(NSigmaReverse(s, i, x), expected);
}

TEST(EnergyGridTest, EffectiveCrossSectionBecomesElastic)
{
  ClearGas();
  AddSpecies("A", /*momentumFlag=*/1);
  const int e = AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1e-4);
  const int x =
    AddProcess(tables::KIND_EXCITATION,
               1,
               { { 0, 0 }, { 2, 0 }, { 3, 3e-20 }, { 5, 3e-20 }, { 6, 2e-19 }, { 1e4, 2e-19 } },
               2.0);
  EngineState& s = FreshState();
  SetUpRun(s, PlainConditions());

  ASSERT_EQ(Grid(s), (std::vector<double>{ 0, 2, 3, 5, 6, 1e4 }));
  EXPECT_DOUBLE_EQ(NSigma(s, 2, e), 1e-19 * N_REF);
  EXPECT_DOUBLE_EQ(NSigma(s, 3, e), 1e-19 * N_REF - 3e-20 * N_REF); // 7e-20 N
  EXPECT_DOUBLE_EQ(NSigma(s, 4, e), 1e-19 * N_REF - 3e-20 * N_REF);
  EXPECT_EQ(NSigma(s, 5, e), 0.0); // the inelastic sum exceeds the effective value
  EXPECT_DOUBLE_EQ(NSigma(s, 5, x), 2e-19 * N_REF);
}

TEST(EnergyGridTest, DiffusiveModelDoublesBackScatteringAndSubtractsItDoubled)
{
  for (const int model : { 11, 31 }) {
    ClearGas();
    AddSpecies("A", /*momentumFlag=*/1);
    const int e = AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1e-4);
    const int b = AddProcess(tables::KIND_BACKSCATTERING, 1, { { 0, 1e-20 }, { 1e4, 1e-20 } });
    tables::RunConditions c = PlainConditions();
    c.angularScatteringModel = model;
    EngineState& s = FreshState();
    SetUpRun(s, c);
    const double factor = model == 31 ? 2.0 : 1.0;
    EXPECT_DOUBLE_EQ(NSigma(s, 1, b), factor * 1e-20 * N_REF) << model;
    EXPECT_DOUBLE_EQ(NSigma(s, 1, e), 1e-19 * N_REF - factor * 1e-20 * N_REF) << model;
  }
}

TEST(EnergyGridTest, StepInATableStaysFinite)
{
  ClearGas();
  AddSpecies("A");
  const int k =
    AddProcess(tables::KIND_ELASTIC,
               1,
               { { 0, 1e-20 }, { 2, 1e-20 }, { 2, 5e-20 }, { 4, 5e-20 }, { 1e4, 5e-20 } },
               0.0,
               1e-4);
  EngineState& s = FreshState();
  SetUpRun(s, PlainConditions());
  ASSERT_EQ(Grid(s), (std::vector<double>{ 0, 2, 4, 1e4 }));
  for (int i = 1; i <= s.gridPointCount; ++i)
    EXPECT_TRUE(std::isfinite(NSigma(s, i, k))) << i;
  EXPECT_DOUBLE_EQ(NSigma(s, 3, k), 5e-20 * N_REF);
}

// Per grid interval the lowest and highest process with a cross section at either end: an
// excitation joins from the interval below its first non-zero point on, and an interval
// where nothing has a cross section has an empty range.
TEST(EnergyGridTest, ActiveProcessesPerInterval)
{
  ClearGas();
  AddSpecies("A");
  AddProcess(
    tables::KIND_EXCITATION, 1, { { 0, 0 }, { 5, 0 }, { 10, 1e-20 }, { 1e4, 1e-20 } }, 5.0);
  AddProcess(
    tables::KIND_ELASTIC, 1, { { 0, 0 }, { 1, 0 }, { 2, 2e-20 }, { 1e4, 2e-20 } }, 0.0, 1e-4);
  AddProcess(
    tables::KIND_IONIZATION, 1, { { 0, 0 }, { 20, 0 }, { 30, 1e-20 }, { 1e4, 1e-20 } }, 20.0);
  EngineState& s = FreshState();
  SetUpRun(s, PlainConditions());
  ASSERT_EQ(Grid(s), (std::vector<double>{ 0, 1, 2, 5, 10, 20, 30, 1e4 }));
  const std::vector<std::int32_t> expected = {
    2, 0,             // 0..1 eV: nothing (lowest above highest)
    2, 2,             // 1..2: the elastic cross section from 2 eV on
    2, 2, 1, 2, 1, 2, // 2..5, 5..10, 10..20
    1, 3, 1, 3,       // 20..30, 30..1e4
  };
  std::vector<std::int32_t> ranges = s.activeProcessRange;
  for (std::size_t j = 0; j < ranges.size(); j += 2)
    if (ranges[j] > ranges[j + 1]) // any empty range is as good as another
      ranges[j] = 2, ranges[j + 1] = 0;
  EXPECT_EQ(ranges, expected);
}

// Without a grid interval (no grid point, or a single one) there are no ranges, and no row
// of the table is read: an empty table has none.
TEST(EnergyGridTest, NoActiveProcessesWithoutAGridInterval)
{
  for (const int points : { 0, 1 }) {
    SCOPED_TRACE(points);
    EngineState& s = FreshState();
    s.nSigmaStride = 3;
    s.gridPointCount = points;
    s.nSigmaTable.assign(std::size_t(points) * 3, 1.0);
    s.activeProcessRange.assign(4, 1);
    FindActiveProcesses(s);
    EXPECT_TRUE(s.activeProcessRange.empty());
  }
}

TEST(TargetGroupTest, SpeciesWithoutMassRatioJoinTheGroupBefore)
{
  ClearGas();
  AddSpecies("A"); // inelastic only: targets at rest
  AddSpecies("B"); // inelastic only: joins group 1
  AddSpecies("C");
  AddProcess(tables::KIND_EXCITATION, 1, { { 0, 0 }, { 1, 0 }, { 1e4, 1e-20 } }, 1.0);
  AddProcess(tables::KIND_IONIZATION, 1, { { 0, 0 }, { 10, 0 }, { 1e4, 1e-20 } }, 10.0);
  AddProcess(tables::KIND_EXCITATION, 2, { { 0, 0 }, { 2, 0 }, { 1e4, 1e-20 } }, 2.0);
  AddProcess(tables::KIND_ELASTIC, 3, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 2e-5);
  AddProcess(tables::KIND_ELASTIC, 3, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 3e-5);
  tables::species[2].speciesMassRatio = 0.5;
  tables::RunConditions c = PlainConditions();
  c.moleFraction[2] = c.moleFraction[3] = 0.5;
  EngineState& s = FreshState();
  SetUpRun(s, c);

  ASSERT_EQ(s.targetGroupCount, 2);
  EXPECT_EQ(s.groupMassRatio[1], 0.0);
  EXPECT_EQ(s.groupLastProcess[1], 3);
  EXPECT_EQ(s.groupMassRatio[2], 3e-5); // the largest ratio of the species
  EXPECT_EQ(s.groupLastProcess[2], 5);
  EXPECT_EQ(s.speciesLastProcess[1], 2);
  EXPECT_EQ(s.speciesLastProcess[3], 5);
  EXPECT_EQ(tables::species[1].speciesMassRatio, 0.0);
  EXPECT_EQ(tables::species[2].speciesMassRatio, 0.5); // joined, left as it was
  EXPECT_EQ(tables::species[3].speciesMassRatio, 3e-5);
  EXPECT_EQ(s.groupThermalSpeed[1], 0.0);
  EXPECT_DOUBLE_EQ(s.groupThermalSpeed[2],
                   std::sqrt(3e-5 * s.flags.kTgas) * s.flags.speedPerRootEnergy);
}

TEST(TargetGroupTest, SpeciesWithoutProcessesKeepsTheGroupRange)
{
  ClearGas();
  AddSpecies("A");
  AddSpecies("Empty");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1e-5);
  AddProcess(tables::KIND_EXCITATION, 1, { { 0, 0 }, { 1, 0 }, { 1e4, 1e-20 } }, 1.0);
  EngineState& s = FreshState();
  SetUpRun(s, PlainConditions());
  ASSERT_EQ(s.targetGroupCount, 1);
  EXPECT_EQ(s.groupLastProcess[1], 2);
}

TEST(StateWeightTest, PopulationsByKindTemperatureAndFraction)
{
  ClearGas();
  AddSpecies("A");
  AddSpecies("B");
  const int ex =
    AddProcess(tables::KIND_EXCITATION, 1, { { 0, 0 }, { 1, 0 }, { 1e4, 1e-20 } }, 1.0);
  const int de = AddProcess(tables::KIND_DEEXCITATION, 1, { { 0, 1e-20 }, { 1e4, 1e-20 } }, 1.0);
  const int vib =
    AddProcess(tables::KIND_VIBRATION, 2, { { 0, 0 }, { 0.3, 0 }, { 1e4, 1e-20 } }, 0.3);
  const int hot =
    AddProcess(tables::KIND_VIBRATION, 2, { { 0, 0 }, { 0.3, 0 }, { 1e4, 1e-20 } }, 0.3);
  tables::collisions[hot].lowerLevelEnergy = 0.3; // out of an excited level
  tables::collisions[ex].upperStatWeight = 3.0;
  tables::RunConditions c = PlainConditions();
  c.moleFraction[1] = 0.25;
  c.moleFraction[2] = 0.75;

  // A de-excitation switches superelastics on; at 0 K nothing is excited.
  EngineState& s = FreshState();
  SetUpRun(s, c);
  ASSERT_TRUE(s.flags.superelastics);
  EXPECT_EQ(s.lowerStateWeight[ex], 0.25);
  EXPECT_EQ(s.upperStateWeight[ex], 0.0);
  EXPECT_EQ(s.lowerStateWeight[de], 0.0);
  EXPECT_EQ(s.upperStateWeight[de], 0.25);
  EXPECT_EQ(s.lowerStateWeight[vib], 0.75);
  EXPECT_EQ(s.upperStateWeight[vib], 0.0);
  EXPECT_EQ(s.lowerStateWeight[hot], 0.0);

  // Boltzmann populations of the excitation at 5000 K: x = 3 exp(-1 / kT).
  c.excitationTemperature = 5000.0;
  EngineState& w = FreshState();
  SetUpRun(w, c);
  const double x = 3.0 * std::exp(1.0 / -w.flags.kTexc);
  EXPECT_DOUBLE_EQ(w.lowerStateWeight[ex], 0.25 / (1.0 + x));
  EXPECT_DOUBLE_EQ(w.upperStateWeight[ex], 0.25 * x / (1.0 + x));
  EXPECT_EQ(w.upperStateWeight[vib], 0.0); // vibration keeps its plain weights

  // An explicit reverse (negative upper weight) gets no upper population.
  tables::collisions[ex].upperStatWeight = -3.0;
  EngineState& r = FreshState();
  SetUpRun(r, c);
  EXPECT_EQ(r.upperStateWeight[ex], 0.0);
}

TEST(StateWeightTest, RotationalPopulationsFromThePartitionFunction)
{
  ClearGas();
  AddSpecies("N2");
  const int rot =
    AddProcess(tables::KIND_ROTATION, 1, { { 0, 0 }, { 0.0015, 0 }, { 1e4, 1e-21 } }, 0.0015);
  tables::CollisionRecord& c = tables::collisions[rot];
  c.lowerLevelEnergy = 0.0;
  c.upperLevelEnergy = 0.0015;
  c.lowerStatWeight = 2.0;
  c.upperStatWeight = 10.0;
  tables::SpeciesRecord& n2 = tables::species[1];
  n2.rotLevelCount = 3;
  n2.RotationalLevels[1] = { 0.0, 2.0 };
  n2.RotationalLevels[2] = { 0.0005, 3.0 };
  n2.RotationalLevels[3] = { 0.0015, 10.0 };
  tables::RunConditions rc = PlainConditions();
  rc.excitationTemperature = 100.0; // below the gas temperature: Trot = kTgas
  EngineState& s = FreshState();
  SetUpRun(s, rc);

  const double kT = s.flags.kTgas;
  const double z = 2.0 + 3.0 * std::exp(0.0005 / -kT) + 10.0 * std::exp(0.0015 / -kT);
  EXPECT_DOUBLE_EQ(s.partitionFunction[1], z);
  EXPECT_DOUBLE_EQ(s.lowerStateWeight[rot], 2.0 / z);
  EXPECT_DOUBLE_EQ(s.upperStateWeight[rot], std::exp(0.0015 / -kT) * 10.0 / z);
}

} // namespace
} // namespace zolt::engine
