// Gas events: process choice, target groups, scattering by kind and model, ionization energy
// sharing, runaway and attachment.
#include "engine/collision_events.h"

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/chunk.h"
#include "engine/growth.h"
#include "engine/sampling.h"
#include "engine_support.h"
#include "events_support.h"

namespace zolt::engine {
namespace {

using test::AddProcess;
using test::AddSpecies;
using test::ClearGas;
using test::Table;

constexpr double N = N_REF;

// Linear interpolation in a table of (energy, cross section) points.
double Sigma(const Table& t, double E)
{
  for (std::size_t j = 1; j < t.size(); ++j)
    if (E <= t[j].first) {
      const double f = (E - t[j - 1].first) / (t[j].first - t[j - 1].first);
      return t[j - 1].second + f * (t[j].second - t[j - 1].second);
    }
  return t.back().second;
}

double Norm(const double* v)
{
  return std::sqrt(Norm2(v));
}

struct EventTest : test::SingleEventTest
{
  std::mt19937_64 local{ 7 };

  void Prepare(const tables::RunConditions& c) { PrepareRun(c); }

  // A particle of lab energy E [eV] moving along (dL, dT, dX) (normalised here).
  ParticleState Particle(double E, double dL = 1, double dT = 0, double dX = 0)
  {
    ParticleState p{};
    const double speed = std::sqrt(E) * s->flags.speedPerRootEnergy;
    const double n = std::sqrt(dL * dL + dT * dT + dX * dX);
    p.word[W_VL] = speed * dL / n;
    p.word[W_VT] = speed * dT / n;
    p.word[W_VX] = speed * dX / n;
    p.cosPhi = 1.0;
    return p;
  }

  int Interval(const ParticleState& p)
  {
    const int J = int(Norm(p.v()) / s->velocityIntervalWidth) + 1;
    return std::min(J, s->intervalCount);
  }

  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(local); }

  // One event of the particle at X = u x nuGas.
  GasEventOutcome Event(ParticleState& p, double u)
  {
    const int J = Interval(p);
    const double nuGas = s->nullCollisionTable[0][J];
    EventContext c = Context();
    return GasEvent(c, p, u * nuGas, J, nuGas);
  }
};

tables::RunConditions ColdConditions()
{
  tables::RunConditions c = test::PlainConditions();
  c.gasTemperature = 0.0;
  return c;
}

// Three processes of one species; at a fixed velocity the chosen process k must come up with
// probability nu_k W_k / nuGas, and every event adds nu_k / nuGroup to A(60 + k).
TEST_F(EventTest, ProcessChoiceFollowsTheFrequencies)
{
  ClearGas();
  AddSpecies("X");
  const Table elastic = { { 0, 1e-19 }, { 1e4, 1e-19 } };
  const Table excitation = { { 0, 0 }, { 2, 0 }, { 10, 8e-20 }, { 1e4, 8e-20 } };
  const Table ionization = { { 0, 0 }, { 5, 0 }, { 1e4, 5e-20 } };
  AddProcess(tables::KIND_ELASTIC, 1, elastic, 0.0, 1e-4);
  AddProcess(tables::KIND_EXCITATION, 1, excitation, 2.0);
  AddProcess(tables::KIND_IONIZATION, 1, ionization, 5.0);
  Prepare(ColdConditions());

  const double kappa = 1.0 / (1.0 + 1e-4);
  for (double Elab : { 3.0, 8.0, 40.0 }) {
    SCOPED_TRACE(Elab);
    BeginParticleStep(tab->tallies, s->flags.tallyCount);
    const ParticleState start = Particle(Elab);
    const double g = Norm(start.v());
    const double E = tab->halfMassOverCharge * kappa * g * g;
    const double nu[4] = {
      0, g * N * Sigma(elastic, E), g * N * Sigma(excitation, E), g * N * Sigma(ionization, E)
    };
    const int J = Interval(start);
    const double nuGas = s->nullCollisionTable[0][J];
    const int trials = 20000;
    int counts[4] = {};
    for (int i = 0; i < trials; ++i) {
      ParticleState p = start;
      counts[Event(p, Uniform()).process] += 1;
    }
    double pNull = 1.0;
    for (int k = 1; k <= 3; ++k) {
      const double pk = nu[k] / nuGas;
      pNull -= pk;
      EXPECT_NEAR(counts[k], trials * pk, 4.0 * std::sqrt(trials * pk * (1 - pk)) + 1) << k;
      EXPECT_NEAR(tab->tallies[A_PROCESS0 + k], trials * nu[k] / nuGas, 1e-9 * trials) << k;
    }
    EXPECT_NEAR(counts[0], trials * pNull, 4.0 * std::sqrt(trials * pNull * (1 - pNull)) + 1);
    EXPECT_NEAR(tab->tallies[A_WEIGHT], trials / nuGas, 1e-12 * trials / nuGas);
    EXPECT_EQ(s->step.gasEventCount, trials * (Elab == 3.0 ? 1 : Elab == 8.0 ? 2 : 3));
  }
}

// With an excitation temperature the upper state is populated and the reverse (superelastic)
// process is chosen with probability nuRev W' / nuGas, nuRev = (1 + T/E) g N sigma(E + T).
TEST_F(EventTest, SuperelasticChoiceUsesDetailedBalance)
{
  ClearGas();
  AddSpecies("X");
  const Table elastic = { { 0, 1e-19 }, { 1e4, 1e-19 } };
  const Table excitation = { { 0, 0 }, { 2, 0 }, { 10, 8e-20 }, { 1e4, 8e-20 } };
  AddProcess(tables::KIND_ELASTIC, 1, elastic, 0.0, 1e-4);
  const int exc = AddProcess(tables::KIND_EXCITATION, 1, excitation, 2.0);
  tables::RunConditions c = ColdConditions();
  c.excitationTemperature = 20000.0;
  Prepare(c);
  ASSERT_TRUE(tab->superelastics);

  const double kappa = 1.0 / (1.0 + 1e-4);
  const ParticleState start = Particle(1.0);
  const double g = Norm(start.v());
  const double E = tab->halfMassOverCharge * kappa * g * g;
  const double nuRev = (1.0 + 2.0 / E) * g * N * Sigma(excitation, E + 2.0);
  const int J = Interval(start);
  const double pRev = nuRev * s->upperStateWeight[exc] / s->nullCollisionTable[0][J];
  ASSERT_GT(pRev, 0.01);
  const int trials = 20000;
  int reverse = 0;
  for (int i = 0; i < trials; ++i) {
    ParticleState p = start;
    const GasEventOutcome o = Event(p, Uniform());
    if (o.reverse) {
      ++reverse;
      EXPECT_EQ(o.process, exc);
      // The reverse event gains the threshold energy in the centre-of-mass frame.
      const double* v = p.v();
      double rel2 = 0.0;
      for (int a = 0; a < 3; ++a) {
        const double d = v[a] - (1.0 - kappa) * start.v()[a];
        rel2 += d * d;
      }
      EXPECT_NEAR(rel2, kappa * kappa * g * g * (1.0 + 2.0 / E), 1e-9 * g * g);
    }
  }
  EXPECT_NEAR(reverse, trials * pRev, 4.0 * std::sqrt(trials * pRev * (1 - pRev)) + 1);
  // Every event adds nuRev_k / nuGroup to the reverse tally A(60 + np + k) of the excitation,
  // and nothing to the elastic process's.
  const int np = tab->processCount;
  const double nuGroup = s->nullCollisionTable[1][J];
  const double reverseTally = trials * nuRev / nuGroup;
  EXPECT_NEAR(tab->tallies[A_PROCESS0 + np + exc], reverseTally, 1e-6 * reverseTally);
  EXPECT_EQ(tab->tallies[A_PROCESS0 + np + 1], 0.0);
}

// Two species with different mass ratios form two groups. A remainder at the very top of the
// majorant (as rounding can leave it) ends in the last group as a null event.
TEST_F(EventTest, GroupLoopStopsAtTheLastGroup)
{
  ClearGas();
  AddSpecies("A");
  AddSpecies("B");
  const int a = AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0, 1e-4);
  const int b = AddProcess(tables::KIND_ELASTIC, 2, { { 0, 2e-19 }, { 1e4, 2e-19 } }, 0, 2e-5);
  tables::RunConditions c = ColdConditions();
  c.moleFraction[1] = 0.5;
  c.moleFraction[2] = 0.5;
  Prepare(c);
  ASSERT_EQ(tab->groupCount, 2);
  ParticleState p = Particle(5.0);
  const ParticleState start = p;
  const GasEventOutcome o = Event(p, 1.0);
  EXPECT_EQ(o.process, 0);
  EXPECT_EQ(tab->tallies[A_PROCESS0 + a], 0.0);
  EXPECT_GT(tab->tallies[A_PROCESS0 + b], 0.0);
  EXPECT_EQ(p.word[W_VL], start.word[W_VL]);
  EXPECT_EQ(s->step.nullEventCount, 1);
}

// Energy in the centre-of-mass frame after one collision with a target at rest:
// |v' - Vcm| = kappa |g| sqrt(1 - eps / E) for every inelastic model, kappa |g| for elastic.
TEST_F(EventTest, ScatteringKeepsTheCentreOfMassEnergy)
{
  const double R = 0.25; // a light target makes the reduced mass count
  const double kappa = 1.0 / (1.0 + R);
  struct Case
  {
    const char* name;
    int kind;
    int models; // angularScatteringModel
    double threshold;
  };
  const Case cases[] = {
    { "excitation, isotropic", tables::KIND_EXCITATION, 11, 3.0 },
    { "excitation, Coulomb", tables::KIND_EXCITATION, 12, 3.0 },
    { "excitation, inelastic Born", tables::KIND_EXCITATION, 13, 3.0 },
    { "excitation, forward", tables::KIND_EXCITATION, 14, 3.0 },
    { "rotation, isotropic", tables::KIND_ROTATION, 11, 0.5 },
    { "vibration, forward", tables::KIND_VIBRATION, 14, 1.0 },
    { "de-excitation, isotropic", tables::KIND_DEEXCITATION, 11, 1.5 },
    { "elastic, isotropic", tables::KIND_ELASTIC, 11, 0.0 },
    { "elastic, Coulomb", tables::KIND_ELASTIC, 21, 0.0 },
    { "elastic, diffusive", tables::KIND_ELASTIC, 31, 0.0 },
    { "back-scattering, diffusive", tables::KIND_BACKSCATTERING, 31, 0.0 },
    { "back-scattering, isotropic model", tables::KIND_BACKSCATTERING, 11, 0.0 },
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearGas();
    AddSpecies("X");
    const Table table =
      k.threshold > 0.0
        ? Table{ { 0, 0 }, { k.threshold, 0 }, { k.threshold + 1, 1e-19 }, { 1e4, 1e-19 } }
        : Table{ { 0, 1e-19 }, { 1e4, 1e-19 } };
    AddProcess(k.kind, 1, table, k.threshold, k.kind == tables::KIND_ELASTIC ? R : 0.0);
    if (k.kind != tables::KIND_ELASTIC) // the group takes its mass ratio from an elastic process
      AddProcess(tables::KIND_ELASTIC, 1, { { 0, 0 }, { 1e4, 0 } }, 0.0, R);
    tables::RunConditions c = ColdConditions();
    c.angularScatteringModel = k.models;
    c.screeningEnergy = 0.3;
    Prepare(c);
    for (int i = 0; i < 200; ++i) {
      ParticleState p = Particle(12.0, Uniform() - 0.5, Uniform() - 0.5, Uniform() - 0.5);
      const ParticleState start = p;
      const GasEventOutcome o = Event(p, 0.0); // X = 0: the first process
      ASSERT_EQ(o.process, 1);
      const double g = Norm(start.v());
      const double E = tab->halfMassOverCharge * kappa * g * g;
      const double eps = k.kind == tables::KIND_DEEXCITATION ? -k.threshold : k.threshold;
      double rel[3];
      for (int a = 0; a < 3; ++a)
        rel[a] = p.v()[a] - (1.0 - kappa) * start.v()[a];
      EXPECT_NEAR(Norm(rel), kappa * g * std::sqrt(1.0 - eps / E), 1e-12 * g);
    }
  }
}

// The effective momentum transfer of screened Coulomb elastic scattering: the frequency is
// raised by the total-to-momentum-transfer ratio, and the mean 1 - cos(chi) of the
// deflections is its inverse, so nu_total <1 - cos chi> is the tabulated frequency.
TEST_F(EventTest, CoulombElasticKeepsTheMomentumTransferFrequency)
{
  ClearGas();
  AddSpecies("X");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } });
  tables::RunConditions c = ColdConditions();
  c.angularScatteringModel = 21;
  c.screeningEnergy = 2.0; // x = 0.25 / E
  Prepare(c);
  const ParticleState start = Particle(1.0);
  const double E = tab->halfMassOverCharge * Norm2(start.v());
  const double ratio = CoulombCrossSectionRatio(0.125 * 2.0 / E);
  ASSERT_GT(ratio, 1.5);
  const int trials = 40000;
  double sum = 0.0, sum2 = 0.0;
  int events = 0;
  for (int i = 0; i < trials; ++i) {
    ParticleState p = start;
    if (Event(p, 0.0).process != 1)
      continue;
    ++events;
    const double mu = p.v()[0] / Norm(p.v());
    sum += 1.0 - mu;
    sum2 += (1.0 - mu) * (1.0 - mu);
  }
  ASSERT_EQ(events, trials);
  const double mean = sum / events;
  const double se = std::sqrt((sum2 / events - mean * mean) / events);
  EXPECT_NEAR(mean * ratio, 1.0, 4.0 * se * ratio);
  // The event frequency carries the ratio.
  EXPECT_NEAR(tab->nu[1], Norm(start.v()) * N * 1e-19 * ratio, 1e-9 * tab->nu[1]);
}

TEST(CoulombRatioTest, ValuesAndLimits)
{
  EXPECT_NEAR(CoulombCrossSectionRatio(0.5), 1.5434, 5e-5);
  EXPECT_EQ(CoulombDenominator(0.5), std::log(3.0) * 0.5 * 1.5 - 0.5);
  // Series and closed form meet at x = 10.
  const double below = CoulombCrossSectionRatio(10.0 * (1 - 1e-12));
  const double above = CoulombCrossSectionRatio(10.0 * (1 + 1e-12));
  EXPECT_NEAR(below, above, 1e-12);
  // Strong screening: isotropic, ratio 1 + 1/(3x).
  EXPECT_NEAR(CoulombCrossSectionRatio(1e6), 1.0 + 1.0 / 3e6, 1e-12);
  // At E = 0 the parameter is infinite: isotropic.
  EXPECT_EQ(CoulombCrossSectionRatio(std::numeric_limits<double>::infinity()), 1.0);
  // Weak screening: forward peaked, the ratio grows like 1 / (2 x ln(1/x)).
  EXPECT_GT(CoulombCrossSectionRatio(1e-4), 500.0);
}

// Diffusive back-scattering with Parameter A = 1 sends the particle straight on or straight
// back, with equal probability.
TEST_F(EventTest, DiffusiveBackScatteringWithParameterOneIsForwardOrBackward)
{
  ClearGas();
  AddSpecies("X");
  AddProcess(tables::KIND_BACKSCATTERING, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } });
  tables::RunConditions c = ColdConditions();
  c.angularScatteringModel = 31;
  c.screeningEnergy = 1.0;
  Prepare(c);
  int forward = 0, backward = 0;
  const int trials = 4000;
  for (int i = 0; i < trials; ++i) {
    ParticleState p = Particle(4.0, 1, 2, 2);
    const ParticleState start = p;
    ASSERT_EQ(Event(p, 0.0).process, 1);
    const double dot =
      (p.v()[0] * start.v()[0] + p.v()[1] * start.v()[1] + p.v()[2] * start.v()[2]) /
      Norm2(start.v());
    if (std::abs(dot - 1.0) < 1e-12)
      ++forward;
    else if (std::abs(dot + 1.0) < 1e-12)
      ++backward;
  }
  EXPECT_EQ(forward + backward, trials);
  EXPECT_NEAR(forward, trials / 2.0, 4.0 * std::sqrt(trials / 4.0));
}

// Ionization energy sharing: the primary and the secondary (pushed into the store) share the
// energy E' left after the collision, both in the primary's direction.
TEST_F(EventTest, IonizationSharesTheEnergyByTheChosenModel)
{
  const double Ebar = 8.0;
  for (int model = 1; model <= 4; ++model) {
    SCOPED_TRACE(model);
    ClearGas();
    AddSpecies("X");
    AddProcess(tables::KIND_IONIZATION, 1, { { 0, 0 }, { 10, 1e-19 }, { 1e4, 1e-19 } }, 10.0);
    tables::RunConditions c = ColdConditions();
    c.growthModel = 1;
    c.energySharingModel = model;
    c.sharingParameter = Ebar;
    Prepare(c);
    const int trials = model == 2 || model == 3 ? 4000 : 50;
    int belowMedian = 0;
    double fractionSum = 0.0;
    const double Eafter = 30.0 - 10.0;
    const double median = Ebar * std::tan(0.5 * std::atan(Eafter / (2 * Ebar)));
    for (int i = 0; i < trials; ++i) {
      ParticleState p = Particle(30.0, 0.3, -0.4, 0.5);
      const std::int64_t pending = s->pendingSecondaries;
      ASSERT_EQ(Event(p, 0.0).process, 1);
      EXPECT_EQ(s->pendingSecondaries, pending + 1);
      ParticleState secondary{};
      PopFromStore(*s, secondary.word);
      const double e1 = tab->halfMassOverCharge * Norm2(p.v());
      const double e2 = tab->halfMassOverCharge * Norm2(secondary.v());
      EXPECT_NEAR(e1 + e2, Eafter, 1e-9);
      if (e2 > 0.0) {
        const double cosAngle = (p.v()[0] * secondary.v()[0] + p.v()[1] * secondary.v()[1] +
                                 p.v()[2] * secondary.v()[2]) /
                                (Norm(p.v()) * Norm(secondary.v()));
        EXPECT_NEAR(cosAngle, 1.0, 1e-12);
      }
      if (model == 1) {
        EXPECT_NEAR(e2, Eafter / 2, 1e-9);
      }
      if (model == 4) {
        EXPECT_EQ(e2, 0.0);
      }
      fractionSum += e2 / Eafter;
      if (e2 < median)
        ++belowMedian;
    }
    EXPECT_DOUBLE_EQ(tab->tallies[A_NET_GROWTH], trials);
    if (model == 2) { // the secondary's share is uniform on [0, 1]
      EXPECT_NEAR(fractionSum / trials, 0.5, 4.0 * std::sqrt(1.0 / 12 / trials));
    }
    if (model == 3) { // Ebar tan(r atan(E' / 2 Ebar)): half of the secondaries below the median
      EXPECT_NEAR(belowMedian, trials / 2.0, 4.0 * std::sqrt(trials / 4.0));
    }
  }
}

// Without growth an ionization only costs the threshold; attachment only enters the tallies.
// A growth model outside 1..3 (from a stored run) changes no population either.
TEST_F(EventTest, WithoutGrowthIonizationAndAttachmentKeepTheParticle)
{
  for (int growth : { 3, 7 }) {
    SCOPED_TRACE(growth);
    tables::RunConditions c = ColdConditions();
    c.growthModel = growth;
    ClearGas();
    AddSpecies("X");
    AddProcess(tables::KIND_ATTACHMENT, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } });
    Prepare(c);
    ParticleState p = Particle(3.0);
    const ParticleState start = p;
    const int top = s->storeTop;
    ASSERT_EQ(Event(p, 0.0).process, 1);
    EXPECT_EQ(p.word[W_VL], start.word[W_VL]);
    EXPECT_EQ(s->storeTop, top);
    EXPECT_EQ(tab->tallies[A_COLLISIONS], 1.0);
    EXPECT_EQ(tab->tallies[A_NET_GROWTH], 0.0);
    EXPECT_EQ(tab->tallies[A_ELASTIC_LOSS], 0.0);

    ClearGas();
    AddSpecies("X");
    AddProcess(tables::KIND_IONIZATION, 1, { { 0, 0 }, { 10, 1e-19 }, { 1e4, 1e-19 } }, 10.0);
    Prepare(c);
    p = Particle(30.0);
    const int topBefore = s->storeTop;
    ASSERT_EQ(Event(p, 0.0).process, 1);
    EXPECT_NEAR(tab->halfMassOverCharge * Norm2(p.v()), 20.0, 1e-9);
    EXPECT_EQ(s->storeTop, topBefore);
    EXPECT_EQ(s->pendingSecondaries, 0);
    EXPECT_EQ(tab->tallies[A_NET_GROWTH], 0.0);
  }
}

// The inelastic loss of a collision is D = kappa 2 eps e / m, multiplied and divided in that
// order: with R = 0.25 and eps = 3 eV it differs in the last bit from (kappa 2 eps)(e / m).
TEST_F(EventTest, InelasticLossIsKappaTwoEpsEOverM)
{
  ClearGas();
  AddSpecies("X");
  AddProcess(tables::KIND_EXCITATION, 1, { { 0, 0 }, { 3, 0 }, { 4, 1e-19 }, { 1e4, 1e-19 } }, 3.0);
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 0 }, { 1e4, 0 } }, 0.0, 0.25);
  Prepare(ColdConditions());
  ParticleState p = Particle(12.0);
  ASSERT_EQ(Event(p, 0.0).process, 1);
  const double kappa = 1.0 / (0.25 + 1.0);
  const double m = tables::ELECTRON_MASS_KG, e = ELEMENTARY_CHARGE_C;
  ASSERT_NE(kappa * 2.0 * 3.0 * e / m, kappa * 2.0 * 3.0 * (e / m));
  EXPECT_EQ(tab->tallies[A_INELASTIC_LOSS], kappa * 2.0 * 3.0 * e / m);
}

TEST_F(EventTest, AttachmentWithGrowthReplacesTheParticleFromTheStore)
{
  ClearGas();
  AddSpecies("X");
  AddProcess(tables::KIND_ATTACHMENT, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } });
  tables::RunConditions c = ColdConditions();
  c.growthModel = 1;
  Prepare(c);
  ParticleState stored = Particle(7.0, 0, 1, 0);
  stored.word[W_XL] = 0.25;
  PushParticle(*s, stored);
  ParticleState p = Particle(3.0);
  const double v2 = Norm2(p.v());
  ASSERT_EQ(Event(p, 0.0).process, 1);
  EXPECT_EQ(p.word[W_VT], stored.word[W_VT]);
  EXPECT_EQ(p.word[W_XL], 0.25);
  EXPECT_EQ(tab->tallies[A_NET_GROWTH], -1.0);
  // The whole energy of the attached particle is lost to the species.
  EXPECT_DOUBLE_EQ(tab->tallies[A_PROCESS0 + 2 * 1 + 1], v2);
}

// A centre-of-mass energy above 1e4 eV is a runaway: stopped without growth (also with a
// growth model outside 1..3), replaced from the store with growth; counted in A8 and
// runawayEvents either way.
TEST_F(EventTest, RunawayStopsOrReplacesTheParticle)
{
  for (int growth : { 3, 7, 1 }) {
    SCOPED_TRACE(growth);
    ClearGas();
    AddSpecies("X");
    AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } });
    tables::RunConditions c = ColdConditions();
    c.growthModel = growth;
    Prepare(c);
    const ParticleState stored = Particle(2.0, 0, 0, 1);
    PushParticle(*s, stored);
    ParticleState p = Particle(2e4);
    const int J = s->intervalCount;
    const double nuGas = s->nullCollisionTable[0][J];
    EventContext ctx = Context();
    GasEvent(ctx, p, 0.999 * nuGas, J, nuGas);
    EXPECT_EQ(s->runawayEvents, 1);
    EXPECT_EQ(tab->tallies[A_RUNAWAY], 1.0);
    if (growth != 1) {
      EXPECT_EQ(Norm(p.v()), 0.0);
      EXPECT_EQ(tab->tallies[A_NET_GROWTH], 0.0);
    } else {
      EXPECT_DOUBLE_EQ(Norm(p.v()), Norm(stored.v()));
      EXPECT_EQ(tab->tallies[A_NET_GROWTH], -1.0);
    }
    for (int a = 0; a < 3; ++a)
      EXPECT_TRUE(std::isfinite(p.v()[a]));
  }
}

// Thermal targets: with kTgas the event draws four uniform numbers for the target; without
// it none, and the centre of mass is (1 - kappa) v.
TEST_F(EventTest, ThermalTargetsDrawFourUniformNumbers)
{
  ClearGas();
  AddSpecies("X");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 0 }, { 1e4, 0 } }, 0.0, 1e-3);
  for (double T : { 0.0, 300.0 }) {
    tables::RunConditions c = ColdConditions();
    c.gasTemperature = T;
    Prepare(c);
    ParticleState p = Particle(1.0);
    RandomState before = rng;
    Event(p, 0.5); // a null event: the process has no cross section
    int draws = 0;
    while (before.s1 != rng.s1 && draws < 10) {
      StandardUniform(before);
      ++draws;
    }
    EXPECT_EQ(draws, T > 0 ? 4 : 0);
  }
}

// The grid interval of an energy agrees with a plain search everywhere, including the grid
// points themselves and energies outside the grid.
TEST_F(EventTest, GridIntervalAgreesWithASearch)
{
  ClearGas();
  AddSpecies("X");
  Table t;
  for (double e = 0.0; e < 1e4; e = e * 1.07 + 0.003)
    t.push_back({ e, 1e-20 });
  t.push_back({ 1e4, 1e-20 });
  AddProcess(tables::KIND_ELASTIC, 1, t);
  AddProcess(
    tables::KIND_EXCITATION, 1, { { 0, 0 }, { 11.5, 0 }, { 20, 1e-20 }, { 1e4, 0 } }, 11.5);
  Prepare(ColdConditions());
  const double* grid = tab->grid;
  const int n = tab->gridCount;
  std::vector<double> energies;
  for (int i = 1; i <= n; ++i) {
    energies.push_back(grid[i]);
    if (i < n)
      energies.push_back(0.5 * (grid[i] + grid[i + 1]));
  }
  energies.push_back(2e4);
  for (int i = 0; i < 2000; ++i)
    energies.push_back(std::pow(10.0, -4.0 + 8.0 * Uniform()));
  for (double E : energies) {
    const int i = GridInterval(*tab, E);
    ASSERT_GE(i, 1);
    ASSERT_LE(i, n - 1);
    if (E >= grid[1] && E <= grid[n]) {
      EXPECT_LE(grid[i], E) << E;
      EXPECT_GE(grid[i + 1], E) << E;
    } else {
      EXPECT_EQ(i, n - 1);
    }
  }
}

// Events that alternate between energies where only the elastic process has a cross section
// and energies where all have one: after each, nu holds the frequency of every process of the
// group (0 where the table is 0 at both ends of the interval, whatever an earlier event left),
// the tallies gain nu_k / nuGroup, and every tally from A60 on that changed lies in the
// touched ranges.
TEST_F(EventTest, FrequenciesOfProcessesWithoutCrossSectionAreZero)
{
  ClearGas();
  AddSpecies("X");
  AddProcess(
    tables::KIND_EXCITATION, 1, { { 0, 0 }, { 5, 0 }, { 10, 8e-20 }, { 1e4, 8e-20 } }, 5.0);
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1e-4);
  AddProcess(tables::KIND_IONIZATION, 1, { { 0, 0 }, { 12, 0 }, { 1e4, 5e-20 } }, 12.0);
  Prepare(ColdConditions());
  tab->ClearTouched();
  const double nuGroup = 1e12;
  std::vector<double> expectedTally(4, 0.0);
  for (double E : { 40.0, 2.0, 7.0, 1.0, 30.0, 3.0, 0.5, 20.0 }) {
    SCOPED_TRACE(E);
    const double gSpeed = std::sqrt(E / tab->halfMassOverCharge);
    ProcessFrequencies(*tab, 1, E, gSpeed, tab->tallies + A_PROCESS0, nuGroup);
    tab->Touch(A_PROCESS0 + tab->nuFirst, A_PROCESS0 + tab->nuLast);
    const int i = GridInterval(*tab, E);
    const double f = (E - tab->grid[i]) / (tab->grid[i + 1] - tab->grid[i]);
    for (int k = 1; k <= 3; ++k) {
      const double nu = gSpeed * ((1.0 - f) * NSigma(*s, i, k) + f * NSigma(*s, i + 1, k));
      EXPECT_EQ(tab->nu[k], nu) << "process " << k;
      expectedTally[k] += nu / nuGroup;
      EXPECT_EQ(tab->tallies[A_PROCESS0 + k], expectedTally[k]) << "process " << k;
    }
    EXPECT_EQ(tab->nu[2] != 0.0 && tab->nuFirst == 2 && tab->nuLast == 2, E < 5.0);
    for (int j = A_PROCESS0; j <= s->flags.tallyCount; ++j) {
      if (tab->tallies[j] != 0.0) {
        EXPECT_TRUE(j >= tab->touched.from[0] && j <= tab->touched.to[0]) << "A" << j;
      }
    }
  }
}

} // namespace
} // namespace zolt::engine
