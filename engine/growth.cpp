//! \file Particle store, growth channel, electron-electron collisions and beam injection.
#include "engine/growth.h"

#include <algorithm>
#include <cmath>

#include "engine/sampling.h"
#include "numerics/elementary.h"

namespace zolt::engine {

namespace {

// Constants of the Coulomb deflection, some in single precision as the deflection has
// always used them.
constexpr double COULOMB_NUMERATOR = 2.5670448116740196e-38;  //!< e^2 [C2]
constexpr double COULOMB_DENOMINATOR = 5.067794736783561e-41; //!< 4 pi eps0 m / 2
constexpr double PERMITTIVITY_F = 8.854200359009745e-12;      //!< eps0, single precision
constexpr double CHARGE_F = 1.6021999911602857e-19;           //!< e, single precision
constexpr double FOUR_PI_F = 12.566370964050293;              //!< 4 pi, single precision
constexpr double TWO_PI_F = 6.2831854820251465;               //!< 2 pi, single precision
// Constants of the electron-electron frequency (double precision).
constexpr double PERMITTIVITY = 8.854187817e-12;     //!< [F/m]
constexpr double ELECTRON_MASS = 9.109383701528e-31; //!< [kg]
constexpr double FOUR_PI_OVER_3 = 4.1887902047863905;
//! Choice of NextUniform that gives the Coulomb azimuth, whatever the run's choice.
constexpr std::int32_t AZIMUTH_GENERATOR = 13;

inline double* StoreEntry(EngineState& s, int e)
{
  return s.particleStore.data() + std::size_t(e - 1) * STORE_WORDS;
}

// Replaces the particle by the state at the ring top, counting its energy as removed.
void Replace(EventContext& c, ParticleState& p)
{
  TallyReplacement(c.A, Norm2(p.v()));
  PopParticle(c.s, p, c.tab.acField);
}

void Clone(EventContext& c, ParticleState& p)
{
  PushParticle(c.s, p);
  TallyClone(c.A, Norm2(p.v()));
}

} // namespace

// ---- Store -------------------------------------------------------------------------------

void PushToStore(EngineState& s, const double* words)
{
  int top = s.storeTop + 1;
  if (top > s.storeCount) {
    if (s.storeCount >= STORE_ENTRIES)
      top = 1;
    else
      s.storeCount = std::max(s.storeCount + 1, 1);
  }
  // A top left above the usable count (beam mode resets the count at every call) keeps its
  // place; past the last entry the ring starts again at entry 1, as a full ring does.
  if (top > STORE_ENTRIES || top < 1)
    top = 1;
  s.storeTop = top;
  double* entry = StoreEntry(s, top);
  for (int w = 1; w < STORE_WORDS; ++w)
    entry[w - 1] = words[w];
}

void PopFromStore(EngineState& s, double* words)
{
  const int top = std::clamp(s.storeTop, 1, STORE_ENTRIES);
  const double* entry = StoreEntry(s, top);
  for (int w = 1; w < STORE_WORDS; ++w)
    words[w] = entry[w - 1];
  s.storeTop = top - 1;
  if (s.storeTop < 1)
    s.storeTop = std::clamp(s.storeCount, 1, STORE_ENTRIES);
}

void PushParticle(EngineState& s, const ParticleState& p, const double* velocity)
{
  if (!velocity) {
    PushToStore(s, p.word);
    return;
  }
  double words[STORE_WORDS];
  std::copy(p.word, p.word + STORE_WORDS, words);
  words[W_VL] = velocity[0];
  words[W_VT] = velocity[1];
  words[W_VX] = velocity[2];
  PushToStore(s, words);
}

void PopParticle(EngineState& s, ParticleState& p, bool acField)
{
  PopFromStore(s, p.word);
  if (acField)
    p.RefreshPhase();
}

// ---- Events ------------------------------------------------------------------------------

void GrowthChannelEvent(EventContext& c, ParticleState& p, double X, double nuGas)
{
  EngineState& s = c.s;
  if (c.tab.growthMode == GROWTH_TEMPORAL) {
    if (s.netGrowthRate < 0.0)
      Clone(c, p);
    else
      Replace(c, p);
    return;
  }
  if (c.tab.growthMode == GROWTH_SPATIAL) {
    const double vL = p.word[W_VL];
    const double alpha = s.spatialGrowthCoefficient;
    s.largestLongitudinalSpeed = std::max(s.flags.maxSpeed, std::abs(vL));
    // The channel runs at |alpha| times the largest speed; this particle's rate is |alpha vL|.
    // A particle moving upstream (against the drift) is cloned, one moving downstream removed.
    if (X <= std::abs(alpha * vL) + nuGas) {
      if (DriftDirection(s.flags) * alpha * vL < 0.0)
        Clone(c, p);
      else
        Replace(c, p);
    }
  }
}

void ElectronElectronEvent(EventContext& c, ParticleState& p)
{
  EngineState& s = c.s;
  const int np = s.flags.particleCount;
  const double r = Draw(c);
  if (np < 2)
    return; // no other particle to collide with
  int j = int(double(np - 1) * r) + 1;
  if (j >= c.particle)
    j += 1;
  j = std::clamp(j, 1, np);
  double* v = p.v();
  double* u = s.records[j].word + W_VL;
  const double total[3] = { v[0] + u[0], v[1] + u[1], v[2] + u[2] };
  const double v2 = Norm2(v);
  CoulombDeflect(v,
                 u,
                 s.flags.coulombDensity,
                 s.conditions.electronDensity,
                 s.eeCollisionFrequency,
                 s.electronTemperature,
                 c.rng,
                 s.uniformValue);
  // The azimuth's number, from another generator, is now the last number drawn.
  c.tab.uniforms.nextAtOtherDraw = c.tab.uniforms.next;
  // The partner recoils: the pair keeps its momentum and, since the relative speed is kept,
  // its energy. A partner left unchanged would make every collision move energy between the
  // swarm and the partners' recorded states, which are taken at the ends of their steps and
  // so are not distributed in time as the swarm is. Each collision turns two particles, so
  // the channel runs at half the electron-electron frequency (ElectronElectronChannel).
  // Each particle books the energy it gave in its own balance: the exchange moves energy
  // between particles, and a particle's power residue must not count it as a loss or gain.
  c.A[A_EE_EXCHANGE] += v2 - Norm2(v);
  if (j != c.particle) {
    const double u2 = Norm2(u);
    for (int a = 0; a < 3; ++a)
      u[a] = total[a] - v[a];
    s.records[j].Tallies()[A_EE_EXCHANGE] += u2 - Norm2(u);
  }
}

double ElectronElectronChannel(double eeCollisionFrequency)
{
  return 0.5 * eeCollisionFrequency;
}

void BeamAfterEvent(EventContext& c, ParticleState& p, bool beamProcessChosen)
{
  EventTables& tab = c.tab;
  EngineState& s = c.s;
  double* v = p.v();
  double v2 = Norm2(v);
  bool below = v2 < tab.beamCutoffSpeed2;
  if (!below && !beamProcessChosen)
    return;
  for (;;) {
    TallyBeamRemoval(c.A, v2, below, tab.beamProcess);
    if (below)
      tab.Touch(A_PROCESS0 + tab.beamProcess, A_PROCESS0 + tab.beamProcess);
    if (s.pendingSecondaries <= 0) {
      // Re-injection at the injection energy, in an isotropic direction, where it is.
      DrawIsotropic(c, tab.injectionSpeed, v);
      return;
    }
    s.pendingSecondaries -= 1;
    PopParticle(s, p, tab.acField);
    v2 = Norm2(v);
    below = v2 < tab.beamCutoffSpeed2;
    if (!below)
      return;
  }
}

void CoulombDeflect(double v[3],
                    const double u[3],
                    double nc,
                    double ne,
                    double eeFrequency,
                    double electronTemperature,
                    RandomState& rng,
                    double& uniformValue)
{
  NextUniform(rng, AZIMUTH_GENERATOR, uniformValue);
  const double psi = TWO_PI_F * uniformValue;
  const double g[3] = { v[0] - u[0], v[1] - u[1], v[2] - u[2] };
  const double G = std::sqrt(Norm2(g));
  // Equal velocities: no relative motion, no deflection (the formulas divide by G).
  if (!(G > 0.0) || !std::isfinite(G))
    return;

  const double b0 = COULOMB_NUMERATOR / (G * G * COULOMB_DENOMINATOR);
  const double lnL =
    numerics::Log(std::sqrt(electronTemperature * PERMITTIVITY_F / CHARGE_F / ne) / b0);
  const double L = lnL > 1.0 ? lnL : 1.0;
  const double chance = 1.0 - G * FOUR_PI_F * nc * (b0 * b0) * (2.0 * L - 1.0) / eeFrequency;
  const double c = chance > 0.0 ? std::sqrt(std::min(chance, 1.0)) : 0.0;
  const double sn = std::sqrt(std::max(1.0 - c * c, 0.0));

  const double g1 = g[0] / G;
  const double g2 = g[1] / G;
  const double g3 = g[2] / G;
  double ea[3];
  double eb[3];
  if (std::abs(g2) <= std::abs(g1)) {
    const double P = std::sqrt(1.0 - g2 * g2);
    ea[0] = -g3 / P;
    ea[1] = 0.0;
    ea[2] = g1 / P;
    eb[0] = g1 * g2 / P;
    eb[1] = -P;
    eb[2] = g2 * g3 / P;
  } else {
    const double P = std::sqrt(1.0 - g1 * g1);
    ea[0] = 0.0;
    ea[1] = g3 / P;
    ea[2] = -g2 / P;
    eb[0] = -P;
    eb[1] = g1 * g2 / P;
    eb[2] = g1 * g3 / P;
  }
  const numerics::SineCosine turn = numerics::SinCos(psi);
  const double sp = turn.sin;
  const double cp = turn.cos;
  const double gn[3] = { g1, g2, g3 };
  for (int a = 0; a < 3; ++a)
    v[a] = 0.5 * (v[a] + u[a] + G * (c * gn[a] + sn * (sp * ea[a] + cp * eb[a])));
}

double ElectronElectronFrequency(double electronTemperature, double nc, double ne)
{
  const double lambda2 = electronTemperature * PERMITTIVITY / ELEMENTARY_CHARGE_C / ne;
  const double ND = ne * FOUR_PI_OVER_3 * std::sqrt(lambda2) * lambda2;
  const double nu = (nc / ne) * numerics::Log(9.0 * ND) / ND *
                    std::sqrt(ne / PERMITTIVITY / ELECTRON_MASS) * ELEMENTARY_CHARGE_C;
  return nu > 0.0 && std::isfinite(nu) ? nu : 0.0;
}

// ---- Per step ----------------------------------------------------------------------------

void UpdateGrowthAfterStep(EngineState& s, const StepSums& sums)
{
  const EngineFlags& f = s.flags;
  const double* S = sums.S;
  const double nuNet = S[A_NET_GROWTH] / S[A_WEIGHT];
  s.netGrowthRate = std::isfinite(nuNet) ? nuNet : 0.0;
  double alpha = 0.0;
  if (f.growthMode == GROWTH_SPATIAL) {
    // Net growth per unit of downstream displacement. Until the mean displacement exceeds its
    // standard error, sqrt(Np sum A4^2) stands in for the displacement: it keeps alpha small
    // while the drift is still noise. Taken beyond that, it would bias alpha low by the
    // spread of the particles' displacements (it is never below |S4|).
    const double np = double(f.particleCount);
    const double drift = DriftDirection(f) * S[A_DRIFT_L];
    const bool driftSignificant =
      drift > 0.0 && drift * drift * (1.0 + 1.0 / np) > sums.driftSquares;
    alpha = S[A_NET_GROWTH] / (driftSignificant ? drift : std::sqrt(np * sums.driftSquares));
    if (!std::isfinite(alpha))
      alpha = 0.0;
    s.spatialGrowthCoefficient = alpha;
  }
  if (f.beamMode)
    s.growthChannelFrequency = 0.0;
  else if (f.growthMode == GROWTH_TEMPORAL)
    s.growthChannelFrequency = std::abs(s.netGrowthRate);
  else
    s.growthChannelFrequency = std::abs(alpha) * s.largestLongitudinalSpeed;
}

void UpdateElectronElectronAfterStep(EngineState& s, const StepSums& sums)
{
  const double* S = sums.S;
  if (!(S[A_WEIGHT] > 0.0))
    return;
  s.electronTemperature =
    ((S[A_VL2] + S[A_VT2] + S[A_VX2]) / S[A_WEIGHT]) * ELECTRON_MASS / ELEMENTARY_CHARGE_C / 3.0;
  s.eeCollisionFrequency = ElectronElectronFrequency(
    s.electronTemperature, s.flags.coulombDensity, s.conditions.electronDensity);
}

} // namespace zolt::engine
