// The particle store ring, the growth channel, electron-electron collisions and beam mode.
#include "engine/growth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collisions/cross_section_reader.h"
#include "engine/chunk.h"
#include "engine/sampling.h"
#include "engine/step_loop.h"
#include "engine_support.h"
#include "events_support.h"
#include "tables/settings.h"

namespace zolt::engine {
namespace {

using test::AddProcess;
using test::AddSpecies;
using test::ClearGas;

// Continue calls of the whole-run tests: fewer under the sanitizers, where events cost more.
#ifdef ZOLT_SANITIZED_BUILD
constexpr int CHUNKS = 1;
#else
constexpr int CHUNKS = 3;
#endif

// A state with the store allocated and empty, as at program start.
EngineState& EmptyStore()
{
  EngineState& s = test::FreshState();
  s.particleStore.assign(std::size_t(STORE_ENTRIES) * STORE_WORDS, 0.0);
  return s;
}

void Words(double* w, double tag)
{
  for (int i = 1; i < STORE_WORDS; ++i)
    w[i] = tag + i;
}

TEST(StoreTest, PushAndPopWalkTheRing)
{
  EngineState& s = EmptyStore();
  s.storeTop = 1;
  s.storeCount = 1;
  double w[STORE_WORDS];
  for (int i = 1; i <= 3; ++i) {
    Words(w, 100.0 * i);
    PushToStore(s, w);
  }
  EXPECT_EQ(s.storeTop, 4);
  EXPECT_EQ(s.storeCount, 4);
  // Last in, first out; every word 1-19 travels.
  for (int i = 3; i >= 1; --i) {
    PopFromStore(s, w);
    for (int k = 1; k < STORE_WORDS; ++k)
      ASSERT_EQ(w[k], 100.0 * i + k);
  }
  EXPECT_EQ(s.storeTop, 1);
  // A pop at the top of entry 1 wraps round to the last usable entry; entries stay valid.
  PopFromStore(s, w);
  EXPECT_EQ(s.storeTop, s.storeCount);
  PopFromStore(s, w);
  EXPECT_EQ(w[1], 301.0);
}

TEST(StoreTest, TheRingOverwritesTheOldestEntryWhenFull)
{
  EngineState& s = EmptyStore();
  s.storeTop = 0;
  s.storeCount = 0;
  double w[STORE_WORDS];
  for (int i = 1; i <= STORE_ENTRIES; ++i) {
    w[1] = i;
    PushToStore(s, w);
  }
  EXPECT_EQ(s.storeCount, STORE_ENTRIES);
  EXPECT_EQ(s.storeTop, STORE_ENTRIES);
  w[1] = -1.0;
  PushToStore(s, w); // the 100001st push
  EXPECT_EQ(s.storeTop, 1);
  EXPECT_EQ(StoreWord(s, 1, 1), -1.0);
  EXPECT_EQ(StoreWord(s, 2, 1), 2.0);
}

// Beam mode resets the usable count at every call. A push with the top above it goes to the
// entry after the top (the usable count still grows by one) and a pop takes it back from
// there; past the last entry the ring starts again at entry 1. Nothing reads or writes
// outside the store.
TEST(StoreTest, ATopAboveTheUsableCountKeepsItsPlace)
{
  EngineState& s = EmptyStore();
  s.storeTop = 50;
  s.storeCount = 10;
  double w[STORE_WORDS];
  Words(w, 500.0);
  PushToStore(s, w);
  EXPECT_EQ(s.storeTop, 51);
  EXPECT_EQ(s.storeCount, 11);
  EXPECT_EQ(StoreWord(s, 51, 1), 501.0);
  Words(w, 0.0);
  PopFromStore(s, w);
  EXPECT_EQ(w[1], 501.0);
  EXPECT_EQ(s.storeTop, 50);

  s.storeTop = STORE_ENTRIES - 1;
  for (int i = 1; i <= 3; ++i) {
    Words(w, 1000.0 * i);
    PushToStore(s, w);
  }
  EXPECT_EQ(StoreWord(s, STORE_ENTRIES, 1), 1001.0);
  EXPECT_EQ(StoreWord(s, 1, 1), 2001.0);
  EXPECT_EQ(StoreWord(s, 2, 1), 3001.0);
  EXPECT_EQ(s.storeTop, 2);
  EXPECT_EQ(s.storeCount, 13);

  s.storeTop = STORE_ENTRIES + 7;
  s.storeCount = 0;
  PopFromStore(s, w);
  EXPECT_GE(s.storeTop, 1);
  PopFromStore(s, w);
  EXPECT_GE(s.storeTop, 1);
}

TEST(CoulombDeflectTest, EqualVelocitiesLeaveTheVelocityUnchanged)
{
  RandomState rng;
  double value = 0.0;
  double v[3] = { 1e5, -2e5, 3e5 };
  const double u[3] = { 1e5, -2e5, 3e5 };
  CoulombDeflect(v, u, 1e17, 1e16, 1e8, 1.0, rng, value);
  EXPECT_EQ(v[0], 1e5);
  EXPECT_EQ(v[1], -2e5);
  EXPECT_EQ(v[2], 3e5);
}

// The deflection turns the relative velocity about the pair's centre of mass: the speed
// relative to (v + u) / 2 stays G / 2, and a large frequency gives small angles.
TEST(CoulombDeflectTest, KeepsThePairEnergyAndTurnsTheRelativeVelocity)
{
  RandomState rng;
  double value = 0.0;
  const double u[3] = { -3e5, 1e5, 2e4 };
  for (double nuEE : { 1e6, 1e9, 1e13 }) {
    for (int i = 0; i < 50; ++i) {
      double v[3] = { 4e5, 2e5, -1e5 };
      const double v0[3] = { v[0], v[1], v[2] };
      CoulombDeflect(v, u, 1e17, 1e16, nuEE, 1.0, rng, value);
      double d[3], g[3], g1[3];
      for (int a = 0; a < 3; ++a) {
        d[a] = v[a] - 0.5 * (v0[a] + u[a]);
        g[a] = v0[a] - u[a];
        g1[a] = 2.0 * d[a];
      }
      const double G = std::sqrt(Norm2(g));
      EXPECT_NEAR(std::sqrt(Norm2(d)), G / 2, 1e-9 * G);
      const double cosChi = (g[0] * g1[0] + g[1] * g1[1] + g[2] * g1[2]) / (G * G);
      if (nuEE == 1e13) {
        EXPECT_GT(cosChi, 0.999);
      }
      for (int a = 0; a < 3; ++a)
        EXPECT_TRUE(std::isfinite(v[a]));
    }
  }
}

TEST(CoulombDeflectTest, FrequencyIsZeroWithoutElectronsAndPositiveInAPlasma)
{
  // 1 eV electrons at 1e18 m-3: Debye number far above 1.
  const double nu = ElectronElectronFrequency(1.0, 1e17, 1e18);
  EXPECT_GT(nu, 0.0);
  EXPECT_TRUE(std::isfinite(nu));
  // The frequency scales with the field-electron density.
  EXPECT_NEAR(ElectronElectronFrequency(1.0, 2e17, 1e18), 2.0 * nu, 1e-12 * nu);
  EXPECT_EQ(ElectronElectronFrequency(1.0, 1e17, 0.0), 0.0);
  EXPECT_EQ(ElectronElectronFrequency(0.0, 1e17, 1e18), 0.0);
  // A Debye sphere with fewer than 1/9 electron gives a negative logarithm: no channel.
  EXPECT_EQ(ElectronElectronFrequency(1e-6, 1e17, 1e30), 0.0);
}

struct ChannelTest : test::SingleEventTest
{
  void Prepare(int growthModel)
  {
    ClearGas();
    AddSpecies("X");
    AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } });
    tables::RunConditions c = test::PlainConditions();
    c.growthModel = growthModel;
    PrepareRun(c);
  }
};

TEST_F(ChannelTest, TemporalGrowthClonesWhenThePopulationShrinksAndReplacesOtherwise)
{
  Prepare(1);
  ParticleState p{};
  p.word[W_VL] = 3e5;
  p.word[W_XL] = 0.5;
  s->netGrowthRate = -1e6;
  const int top = s->storeTop;
  EventContext c = Context();
  GrowthChannelEvent(c, p, 0.0, 0.0);
  EXPECT_EQ(s->storeTop, top + 1);
  EXPECT_EQ(StoreWord(*s, s->storeTop, W_XL), 0.5);
  EXPECT_DOUBLE_EQ(tab->tallies[A_GROWTH_ENERGY], 9e10);

  s->netGrowthRate = 2e6;
  ParticleState q{};
  q.word[W_VL] = 1e5;
  GrowthChannelEvent(c, q, 0.0, 0.0);
  EXPECT_EQ(q.word[W_XL], 0.5); // took the clone back
  EXPECT_DOUBLE_EQ(tab->tallies[A_GROWTH_ENERGY], 9e10 - 1e10);
}

// Spatial growth: the channel runs at |alpha| times the largest speed; a particle is cloned
// or replaced only within |alpha vL| of the band's start, by the sign of alpha vL.
TEST_F(ChannelTest, SpatialGrowthAcceptsByTheLongitudinalSpeed)
{
  Prepare(2);
  ASSERT_EQ(s->flags.growthMode, GROWTH_SPATIAL);
  s->spatialGrowthCoefficient = 10.0; // 1/m
  ParticleState p{};
  p.word[W_VL] = -2e5; // electrons drift against E: alpha chargeSign vL > 0 means growth
  const double nuGas = 1e9;
  EventContext c = Context();
  const int top = s->storeTop;
  GrowthChannelEvent(c, p, nuGas + 10.0 * 2e5 * 1.01, nuGas); // beyond the particle's rate
  EXPECT_EQ(s->storeTop, top);
  EXPECT_EQ(tab->tallies[A_GROWTH_ENERGY], 0.0);
  GrowthChannelEvent(c, p, nuGas + 10.0 * 2e5 * 0.99, nuGas);
  // chargeSign x alpha x vL = -1 x 10 x -2e5 > 0: replaced.
  EXPECT_DOUBLE_EQ(tab->tallies[A_GROWTH_ENERGY], -4e10);
  EXPECT_EQ(s->largestLongitudinalSpeed, s->flags.maxSpeed);
  // In a reversed field the drift, and with it downstream, points to +L: the same particle
  // now moves upstream and is cloned.
  s->flags.reversedField = true;
  ParticleState q{};
  q.word[W_VL] = -2e5;
  const int before = s->storeTop;
  GrowthChannelEvent(c, q, nuGas, nuGas);
  EXPECT_EQ(s->storeTop, before + 1);
  EXPECT_DOUBLE_EQ(tab->tallies[A_GROWTH_ENERGY], -4e10 + 4e10);
}

TEST_F(ChannelTest, PerStepGrowthQuantities)
{
  Prepare(1);
  StepSums sums{};
  sums.S[A_WEIGHT] = 2e-6;
  sums.S[A_NET_GROWTH] = -4.0;
  UpdateGrowthAfterStep(*s, sums);
  EXPECT_DOUBLE_EQ(s->netGrowthRate, -2e6);
  EXPECT_DOUBLE_EQ(s->growthChannelFrequency, 2e6);
  // No sampled time: the rate stays finite.
  sums.S[A_WEIGHT] = 0.0;
  UpdateGrowthAfterStep(*s, sums);
  EXPECT_EQ(s->netGrowthRate, 0.0);
  EXPECT_EQ(s->growthChannelFrequency, 0.0);

  // Spatial growth: alpha = S7 over the downstream displacement S4 once the drift exceeds its
  // standard error, however widely the particles' displacements spread; before that over
  // sqrt(Np sum A4^2). 400 particles.
  Prepare(2);
  struct Case
  {
    const char* name;
    bool reversed;
    double S4, sumA4Squared, alpha;
  };
  // Mean displacement 5e-5 m: relative spread 1 (sum A4^2 = 2 S4^2 / Np) is a drift of 20
  // standard errors; relative spread 30 is just below one.
  const Case cases[] = {
    { "drift of 20 SE towards -L", false, -0.02, 2e-6, 3.0 / 0.02 },
    { "reversed field, drift towards +L", true, 0.02, 2e-6, 3.0 / 0.02 },
    { "upstream drift", true, -0.02, 2e-6, 3.0 / std::sqrt(400 * 2e-6) },
    { "drift within its error", false, -0.02, 901e-6, 3.0 / std::sqrt(400 * 901e-6) },
  };
  for (const Case& k : cases) {
    s->flags.reversedField = k.reversed;
    sums.S[A_WEIGHT] = 1e-6;
    sums.S[A_NET_GROWTH] = 3.0;
    sums.S[A_DRIFT_L] = k.S4;
    sums.driftSquares = k.sumA4Squared;
    UpdateGrowthAfterStep(*s, sums);
    EXPECT_DOUBLE_EQ(s->spatialGrowthCoefficient, k.alpha) << k.name;
    EXPECT_DOUBLE_EQ(s->growthChannelFrequency, k.alpha * s->largestLongitudinalSpeed) << k.name;
  }
}

// An electron-electron collision turns the particle and its partner about their centre of
// mass: the pair keeps its momentum and its energy, and no other particle changes. Each of the
// two books the energy it gave in its own exchange tally.
TEST_F(ChannelTest, ElectronElectronCollisionTurnsBothPartners)
{
  Prepare(3);
  const int np = s->flags.particleCount;
  for (int n = 1; n <= np; ++n) {
    s->records[n].word[W_VL] = 1e5 * n;
    s->records[n].word[W_VT] = -2e5 + 7e2 * n;
    s->records[n].word[W_VX] = 3e4;
  }
  s->eeCollisionFrequency = 1e7;
  s->electronTemperature = 2.0;
  s->flags.coulombDensity = 1e21;
  s->conditions.electronDensity = 1e18;
  EventContext c = Context();
  for (int event = 0; event < 20; ++event) {
    ParticleState p{};
    p.word[W_VL] = 5e5;
    p.word[W_VT] = 1e5;
    p.word[W_VX] = -2e5;
    double before[MAX_RECORDS + 1][3];
    double exchangeBefore[MAX_RECORDS + 1];
    for (int n = 1; n <= np; ++n) {
      std::copy(s->records[n].word + W_VL, s->records[n].word + W_VL + 3, before[n]);
      exchangeBefore[n] = s->records[n].Tallies()[A_EE_EXCHANGE];
    }
    const double ownExchangeBefore = c.A[A_EE_EXCHANGE];
    ElectronElectronEvent(c, p);
    int partner = 0;
    for (int n = 1; n <= np; ++n) {
      if (std::equal(before[n], before[n] + 3, s->records[n].word + W_VL))
        continue;
      EXPECT_EQ(partner, 0) << "a second particle changed";
      partner = n;
    }
    ASSERT_GT(partner, 1) << "the partner is another particle than particle 1";
    const double* u0 = before[partner];
    const double* u = s->records[partner].word + W_VL;
    const double v0[3] = { 5e5, 1e5, -2e5 };
    const double* v = p.v();
    const double energy = Norm2(v0) + Norm2(u0);
    EXPECT_NEAR(Norm2(v) + Norm2(u), energy, 1e-13 * energy);
    for (int a = 0; a < 3; ++a)
      EXPECT_NEAR(v[a] + u[a], v0[a] + u0[a], 1e-9) << a;
    EXPECT_NE(v[0], v0[0]);
    const double given = Norm2(v0) - Norm2(v);
    EXPECT_NE(given, 0.0);
    EXPECT_NEAR(c.A[A_EE_EXCHANGE] - ownExchangeBefore, given, 1e-12 * energy);
    EXPECT_NEAR(s->records[partner].Tallies()[A_EE_EXCHANGE] - exchangeBefore[partner],
                -given,
                1e-12 * energy);
  }
}

// The swarm's energy balance with electron-electron collisions: they only exchange energy
// within the swarm, so the power residue stays within a few standard errors of 0, also where
// the events' majorant varies strongly with the energy (screened-Coulomb elastic scattering).
TEST(ElectronElectronBalanceTest, PowerResidueStaysZero)
{
  ClearGas();
  AddSpecies("M");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1.3714497727e-5);
  AddProcess(tables::KIND_EXCITATION, 1, { { 11.5, 0 }, { 1e4, 9.9885e-18 } }, 11.5);
  for (const int scattering : { 11, 21 }) {
    tables::RunConditions c = test::PlainConditions();
    c.angularScatteringModel = scattering;
    c.screeningEnergy = 27.211386245988;
    c.ionizationDegree = 1e-2;
    c.electronDensity = double(1e18f);
    const EngineState& s = test::SimulateRun(c, CHUNKS + 1, 5, 5);
    ASSERT_GT(s.eeCollisionFrequency, 0.0);
    const double residue = tables::resultTable[1][tables::RQ_POWER_RESIDUE];
    const double error = tables::resultTable[1][tables::RQ_POWER_RESIDUE + tables::ERROR_OFFSET];
    EXPECT_GT(error, 0.0) << scattering;
    EXPECT_LT(std::abs(residue), 3.0 * error)
      << "scattering " << scattering << ": " << residue << " +- " << error << " %";
  }
}

// Every particle is turned at the full electron-electron frequency: an event of the channel
// turns the particle and its partner, so the channel runs at half that frequency. In a gas
// without collisions (null events only) and without a field nothing else changes a velocity,
// so a particle keeps its velocity through a step of length dt with probability exp(-nu dt).
TEST(ElectronElectronRateTest, EachParticleIsTurnedAtTheFullFrequency)
{
  ClearGas();
  AddSpecies("M");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 0 }, { 1e4, 0 } });
  tables::RunConditions c = test::PlainConditions();
  c.electricFieldN = 0.0;
  c.gasTemperature = 0.0;
  c.ionizationDegree = 4e-6; // 4e17 field electrons per m3
  c.electronDensity = 1e18;
  EngineState& s = test::FreshState();
  RandomState rng;
  test::StartRun(s, rng, c, 1);
  RunSteps(s, rng, SharedGas()); // the first step sets the frequency
  const int np = s.flags.particleCount;
  double turned = 0.0, expected = 0.0, turns = 0.0;
  for (int step = 0; step < 1500; ++step) {
    const double nu = s.eeCollisionFrequency;
    const double t0 = s.step.simulatedTime;
    std::vector<double> before(3 * (np + 1));
    for (int n = 1; n <= np; ++n)
      std::copy(s.records[n].word + W_VL, s.records[n].word + W_VL + 3, &before[3 * n]);
    RunSteps(s, rng, SharedGas());
    const double dt = (s.step.simulatedTime - t0) / np;
    for (int n = 1; n <= np; ++n)
      if (!std::equal(&before[3 * n], &before[3 * n] + 3, s.records[n].word + W_VL))
        turned += 1.0;
    expected += np * -std::expm1(-nu * dt);
    turns += nu * dt;
  }
  ASSERT_GT(s.eeCollisionFrequency, 0.0);
  // Few particles are turned twice in a step, so the count is nearly Poisson.
  ASSERT_LT(turns / 1500, 0.05);
  EXPECT_NEAR(turned, expected, 4.0 * std::sqrt(expected))
    << "turns per particle at " << turned / expected << " times the frequency";
}

// Spatial growth in a reversed field is the mirror image of the forward run: the same mean
// energy, the drift reversed, and in both the power balance closed. Clones and removals, the
// per-step growth coefficient and its feedback at the chunk ends all follow the drift.
TEST(SpatialGrowthTest, AReversedFieldOnlyMirrorsTheDrift)
{
  ClearGas();
  AddSpecies("M");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 5e-20 }, { 1e4, 5e-20 } }, 0.0, 1e-3);
  AddProcess(tables::KIND_IONIZATION,
             1,
             { { 0, 0 }, { 15.6, 0 }, { 100, 8.44e-20 }, { 1e4, 8.44e-20 } },
             15.6);
  struct Run
  {
    double energy, energyError, drift, driftError, residue, residueError;
  };
  auto simulate = [&](double field) {
    tables::RunConditions c = test::PlainConditions();
    c.electricFieldN = field;
    c.gasTemperature = 0.0;
    c.growthModel = 2;
    const EngineState& s = test::SimulateRun(c, CHUNKS + 1, 11, 13);
    EXPECT_EQ(s.flags.growthMode, GROWTH_SPATIAL);
    const double* row = tables::resultTable[1];
    constexpr int E = tables::ERROR_OFFSET;
    return Run{ row[tables::RQ_MEAN_ENERGY],     row[tables::RQ_MEAN_ENERGY + E],
                row[tables::RQ_MEAN_VELOCITY_L], row[tables::RQ_MEAN_VELOCITY_L + E],
                row[tables::RQ_POWER_RESIDUE],   row[tables::RQ_POWER_RESIDUE + E] };
  };
  const Run forward = simulate(500.0);
  const Run reversed = simulate(-500.0);
  auto within3 = [](double a, double sa, double b, double sb) {
    return std::abs(a - b) <= 3.0 * std::sqrt(sa * sa + sb * sb);
  };
  EXPECT_TRUE(within3(forward.energy, forward.energyError, reversed.energy, reversed.energyError))
    << forward.energy << " +- " << forward.energyError << " eV forward, " << reversed.energy
    << " +- " << reversed.energyError << " eV reversed";
  EXPECT_LT(forward.drift, 0.0);
  EXPECT_TRUE(within3(-forward.drift, forward.driftError, reversed.drift, reversed.driftError))
    << forward.drift << " +- " << forward.driftError << " m/s forward, " << reversed.drift << " +- "
    << reversed.driftError << " m/s reversed";
  for (const Run& r : { forward, reversed }) {
    EXPECT_GT(r.residueError, 0.0);
    EXPECT_LT(std::abs(r.residue), 3.0 * r.residueError)
      << r.residue << " +- " << r.residueError << " %";
  }
}

// The spatial growth coefficient that the last step of a chunk computed is the one the next
// chunk starts with, in either field direction, so that a chunk end changes nothing.
TEST(SpatialGrowthTest, TheCoefficientCarriesAcrossChunkEnds)
{
  ClearGas();
  AddSpecies("M");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 5e-20 }, { 1e4, 5e-20 } }, 0.0, 1e-3);
  AddProcess(tables::KIND_IONIZATION,
             1,
             { { 0, 0 }, { 15.6, 0 }, { 100, 8.44e-20 }, { 1e4, 8.44e-20 } },
             15.6);
  for (const double field : { 500.0, -500.0 }) {
    tables::RunConditions c = test::PlainConditions();
    c.electricFieldN = field;
    c.growthModel = 2;
    EngineState& s = test::SimulateRun(c, 2, 11, 13);
    const StepSums sums = SumStepTallies(s.records, s.samplingConfig);
    const double alpha = sums.S[A_NET_GROWTH] / (DriftDirection(s.flags) * sums.S[A_DRIFT_L]);
    EXPECT_GT(alpha, 0.0) << field;
    EXPECT_NEAR(s.spatialGrowthCoefficient, alpha, 1e-12 * alpha) << field << " Td";
  }
}

// Beam mode: a particle below the cut-off is replaced by a pending secondary, and without
// one re-injected at the injection energy where it is.
TEST(BeamTest, RemovalReplacesOrReinjects)
{
  ClearGas();
  AddSpecies("X");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } });
  const int beam = AddProcess(tables::KIND_BEAM, 1, { { 0, 0 }, { 1e4, 0 } }, 15.0);
  tables::beamCutoffEnergy = 2.7;
  tables::RunConditions c = test::PlainConditions();
  c.electricFieldN = 50.0; // injection energy [eV]
  EngineState& s = test::FreshState();
  RandomState rng;
  test::StartRun(s, rng, c, 0);
  auto tab = std::make_unique<EventTables>();
  PrepareEventTables(*tab, s, SharedGas(), tables::beamCutoffEnergy);
  ASSERT_EQ(tab->beamProcess, beam);
  BeginParticleStep(tab->tallies, s.flags.tallyCount);
  EventContext ctx{ s, rng, *tab, tab->tallies, 1 };
  const double spre = s.flags.speedPerRootEnergy;
  // The cut-off as a squared speed: energy x spre^2 (2.7 (spre spre) and (2.7 spre) spre differ).
  EXPECT_EQ(tab->beamCutoffSpeed2, 2.7 * (spre * spre));

  // A pending secondary at 5 eV replaces a particle at 1 eV.
  ParticleState secondary{};
  secondary.word[W_VT] = std::sqrt(5.0) * spre;
  PushParticle(s, secondary);
  s.pendingSecondaries = 1;
  ParticleState p{};
  p.word[W_VL] = std::sqrt(1.0) * spre;
  p.word[W_XX] = 0.125;
  BeamAfterEvent(ctx, p, false);
  EXPECT_EQ(s.pendingSecondaries, 0);
  EXPECT_NEAR(Norm2(p.v()), 5.0 * spre * spre, 1e-6 * spre * spre);
  EXPECT_EQ(tab->tallies[A_PROCESS0 + beam], 1.0);

  // Nothing pending: re-injected at 50 eV in place.
  p.word[W_VT] = 0.0;
  p.word[W_VL] = std::sqrt(1.5) * spre;
  p.word[W_XX] = 0.125;
  BeamAfterEvent(ctx, p, false);
  EXPECT_NEAR(Norm2(p.v()), 50.0 * spre * spre, 1e-9 * 50.0 * spre * spre);
  EXPECT_EQ(p.word[W_XX], 0.125);
  EXPECT_EQ(tab->tallies[A_PROCESS0 + beam], 2.0);

  // Above the cut-off nothing happens unless the event chose the beam process.
  const double before = Norm2(p.v());
  BeamAfterEvent(ctx, p, false);
  EXPECT_EQ(Norm2(p.v()), before);
  BeamAfterEvent(ctx, p, true);
  EXPECT_EQ(tab->tallies[A_PROCESS0 + beam], 2.0); // not below the cut-off: not counted
  EXPECT_DOUBLE_EQ(tab->tallies[A_GROWTH_ENERGY], -(1.0 + 1.5) * spre * spre - before);
  tables::beamCutoffEnergy = 0.0;
}

// A beam run's power balance is judged by its standard error, as every run's: the residue of
// the beam gas lies within a few errors of 0, and the run is no power balance error, with
// ionization secondaries replacing removed particles (temporal growth) and without them.
TEST(BeamTest, PowerResidueComesWithItsStandardError)
{
  ClearGas();
  AddSpecies("Gas");
  const std::string file = std::string(ZOLT_TEST_DATA_DIR) + "/beam_model.txt";
  tables::crossSectionFileName.Assign(file);
  ASSERT_EQ(collisions::LoadSpeciesCollisions(1, "Gas"), collisions::LOAD_OK);
  ASSERT_EQ(tables::beamCutoffEnergy, 2.0);
  for (const int growthModel : { 1, 3 }) {
    SCOPED_TRACE(growthModel);
    tables::RunConditions c = test::PlainConditions();
    c.electricFieldN = 100.0; // injection energy [eV]
    c.maximumEnergy = 200.0;
    c.growthModel = growthModel;
    const EngineState& s = test::SimulateRun(c, CHUNKS, 3, 4);
    ASSERT_TRUE(s.flags.beamMode);
    const double residue = tables::resultTable[1][tables::RQ_POWER_RESIDUE];
    const double error = tables::resultTable[1][tables::RQ_POWER_RESIDUE + tables::ERROR_OFFSET];
    EXPECT_GT(error, 0.0);
    EXPECT_LT(std::abs(residue), 3.0 * error) << residue << " +- " << error << " %";
    EXPECT_NE(tables::resultTable[1][tables::RQ_STATUS], double(tables::STATUS_POWER_BALANCE));
  }
  tables::beamCutoffEnergy = 0.0;
}

} // namespace
} // namespace zolt::engine
