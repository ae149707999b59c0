// The step loop on the Maxwell model (constant collision frequency), whose drift and mean
// energy are exact for every field configuration: momentum balance gives the drift, and
// energy balance Wannier's relation, with the reduced mass of the target group.
//   dv/dt = a f(t) + omegaC v x b - kappa nu v,  kappa = M / (m + M),
//   <v^2> = (a.<v f> / nu + 3 kappa^2 kT / M) / (kappa (1 - kappa)).
#include "engine/step_loop.h"

#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "engine/motion.h"
#include "engine_support.h"
#include "events_support.h"

namespace zolt::engine {
namespace {

using test::EnsembleRatio;
using test::Estimate;

constexpr double Q = 5e-20;    // sigma = Q / sqrt(E) [m2 eV^1/2]
constexpr double RATIO = 0.01; // m / M: energy relaxes within some 50 collisions

struct MaxwellRun
{
  EngineState* s;
  double nu;    // [1/s] collision frequency
  double kappa; // M / (m + M)
  double kT;    // [eV]
  double mOver2e;
};

// The Maxwell gas (plus an energy-independent attachment when attachQ > 0), run for `steps`.
MaxwellRun RunMaxwell(tables::RunConditions c,
                      int steps,
                      double attachQ = 0.0,
                      double largestStepFactor = 0.0,
                      double ratio = RATIO)
{
  test::ClearGas();
  test::AddSpecies("Maxwell");
  test::AddAnalyticProcess(tables::KIND_ELASTIC, 1, Q, -0.5, 0.0, ratio);
  if (attachQ > 0.0)
    test::AddAnalyticProcess(tables::KIND_ATTACHMENT, 1, attachQ, -0.5);
  EngineState& s = test::FreshState();
  static RandomState rng;
  rng = RandomState{};
  test::StartRun(s, rng, c, steps);
  MaxwellRun r;
  r.s = &s;
  r.kappa = 1.0 / (1.0 + ratio);
  r.nu = N_REF * Q * s.flags.speedPerRootEnergy * std::sqrt(1.0 + ratio);
  r.kT = s.flags.kTgas;
  r.mOver2e = 0.5 * s.flags.particleMass / ELEMENTARY_CHARGE_C;
  if (largestStepFactor > 0.0)
    s.largestStep = largestStepFactor / r.nu;
  const StepLoopCounters counters = RunSteps(s, rng, SharedGas());
  EXPECT_EQ(counters.stalledSteps, 0);
  EXPECT_FALSE(counters.skipped);
  return r;
}

tables::RunConditions MaxwellConditions()
{
  tables::RunConditions c = test::PlainConditions();
  c.electricFieldN = 10.0;
  c.gasTemperature = 293.0;
  c.particleCount = 100;
  c.maximumEnergy = 20.0;
  c.velocityIntervals = 200;
  return c;
}

Estimate Tally(const EngineState& s, int j)
{
  return EnsembleRatio(
    s, [j](const double* A) { return A[j]; }, [](const double* A) { return A[A_WEIGHT]; });
}

Estimate MeanSquareSpeed(const EngineState& s)
{
  return EnsembleRatio(
    s,
    [](const double* A) { return A[A_VL2] + A[A_VT2] + A[A_VX2]; },
    [](const double* A) { return A[A_WEIGHT]; });
}

#define EXPECT_WITHIN_4SE(est, exact)                                                              \
  EXPECT_NEAR((est).value, (exact), 4.0 * (est).error + 1e-12 * std::abs(exact))                   \
    << "standard error " << (est).error

TEST(StepLoopTest, DcDriftAndEnergyAreExactForTheMaxwellModel)
{
  // The second run cuts every flight into pieces of a twentieth of a collision time: the
  // carried optical depth must leave the statistics unchanged.
  for (double cut : { 0.0, 0.05 }) {
    SCOPED_TRACE(cut);
    const MaxwellRun r = RunMaxwell(MaxwellConditions(), 2000, 0.0, cut);
    const EngineState& s = *r.s;
    const double W = s.flags.aL / (r.kappa * r.nu);
    const Estimate drift = Tally(s, A_DRIFT_L);
    EXPECT_WITHIN_4SE(drift, W);
    EXPECT_LT(drift.error, 0.02 * std::abs(W));
    const double v2 =
      (s.flags.aL * W / r.nu) / (r.kappa * (1 - r.kappa)) + 3.0 * r.kT / (2.0 * r.mOver2e);
    const Estimate energy = MeanSquareSpeed(s);
    EXPECT_WITHIN_4SE(energy, v2);
    EXPECT_GT(s.step.gasEventCount, 300000);
    for (int n = 1; n <= s.flags.particleCount; ++n)
      ASSERT_TRUE(std::isfinite(s.records[n].word[W_VL]) && std::isfinite(s.records[n].word[W_XL]));
  }
}

// Without a field the swarm takes the gas temperature through the thermal targets (equal
// masses, so that the start at 1 eV is forgotten within a few collisions).
TEST(StepLoopTest, ZeroFieldSwarmTakesTheGasTemperature)
{
  tables::RunConditions c = MaxwellConditions();
  c.electricFieldN = 0.0;
  c.gasTemperature = 3000.0;
  c.maximumEnergy = 5.0;
  const MaxwellRun r = RunMaxwell(c, 1500, 0.0, 0.0, 1.0);
  const Estimate v2 = MeanSquareSpeed(*r.s);
  EXPECT_WITHIN_4SE(v2, 3.0 * r.kT / (2.0 * r.mOver2e));
}

// Solves 0 = a + omegaC (W x b) - k W for the drift W (Cramer's rule).
void SteadyDrift(const double a[3], double omegaC, const double b[3], double k, double W[3])
{
  // Matrix M W = -a with M = omegaC [x b] - k I, [x b] W = W x b.
  const double m[3][3] = { { -k, omegaC * b[2], -omegaC * b[1] },
                           { -omegaC * b[2], -k, omegaC * b[0] },
                           { omegaC * b[1], -omegaC * b[0], -k } };
  auto det = [](const double x[3][3]) {
    return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
  };
  const double d = det(m);
  for (int col = 0; col < 3; ++col) {
    double x[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        x[i][j] = j == col ? -a[i] : m[i][j];
    W[col] = det(x) / d;
  }
}

// Crossed and oblique fields: drift components along L, T and X from the flight
// displacements (A4, A5, A6), against the steady-state momentum balance.
TEST(StepLoopTest, MagneticDriftIsExactForTheMaxwellModel)
{
  struct Case
  {
    const char* name;
    double angle;
    int align;
  };
  const Case cases[] = { { "E x B", 90.0, 0 },
                         { "oblique 45", 45.0, 0 },
                         { "aligned oblique 30", 30.0, 1 } };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    tables::RunConditions c = MaxwellConditions();
    c.magneticFieldN = 150.0;
    c.fieldAngle = k.angle;
    c.alignTWithB = k.align;
    const MaxwellRun r = RunMaxwell(c, 2000);
    const EngineState& s = *r.s;
    const EngineFlags& f = s.flags;
    const double a[3] = { f.aL, f.aT, 0.0 };
    const double b[3] = { k.align == 1 ? 0.0 : f.cosAngle, k.align == 1 ? 1.0 : f.sinAngle, 0.0 };
    double W[3];
    SteadyDrift(a, f.omegaC, b, r.kappa * r.nu, W);
    EXPECT_WITHIN_4SE(Tally(s, A_DRIFT_L), W[0]);
    EXPECT_WITHIN_4SE(Tally(s, A_DRIFT_X), W[2]);
    if (f.parallelComponent || f.alignedOblique) {
      EXPECT_WITHIN_4SE(Tally(s, A_DRIFT_T), W[1]);
    }
    EXPECT_GT(std::abs(W[2]), 0.2 * std::abs(W[0])); // the field does turn the drift
    const double v2 = ((a[0] * W[0] + a[1] * W[1]) / r.nu) / (r.kappa * (1 - r.kappa)) +
                      3.0 * r.kT / (2.0 * r.mOver2e);
    EXPECT_WITHIN_4SE(MeanSquareSpeed(s), v2);
  }
}

// AC fields, with and without B (the resonant case omega = |omegaC| included): the exact
// flight integrals of vL sin, vL cos (and vX sin, vX cos) against the periodic steady state.
TEST(StepLoopTest, AcResponseIsExactForTheMaxwellModel)
{
  struct Case
  {
    const char* name;
    double omegaOverNu; // omega / nu
    double magneticFieldN;
  };
  const Case cases[] = { { "AC", 1.0, 0.0 }, { "AC resonant with B", 0.0, 150.0 } };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // omega / N from the collision frequency; the resonant case takes |omegaC|.
    const double nu = N_REF * Q * std::sqrt(2 * ELEMENTARY_CHARGE_C / tables::ELECTRON_MASS_KG) *
                      std::sqrt(1.0 + RATIO);
    const double omegaC =
      k.magneticFieldN * 1.6021766339999999e-46 / tables::ELECTRON_MASS_KG * N_REF;
    tables::RunConditions c = MaxwellConditions();
    c.magneticFieldN = k.magneticFieldN;
    c.fieldAngle = 90.0;
    c.angularFrequencyN = (k.magneticFieldN > 0 ? omegaC : k.omegaOverNu * nu) / N_REF;
    const MaxwellRun r = RunMaxwell(c, 2000);
    const EngineState& s = *r.s;
    const EngineFlags& f = s.flags;
    ASSERT_TRUE(f.acField);
    // Steady state of dz/dt = a sin(phi) + i omegaC z - k z, z = vL + i vX, as a sum over the
    // two exponentials of sin(phi); phase averages by a uniform grid (exact for it).
    const std::complex<double> I(0, 1);
    const double kn = r.kappa * r.nu, W = f.omega, Om = f.magneticField ? f.omegaC : 0.0;
    const std::complex<double> Ap = f.aL / (2.0 * I), Am = -f.aL / (2.0 * I);
    double sinL = 0, cosL = 0, sinX = 0, cosX = 0;
    const int grid = 64;
    for (int i = 0; i < grid; ++i) {
      const double phi = 2 * PI * i / grid;
      const std::complex<double> z = Ap * std::exp(I * phi) / (I * W - I * Om + kn) +
                                     Am * std::exp(-I * phi) / (-I * W - I * Om + kn);
      sinL += z.real() * std::sin(phi) / grid;
      cosL += z.real() * std::cos(phi) / grid;
      sinX += z.imag() * std::sin(phi) / grid;
      cosX += z.imag() * std::cos(phi) / grid;
    }
    EXPECT_WITHIN_4SE(Tally(s, A_DRIFT_L), sinL);
    EXPECT_WITHIN_4SE(Tally(s, AC_COS_L), cosL);
    if (f.magneticField) {
      EXPECT_WITHIN_4SE(Tally(s, A_DRIFT_X), sinX);
      EXPECT_WITHIN_4SE(Tally(s, AC_COS_X), cosX);
    }
    const double v2 =
      (f.aL * sinL / r.nu) / (r.kappa * (1 - r.kappa)) + 3.0 * r.kT / (2.0 * r.mOver2e);
    EXPECT_WITHIN_4SE(MeanSquareSpeed(s), v2);
  }
}

// An energy-independent attachment frequency removes electrons without changing their
// distribution: temporal growth gives nu_net = -nu_att, and the drift is that of the gas
// without attachment. Removed particles are replaced from the store and the growth channel
// clones at |nu_net|.
TEST(StepLoopTest, ConstantAttachmentGivesTheNetGrowthRate)
{
  const double attachQ = 1e-21;
  tables::RunConditions c = MaxwellConditions();
  c.growthModel = 1;
  const MaxwellRun r = RunMaxwell(c, 3000, attachQ);
  const EngineState& s = *r.s;
  const double nuAtt = N_REF * attachQ * s.flags.speedPerRootEnergy * std::sqrt(1.0 + RATIO);
  EXPECT_WITHIN_4SE(Tally(s, A_NET_GROWTH), -nuAtt);
  EXPECT_NEAR(s.growthChannelFrequency, std::abs(s.netGrowthRate), 1e-9 * nuAtt);
  const double W = s.flags.aL / (r.kappa * r.nu);
  EXPECT_WITHIN_4SE(Tally(s, A_DRIFT_L), W);
  EXPECT_GT(s.storeCount, 1); // clones went into the store
}

TEST(StepLoopTest, TheSameSeedGivesTheSameChunk)
{
  tables::RunConditions c = MaxwellConditions();
  c.particleCount = 20;
  const MaxwellRun first = RunMaxwell(c, 50);
  const double a4 = first.s->records[7].Tallies()[A_DRIFT_L];
  const double v = first.s->records[13].word[W_VT];
  const std::int64_t events = first.s->step.gasEventCount;
  const MaxwellRun second = RunMaxwell(c, 50);
  EXPECT_EQ(second.s->records[7].Tallies()[A_DRIFT_L], a4);
  EXPECT_EQ(second.s->records[13].word[W_VT], v);
  EXPECT_EQ(second.s->step.gasEventCount, events);
}

// A majorant of zero with no channel cannot end a flight: the particle's step is given up
// and counted, and nothing becomes non-finite.
TEST(StepLoopTest, AMissingMajorantStallsInsteadOfHanging)
{
  tables::RunConditions c = MaxwellConditions();
  c.particleCount = 5;
  test::ClearGas();
  test::AddSpecies("Maxwell");
  test::AddAnalyticProcess(tables::KIND_ELASTIC, 1, Q, -0.5, 0.0, RATIO);
  EngineState& s = test::FreshState();
  RandomState rng;
  test::StartRun(s, rng, c, 3);
  for (double& m : s.nullCollisionTable[0])
    m = 0.0;
  const StepLoopCounters counters = RunSteps(s, rng, SharedGas());
  EXPECT_EQ(counters.stalledSteps, 15);
  for (int n = 1; n <= 5; ++n)
    EXPECT_TRUE(std::isfinite(s.records[n].word[W_VL]));
}

} // namespace
} // namespace zolt::engine
