// Transport results from hand-built particle tallies: statistics, rules by configuration,
// rates, power balance and the beam balance.
#include "engine/transport_results.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace zolt::engine {
namespace {

constexpr double N = N_REF;
constexpr double MASS = tables::ELECTRON_MASS_KG;
constexpr double E = ELEMENTARY_CHARGE_C;

// Five processes over two species: 1 elastic (effective), 2 excitation, 3 de-excitation,
// 4 ionization of species 1 (fraction 0.75); 5 attachment of species 2 (fraction 0.25).
struct ResultsFixture : ::testing::Test
{
  static constexpr int NP = 5;
  static constexpr int NS = 2;
  static constexpr int M = 60 + 2 * NP + NS;
  std::int32_t kind[NP + 1] = { 0,
                                tables::KIND_ELASTIC,
                                tables::KIND_EXCITATION,
                                tables::KIND_DEEXCITATION,
                                tables::KIND_IONIZATION,
                                tables::KIND_ATTACHMENT };
  std::int32_t species[NP + 1] = { 0, 1, 1, 1, 1, 2 };
  double threshold[NP + 1] = { 0, 0.0, 2.0, 2.0, 15.0, 0.0 };
  double upperWeight[NP + 1] = { 0, 0.0, 0.1, 0.0, 0.0, 0.0 };
  std::int32_t momentumFlag[NS + 1] = { 0, 1, 0 };
  double fraction[NS + 1] = { 0, 0.75, 0.25 };
  std::vector<ParticleRecord> records;
  std::unique_ptr<TallyStatistics> stats = std::make_unique<TallyStatistics>();
  std::unique_ptr<TransportResults> r = std::make_unique<TransportResults>();
  StepState step{};
  ResultConfig c{};

  void SetUp() override
  {
    c.chargeSign = -1.0;
    c.aL = -1.76e15;
    c.particleMass = MASS;
    c.electricFieldN = 100.0;
    c.processCount = NP;
    c.speciesCount = NS;
    c.processKind = kind;
    c.processSpecies = species;
    c.thresholdEnergy = threshold;
    c.upperStateWeight = upperWeight;
    c.speciesMomentumFlag = momentumFlag;
    c.moleFraction = fraction;
    step.relaxationTime = 2e-9;
    step.relaxationCount = 12.0;
    step.gasEventCount = 400;
    step.nullEventCount = 100;
    Particles(4);
  }

  void Particles(int n)
  {
    c.particleCount = n;
    records.assign(n + 1, ParticleRecord{});
  }
  double* A(int n) { return records[n].Tallies(); }

  // Every tally of every particle non-zero and varying from particle to particle.
  void FillGeneric()
  {
    for (int n = 1; n <= c.particleCount; ++n) {
      const double a0 = 1.0 + 0.5 * n;
      A(n)[0] = a0;
      for (int j = 1; j <= M; ++j)
        A(n)[j] = a0 * (1.0 + 0.37 * ((3 * n + 7 * j) % 5) + 0.01 * j);
    }
  }

  void Compute()
  {
    ComputeTallyStatistics(records.data(), c, *stats);
    ComputeResultQuantities(*stats, c, step, *r);
    ComputeRateCoefficients(*stats, c, *r);
  }
};

TEST_F(ResultsFixture, StandardErrorIsThatOfAMeanOverIndependentParticles)
{
  // Times 1, 2, 1 with 2, 2, 4 collisions: mean 8 / 4 = 2; the particles' own rates 2, 1, 4
  // scatter with time-weighted variance (4 + 2 + 16) / 4 - 4 = 1.5, so S = sqrt(1.5 / 3).
  Particles(3);
  const double a0[] = { 0, 1, 2, 1 }, collisions[] = { 0, 2, 2, 4 };
  // Energy sums 1, 9 and 0 (in vL^2): mean 2.5, variance (1 + 40.5 + 0) / 4 - 6.25.
  const double vl2[] = { 0, 1, 9, 0 };
  for (int n = 1; n <= 3; ++n) {
    A(n)[A_WEIGHT] = a0[n];
    A(n)[A_COLLISIONS] = collisions[n];
    A(n)[A_VL2] = vl2[n];
  }
  Compute();
  EXPECT_DOUBLE_EQ(r->value[41] * N, 2.0);
  EXPECT_DOUBLE_EQ(r->error[41] * N, std::sqrt(0.5));
  const double energyFactor = 0.5 * MASS / E;
  EXPECT_DOUBLE_EQ(r->value[1], 2.5 * energyFactor);
  EXPECT_DOUBLE_EQ(r->error[1], std::sqrt((41.5 / 4 - 6.25) / 3) * energyFactor);

  // Particles that agree exactly have no spread: the rounding of a variance of zero must not
  // give a NaN.
  for (int n = 1; n <= 3; ++n)
    A(n)[A_COLLISIONS] = 0.1 * a0[n];
  Compute();
  EXPECT_GE(r->error[41], 0.0);
  EXPECT_LT(r->error[41], 1e-9 * r->value[41]);
}

struct RuleCase
{
  const char* name;
  bool ac, b, parallel, aligned, highOrder;
  int growth;
  std::set<int> zero;    // quantities the rules set to 0 (with their errors)
  std::set<int> nonZero; // quantities that stay
};

// Without a magnetic field the transverse temperature is the mean of the T and X ones, and its
// error that of the particles' own means of the two: where each particle's T and X spreads are
// alike, the two errors are not independent and the mean's error is that of either.
TEST_F(ResultsFixture, TransverseTemperatureErrorCountsTheCorrelationOfTAndX)
{
  const double vt2[] = { 0, 1e10, 3e10, 2e10, 5e10 };
  for (int n = 1; n <= 4; ++n) {
    A(n)[A_WEIGHT] = 1.0;
    A(n)[A_VT2] = vt2[n];
    A(n)[A_VX2] = vt2[n];
  }
  Compute();
  const double mean = MASS * 2.75e10 / E;
  // Spread of the particles' T (and X) means: ((1 + 9 + 4 + 25) / 4 - 2.75^2) e20, over 4.
  const double error = MASS * std::sqrt((39.0 / 4 - 2.75 * 2.75) / 4) * 1e10 / E;
  EXPECT_DOUBLE_EQ(r->value[6], mean);
  EXPECT_NEAR(r->error[6], error, 1e-12 * error);
  // X opposite to T: the mean is the same for every particle, so it has no spread.
  for (int n = 1; n <= 4; ++n)
    A(n)[A_VX2] = 6e10 - vt2[n];
  Compute();
  EXPECT_DOUBLE_EQ(r->value[6], MASS * 3e10 / E);
  EXPECT_LT(r->error[6], 1e-9 * r->value[6]);
}

TEST_F(ResultsFixture, RulesByConfiguration)
{
  const std::vector<RuleCase> cases = {
    { "no B",
      false,
      false,
      false,
      false,
      true,
      0,
      { 7,  8,  9,  10, 12, 13, 14, 15, 16, 18, 19, 22, 23,
        24, 25, 26, 27, 28, 31, 32, 33, 34, 40, 52, 53 },
      { 1, 5, 6, 11, 17, 20, 21, 29, 30, 35, 36, 37, 38, 39, 41, 42, 45 } },
    { "E perpendicular to B",
      false,
      true,
      false,
      false,
      false,
      0,
      { 8, 10, 12, 14, 15, 16, 18, 23, 24, 27, 28, 32, 34, 35, 36, 37, 38, 39 },
      { 5, 6, 7, 9, 11, 13, 17, 19, 20, 21, 22, 25, 26, 29, 30, 31, 33 } },
    { "oblique B",
      false,
      true,
      true,
      false,
      false,
      0,
      { 14, 15, 16, 35 },
      { 8, 10, 12, 18, 23, 24, 27, 28, 32, 34 } },
    { "aligned oblique",
      false,
      true,
      false,
      true,
      false,
      1,
      { 14, 15, 16, 35 },
      { 8, 10, 12, 18, 23, 24, 27, 28, 32, 34 } },
    { "AC",
      true,
      false,
      false,
      false,
      false,
      0,
      { 12, 13, 15, 16, 17, 18, 19, 35, 36, 37, 38, 39, 45, 46, 52 },
      { 1, 5, 6, 11, 14, 20, 21, 29, 30, 42, 53 } },
    { "AC with growth", true, false, false, false, false, 1, { 17, 45, 46 }, { 14, 52, 53 } },
    { "SST",
      false,
      false,
      false,
      false,
      false,
      2,
      { 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34 },
      { 1, 11, 21, 45 } },
  };
  FillGeneric();
  for (const RuleCase& k : cases) {
    SCOPED_TRACE(k.name);
    c.acField = k.ac;
    c.magneticField = k.b;
    c.parallelComponent = k.parallel;
    c.alignedOblique = k.aligned;
    c.highOrderSums = k.highOrder;
    c.growthMode = k.growth;
    Compute();
    for (int q : k.zero) {
      EXPECT_EQ(r->value[q], 0.0) << q;
      EXPECT_EQ(r->error[q], 0.0) << q;
    }
    for (int q : k.nonZero) {
      EXPECT_NE(r->value[q], 0.0) << q;
      EXPECT_TRUE(std::isfinite(r->value[q])) << q;
    }
    EXPECT_EQ(r->error[54], r->value[54]);

    const TallyStatistics& s = *stats;
    if (!k.b) {
      // T and X are averaged: temperatures, and flux diffusion unless growth is spatial.
      EXPECT_DOUBLE_EQ(r->value[6], MASS * (s.DerivedMean(C_TT) + s.DerivedMean(C_XX)) / 2.0 / E);
      if (k.growth != 2) {
        EXPECT_DOUBLE_EQ(r->value[21], N * (s.DerivedMean(D_TT) + s.DerivedMean(D_XX)) / 2.0);
        EXPECT_DOUBLE_EQ(r->error[21],
                         N * std::hypot(s.DerivedError(D_TT), s.DerivedError(D_XX)) / 2.0);
        EXPECT_DOUBLE_EQ(r->value[30], N * (s.DerivedMean(BULK_TT) + s.DerivedMean(BULK_XX)) / 2.0);
      }
    }
    if (k.ac) {
      // No drift estimates: the flux diffusion term is the plain window moment.
      EXPECT_EQ(s.fluxL, 0.0);
      EXPECT_DOUBLE_EQ(r->value[20], N * s.T(A_VL_XL));
    }
    if (k.highOrder) {
      EXPECT_DOUBLE_EQ(r->value[35], -N * N * s.DerivedMean(THIRD_ORDER_FLUX));
    }
  }
}

TEST_F(ResultsFixture, TownsendCoefficientsNeedADriftAboveItsError)
{
  // Electrons drifting towards -L at 1e5 m/s, the same for every particle: S4 = 0.
  for (int n = 1; n <= 4; ++n) {
    A(n)[A_WEIGHT] = n;
    A(n)[A_DRIFT_L] = -1e5 * n;
    A(n)[A_PROCESS0 + 4] = 2e9 * n; // ionization frequency 2e9 per second
    A(n)[A_PROCESS0 + 5] = 4e8 * n; // attachment
    A(n)[A_NET_GROWTH] = 1e3 * n;
  }
  Compute();
  EXPECT_GT(r->value[11], 0.0); // mobility of a negative particle drifting to -L
  EXPECT_DOUBLE_EQ(r->value[43], 0.75 * 2e9 / N);
  EXPECT_DOUBLE_EQ(r->value[44], 0.25 * 4e8 / N);
  EXPECT_DOUBLE_EQ(r->value[45], 0.75 * 2e9 / 1e5 / N);
  EXPECT_DOUBLE_EQ(r->value[46], 0.25 * 4e8 / 1e5 / N);
  EXPECT_DOUBLE_EQ(r->value[42], -1.76e15 / -1e5 / N); // aL T4 / T4^2
  // Growth feedback: the net rate.
  EXPECT_DOUBLE_EQ(r->netGrowthRate, 1e3);

  // Drifts -1e5 and +3e5 over equal times: T4 = 1e5 with an error of 1.4e5, so no Townsend
  // coefficients.
  Particles(2);
  for (int n = 1; n <= 2; ++n) {
    A(n)[A_WEIGHT] = 1.0;
    A(n)[A_PROCESS0 + 4] = 2e9;
  }
  A(1)[A_DRIFT_L] = -1e5;
  A(2)[A_DRIFT_L] = 3e5;
  Compute();
  ASSERT_LE(std::abs(stats->T(4)), stats->S(4));
  for (int q : { 45, 46 }) {
    EXPECT_EQ(r->value[q], 0.0);
    EXPECT_EQ(r->error[q], 0.0);
  }
}

TEST_F(ResultsFixture, RateInverseRateAndEnergyLossCoefficients)
{
  // Each particle has the same per-second rates, so every mean is exact and every error 0.
  const double forward[] = { 0, 1e9, 2e8, 3e7, 4e6, 5e5 };
  const double reverse[] = { 0, 0, 6e7, 7e6, 0, 0 };
  for (int n = 1; n <= 4; ++n) {
    A(n)[A_WEIGHT] = n;
    for (int k = 1; k <= NP; ++k) {
      A(n)[A_PROCESS0 + k] = forward[k] * n;
      A(n)[A_PROCESS0 + NP + k] = reverse[k] * n;
    }
    A(n)[A_PROCESS0 + 2 * NP + 2] = 8e20 * n; // squared-speed loss on species 2 per second
  }
  c.superelastics = true;
  Compute();
  // The de-excitation's rate is its reverse tally, and its inverse rate the forward one.
  EXPECT_DOUBLE_EQ(r->rate[3], 7e6 / N);
  EXPECT_DOUBLE_EQ(r->inverseRate[3], 3e7 / N);
  EXPECT_DOUBLE_EQ(r->inverseRate[2], 6e7 / N);
  // The effective elastic process adds its species' other processes (after the exchange);
  // species 2's attachment is not among them.
  EXPECT_DOUBLE_EQ(r->rate[1], (1e9 + 2e8 + 7e6 + 4e6) / N);
  EXPECT_EQ(r->rateError[1], 0.0);
  EXPECT_DOUBLE_EQ(r->energyLoss[2], 8e20 * 0.5 * MASS / E / N / 0.25);
  EXPECT_EQ(r->energyLoss[1], 0.0);
  // Superelastic gain: inverse rate x threshold x upper-state weight of the excitation.
  EXPECT_DOUBLE_EQ(r->superelasticGain, 6e7 / N * 2.0 * 0.1);

  c.superelastics = false;
  Compute();
  EXPECT_DOUBLE_EQ(r->rate[3], 3e7 / N);
  EXPECT_EQ(r->inverseRate[2], 0.0);
  EXPECT_EQ(r->superelasticGain, 0.0);
  EXPECT_DOUBLE_EQ(r->rate[1], (1e9 + 2e8 + 3e7 + 4e6) / N);
}

TEST_F(ResultsFixture, PowerBalance)
{
  // Per second: drift -1e5 m/s, elastic and inelastic losses of squared speed, growth.
  const double U = (0.5 * MASS / E) / N;
  for (int n = 1; n <= 4; ++n) {
    A(n)[A_WEIGHT] = n;
    A(n)[A_DRIFT_L] = -1e5 * n;
    A(n)[A_ELASTIC_LOSS] = 1e20 * n;
    A(n)[A_INELASTIC_LOSS] = 2.4e20 * n;
    A(n)[A_GROWTH_ENERGY] = -0.02e20 * n;
  }
  Compute();
  const double input = 2.0 * 1.76e15 * 1e5; // 2 aL T4 per second, in squared speed
  EXPECT_DOUBLE_EQ(r->value[47], input * U);
  EXPECT_DOUBLE_EQ(r->value[48], 1e20 * U);
  EXPECT_DOUBLE_EQ(r->value[49], 2.4e20 * U);
  EXPECT_DOUBLE_EQ(r->value[50], 0.02e20 * U);
  const double residue = (input - 0.02e20 - 1e20 - 2.4e20) / input;
  EXPECT_NEAR(r->powerResidue, residue, 1e-12);
  EXPECT_NEAR(r->value[51], 100.0 * residue, 1e-10);
  EXPECT_LT(r->powerResidueError, 1e-6); // equal particles: rounding only
}

// A negative power input (a drift against the force, as noise in a weak field gives) makes the
// residue's sign flip, never its standard error: U S(r) / |P'|. With U S(r) / P' the error
// would be negative and every such run a power balance error.
TEST_F(ResultsFixture, PowerResidueErrorStaysPositiveWithANegativeInput)
{
  const double U = (0.5 * MASS / E) / N;
  for (int n = 1; n <= 4; ++n) {
    A(n)[A_WEIGHT] = n;
    A(n)[A_DRIFT_L] = 1e3 * n; // along +L while the force points to -L
    A(n)[A_ELASTIC_LOSS] = (1e17 + 2e16 * n) * n;
  }
  Compute();
  const double input = r->value[47];
  ASSERT_LT(input, 0.0);
  const double spread = stats->DerivedError(RESIDUE_R);
  ASSERT_GT(spread, 0.0);
  EXPECT_EQ(r->powerResidue, U * stats->DerivedMean(RESIDUE_R) / input);
  EXPECT_GT(r->powerResidue, 0.0);
  EXPECT_EQ(r->powerResidueError, U * spread / -input);
  EXPECT_EQ(r->error[51], 100.0 * r->powerResidueError);
}

// Reversing the field (a negative E/N) flips the signs of the values divided by E/N, never
// those of their standard errors: the bulk mobilities and the energy mobility keep the
// errors of the positive field.
TEST_F(ResultsFixture, StandardErrorsStayPositiveAtANegativeField)
{
  c.highOrderSums = true;
  c.magneticField = true;
  c.parallelComponent = true; // B at an angle to E: every bulk mobility component is kept
  FillGeneric();
  Compute();
  const double bulkL = r->error[17], bulkT = r->error[18], bulkX = r->error[19];
  ASSERT_GT(bulkL, 0.0);
  ASSERT_GT(bulkT, 0.0);
  ASSERT_GT(bulkX, 0.0);
  c.magneticField = false;
  Compute();
  const double energyMobility = r->error[37];
  ASSERT_GT(energyMobility, 0.0);

  c.electricFieldN = -100.0;
  c.aL = -c.aL;
  Compute();
  EXPECT_EQ(r->error[37], energyMobility);
  c.magneticField = true;
  Compute();
  EXPECT_EQ(r->error[17], bulkL);
  EXPECT_EQ(r->error[18], bulkT);
  EXPECT_EQ(r->error[19], bulkX);
  for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q)
    EXPECT_GE(r->error[q], 0.0) << q;
}

TEST_F(ResultsFixture, BeamModeBalancesThePowerThroughTheBeamRate)
{
  kind[5] = tables::KIND_BEAM;
  c.beamMode = true;
  c.beamProcess = 5;
  c.aL = 0.0;
  c.electricFieldN = 500.0;       // injection energy [eV]
  c.growthMode = GROWTH_TEMPORAL; // ionization secondaries take the place of removed particles
  for (int n = 1; n <= 4; ++n) {
    A(n)[A_WEIGHT] = 1.0;
    A(n)[A_PROCESS0 + 4] = 1e5 + 1e4 * n; // ionization
    A(n)[A_PROCESS0 + 5] = 1e6 + 3e4 * n; // beam removals
    A(n)[A_ELASTIC_LOSS] = 1e19 * n;
    A(n)[A_INELASTIC_LOSS] = 2e20 * n;
    A(n)[A_GROWTH_ENERGY] = -3e20 * n;
  }
  Compute();
  const double losses = r->value[48] + r->value[49] + r->value[50];
  const double ionization = 0.75 * r->rate[4];
  EXPECT_EQ(r->error[47], 0.0);
  // Power from the tallied beam rate, residue against it.
  const double tallied = stats->T(A_PROCESS0 + 5) / N;
  EXPECT_DOUBLE_EQ(r->value[47], (tallied - ionization) * 500.0);
  EXPECT_DOUBLE_EQ(r->value[51], 100.0 * (r->value[47] - losses) / r->value[47]);
  // The residue's error is that of the particles' own residues (equal sampled times here):
  // each gains 500 eV per removal not made up by a secondary, and loses its collision and
  // removal energies, all as squared speeds.
  const double U = (0.5 * MASS / E) / N;
  double sum = 0.0, squares = 0.0;
  for (int n = 1; n <= 4; ++n) {
    const double gained = (A(n)[A_PROCESS0 + 5] - 0.75 * A(n)[A_PROCESS0 + 4]) * 500.0 / (U * N);
    const double residue =
      gained + A(n)[A_GROWTH_ENERGY] - A(n)[A_ELASTIC_LOSS] - A(n)[A_INELASTIC_LOSS];
    sum += residue;
    squares += residue * residue;
  }
  const double spread = std::sqrt((squares / 4 - (sum / 4) * (sum / 4)) / 4);
  ASSERT_GT(spread, 0.0);
  EXPECT_NEAR(r->powerResidueError, U * spread / r->value[47], 1e-9 * r->powerResidueError);
  EXPECT_EQ(r->error[51], 100.0 * r->powerResidueError);
  // The stored beam rate is the one whose power balances the losses exactly.
  EXPECT_NEAR((r->rate[5] - ionization) * 500.0, losses, 1e-12 * losses);
  EXPECT_DOUBLE_EQ(r->rateError[5], stats->S(A_PROCESS0 + 5) / N);

  // No field: a drift of noise (here above its error) gives no mobility and no Townsend
  // coefficient, and the quantities of a field's power and of diffusion along it (no window
  // sums: T36 = 0) are 0.
  c.highOrderSums = true;
  for (int n = 1; n <= 4; ++n)
    A(n)[A_DRIFT_L] = 1e-3 * n;
  Compute();
  ASSERT_GT(std::abs(stats->T(4)), stats->S(4));
  ASSERT_GT(r->value[43], 0.0);
  for (int q : { 11, 12, 13, 14, 15, 16, 17, 18, 19, 37, 38, 39, 42, 45, 46 }) {
    EXPECT_EQ(r->value[q], 0.0) << q;
    EXPECT_EQ(r->error[q], 0.0) << q;
  }
  c.highOrderSums = false;

  // Without a growth model ionization makes no secondaries: every removal is re-injected.
  c.growthMode = GROWTH_NONE;
  Compute();
  EXPECT_DOUBLE_EQ(r->value[47], tallied * 500.0);
  EXPECT_NEAR(r->rate[5] * 500.0, losses, 1e-12 * losses);

  // No injection energy (or a negative one, which re-injects at rest): no power, and a
  // residue and error that are not finite, so that the run fails.
  for (double injection : { 0.0, -50.0 }) {
    SCOPED_TRACE(injection);
    c.electricFieldN = injection;
    Compute();
    EXPECT_EQ(r->value[47], 0.0);
    EXPECT_FALSE(std::isfinite(r->powerResidue));
    EXPECT_FALSE(std::isfinite(r->powerResidueError));
  }
}

TEST_F(ResultsFixture, ZeroDenominatorsGiveNonFiniteValuesButFiniteFeedback)
{
  // Spatial growth with a particle that has no window sum yet (or no net window displacement):
  // its bulk terms are 0, and so is its transverse flux term, which would divide by its bulk
  // drift.
  FillGeneric();
  c.growthMode = 2;
  for (const int cleared : { int(PT_T), int(PT_XL) }) {
    SCOPED_TRACE(cleared);
    FillGeneric();
    A(2)[cleared] = 0.0;
    Compute();
    EXPECT_EQ(A(2)[M + D_TT], 0.0);
    double sum = 0.0;
    for (int n : { 1, 3, 4 })
      sum += A(n)[M + D_TT];
    EXPECT_TRUE(std::isfinite(r->value[21]));
    EXPECT_DOUBLE_EQ(r->value[21], N * sum / stats->weightSum);
  }
  EXPECT_TRUE(std::isfinite(r->netGrowthRate));

  // No sampled time at all (statistics reset, no step yet): everything undefined, but the
  // growth values fed back into the next chunk stay finite.
  for (int n = 1; n <= c.particleCount; ++n)
    std::fill(A(n), A(n) + M + 1, 0.0);
  step.gasEventCount = 0;
  Compute();
  EXPECT_TRUE(std::isnan(r->value[1]));
  EXPECT_FALSE(std::isfinite(r->value[56]));
  EXPECT_TRUE(std::isnan(r->powerResidue));
  EXPECT_EQ(r->netGrowthRate, 0.0);
}

} // namespace
} // namespace zolt::engine
