//! \file Gas events: target, runaway, frequencies, process choice and scattering.
#include "engine/collision_events.h"

#include <algorithm>
#include <cmath>

#include "engine/double_pair.h"
#include "engine/event_sampling.h"
#include "engine/growth.h"
#include "engine/motion.h"
#include "engine/sampling.h"
#include "numerics/elementary.h"

namespace zolt::engine {

namespace {

//! Gas density of the analytic cross-section form (1e23 in single precision).
constexpr double ANALYTIC_DENSITY = double(1e23f); //!< [m-3]
constexpr double EQUAL_SHARE = 0.7071067811865476; //!< speed factor of half the energy
constexpr double OPAL_SPEED_FLOOR = 1e-10;
//! Screening parameter above which the Coulomb ratio comes from its series in 1/x.
constexpr double COULOMB_SERIES_X = 10.0;
constexpr int COULOMB_SERIES_TERMS = 18;
//! Relative margin of the null-event shortcut over the rounding of the process walk.
constexpr double CHOICE_MARGIN = 1.0 + 1e-10;

//! max(x, 0), with a non-number giving 0.
inline double PositivePart(double x)
{
  return x > 0.0 ? x : 0.0;
}

// Sum of |a_k b_k| over k = first..last in two lanes (an upper bound needs no fixed order).
inline double SumOfProducts(const double* a, const double* b, int first, int last)
{
  double s0 = 0.0;
  double s1 = 0.0;
  int k = first;
  for (; k < last; k += 2) {
    s0 += std::abs(a[k] * b[k]);
    s1 += std::abs(a[k + 1] * b[k + 1]);
  }
  if (k == last)
    s0 += std::abs(a[k] * b[k]);
  return s0 + s1;
}

// Screened Coulomb (model 2) or inelastic Born (model 3) deflection in the centre-of-mass
// frame, with the relative speed scaled by q = sqrt(1 - eps / E).
void ScatterCoulombBorn(EventContext& c,
                        double v[3],
                        const double vcm[3],
                        double E,
                        double eps,
                        int model)
{
  const double q = std::sqrt(PositivePart(1.0 - eps / E));
  const double r1 = Draw(c);
  const double r2 = Draw(c);
  double cosChi;
  if (model == 2) {
    const double xi = ScreeningParameter(c.tab.screeningEnergy, E - eps);
    cosChi = 1.0 - 2.0 * xi * r1 / (1.0 - r1 + xi);
  } else {
    const double ratio = std::abs((1.0 - q) / (1.0 + q));
    cosChi = (1.0 + q) * (1.0 + q) / (2.0 * q) * (1.0 - numerics::Pow(ratio, 2.0 * r1)) - 1.0;
  }
  if (!(q > 0.0)) {
    // Nothing left of the relative motion: the particle moves with the centre of mass.
    v[0] = vcm[0];
    v[1] = vcm[1];
    v[2] = vcm[2];
    return;
  }
  const double rel[3] = { q * (v[0] - vcm[0]), q * (v[1] - vcm[1]), q * (v[2] - vcm[2]) };
  double turned[3];
  RotateVelocity(turned, rel, cosChi, TWO_PI * r2);
  v[0] = vcm[0] + turned[0];
  v[1] = vcm[1] + turned[1];
  v[2] = vcm[2] + turned[2];
}

// Ionization energy sharing after the scattering: the secondary leaves in the primary's
// direction with F v' and goes into the store.
void ShareIonizationEnergy(EventContext& c, ParticleState& p)
{
  EventTables& tab = c.tab;
  double* v = p.v();
  c.s.pendingSecondaries += 1;
  TallyIonization(c.A);
  double F;
  switch (tab.sharingModel) {
    case 2:
      F = std::sqrt(Draw(c));
      break;
    case 3: {
      // The secondary takes Ebar tan(r atan(E' / (2 Ebar))) of the energy E'.
      double y = std::sqrt(Norm2(v)) / std::sqrt(tab.sharingEnergy) / tab.speedPerRootEnergy;
      if (!(y > OPAL_SPEED_FLOOR))
        y = OPAL_SPEED_FLOOR;
      const double r = Draw(c);
      F = std::sqrt(numerics::Tan(r * numerics::Atan(0.5 * y * y))) / y;
      break;
    }
    case 4:
      F = 0.0;
      break;
    default:
      F = EQUAL_SHARE;
      break;
  }
  const double secondary[3] = { F * v[0], F * v[1], F * v[2] };
  PushParticle(c.s, p, secondary);
  const double keep = std::sqrt(PositivePart(1.0 - F * F));
  v[0] *= keep;
  v[1] *= keep;
  v[2] *= keep;
}

} // namespace

void PrepareEventTables(EventTables& tab,
                        const EngineState& s,
                        const LoadedGas& gas,
                        double beamCutoffEnergy)
{
  const EngineFlags& f = s.flags;
  const tables::RunConditions& c = s.conditions;

  tab.generator = c.randomGenerator;
  tab.uniforms = UniformBlock{};
  const int np = std::clamp(s.setUpCollisionCount, 0, tables::MAX_PROCESSES);
  tab.processCount = np;
  tab.groupCount = std::clamp(s.targetGroupCount, 0, MAX_GROUPS);
  tab.thermalTargets = f.kTgas != 0.0;
  tab.superelastics = f.superelastics && !s.nSigmaReverseTable.empty();
  tab.analytic = s.analyticProcesses != 0;
  tab.acField = f.acField;
  tab.elasticModel = f.elasticModel;
  tab.inelasticModel = f.inelasticModel;
  tab.sharingModel = c.energySharingModel;
  tab.growthMode = f.growthMode;
  tab.screeningEnergy = c.screeningEnergy;
  tab.fixedCoulombRatio = c.screeningEnergy < 0.0;
  tab.coulombRatio =
    tab.fixedCoulombRatio ? CoulombCrossSectionRatio(std::abs(c.screeningEnergy)) : 0.0;
  tab.sharingEnergy = c.sharingParameter;
  tab.halfMassOverCharge = 0.5 * f.particleMass / ELEMENTARY_CHARGE_C;
  tab.particleMass = f.particleMass;
  tab.speedPerRootEnergy = f.speedPerRootEnergy;
  tab.beamProcess = f.beamProcess <= np ? f.beamProcess : 0;
  tab.beamCutoffSpeed2 = beamCutoffEnergy * (f.speedPerRootEnergy * f.speedPerRootEnergy);
  tab.injectionSpeed = std::sqrt(PositivePart(c.electricFieldN)) * f.speedPerRootEnergy;

  for (int k = 0; k <= tables::MAX_PROCESSES; ++k) {
    tab.nu[k] = 0.0;
    tab.nuRev[k] = 0.0;
  }
  tab.nuFirst = 1;
  tab.nuLast = 0;
  for (int k = 1; k <= np; ++k) {
    const std::int32_t kind = s.processKind[k];
    tab.kind[k] = kind;
    tab.species[k] = s.processSpecies[k];
    tab.threshold[k] = s.thresholdEnergy[k];
    tab.lowerWeight[k] = s.lowerStateWeight[k];
    tab.upperWeight[k] = s.upperStateWeight[k];
    tab.reverseMask[k] = tab.superelastics && tables::IsLevelTransition(kind) ? 1.0 : 0.0;
    tab.analyticCap[k] = s.analyticFrequencyCap[k];
    tab.lossFraction[k] = 0.0;
    tab.tableMaxEnergy[k] = ENERGY_CAP_EV;
    tab.analyticScale[k] = 0.0;
    tab.analyticPower[k] = 0.0;
    if (k <= gas.collisionCount) {
      const tables::CollisionRecord& r = gas.collisions[k];
      tab.lossFraction[k] = r.energyLossFraction;
      tab.tableMaxEnergy[k] = r.tableMaxEnergy;
      if (r.analyticFlag != 0) {
        tab.analyticScale[k] = ANALYTIC_DENSITY * r.analyticCoefficients[0];
        tab.analyticPower[k] = r.analyticCoefficients[1];
      }
    }
  }

  int analyticEnd = 0;
  int elasticEnd = 0;
  for (int g = 1; g <= tab.groupCount; ++g) {
    tab.groupFirst[g] = g == 1 ? 1 : s.groupLastProcess[g - 1] + 1;
    tab.groupLast[g] = std::min(s.groupLastProcess[g], np);
    // A group whose mass ratio is not positive (a first species without processes) has
    // targets at rest and no reduced mass.
    const double R = s.groupMassRatio[g];
    tab.groupKappa[g] = R > 0.0 ? 1.0 / (R + 1.0) : 1.0;
    tab.groupRootKappa[g] = std::sqrt(tab.groupKappa[g]);
    const double sigma = s.groupThermalSpeed[g];
    tab.groupThermalSpeed[g] = R > 0.0 && std::isfinite(sigma) ? sigma : 0.0;
    for (int k = tab.groupFirst[g]; k <= tab.groupLast[g]; ++k) {
      if (tab.analytic && tab.analyticScale[k] != 0.0)
        tab.analyticList[analyticEnd++] = k;
      if (tab.kind[k] == tables::KIND_ELASTIC)
        tab.elasticList[elasticEnd++] = k;
    }
    tab.groupAnalyticEnd[g] = analyticEnd;
    tab.groupElasticEnd[g] = elasticEnd;
    tab.groupScreened[g] =
      tab.elasticModel == 2 && elasticEnd > (g == 1 ? 0 : tab.groupElasticEnd[g - 1]);
  }
  tab.groupAnalyticEnd[0] = 0;
  tab.groupElasticEnd[0] = 0;

  // The grid.
  tab.grid = s.mergedEnergyGrid.empty() ? nullptr : s.mergedEnergyGrid.data();
  tab.gridCount = tab.grid ? s.gridPointCount : 0;
  tab.stride = s.nSigmaStride;
  tab.nSigma = s.nSigmaTable.empty() ? nullptr : s.nSigmaTable.data();
  tab.nSigmaReverse = tab.superelastics ? s.nSigmaReverseTable.data() : nullptr;
  if (!tab.nSigma || tab.stride < np)
    tab.gridCount = 0;
  tab.activeRange =
    tab.gridCount >= 2 && s.activeProcessRange.size() == std::size_t(tab.gridCount - 1) * 2
      ? s.activeProcessRange.data()
      : nullptr;
  // The index: bucket b starts at the energy whose high bits are b (bucket 0 at 0).
  for (int b = 0, i = 1; b < ENERGY_BUCKETS; ++b) {
    const double e = b == 0 ? 0.0
                            : std::bit_cast<double>(std::uint64_t(ENERGY_BUCKET_FIRST_KEY + b)
                                                    << ENERGY_BUCKET_SHIFT);
    while (i + 1 <= tab.gridCount - 1 && tab.grid[i + 1] <= e)
      ++i;
    tab.bucketStart[b] = i;
  }
}

double DrawOutsideBlock(EventContext& c)
{
  if (c.tab.uniforms.stream)
    return RefillUniformBlock(c.tab.uniforms);
  NextUniform(c.rng, c.tab.generator, c.s.uniformValue);
  return c.s.uniformValue;
}

double ScreeningParameter(double screeningEnergy, double energy)
{
  if (screeningEnergy < 0.0)
    return std::abs(screeningEnergy);
  return std::abs(0.125 * screeningEnergy) / energy;
}

double CoulombDenominator(double x)
{
  if (x > COULOMB_SERIES_X) {
    // x (x + 1) ln(1/x + 1) - x = sum_m (-1)^m y^m / ((m + 1)(m + 2)), y = 1/x: the closed form
    // cancels to nothing for large x (and gives 0 x infinity at E = 0).
    const double y = 1.0 / x;
    double d = 0.0;
    for (int m = COULOMB_SERIES_TERMS; m >= 0; --m)
      d = d * -y + 1.0 / double((m + 1) * (m + 2));
    return d;
  }
  return numerics::Log(1.0 / x + 1.0) * x * (x + 1.0) - x;
}

double CoulombCrossSectionRatio(double x)
{
  return 0.5 / CoulombDenominator(x);
}

void ProcessFrequencies(EventTables& tab,
                        int g,
                        double E,
                        double gSpeed,
                        double* tally,
                        double nuGroup)
{
  const int first = tab.groupFirst[g];
  const int last = tab.groupLast[g];
  tab.choiceTotal = 0.0;
  if (first > last)
    return;
  double* nu = tab.nu;
  if (tab.gridCount < 2) {
    for (int k = first; k <= last; ++k)
      nu[k] = 0.0;
    AddQuotientRange(tally, nu, nuGroup, first, last);
    tab.nuFirst = std::min(tab.nuFirst, first);
    tab.nuLast = std::max(tab.nuLast, last);
    return;
  }
  const bool analytic = tab.analytic;
  const bool screened = tab.groupScreened[g];
  // The tallies ride along in the row loop when nothing below changes nu.
  const bool tallyInLoop = !analytic && !screened;
  const int i = GridInterval(tab, E);
  const double f = (E - tab.grid[i]) / (tab.grid[i + 1] - tab.grid[i]);
  const double f0 = 1.0 - f;

  // The processes whose cross section is 0 at both ends of the interval have nu_k = 0 (f, f0
  // and gSpeed finite): their tallies gain nothing and the choice passes them by, so only
  // lo..hi are computed, and every other nu_k of the group is 0 from an earlier event.
  int lo = first;
  int hi = last;
  if (tab.activeRange && tallyInLoop && std::abs(f) <= DBL_MAX) {
    lo = std::max(first, int(tab.activeRange[2 * (i - 1)]));
    hi = std::min(last, int(tab.activeRange[2 * (i - 1) + 1]));
  }
  if (tab.nuFirst < lo || tab.nuLast > hi) {
    for (int k = tab.nuFirst; k <= std::min(tab.nuLast, lo - 1); ++k)
      nu[k] = 0.0;
    for (int k = std::max(tab.nuFirst, hi + 1); k <= tab.nuLast; ++k)
      nu[k] = 0.0;
  }
  tab.nuFirst = lo;
  tab.nuLast = hi;

  // Rows i and i + 1, indexed by process number.
  const double* r0 = tab.nSigma + std::ptrdiff_t(i - 1) * tab.stride - 1;
  const double* r1 = r0 + tab.stride;
  // Pairs of independent lanes, so that the compiler packs them into vector operations; the
  // sum of |nu_k W_k| rides along too.
  const double* W = tab.lowerWeight;
  const DoublePair fPair = { f, f };
  const DoublePair f0Pair = { f0, f0 };
  const DoublePair speedPair = { gSpeed, gSpeed };
  const DoublePair nuGroupPair = { nuGroup, nuGroup };
  DoublePair sums = { 0.0, 0.0 };
  int k0 = lo;
  for (; k0 < hi; k0 += 2) {
    const DoublePair ab = speedPair * (f0Pair * LoadPair(r0 + k0) + fPair * LoadPair(r1 + k0));
    StorePair(nu + k0, ab);
    sums += AbsPair(ab * LoadPair(W + k0));
    if (tallyInLoop)
      StorePair(tally + k0, LoadPair(tally + k0) + ab / nuGroupPair);
  }
  double s0 = sums[0];
  const double s1 = sums[1];
  if (k0 == hi) {
    const double a = gSpeed * (f0 * r0[k0] + f * r1[k0]);
    nu[k0] = a;
    s0 += std::abs(a * W[k0]);
    if (tallyInLoop)
      tally[k0] += a / nuGroup;
  }
  bool changed = false;

  if (analytic) {
    for (int j = tab.groupAnalyticEnd[g - 1]; j < tab.groupAnalyticEnd[g]; ++j) {
      const int k = tab.analyticList[j];
      const double x = tab.analyticScale[k] * numerics::Pow(E, tab.analyticPower[k]) * gSpeed;
      // At E = 0 a negative power gives no number; the cap is the limit there.
      nu[k] += x < tab.analyticCap[k] ? x : tab.analyticCap[k];
    }
    changed = true;
  }
  if (screened) {
    const double ratio = tab.fixedCoulombRatio
                           ? tab.coulombRatio
                           : CoulombCrossSectionRatio(ScreeningParameter(tab.screeningEnergy, E));
    for (int j = tab.groupElasticEnd[g - 1]; j < tab.groupElasticEnd[g]; ++j)
      nu[tab.elasticList[j]] *= ratio;
    changed = true;
  }
  if (!tallyInLoop)
    AddQuotientRange(tally, nu, nuGroup, first, last);
  double total = changed ? SumOfProducts(nu, W, first, last) : s0 + s1;
  if (tab.superelastics) {
    // The reverse frequencies and their tallies nuRev_k / nuGroup, after the forward block.
    double* nuRev = tab.nuRev;
    double* reverseTally = tally + tab.processCount;
    if (E > 0.0) {
      const double* q0 = tab.nSigmaReverse + std::ptrdiff_t(i - 1) * tab.stride - 1;
      const double* q1 = q0 + tab.stride;
      for (int k = first; k <= last; ++k)
        nuRev[k] = tab.reverseMask[k] != 0.0
                     ? (1.0 + tab.threshold[k] / E) * gSpeed * (f0 * q0[k] + f * q1[k])
                     : 0.0;
    } else {
      // No relative motion: no reverse rate (the energy factor would be 0 x infinity).
      for (int k = first; k <= last; ++k)
        nuRev[k] = 0.0;
    }
    for (int k = first; k <= last; ++k)
      if (tab.reverseMask[k] != 0.0)
        reverseTally[k] += nuRev[k] / nuGroup;
    total += SumOfProducts(nuRev, tab.upperWeight, first, last);
  }
  tab.choiceTotal = total;
}

void DrawIsotropic(EventContext& c, double speed, double d[3])
{
  const double r = Draw(c);
  const double r2 = Draw(c);
  const double st = 2.0 * std::sqrt(PositivePart(r * (1.0 - r)));
  d[0] = speed * (1.0 - 2.0 * r);
  const numerics::SineCosine turn = numerics::InlineSinCos(TWO_PI * r2);
  d[1] = speed * (st * turn.sin);
  d[2] = speed * (st * turn.cos);
}

void ScatterIsotropic(EventContext& c, double v[3], const double vcm[3], double speed)
{
  double d[3];
  DrawIsotropic(c, speed, d);
  for (int a = 0; a < 3; ++a)
    v[a] = vcm[a] + d[a];
}

void ScatterInelastic(EventContext& c,
                      double v[3],
                      const double vcm[3],
                      double rootKappa,
                      double E,
                      double eps)
{
  switch (c.tab.inelasticModel) {
    case 4: {
      // Forward: the velocity relative to the centre of mass keeps its direction and takes
      // the energy E - eps.
      const double q = std::sqrt(PositivePart(1.0 - eps / E));
      for (int a = 0; a < 3; ++a)
        v[a] = vcm[a] + (v[a] - vcm[a]) * q;
      return;
    }
    case 2:
    case 3:
      ScatterCoulombBorn(c, v, vcm, E, eps, c.tab.inelasticModel);
      return;
    default: {
      // kappa |g'| with |g'|^2 = 2 e (E - eps) / (m kappa).
      const double speed = rootKappa * c.tab.speedPerRootEnergy * std::sqrt(PositivePart(E - eps));
      ScatterIsotropic(c, v, vcm, speed);
      return;
    }
  }
}

GasEventOutcome GasEvent(EventContext& c, ParticleState& p, double X, int J, double nuGas)
{
  EngineState& s = c.s;
  EventTables& tab = c.tab;
  double* A = c.A;
  const SamplingConfig& cfg = s.samplingConfig;
  if (tab.groupCount < 1) {
    s.step.nullEventCount += 1;
    return { 0, false };
  }

  // Target group; the loop stops at the last group whatever rounding leaves of X.
  int g = 1;
  while (g < tab.groupCount && X >= s.nullCollisionTable[g][J]) {
    X -= s.nullCollisionTable[g][J];
    ++g;
  }
  const double nuGroup = s.nullCollisionTable[g][J];

  // Thermal motion of the target.
  double V[3] = { 0.0, 0.0, 0.0 };
  if (tab.thermalTargets) {
    const double r1 = Draw(c);
    const double r2 = Draw(c);
    const double r3 = Draw(c);
    const double r4 = Draw(c);
    const double sigma = tab.groupThermalSpeed[g];
    // -ln r1 and -ln r3, sin and cos of 2 pi r2 and 2 pi r4, two at a time.
    double log1, log3;
    numerics::InlineLog2(UniformForLog(r1), UniformForLog(r3), log1, log3);
    const double a = std::sqrt(-log1);
    const double b = std::sqrt(-log3);
    numerics::SineCosine turn, turn4;
    numerics::InlineSinCos2(TWO_PI * r2, TWO_PI * r4, turn, turn4);
    V[0] = sigma * (a * turn.sin);
    V[1] = sigma * (a * turn.cos);
    V[2] = sigma * (b * turn4.sin);
  }

  double* v = p.v();
  const double kappa = tab.groupKappa[g];
  double rel[3] = { v[0] - V[0], v[1] - V[1], v[2] - V[2] };
  double g2 = Norm2(rel);
  double E = tab.halfMassOverCharge * kappa * g2;

  // Runaway: the particle is replaced (with growth) or stopped, and the event goes on with
  // the new velocity and the same target.
  if (E > ENERGY_CAP_EV) {
    TallyRunaway(A, cfg);
    s.runawayEvents += 1;
    if (ChangesPopulation(tab.growthMode)) {
      PopParticle(s, p, tab.acField);
    } else {
      v[0] = v[1] = v[2] = 0.0;
    }
    for (int a = 0; a < 3; ++a)
      rel[a] = v[a] - V[a];
    g2 = Norm2(rel);
    E = tab.halfMassOverCharge * kappa * g2;
  }

  // The sampling of the event (with the velocity after a runaway's replacement), all but its
  // growth part before the frequencies, which wait on the energy's chain of operations.
  GasEventSample e;
  e.w = 1.0 / nuGas;
  e.nuGas = nuGas;
  e.nuGroup = nuGroup;
  for (int a = 0; a < 3; ++a) {
    e.v[a] = v[a];
    e.x[a] = p.word[W_XL + a];
  }
  e.t = p.word[W_TIME];
  e.sinPhi = p.sinPhi;
  e.cosPhi = p.cosPhi;
  e.firstProcess = tab.groupFirst[g];
  e.lastProcess = tab.groupLast[g];
  e.nu = tab.nu;
  e.netGrowthRate = s.netGrowthRate;
  SampleEventMoments(A, cfg, e, s.step, s.histograms);

  const double gSpeed = std::sqrt(g2);
  // The per-process tallies nu_k / nuGroup of the event sample are added as nu is computed.
  ProcessFrequencies(tab, g, E, gSpeed, A + A_PROCESS0, nuGroup);
  tab.Touch(A_PROCESS0 + tab.nuFirst, A_PROCESS0 + tab.nuLast);
  if (tab.superelastics)
    tab.Touch(A_PROCESS0 + tab.processCount + tab.groupFirst[g],
              A_PROCESS0 + tab.processCount + tab.groupLast[g]);

  // The growth part of the sampling needs the frequencies; like the rest of the sampling it
  // comes before the process choice, so that the processor works on it while the choice
  // waits on its comparison.
  SampleGrowthMoments(A, cfg, e, s.step);

  // Process: forward events by cumulative frequencies, then the reverse ones.
  const int first = tab.groupFirst[g];
  const int last = tab.groupLast[g];
  int k = 0;
  bool reverse = false;
  // The processes outside nuFirst..nuLast have nu_k = 0: the walk passes them unchanged.
  const int lo = std::max(first, tab.nuFirst);
  const int hi = std::min(last, tab.nuLast);
  // Every partial remainder stays above X - choiceTotal less rounding (far below the
  // margin), so beyond it the walk would find no process: a null event. With a single
  // process the walk is one step, as quick as that test.
  const bool walk = (lo >= hi && !tab.superelastics) || !(X > tab.choiceTotal * CHOICE_MARGIN);
  for (int j = lo; walk && j <= hi; ++j) {
    X -= tab.nu[j] * tab.lowerWeight[j];
    if (X < 0.0) {
      k = j;
      break;
    }
  }
  if (walk && k == 0 && tab.superelastics) {
    for (int j = first; j <= last; ++j) {
      if (tab.reverseMask[j] == 0.0)
        continue;
      X -= tab.nuRev[j] * tab.upperWeight[j];
      if (X < 0.0) {
        k = j;
        reverse = true;
        break;
      }
    }
  }

  if (k == 0) {
    s.step.nullEventCount += 1;
    return { 0, false };
  }
  const std::int32_t processKind = tab.kind[k];
  if (processKind == tables::KIND_BEAM)
    return { k, false };
  if (E > tab.tableMaxEnergy[k])
    s.dataExtrapolated = 1;

  const double vcm[3] = { v[0] - kappa * rel[0], v[1] - kappa * rel[1], v[2] - kappa * rel[2] };
  const double v2 = Norm2(v);
  double eps = tab.threshold[k];
  double delta = 0.0;
  bool deltaKnown = false;
  const std::int32_t kind = reverse ? std::int32_t(tables::KIND_DEEXCITATION) : processKind;
  switch (kind) {
    case tables::KIND_DEEXCITATION:
      eps = -tab.threshold[k];
      ScatterInelastic(c, v, vcm, tab.groupRootKappa[g], E, eps);
      break;
    case tables::KIND_ENERGY_LOSS:
      eps = E * tab.lossFraction[k];
      ScatterInelastic(c, v, vcm, tab.groupRootKappa[g], E, eps);
      break;
    case tables::KIND_IONIZATION:
    case tables::KIND_EXCITATION:
    case tables::KIND_ROTATION:
    case tables::KIND_VIBRATION:
      ScatterInelastic(c, v, vcm, tab.groupRootKappa[g], E, eps);
      break;
    case tables::KIND_ATTACHMENT:
      deltaKnown = true;
      if (ChangesPopulation(tab.growthMode)) {
        delta = v2;
        TallyAttachment(A);
        PopParticle(s, p, tab.acField);
      }
      break;
    case tables::KIND_BACKSCATTERING:
      if (tab.elasticModel == 3) {
        const double r1 = Draw(c);
        const double r2 = Draw(c);
        const double a = std::abs(tab.screeningEnergy);
        double cosChi = a + std::sqrt(std::abs(2.0 * r1 - 1.0)) * (1.0 - a);
        if (r1 < 0.5)
          cosChi = -cosChi;
        const double cm[3] = { v[0] - vcm[0], v[1] - vcm[1], v[2] - vcm[2] };
        double turned[3];
        RotateVelocity(turned, cm, cosChi, TWO_PI * r2);
        for (int a3 = 0; a3 < 3; ++a3)
          v[a3] = vcm[a3] + turned[a3];
      } else {
        for (int a3 = 0; a3 < 3; ++a3)
          v[a3] = 2.0 * vcm[a3] - v[a3];
      }
      break;
    case tables::KIND_ELASTIC:
      if (tab.elasticModel == 2)
        ScatterCoulombBorn(c, v, vcm, E, 0.0, 2);
      else
        ScatterIsotropic(c, v, vcm, kappa * gSpeed);
      break;
    default:
      // A kind without a scattering rule leaves the velocity as it is.
      break;
  }
  if (!deltaKnown)
    delta = v2 - Norm2(v);
  if (kind == tables::KIND_IONIZATION && ChangesPopulation(tab.growthMode))
    ShareIonizationEnergy(c, p);

  const double D = kappa * 2.0 * eps * ELEMENTARY_CHARGE_C / tab.particleMass;
  TallyCollision(A, cfg, delta, D, tab.species[k]);
  const int speciesTally = SpeciesTally(cfg.processCount, tab.species[k]);
  tab.Touch(speciesTally, speciesTally);
  return { k, reverse };
}

} // namespace zolt::engine
