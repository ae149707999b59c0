#include "engine/majorants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "collisions/cross_section_reader.h"
#include "engine/collision_events.h"
#include "engine_support.h"
#include "tables/settings.h"

namespace zolt::engine {
namespace {

using test::AddProcess;
using test::AddSpecies;
using test::ClearGas;
using test::FreshState;
using test::PlainConditions;
using test::SetUpRun;

// True collision frequency of group g at centre-of-mass energy E, formed as the collision
// step forms it: relative speed from E, N sigma interpolated between grid points, state
// weights, reverse frequencies with their energy factor.
double TrueGroupFrequency(const EngineState& s, int g, int i, double f)
{
  const int first = g == 1 ? 1 : s.groupLastProcess[g - 1] + 1;
  const int last = s.groupLastProcess[g];
  const double E =
    (1.0 - f) * s.mergedEnergyGrid[i] + f * s.mergedEnergyGrid[std::min(i + 1, s.gridPointCount)];
  const double speed = std::sqrt((s.groupMassRatio[g] + 1.0) * E) * s.flags.speedPerRootEnergy;
  const int i2 = std::min(i + 1, s.gridPointCount);
  // Elastic processes carry the screened-Coulomb ratio under elastic model 2.
  const double coulomb =
    s.flags.elasticModel == 2
      ? CoulombCrossSectionRatio(ScreeningParameter(s.conditions.screeningEnergy, E))
      : 1.0;
  double nu = 0.0;
  for (int k = first; k <= last; ++k) {
    const int kind = tables::collisions[k].collisionKind;
    nu += s.lowerStateWeight[k] * speed * ((1.0 - f) * NSigma(s, i, k) + f * NSigma(s, i2, k)) *
          (kind == tables::KIND_ELASTIC ? coulomb : 1.0);
    if (s.flags.superelastics && tables::IsLevelTransition(kind) && s.upperStateWeight[k] > 0.0)
      nu += s.upperStateWeight[k] * (1.0 + tables::collisions[k].thresholdEnergy / E) * speed *
            ((1.0 - f) * NSigmaReverse(s, i, k) + f * NSigmaReverse(s, i2, k));
  }
  return nu;
}

int IntervalOf(const EngineState& s, double speed)
{
  const double q = speed / s.velocityIntervalWidth;
  return q < s.intervalCount ? std::min(int(q) + 1, s.intervalCount) : s.intervalCount;
}

TEST(PeakFactorTest, GrowsWithTheSpacingOfGridEnergies)
{
  // r = 0.5: 1.75^1.5 / 0.75 / (3 sqrt(3) / 2).
  EXPECT_NEAR(PeakFactor(1.0, 4.0), 1.1881, 5e-5);
  EXPECT_DOUBLE_EQ(PeakFactor(1.0, 4.0), std::pow(1.75, 1.5) / 0.75 / 2.598076211353316);
  EXPECT_NEAR(PeakFactor(7.0, 7.0), 1.0, 1e-15);
  EXPECT_GT(PeakFactor(0.01, 100.0), PeakFactor(1.0, 4.0));
}

TEST(ScreeningParameterTest, NegativeEntryIsTheParameter)
{
  EXPECT_EQ(ScreeningParameter(-0.5, 1.0), 0.5);
  EXPECT_EQ(ScreeningParameter(-0.5, 1000.0), 0.5);
  EXPECT_EQ(ScreeningParameter(8.0, 2.0), 0.5); // |8 / 8| / 2
}

TEST(FivePercentRuleTest, RaisesSmallSharesToFivePercentOfTheSum)
{
  double groups[3] = { 0.0, 1e9, 1e6 };
  EXPECT_DOUBLE_EQ(RaiseToShareOfSum(groups, 1, 2), 1.05005e9);
  EXPECT_EQ(groups[1], 1e9);
  EXPECT_DOUBLE_EQ(groups[2], 5.005e7);

  double empty[3] = { 0.0, 0.0, 0.0 }; // 5 % of nothing stays nothing
  EXPECT_EQ(RaiseToShareOfSum(empty, 1, 2), 0.0);
}

TEST(TimeConstantTest, AcQuantumIsOneFieldPeriod)
{
  EngineState& s = FreshState();
  s.totalPeakFrequency = 1e12;
  s.flags.acField = true;
  s.flags.omega = 1e10;
  SetInitialTimeConstants(s);
  EXPECT_DOUBLE_EQ(s.step.timeQuantum, 6.283185307179586e-10);
  EXPECT_DOUBLE_EQ(s.step.relaxationTime, 6.283185307179586e-10);

  s.flags.acField = false;
  SetInitialTimeConstants(s);
  EXPECT_DOUBLE_EQ(s.step.timeQuantum, 1e-12);
  EXPECT_DOUBLE_EQ(s.step.relaxationTime, 1e-10);
}

// A constant elastic frequency: nu = N sigma v grows with the speed, so every interval's
// majorant is set by the fastest grid point reaching it.
void LoadConstantGas(double sigma)
{
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, sigma }, { 1, sigma }, { 1e4, sigma } }, 0.0, 1e-5);
}

TEST(MajorantTest, IntervalsFollowTheClampsOfTheRun)
{
  LoadConstantGas(1e-19);
  struct Case
  {
    int velocityIntervals;
    double maximumEnergy;
    int intervals;
    double energy;
  };
  const Case cases[] = {
    { 200, 100.0, 200, 100.0 }, { 5000, 100.0, 1000, 100.0 }, { 1000, 2e4, 1000, 1e4 },
    { 0, 100.0, 1, 100.0 },     { 200, 0.0, 200, 1e4 },       { 200, -5.0, 200, 1e4 },
  };
  for (const Case& c : cases) {
    tables::RunConditions rc = PlainConditions();
    rc.velocityIntervals = c.velocityIntervals;
    rc.maximumEnergy = c.maximumEnergy;
    EngineState& s = FreshState();
    SetUpRun(s, rc);
    const double vmax = std::sqrt(TWO_E_C * c.energy / tables::ELECTRON_MASS_KG);
    EXPECT_EQ(s.intervalCount, c.intervals) << c.velocityIntervals << " " << c.maximumEnergy;
    EXPECT_DOUBLE_EQ(s.velocityIntervalWidth, vmax / c.intervals);
    EXPECT_TRUE(std::isfinite(s.flags.maxSpeed));
    for (int j = 1; j <= s.intervalCount; ++j) {
      EXPECT_GT(IntervalMajorant(s, j), 0.0) << j;
      EXPECT_TRUE(std::isfinite(IntervalMajorant(s, j))) << j;
    }
  }
}

TEST(MajorantTest, PeakFrequencyAndStepLimits)
{
  LoadConstantGas(1e-19);
  tables::RunConditions rc = PlainConditions();
  EngineState& s = FreshState();
  SetUpRun(s, rc);
  // The largest frequency lies at 1e4 eV; the peak factor there is the one of the point
  // before (1 eV against 1e4 eV).
  const double R = 1e-5;
  const double vTop = std::sqrt((R + 1.0) * 1e4) * s.flags.speedPerRootEnergy;
  const double expected = 1e-19 * N_REF * vTop * PeakFactor(1.0, 1e4);
  EXPECT_DOUBLE_EQ(s.groupPeakFrequency[1], expected);
  EXPECT_DOUBLE_EQ(s.totalPeakFrequency, expected);
  EXPECT_DOUBLE_EQ(s.step.stepSpan, 1.0 / expected);
  EXPECT_GE(s.largestStep, s.step.stepSpan);
  EXPECT_TRUE(std::isfinite(s.largestStep));
  for (int j = 1; j <= s.intervalCount; ++j)
    EXPECT_DOUBLE_EQ(IntervalMajorant(s, j), GroupMajorant(s, 1, j));
}

TEST(MajorantTest, CoulombModelRaisesTheMajorantByTheCorrection)
{
  LoadConstantGas(1e-19);
  tables::RunConditions rc = PlainConditions();
  EngineState& plain = FreshState();
  SetUpRun(plain, rc);
  const double plainPeak = plain.totalPeakFrequency;

  rc.angularScatteringModel = 21;
  rc.screeningEnergy = -0.5;
  EngineState& s = FreshState();
  SetUpRun(s, rc);
  EXPECT_NEAR(s.totalPeakFrequency / plainPeak, CoulombCrossSectionRatio(0.5), 1e-12);
}

// The collision step multiplies only the elastic frequencies by the screened-Coulomb ratio, so
// the majorant does too. On the ramp model (elastic 6e-20 m2, an excitation growing to 1e-15
// m2 at 1e4 eV) the ratio of about 210 at 1e4 eV, taken over the whole sum, made the peak
// frequency 210 times too high, and the first relaxation time and time quantum 210 times too
// short: every flight of the first steps was cut into a million sampling windows.
TEST(MajorantTest, CoulombCorrectionRaisesTheElasticProcessesOnly)
{
  ClearGas();
  AddSpecies("Ramp");
  const double elastic = 6e-20;
  const double top = 1e-19 * (1e4 - 0.2);
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, elastic }, { 1e4, elastic } }, 0.0, 1.3714e-4);
  AddProcess(tables::KIND_EXCITATION, 1, { { 0, 0 }, { 0.2, 0 }, { 1e4, top } }, 0.2);
  tables::RunConditions rc = PlainConditions();
  rc.maximumEnergy = 1e4;
  EngineState& plain = FreshState();
  SetUpRun(plain, rc);
  const double plainPeak = plain.totalPeakFrequency;
  const double plainTau = plain.step.relaxationTime;

  rc.angularScatteringModel = 21;
  rc.screeningEnergy = 27.211386245988;
  EngineState& s = FreshState();
  SetUpRun(s, rc);
  const double ratio = CoulombCrossSectionRatio(ScreeningParameter(rc.screeningEnergy, 1e4));
  ASSERT_GT(ratio, 200.0);
  EXPECT_NEAR(s.totalPeakFrequency / plainPeak, (elastic * ratio + top) / (elastic + top), 1e-12);
  EXPECT_GT(s.step.relaxationTime / plainTau, 0.98);
}

TEST(MajorantTest, GroupsBelowFivePercentAreRaised)
{
  ClearGas();
  AddSpecies("A");
  AddSpecies("B");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1e-5);
  AddProcess(tables::KIND_ELASTIC, 2, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 2e-5);
  tables::RunConditions rc = PlainConditions();
  rc.moleFraction[1] = 1.0;
  rc.moleFraction[2] = 1e-3;
  EngineState& s = FreshState();
  SetUpRun(s, rc);
  ASSERT_EQ(s.targetGroupCount, 2);
  // Group 2's own peak is 1e-3 of group 1's (times the ratio of relative speeds).
  const double own = 1e-3 * s.groupPeakFrequency[1] * std::sqrt((2e-5 + 1.0) / (1e-5 + 1.0));
  EXPECT_NEAR(s.groupPeakFrequency[2],
              0.05 * (s.groupPeakFrequency[1] + own),
              1e-12 * s.groupPeakFrequency[2]);
  EXPECT_NEAR(s.totalPeakFrequency,
              s.groupPeakFrequency[1] + s.groupPeakFrequency[2],
              1e-12 * s.totalPeakFrequency);
  for (int j = 1; j <= s.intervalCount; ++j)
    EXPECT_GE(GroupMajorant(s, 2, j), 0.05 * GroupMajorant(s, 1, j) * (1.0 - 1e-12)) << j;
}

TEST(MajorantTest, IntervalsBetweenGridPointsAreBoundedByTheirOwnSpeeds)
{
  // No field and a cold gas: the sliding maximum reaches only the neighbouring intervals.
  // Between the grid speeds of 1 and 100 eV each interval is bounded by its own upper speed
  // (a constant cross section), not by the 100 eV end.
  tables::RunConditions rc = PlainConditions();
  rc.electricFieldN = 0.0;
  rc.gasTemperature = 0.0;
  rc.velocityIntervals = 100;
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC,
             1,
             { { 0, 1e-19 }, { 1, 1e-19 }, { 100, 1e-19 }, { 1e4, 1e-19 } },
             0.0,
             1e-5);
  EngineState& s = FreshState();
  SetUpRun(s, rc);
  ASSERT_EQ(s.gridPointCount, 4);
  const double dv = s.velocityIntervalWidth;
  EXPECT_EQ(IntervalOf(s, std::sqrt((1e-5 + 1.0) * 1.0) * s.flags.speedPerRootEnergy), 11);
  for (int j = 13; j <= 98; ++j) {
    // The neighbour above sets it: N sigma times its upper edge speed, lifted by the peak
    // factor of that interval's energies.
    const double top = double(j + 1) * dv;
    const double nuTop = 1e-19 * N_REF * top;
    EXPECT_GE(IntervalMajorant(s, j), nuTop) << j;
    const double lift = PeakFactor(double(j * j), double((j + 1) * (j + 1)));
    EXPECT_LE(IntervalMajorant(s, j), nuTop * lift * (1.0 + 1e-12)) << j;
  }
  EXPECT_EQ(s.collisionlessIntervals, 0);
}

// The Reid ramp: elastic 6e-20 m2, excitation 1e-19 (E - 0.2) m2 from 0.2 eV, tabulated at
// 0.2, 1.2 and 1e4 eV only, so one grid segment spans 1.2 eV to 1e4 eV.
void LoadReidRamp()
{
  ClearGas();
  AddSpecies("ReidRamp");
  AddProcess(
    tables::KIND_ELASTIC, 1, { { 0, 6e-20 }, { 1, 6e-20 }, { 1e4, 6e-20 } }, 0.0, 1.37145e-4);
  AddProcess(
    tables::KIND_EXCITATION, 1, { { 0, 0 }, { 0.2, 0 }, { 1.2, 1e-19 }, { 1e4, 9.9998e-16 } }, 0.2);
}

// True frequency of group g at any centre-of-mass energy E within the grid.
double TrueFrequencyAt(const EngineState& s, int g, double E)
{
  int i = 1;
  while (i + 1 < s.gridPointCount && s.mergedEnergyGrid[i + 1] <= E)
    ++i;
  const double lo = s.mergedEnergyGrid[i];
  const double hi = s.mergedEnergyGrid[i + 1];
  return TrueGroupFrequency(s, g, i, hi > lo ? (E - lo) / (hi - lo) : 0.0);
}

TEST(MajorantTest, SparseRampMajorantBoundsAndFollowsTheTrueFrequency)
{
  LoadReidRamp();
  for (const double gasTemperature : { 0.0, 300.0 }) {
    for (const double maximumEnergy : { 10.0, 1000.0 }) {
      tables::RunConditions rc = PlainConditions();
      rc.electricFieldN = 24.0;
      rc.gasTemperature = gasTemperature;
      rc.maximumEnergy = maximumEnergy;
      EngineState& s = FreshState();
      SetUpRun(s, rc);
      ASSERT_EQ(s.targetGroupCount, 1);
      const double dv = s.velocityIntervalWidth;
      const double rootR1 = std::sqrt(s.groupMassRatio[1] + 1.0) * s.flags.speedPerRootEnergy;
      const double thermal = 8.0 * s.groupThermalSpeed[1];
      const int W = int((s.largestStep * std::abs(s.flags.aL) + thermal) / dv);
      // Energies between and at the grid points, up to the top of the speed range.
      for (int n = 0; n <= 3000; ++n) {
        const double E = 1e-3 * std::pow(maximumEnergy / 1e-3, n / 3000.0);
        const double nu = TrueFrequencyAt(s, 1, E);
        const double relative = std::sqrt(E) * rootR1;
        // Never below the true frequency for any particle speed that meets this relative
        // speed (targets within eight thermal speeds).
        for (const double v : { relative - thermal, relative, relative + thermal })
          ASSERT_GE(IntervalMajorant(s, IntervalOf(s, std::max(v, 0.0))), nu)
            << "T " << gasTemperature << " E " << E;
        // Above 1.2 eV, within a small factor of the largest true frequency the sliding
        // window reaches (it rises with the speed here); far below the 1e4 eV value.
        const int J = IntervalOf(s, relative);
        if (E > 1.25 && J + W + 1 < s.intervalCount) {
          const double reach = double(J + W + 1) * dv + thermal;
          const double nuReach = TrueFrequencyAt(s, 1, (reach / rootR1) * (reach / rootR1));
          EXPECT_LE(IntervalMajorant(s, J), 1.2 * nuReach)
            << "T " << gasTemperature << " E " << E << " E max " << maximumEnergy;
        }
      }
    }
  }
}

TEST(MajorantTest, SlidingMaximumCoversTheReachOfOneLargestStep)
{
  // A frequency rising with the speed (constant cross section) and one falling with it
  // (sigma ~ 1/E): after the sliding maximum every interval within the reach W + 1 of the
  // peak carries the peak value, the one just beyond it less.
  for (const bool rising : { true, false }) {
    test::Table table = { { 0.0, 1e-21 } };
    for (int e = 1; e <= 100; ++e)
      table.push_back({ double(e), rising ? 1e-21 : 1e-21 / e });
    table.push_back({ 1e4, rising ? 1e-21 : 1e-27 });
    ClearGas();
    AddSpecies("A");
    AddProcess(tables::KIND_ELASTIC, 1, table, 0.0, 1e-5);
    tables::RunConditions rc = PlainConditions();
    rc.electricFieldN = rising ? 20.0 : 2.0;
    rc.velocityIntervals = 100;
    EngineState& s = FreshState();
    SetUpRun(s, rc);
    const int W = int((s.largestStep * std::abs(s.flags.aL) + 8.0 * s.groupThermalSpeed[1]) /
                      s.velocityIntervalWidth);
    const int N = s.intervalCount;
    ASSERT_GT(W, 0);
    ASSERT_LT(W + 20, N);
    if (rising) {
      EXPECT_EQ(IntervalMajorant(s, N - W - 1), IntervalMajorant(s, N));
      EXPECT_LT(IntervalMajorant(s, N - W - 2), IntervalMajorant(s, N));
    } else {
      // The peak lies in the first interval (the lifted 1 eV value bounds the speeds from 0).
      EXPECT_EQ(IntervalMajorant(s, W + 2), IntervalMajorant(s, 1));
      EXPECT_LT(IntervalMajorant(s, W + 3), IntervalMajorant(s, 1));
    }
  }
}

TEST(MajorantTest, SuperelasticFrequencyWithItsEnergyFactor)
{
  // Mostly reverse collisions at low energy, where (E + T) / E is large.
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-22 }, { 1e4, 1e-22 } }, 0.0, 1e-5);
  AddProcess(
    tables::KIND_EXCITATION, 1, { { 0, 0 }, { 1, 0 }, { 1.5, 1e-20 }, { 1e4, 1e-20 } }, 1.0);
  tables::RunConditions rc = PlainConditions();
  rc.electricFieldN = 0.0;
  rc.gasTemperature = 0.0;
  rc.excitationTemperature = 1e4;
  EngineState& s = FreshState();
  SetUpRun(s, rc);
  ASSERT_TRUE(s.flags.superelastics);
  for (int i = 2; i <= s.gridPointCount; ++i) {
    const double E = s.mergedEnergyGrid[i];
    const double v = std::sqrt((1e-5 + 1.0) * E) * s.flags.speedPerRootEnergy;
    EXPECT_GE(GroupMajorant(s, 1, IntervalOf(s, v)), TrueGroupFrequency(s, 1, i, 0.0)) << E;
  }
}

TEST(MajorantTest, SpeedsWithoutCollisionsGetFiniteFlights)
{
  // Collisions only below 1 eV: the intervals above lie beyond the reach of any collision
  // within one largest step (a weak field, a cold gas).
  ClearGas();
  AddSpecies("A");
  AddProcess(
    tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1, 1e-19 }, { 1.5, 0 }, { 1e4, 0 } }, 0.0, 1e-5);
  tables::RunConditions rc = PlainConditions();
  rc.electricFieldN = 1e-3;
  rc.gasTemperature = 0.0;
  EngineState& s = FreshState();
  SetUpRun(s, rc);

  EXPECT_GT(s.collisionlessIntervals, 0);
  EXPECT_TRUE(std::isfinite(s.largestStep));
  EXPECT_GT(s.largestStep, 0.0);
  for (int j = 1; j <= s.intervalCount; ++j) {
    const double nu = IntervalMajorant(s, j);
    ASSERT_GT(nu, 0.0) << j;
    // The longest possible flight (-ln of the smallest uniform) stays finite.
    EXPECT_TRUE(std::isfinite(-std::log(1e-300) / nu)) << j;
  }
  // The floor is one event per largest step.
  EXPECT_DOUBLE_EQ(IntervalMajorant(s, s.intervalCount), 1.0 / s.largestStep);
}

TEST(MajorantTest, GasWithoutAnyCollisionFrequencyStillHasFiniteSteps)
{
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 0 }, { 1e4, 0 } }, 0.0, 1e-5);
  EngineState& s = FreshState();
  SetUpRun(s, PlainConditions());
  EXPECT_GT(s.totalPeakFrequency, 0.0);
  EXPECT_TRUE(std::isfinite(s.step.stepSpan));
  EXPECT_TRUE(std::isfinite(s.largestStep));
  EXPECT_TRUE(std::isfinite(s.step.relaxationTime));
  EXPECT_GT(IntervalMajorant(s, 1), 0.0);
}

TEST(InitialEnsembleTest, TemperatureAndPhases)
{
  LoadConstantGas(1e-19);
  struct Case
  {
    bool ions;
    double gasTemperature;
    double kT0;
  };
  const double kT300 = 300.0 * BOLTZMANN_J_PER_K / ELEMENTARY_CHARGE_C; // 0.02585 eV
  const Case cases[] = { { false, 300.0, 1.0 },
                         { true, 300.0, 0.1 },
                         { true, 3000.0, 10.0 * kT300 } };
  for (const Case& c : cases) {
    tables::particleMass = c.ions ? 6.6e-26 : tables::ELECTRON_MASS_KG;
    tables::particleCharge = c.ions ? 1.0 : -1.0;
    tables::RunConditions rc = PlainConditions();
    rc.gasTemperature = c.gasTemperature;
    EngineState& s = FreshState();
    SetUpRun(s, rc);
    RandomState rng;
    SeedStandardUniform(rng, 12345, 67890);
    CreateInitialEnsemble(s, rng);
    EXPECT_NEAR(s.initialTemperature, c.kT0, 1e-15);
    EXPECT_EQ(s.electronTemperature, s.initialTemperature);
  }

  // AC: start phases spread evenly over half a period.
  ClearGas();
  LoadConstantGas(1e-19);
  tables::RunConditions rc = PlainConditions();
  rc.angularFrequencyN = 1e-13;
  EngineState& s = FreshState();
  SetUpRun(s, rc);
  RandomState rng;
  CreateInitialEnsemble(s, rng);
  ASSERT_EQ(s.flags.particleCount, 400);
  EXPECT_DOUBLE_EQ(s.records[1].word[W_PHASE], 0.5 * PI / 400.0);
  EXPECT_DOUBLE_EQ(s.records[2].word[W_PHASE], 1.5 * PI / 400.0);
  EXPECT_DOUBLE_EQ(s.records[400].word[W_PHASE], 399.5 * PI / 400.0);
}

TEST(InitialEnsembleTest, MaxwellianAtTheStartTemperature)
{
  LoadConstantGas(1e-19);
  tables::RunConditions rc = PlainConditions();
  rc.particleCount = 10000;
  EngineState& s = FreshState();
  SetUpRun(s, rc);
  RandomState rng;
  SeedStandardUniform(rng, 1, 2);
  CreateInitialEnsemble(s, rng);

  // Each component is normal with variance kT0 e / m: the mean of v_a^2 / (kT0 e / m) is 1
  // with standard error sqrt(2 / Np); checked within 5 standard errors.
  const double variance = 1.0 * ELEMENTARY_CHARGE_C / tables::ELECTRON_MASS_KG;
  const int np = s.flags.particleCount;
  for (int a = W_VL; a <= W_VX; ++a) {
    double sum = 0.0, sumL = 0.0;
    for (int n = 1; n <= np; ++n) {
      const double v = s.records[n].word[a];
      sum += v * v;
      sumL += v;
    }
    EXPECT_NEAR(sum / np / variance, 1.0, 5.0 * std::sqrt(2.0 / np)) << a;
    EXPECT_NEAR(sumL / np / std::sqrt(variance), 0.0, 5.0 / std::sqrt(double(np))) << a;
  }
  // The store holds the first 20 words of every record; no phase in DC.
  for (int n : { 1, 17, np })
    for (int w = 1; w <= STORE_WORDS; ++w)
      EXPECT_EQ(StoreWord(s, n, w), s.records[n].word[w]) << n << " " << w;
  EXPECT_EQ(s.records[5].word[W_PHASE], 0.0);
}

TEST(InitialEnsembleTest, SameSeedSameEnsembleOtherChoiceOtherEnsemble)
{
  LoadConstantGas(1e-19);
  double first[3], second[3];
  for (int trial = 0; trial < 3; ++trial) {
    tables::RunConditions rc = PlainConditions();
    rc.randomGenerator = trial < 2 ? 13 : 4;
    EngineState& s = FreshState();
    SetUpRun(s, rc);
    RandomState rng;
    SeedStandardUniform(rng, 777, 888);
    CreateInitialEnsemble(s, rng);
    double* out = trial == 0 ? first : second;
    for (int a = 0; a < 3; ++a)
      out[a] = s.records[400].word[W_VL + a];
    if (trial == 1) {
      for (int a = 0; a < 3; ++a)
        EXPECT_EQ(second[a], first[a]);
    }
  }
  EXPECT_NE(second[0], first[0]);
}

// The blocks of `name` in a cross-section file, read by the program's reader into `slot`.
std::int32_t LoadWithReader(const std::string& path, const std::string& name, int slot)
{
  tables::crossSectionFileName.Assign(path);
  return collisions::LoadSpeciesCollisions(slot, name);
}

TEST(MajorantPropertyTest, RealMixtureMajorantNeverBelowTrueFrequency)
{
  const std::string dir = std::string(ZOLT_SHARED_DATA_DIR) + "/cross-sections/";
  const std::string mixture = dir + "mixture_Ar_N2_O2_cs_example.txt";
  const std::string rotation = dir + "DERIVED_N2_rotation_ROTATION_blocks.txt";
  if (std::FILE* probe = std::fopen(mixture.c_str(), "r"))
    std::fclose(probe);
  else
    GTEST_SKIP() << "shared cross-section data not found: " << mixture;
  ClearGas();
  const int ar = AddSpecies("Ar");
  ASSERT_EQ(LoadWithReader(mixture, "Ar", ar), collisions::LOAD_OK);
  const int n2 = AddSpecies("N2");
  ASSERT_EQ(LoadWithReader(mixture, "N2", n2), collisions::LOAD_OK);
  ASSERT_EQ(LoadWithReader(rotation, "N2", n2), collisions::LOAD_OK);
  const int o2 = AddSpecies("O2");
  ASSERT_EQ(LoadWithReader(mixture, "O2", o2), collisions::LOAD_OK);
  ASSERT_GT(tables::collisionCount, 60);
  ASSERT_GT(tables::species[n2].rotLevelCount, 20);

  struct Case
  {
    double gasTemperature;
    int scatteringModel;
  };
  for (const Case& k : { Case{ 0.0, 11 }, Case{ 300.0, 11 }, Case{ 300.0, 21 } }) {
    const double gasTemperature = k.gasTemperature;
    tables::RunConditions rc = PlainConditions();
    rc.gasTemperature = gasTemperature;
    rc.angularScatteringModel = k.scatteringModel;
    rc.screeningEnergy = 27.211386245988;
    rc.excitationTemperature = 2000.0; // superelastic collisions on
    rc.moleFraction[ar] = 0.01;
    rc.moleFraction[n2] = 0.78;
    rc.moleFraction[o2] = 0.21;
    rc.maximumEnergy = 60.0;
    rc.velocityIntervals = 400;
    EngineState& s = FreshState();
    SetUpRun(s, rc);
    ASSERT_TRUE(s.flags.superelastics);
    ASSERT_EQ(s.targetGroupCount, 3);
    ASSERT_GT(s.gridPointCount, 100);
    EXPECT_EQ(s.collisionlessIntervals, 0);

    // At every grid energy (and between grid points) the group's majorant in the interval
    // of every particle speed that can meet that relative speed (targets within eight
    // thermal speeds) bounds the true frequency.
    int checked = 0;
    for (int i = 1; i <= s.gridPointCount; ++i) {
      if (!(s.mergedEnergyGrid[i] > 0.0))
        continue;
      for (const double f : { 0.0, 0.25, 0.5, 0.75 }) {
        if (f > 0.0 && i == s.gridPointCount)
          continue;
        for (int g = 1; g <= s.targetGroupCount; ++g) {
          const double nu = TrueGroupFrequency(s, g, i, f);
          const double E = (1.0 - f) * s.mergedEnergyGrid[i] +
                           f * s.mergedEnergyGrid[std::min(i + 1, s.gridPointCount)];
          const double relative =
            std::sqrt((s.groupMassRatio[g] + 1.0) * E) * s.flags.speedPerRootEnergy;
          const double thermal = 8.0 * s.groupThermalSpeed[g];
          for (const double v : { relative - thermal, relative, relative + thermal }) {
            const int J = IntervalOf(s, std::max(v, 0.0));
            ASSERT_GE(GroupMajorant(s, g, J), nu)
              << "T " << gasTemperature << " model " << k.scatteringModel << " group " << g << " E "
              << E << " J " << J;
            ++checked;
          }
        }
      }
    }
    EXPECT_GT(checked, 1000);
    for (int j = 1; j <= s.intervalCount; ++j) {
      double sum = 0.0;
      for (int g = 1; g <= s.targetGroupCount; ++g)
        sum += GroupMajorant(s, g, j);
      EXPECT_DOUBLE_EQ(IntervalMajorant(s, j), sum);
    }
  }
}

} // namespace
} // namespace zolt::engine
