//! \file Transport coefficients and standard errors from the particle tallies.
#include "engine/transport_results.h"

#include <algorithm>
#include <cmath>

namespace zolt::engine {

namespace {

constexpr double N = N_REF;            // [m-3]
constexpr double HALF_N = 0.5 * N_REF; // [m-3]
static_assert(HALF_N == double(5e22f));
constexpr double E_CHARGE = ELEMENTARY_CHARGE_C;
constexpr double TD_FACTOR = 1e21; // 1 Td = 1e-21 V m2

// Drift estimates of the ensemble (DC only).
void ComputeDriftEstimates(const ParticleRecord* records, const ResultConfig& c, TallyStatistics& s)
{
  s.fluxL = s.fluxT = s.fluxX = s.energyFlux = 0.0;
  s.bulkL = s.bulkT = s.bulkX = 0.0;
  if (c.acField)
    return;
  double a0 = 0.0, a4 = 0.0, a5 = 0.0, a6 = 0.0, a29 = 0.0, a30 = 0.0, a36 = 0.0, a37 = 0.0;
  double a0a30 = 0.0;
  for (int n = 1; n <= c.particleCount; ++n) {
    const double* A = records[n].Tallies();
    a0 += A[A_WEIGHT];
    a4 += A[A_DRIFT_L];
    a5 += A[A_DRIFT_T];
    a6 += A[A_DRIFT_X];
    a29 += A[PT_XL];
    a30 += A[PT_T];
    a36 += A[36];
    a37 += A[37];
    a0a30 += A[A_WEIGHT] + A[PT_T];
  }
  s.fluxL = a4 / a0;
  if (c.magneticField) {
    s.fluxT = a5 / a0;
    s.fluxX = a6 / a0;
  }
  if (c.highOrderSums)
    s.energyFlux = a37 / a0;
  if (c.growthMode == 2) {
    s.bulkL = a29 / a30;
  } else {
    s.bulkL = (a4 + a29) / a0a30;
    if (c.magneticField) {
      s.bulkT = (a5 + a36) / a0a30;
      s.bulkX = (a6 + a37) / a0a30;
    }
  }
}

// The energy [eV] a beam re-injection brings: the run's entry, none when it is not positive
// (such particles are re-injected at rest).
double InjectionEnergy(const ResultConfig& c)
{
  return c.electricFieldN > 0.0 ? c.electricFieldN : 0.0;
}

// Beam mode: the ionizations whose secondaries take the place of removed particles, each
// saving a re-injection. Only a growth model makes secondaries; without one every removal is
// re-injected.
bool SecondariesReplaceRemovals(const ResultConfig& c, int process)
{
  return c.processKind[process] == tables::KIND_IONIZATION && ChangesPopulation(c.growthMode);
}

// The power a particle gains in beam mode, which has no field, in the units of the field's
// power term (squared speed): each removal (the beam process's tally) is made up by a
// re-injection at the injection energy, except those made up by an ionization's secondary.
double BeamPowerTerm(const double* A, const ResultConfig& c)
{
  double made = A[A_PROCESS0 + c.beamProcess];
  for (int k = 1; k <= c.processCount; ++k)
    if (SecondariesReplaceRemovals(c, k))
      made -= c.moleFraction[c.processSpecies[k]] * A[A_PROCESS0 + k];
  return made * InjectionEnergy(c) * (2.0 * E_CHARGE / c.particleMass);
}

void SetZero(TransportResults& r, int q)
{
  r.value[q] = 0.0;
  r.error[q] = 0.0;
}

// q := (q + other) / 2 with the errors combined in quadrature.
void Average(TransportResults& r, int q, int other)
{
  r.value[q] = (r.value[q] + r.value[other]) / 2.0;
  r.error[q] = std::sqrt(r.error[q] * r.error[q] + r.error[other] * r.error[other]) / 2.0;
}

} // namespace

void ComputeDerivedValues(double* A, int M, const ResultConfig& c, const TallyStatistics& s)
{
  double* D = A + M; // D[d] is derived value d
  const double FL = s.fluxL, FT = s.fluxT, FX = s.fluxX, Q = s.energyFlux;
  const double WL = s.bulkL, WT = s.bulkT, WX = s.bulkX;
  const double A0 = A[0];

  for (int d = 1; d <= DERIVED_COUNT; ++d)
    D[d] = 0.0;

  // Flux diffusion terms.
  D[D_LL] = (A[18] * FL - A[16]) * WL + (A[13] - A[17] * FL);
  if (c.magneticField) {
    D[D_TT] = (A[18] * FT - A[25]) * WT + (A[14] - A[27] * FT);
    D[D_XX] = (A[18] * FX - A[26]) * WX + (A[15] - A[28] * FX);
    D[D_LT] = (A[18] * FL - A[16]) * WT + (A[19] - A[27] * FL);
    D[D_TL] = (A[18] * FT - A[25]) * WL + (A[20] - A[17] * FT);
    D[D_LX] = (A[18] * FL - A[16]) * WX + (A[21] - A[28] * FL);
    D[D_XL] = (A[18] * FX - A[26]) * WL + (A[22] - A[17] * FX);
    D[D_TX] = (A[18] * FT - A[25]) * WX + (A[23] - A[28] * FT);
    D[D_XT] = (A[18] * FX - A[26]) * WT + (A[24] - A[27] * FX);
  } else {
    D[D_TT] = A[14];
    D[D_XX] = A[15];
    if (c.highOrderSums) {
      D[THIRD_ORDER_FLUX] =
        ((A[22] * FL - A[21]) + (A[23] - A[24] * FL) * WL) * WL + (A[19] - A[20] * FL);
      D[ENERGY_DIFFUSION] = A[38] - A[41] * WL - (A[17] - A[18] * WL) * Q;
    }
  }

  // Bulk terms.
  if (c.growthMode == 2) {
    if (A[30] > 0.0) {
      const double h = A[30] / A0;
      D[BULK_LL] = ((A[34] * WL - A[35]) * WL + A[31]) / h;
      D[BULK_W_L] = A[29] / h;
      D[BULK_TT] = A[32] / h;
      D[BULK_XX] = A[33] / h;
    }
  } else {
    const double g = 1.0 + A[30] / A0;
    const double H = A[18] + A[34];
    D[BULK_LL] = ((H * WL - (A[16] + A[17] + A[35])) * WL + (A[13] + A[31])) / g;
    D[BULK_W_L] = (A[4] + A[29]) / g;
    if (!c.magneticField) {
      D[BULK_TT] = (A[14] + A[32]) / g;
      D[BULK_XX] = (A[15] + A[33]) / g;
      // The third-order bulk term is, unlike the others, not divided by g.
      if (c.highOrderSums)
        D[THIRD_ORDER_BULK] =
          ((A[22] + A[23] + A[27] - (A[24] + A[28]) * WL) * WL - (A[20] + A[21] + A[26])) * WL +
          (A[19] + A[25]);
    } else {
      const double sumL = A[16] + A[17] + A[35];
      const double sumT = A[25] + A[27] + A[41];
      const double sumX = A[26] + A[28] + A[42];
      D[BULK_TT] = ((H * WT - sumT) * WT + (A[14] + A[32])) / g;
      D[BULK_XX] = ((H * WX - sumX) * WX + (A[15] + A[33])) / g;
      D[BULK_LT_TL] = ((2.0 * H * WL - sumL) * WT + (A[19] + A[20] + A[38] - sumT * WL)) / g;
      D[BULK_LX_XL] = ((2.0 * H * WL - sumL) * WX + (A[21] + A[22] + A[39] - sumX * WL)) / g;
      D[BULK_TX_XT] = ((2.0 * H * WT - sumT) * WX + (A[23] + A[24] + A[40] - sumX * WT)) / g;
      D[BULK_W_T] = (A[5] + A[36]) / g;
      D[BULK_W_X] = (A[6] + A[37]) / g;
    }
  }
  if (c.growthMode == 2) {
    // Spatial growth: transverse flux diffusion from the bulk one. A particle without a bulk
    // drift (no window sum yet) contributes nothing, as to every bulk term.
    D[D_TT] = 0.0;
    if (D[BULK_W_L] != 0.0) {
      const double z = FL * A0 / D[BULK_W_L];
      D[D_TT] = (z / 2.0) * (D[BULK_TT] + D[BULK_XX]);
    }
    D[D_XX] = 0.0;
  }

  D[ENERGY_U] = A[1] + A[2] + A[3];
  D[POWER_P] = c.beamMode ? BeamPowerTerm(A, c) : 2.0 * (c.aL * A[4] + c.aT * A[5]);
  D[RESIDUE_R] = D[POWER_P] + A[9] - A[11] - A[12] - A[A_EE_EXCHANGE];

  if (c.acField) {
    D[C_LL] = A[1];
    D[C_TT] = A[2];
    D[C_XX] = A[3];
    if (c.magneticField) {
      D[C_LT] = A[51];
      D[C_LX] = A[52];
      D[C_TX] = A[53];
    }
  } else {
    D[C_LL] = A[1] - A[4] * A[4] / A0;
    D[C_TT] = A[2] - A[5] * A[5] / A0;
    D[C_XX] = A[3] - A[6] * A[6] / A0;
    if (c.magneticField) {
      D[C_LT] = A[51] - A[4] * A[5] / A0;
      D[C_LX] = A[52] - A[4] * A[6] / A0;
      D[C_TX] = A[53] - A[5] * A[6] / A0;
    }
  }
  // A particle's T and X velocities spread alike: the mean of the two is one value per
  // particle, whose error counts their correlation.
  D[C_TRANSVERSE] = (D[C_TT] + D[C_XX]) / 2.0;
}

void ComputeTallyStatistics(ParticleRecord* records, const ResultConfig& c, TallyStatistics& s)
{
  const int M = TallyCount(c.processCount, c.speciesCount);
  const int last = M + DERIVED_COUNT;
  s.tallyCount = M;
  ComputeDriftEstimates(records, c, s);

  // One pass over the particles: derived values, then the running sums of every value
  // (sum X in mean[], sum X^2 / A0 in error[]), each summed over the particles in order.
  s.weightSum = 0.0;
  std::fill(s.mean, s.mean + last + 1, 0.0);
  std::fill(s.error, s.error + last + 1, 0.0);
  for (int n = 1; n <= c.particleCount; ++n) {
    double* A = records[n].Tallies();
    ComputeDerivedValues(A, M, c, s);
    const double a0 = A[0];
    s.weightSum += a0;
    for (int j = 1; j <= last; ++j) {
      s.mean[j] += A[j];
      s.error[j] += A[j] * A[j] / a0;
    }
  }
  const double np = double(c.particleCount);
  for (int j = 1; j <= last; ++j) {
    const double mean = s.mean[j] / s.weightSum;
    const double variance = s.error[j] / s.weightSum - mean * mean;
    s.mean[j] = mean;
    s.error[j] = std::sqrt(std::max(variance, 0.0) / np);
  }
}

void ComputeResultQuantities(const TallyStatistics& s,
                             const ResultConfig& c,
                             const StepState& step,
                             TransportResults& r)
{
  const double m = c.particleMass;
  const double EN = c.electricFieldN;
  const double sign = c.chargeSign;
  double K = TD_FACTOR / EN;
  if (c.acField)
    K *= SQRT_2; // the AC entry is the rms field
  const double absK = std::abs(K);
  const double energyFactor = 0.5 * m / E_CHARGE;
  const bool B = c.magneticField;

  for (int q = 0; q <= tables::RESULT_QUANTITIES; ++q)
    SetZero(r, q);
  auto derived = [&](int q, int d, double factor) {
    r.value[q] = factor * s.DerivedMean(d);
    r.error[q] = factor * s.DerivedError(d);
  };

  derived(1, ENERGY_U, energyFactor);
  for (int a = 0; a < 3; ++a) {
    r.value[2 + a] = s.T(4 + a);
    r.error[2 + a] = s.S(4 + a);
  }
  r.value[5] = m * s.DerivedMean(C_LL) / E_CHARGE;
  r.value[6] = m * s.DerivedMean(C_TT) / E_CHARGE;
  r.value[7] = m * s.DerivedMean(C_XX) / E_CHARGE;
  r.value[8] = m * s.DerivedMean(C_LT) / E_CHARGE;
  r.value[9] = m * s.DerivedMean(C_LX) / E_CHARGE;
  r.value[10] = m * s.DerivedMean(C_TX) / E_CHARGE;
  for (int a = 0; a < 6; ++a)
    r.error[5 + a] = m * s.DerivedError(C_LL + a) / E_CHARGE;

  r.value[11] = K * s.T(4) * sign;
  r.value[12] = K * s.T(5) * sign;
  r.value[13] = K * s.T(6);
  for (int a = 0; a < 3; ++a)
    r.error[11 + a] = absK * s.S(4 + a);
  if (c.acField) {
    r.value[14] = -(s.T(44) * K) * sign;
    r.value[15] = -(s.T(45) * K) * sign;
    r.value[16] = -(s.T(46) * K);
    for (int a = 0; a < 3; ++a)
      r.error[14 + a] = absK * s.S(44 + a);
  }
  r.value[17] = sign * TD_FACTOR * s.DerivedMean(BULK_W_L) / EN;
  r.value[18] = sign * TD_FACTOR * s.DerivedMean(BULK_W_T) / EN;
  r.value[19] = TD_FACTOR * s.DerivedMean(BULK_W_X) / EN;
  // Standard errors are magnitudes: at a negative E/N (the field reversed) the quotients by
  // E/N would make them negative.
  for (int a = 0; a < 3; ++a)
    r.error[17 + a] = std::abs(TD_FACTOR * s.DerivedError(BULK_W_L + a) / EN);
  for (int a = 0; a < 9; ++a)
    derived(20 + a, D_LL + a, N);
  for (int a = 0; a < 6; ++a)
    derived(29 + a, BULK_LL + a, N);

  // Rules by configuration, in order.
  if (!B)
    for (int q : { 12, 13, 15, 16 })
      SetZero(r, q);
  if (!B && (c.growthMode == GROWTH_NONE || c.growthMode == GROWTH_TEMPORAL)) {
    Average(r, 21, 22);
    if (c.highOrderSums) {
      const double T36 = s.T(36);
      r.value[35] = sign * (N * r.value[23]);
      r.error[35] = N * r.error[23];
      r.value[36] = sign * (N * r.value[32]);
      r.error[36] = N * r.error[32];
      r.value[37] = sign * (TD_FACTOR * s.T(37) / EN) / T36;
      r.error[37] = std::abs((TD_FACTOR * s.S(37) / EN) / T36);
      r.value[38] = r.value[24] / T36;
      r.error[38] = r.error[24] / T36;
      r.value[39] = HALF_N * (s.T(39) + s.T(40)) / T36;
      r.error[39] = HALF_N * std::sqrt(s.S(39) * s.S(39) + s.S(40) * s.S(40)) / T36;
    }
    for (int q = 22; q <= 28; ++q)
      SetZero(r, q);
    Average(r, 30, 31);
    for (int q : { 31, 32, 33, 34, 18, 19 })
      SetZero(r, q);
  }
  if (!B && c.growthMode == 2) {
    SetZero(r, 20);
    for (int q = 23; q <= 34; ++q)
      SetZero(r, q);
  }
  if (c.acField || c.growthMode == 2)
    for (int q : { 17, 18, 19 })
      SetZero(r, q);
  if (B && !c.parallelComponent && !c.alignedOblique)
    for (int q : { 8, 10, 12, 15, 18, 23, 24, 27, 28, 32, 34 })
      SetZero(r, q);
  if (!B) {
    // The transverse temperature is the mean of the T and X ones; its error is that of the
    // particles' own means of the two, which go together.
    r.value[6] = (r.value[6] + r.value[7]) / 2.0;
    r.error[6] = m * s.DerivedError(C_TRANSVERSE) / E_CHARGE;
    for (int q : { 7, 8, 9, 10 })
      SetZero(r, q);
  }

  // Further quantities.
  r.value[41] = s.T(10) / N;
  r.error[41] = s.S(10) / N;
  if (c.acField && c.growthMode != 0) {
    const double T49 = s.T(49), T50 = s.T(50), S49 = s.S(49), S50 = s.S(50);
    const double amplitude = std::sqrt(T49 * T49 + T50 * T50);
    r.value[52] = 100.0 * 2.0 * amplitude;
    r.error[52] = 100.0 * 4.0 * std::sqrt((T49 * S49) * (T49 * S49) + (T50 * S50) * (T50 * S50)) /
                  (2.0 * amplitude);
  }
  if (c.acField) {
    const double X = -m * s.T(47) / E_CHARGE;
    const double Y = -m * s.T(48) / E_CHARGE;
    const double SX = m * s.S(47) / E_CHARGE;
    const double SY = m * s.S(48) / E_CHARGE;
    const double amplitude = std::sqrt(X * X + Y * Y);
    r.value[53] = amplitude;
    r.error[53] = std::sqrt((X * SX) * (X * SX) + (Y * SY) * (Y * SY)) / amplitude;
  }
  r.value[54] = N * step.relaxationTime;
  r.error[54] = r.value[54];
  r.value[55] = step.relaxationCount;
  r.value[56] = 100.0 * double(step.nullEventCount) / double(step.gasEventCount);
  r.value[58] = s.T(8) / N;
  r.error[58] = s.S(8) / N;

  // Growth feedback for the next chunk; a run without sampled time yet feeds back no growth
  // rather than a NaN that would enter every flight.
  const double T7 = s.T(7);
  r.netGrowthRate = std::isfinite(T7) ? T7 : 0.0;

  // Frequencies and momentum transfer.
  const int np = c.processCount;
  double I = 0.0, IS = 0.0, J = 0.0, JS = 0.0;
  for (int k = 1; k <= np; ++k) {
    const double f = c.moleFraction[c.processSpecies[k]];
    if (c.processKind[k] == tables::KIND_IONIZATION) {
      I += f * s.T(A_PROCESS0 + k);
      IS += f * s.S(A_PROCESS0 + k);
    } else if (c.processKind[k] == tables::KIND_ATTACHMENT) {
      J += f * s.T(A_PROCESS0 + k);
      JS += f * s.S(A_PROCESS0 + k);
    }
  }
  r.value[43] = I / N;
  r.error[43] = IS / N;
  r.value[44] = J / N;
  r.error[44] = JS / N;
  const double absT4 = std::abs(s.T(4)), S4 = s.S(4);
  if (!c.acField && absT4 > S4) {
    r.value[45] = (I / absT4) / N;
    r.error[45] = std::sqrt(IS * IS + (S4 * I / absT4) * (S4 * I / absT4)) / absT4 / N;
    r.value[46] = (J / absT4) / N;
    r.error[46] = std::sqrt(JS * JS + (S4 * J / absT4) * (S4 * J / absT4)) / absT4 / N;
  }
  const double T4 = s.T(4), T5 = s.T(5), T6 = s.T(6);
  double V2;
  if (c.acField) {
    V2 = 2.0 * (T4 * T4 + s.T(44) * s.T(44));
    if (B)
      V2 += 2.0 * (T5 * T5 + T6 * T6 + s.T(45) * s.T(45) + s.T(46) * s.T(46));
  } else {
    V2 = T4 * T4;
    if (B)
      V2 += T5 * T5 + T6 * T6;
  }
  const double drive = c.aL * T4 + c.aT * T5;
  r.value[42] = (drive / V2) / N;
  r.error[42] = (S4 * std::abs(c.aL) + s.S(5) * std::abs(c.aT)) * r.value[42] / drive;

  // A beam has no field and no drift: no quantity that takes a field's power, its drift or its
  // diffusion along it (the mobilities, the momentum-transfer frequency, the energy mobility and
  // diffusion and the Townsend coefficients) has a value. Computed, they would be noise over
  // noise, 0 / 0, or quotients by the injection energy taken for E/N.
  if (c.beamMode)
    for (int q : { 11, 12, 13, 14, 15, 16, 17, 18, 19, 37, 38, 39, 42, 45, 46 })
      SetZero(r, q);
}

void ComputeRateCoefficients(const TallyStatistics& s, const ResultConfig& c, TransportResults& r)
{
  const int np = c.processCount;
  const double m = c.particleMass;
  const double U = (0.5 * m / E_CHARGE) / N;

  for (int k = 1; k <= np; ++k) {
    r.rate[k] = s.T(A_PROCESS0 + k) / N;
    r.rateError[k] = s.S(A_PROCESS0 + k) / N;
    if (c.superelastics) {
      r.inverseRate[k] = s.T(A_PROCESS0 + np + k) / N;
      r.inverseRateError[k] = s.S(A_PROCESS0 + np + k) / N;
    } else {
      r.inverseRate[k] = 0.0;
      r.inverseRateError[k] = 0.0;
    }
  }
  // A de-excitation's forward direction is the reverse tally of its process.
  if (c.superelastics)
    for (int k = 1; k <= np; ++k)
      if (c.processKind[k] == tables::KIND_DEEXCITATION) {
        std::swap(r.rate[k], r.inverseRate[k]);
        std::swap(r.rateError[k], r.inverseRateError[k]);
      }
  // An effective (momentum-transfer) elastic process reports the total momentum transfer:
  // its own rate plus those of the species' other processes.
  for (int k = 1; k <= np; ++k) {
    const int sp = c.processSpecies[k];
    if (c.processKind[k] != tables::KIND_ELASTIC || c.speciesMomentumFlag[sp] != 1)
      continue;
    for (int j = 1; j <= np; ++j)
      if (j != k && c.processSpecies[j] == sp && c.processKind[j] > tables::KIND_ELASTIC)
        r.rate[k] += r.rate[j];
  }
  for (int sp = 1; sp <= c.speciesCount; ++sp) {
    const int j = SpeciesTally(np, sp);
    const double f = c.moleFraction[sp];
    r.energyLoss[sp] = s.T(j) * (0.5 * m) / E_CHARGE / N / f;
    r.energyLossError[sp] = s.S(j) * (0.5 * m) / E_CHARGE / N / f;
  }

  // Power balance.
  const double T4 = s.T(4), T5 = s.T(5);
  r.value[47] = (c.aL * T4 + c.aT * T5) * (2.0 * U);
  r.error[47] = c.alignedOblique ? U * s.DerivedError(POWER_P) : 2.0 * U * std::abs(c.aL) * s.S(4);
  r.value[48] = U * s.T(11);
  r.error[48] = U * s.S(11);
  r.value[49] = U * s.T(12);
  r.error[49] = U * s.S(12);
  r.value[50] = -U * s.T(9);
  r.error[50] = U * s.S(9);
  double gain = 0.0;
  if (c.superelastics)
    for (int k = 1; k <= np; ++k)
      gain += r.inverseRate[k] * c.thresholdEnergy[k] * c.upperStateWeight[k];
  r.superelasticGain = gain;
  const double input = r.value[47] + gain;
  r.powerResidue = U * s.DerivedMean(RESIDUE_R) / input;
  // A standard error is never negative, whatever the sign of the power input.
  r.powerResidueError = U * s.DerivedError(RESIDUE_R) / std::abs(input);
  r.value[51] = 100.0 * r.powerResidue;
  r.error[51] = 100.0 * r.powerResidueError;

  if (c.beamMode) {
    // The beam's power is what it injects less what ionization spends (a beam without
    // injection energy brings none: its residue is not finite, and the run fails); the beam
    // process's rate is replaced by the value that balances the power.
    const double EN = InjectionEnergy(c);
    double Ib = 0.0;
    for (int k = 1; k <= np; ++k)
      if (SecondariesReplaceRemovals(c, k))
        Ib += c.moleFraction[c.processSpecies[k]] * r.rate[k];
    const double P = (r.rate[c.beamProcess] - Ib) * EN;
    const double losses = r.value[48] + r.value[49] + r.value[50];
    r.value[47] = P;
    r.error[47] = 0.0;
    r.powerResidue = (P - r.value[48] - r.value[49] - r.value[50]) / P;
    // The error of the residue as for a field's power: from the spread of the particles' own
    // residues, so that the beam's removals and the ionizations, which rise and fall together,
    // are not counted as independent.
    r.powerResidueError = U * s.DerivedError(RESIDUE_R) / std::abs(P);
    r.value[51] = 100.0 * r.powerResidue;
    r.error[51] = 100.0 * r.powerResidueError;
    r.rate[c.beamProcess] = Ib + losses / EN;
  }
}

} // namespace zolt::engine
