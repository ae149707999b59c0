//! \file Event sampling, sliding reference and per-step relaxation bookkeeping.
#include "engine/sampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/double_pair.h"

namespace zolt::engine {

namespace {

constexpr double TENTH_F = double(0.1f);        // time-quantum band, lower edge
constexpr double THREE_TENTHS_F = double(0.3f); // upper edge
constexpr double DECAY_FACTOR_F = double(0.8f);
constexpr double DECAY_INTERVAL_F = double(0.2f); // relaxation times between decays
constexpr double DECAY_WINDOW = 10.0;             // decays only in the first 10 tau
constexpr double TAU_STEPS_CAP = 10000.0;

// Fine EDF bin from q = speed / bin: bin 10000 takes every faster speed (and a bin width of 0).
inline int EdfBin(double q)
{
  return q < double(FINE_EDF_BINS) ? int(q) + 1 : FINE_EDF_BINS;
}

// Fine VDF bin of a component from q = (v + maxSpeed) / bin; the end bins take everything
// beyond them.
inline int VdfBin(double q)
{
  if (q < 0.0)
    return 1;
  return q < double(FINE_VDF_BINS) ? int(q) + 1 : FINE_VDF_BINS;
}

inline void AddStepSums(StepSums& sums, const double* A)
{
  AddRange(sums.S, A, 0, STEP_SUMS_LOW_LAST);
  AddRange(sums.S, A, STEP_SUMS_COS_FIRST, STEP_SUMS_COS_LAST);
  sums.driftSquares += A[A_DRIFT_L] * A[A_DRIFT_L];
}

// Production rate of an event: the ionization frequency of its group less its attachment
// frequency, each summed over its own processes (growth weight x nu_k, the weight negative
// for attachment, so the second sum is the attachment frequency negated). Processes of zero
// weight add nothing, so the prepared list skips them and keeps the sums' order.
inline double ProductionRate(const SamplingConfig& c, const GasEventSample& e)
{
  const double* weight = c.processGrowthWeight;
  const double* nu = e.nu;
  const int first = e.firstProcess;
  const int last = e.lastProcess;
  double ionization = 0.0;
  double attachment = 0.0;
  auto add = [&](int k) {
    const double term = weight[k] * nu[k];
    if (weight[k] > 0.0)
      ionization += term;
    else
      attachment += term;
  };
  if (c.prepared && first >= 1 && first <= c.processCount + 1) {
    for (int j = c.growthListFrom[first]; c.growthList[j] <= last; ++j)
      add(c.growthList[j]);
  } else {
    for (int k = first; k <= last; ++k)
      add(k);
  }
  return ionization + attachment;
}

// Window moments of an event whose particle time has passed one relaxation time.
inline void SampleWindowMoments(double* A, const SamplingConfig& c, const GasEventSample& e)
{
  const double w = e.w;
  const double vL = e.v[0], vT = e.v[1], vX = e.v[2];
  const double xL = e.x[0], xT = e.x[1], xX = e.x[2];
  const double t = e.t;

  A[A_VL_XL] += w * vL * xL;
  A[A_VT_XT] += w * vT * xT;
  A[A_VX_XX] += w * vX * xX;
  A[A_VL_T] += w * vL * t;
  A[A_XL] += w * xL;
  A[A_T] += w * t;

  if (c.magneticField) {
    A[B_VL_XT] += w * vL * xT;
    A[B_VT_XL] += w * vT * xL;
    A[B_VL_XX] += w * vL * xX;
    A[B_VX_XL] += w * vX * xL;
    A[B_VT_XX] += w * vT * xX;
    A[B_VX_XT] += w * vX * xT;
    A[B_VT_T] += w * vT * t;
    A[B_VX_T] += w * vX * t;
    A[B_XT] += w * xT;
    A[B_XX] += w * xX;
  }
  if (c.highOrderSums) {
    const double v2 = vL * vL + vT * vT + vX * vX;
    A[HO_VL_XL2] += w * vL * (xL * xL) / 2.0;
    A[HO_XL2] += w * (xL * xL) / 2.0;
    A[HO_VL_XL_T] += w * vL * xL * t;
    A[HO_XL_T] += w * xL * t;
    A[HO_VL_T2] += w * vL * (t * t) / 2.0;
    A[HO_T2] += w * (t * t) / 2.0;
    A[HO_V2] += w * v2;
    A[HO_VL_V2] += w * vL * v2;
    A[HO_XL_VL_V2] += w * xL * vL * v2;
    A[HO_XT_VT_V2] += w * xT * vT * v2;
    A[HO_XX_VX_V2] += w * xX * vX * v2;
    A[HO_T_VL_V2] += w * t * vL * v2;
  }
  if (c.growthMode == 1) {
    // Growth weight: this event's net production rate (scaled from the group to the whole
    // majorant) less the ensemble's, times the event weight.
    const double production = ProductionRate(c, e);
    const double G = (production * e.nuGas / e.nuGroup - e.netGrowthRate) * w;
    // A zero weight (no production at this event, none in the ensemble) adds only zeros.
    if (G == 0.0)
      return;

    A[PT_XL] += xL * G;
    A[PT_T] += t * G;
    A[PT_XL2] += xL * xL * G / 2.0;
    A[PT_XT2] += xT * xT * G / 2.0;
    A[PT_XX2] += xX * xX * G / 2.0;
    A[PT_T2] += t * t * G / 2.0;
    A[PT_T_XL] += t * xL * G;
    if (c.magneticField) {
      A[PT_XT] += xT * G;
      A[PT_XX] += xX * G;
      A[PT_XL_XT] += xL * xT * G;
      A[PT_XL_XX] += xL * xX * G;
      A[PT_XT_XX] += xT * xX * G;
      A[PT_XT_T] += xT * t * G;
      A[PT_XX_T] += xX * t * G;
    }
    if (c.highOrderSums) {
      A[PT_XL3] += xL * xL * xL * G / 6.0;
      A[PT_XL2_T] += xL * xL * t * G / 2.0;
      A[PT_XL_T2] += xL * (t * t) * G / 2.0;
      A[PT_T3] += t * t * t * G / 6.0;
    }
  }
}

} // namespace

// ---- Set-up and resets -------------------------------------------------------------------

void FillProcessGrowthWeights(const std::int32_t* kind,
                              const double* lowerStateWeight,
                              int processCount,
                              double* growthWeight)
{
  for (int k = 1; k <= processCount; ++k) {
    if (kind[k] == tables::KIND_IONIZATION)
      growthWeight[k] = lowerStateWeight[k];
    else if (kind[k] == tables::KIND_ATTACHMENT)
      growthWeight[k] = -lowerStateWeight[k];
    else
      growthWeight[k] = 0.0;
  }
}

void PrepareSamplingConfig(SamplingConfig& c)
{
  const int np = std::clamp(c.processCount, 0, tables::MAX_PROCESSES);
  int count = 0;
  for (int k = 1; k <= np; ++k) {
    c.growthListFrom[k] = count;
    if (c.processGrowthWeight != nullptr && c.processGrowthWeight[k] != 0.0)
      c.growthList[count++] = k;
  }
  c.growthListFrom[np + 1] = count;
  c.growthList[count] = tables::MAX_PROCESSES + 1;
  c.prepared = true;
}

void ResetRecordsForNewRun(ParticleRecord* records, int count, int tallyCount)
{
  const int last = W_TALLY0 + tallyCount;
  for (int n = 1; n <= count; ++n)
    std::fill(records[n].word + W_XL, records[n].word + last + 1, 0.0);
}

void ResetTallies(ParticleRecord* records, int count, int tallyCount)
{
  for (int n = 1; n <= count; ++n)
    std::fill(records[n].Tallies(), records[n].Tallies() + tallyCount + 1, 0.0);
}

void ClearHistograms(FineHistograms& h)
{
  std::memset(&h, 0, sizeof h);
}

void ResetStepState(StepState& st, double relaxationTime, double timeQuantum, double stepSpan)
{
  st = StepState{};
  st.relaxationTime = relaxationTime;
  st.timeQuantum = timeQuantum;
  st.stepSpan = stepSpan;
  st.tauTrend = 1;
}

// ---- Per particle and event --------------------------------------------------------------

void BeginParticleStep(double* scratch, int tallyCount)
{
  std::fill(scratch, scratch + tallyCount + 1, 0.0);
}

void EndParticleStep(ParticleRecord& record, const double* scratch, int tallyCount)
{
  AddRange(record.Tallies(), scratch, 0, tallyCount);
}

void EndParticleStep(ParticleRecord& record,
                     double* scratch,
                     const SamplingConfig& c,
                     const TallyRanges& touched,
                     StepSums& sums)
{
  double* A = record.Tallies();
  AddRangeAndClear(A, scratch, 0, FixedTallyLast(c));
  for (int r = 0; r < touched.count; ++r)
    AddRangeAndClear(A,
                     scratch,
                     std::max(touched.from[r], int(A_PROCESS0)),
                     std::min(touched.to[r], c.tallyCount));
  AddStepSums(sums, A);
}

void SampleGasEvent(double* A,
                    const SamplingConfig& c,
                    const GasEventSample& e,
                    StepState& st,
                    FineHistograms& h)
{
  const double w = e.w;
  const double vL = e.v[0], vT = e.v[1], vX = e.v[2];
  const double vL2 = vL * vL, vT2 = vT * vT, vX2 = vX * vX;

  A[A_WEIGHT] += w;
  A[A_VL2] += w * vL2;
  A[A_VT2] += w * vT2;
  A[A_VX2] += w * vX2;

  if (c.acField) {
    const double s = e.sinPhi, co = e.cosPhi;
    if (c.oblique) {
      A[A_DRIFT_L] += w * vL * s;
      A[AC_COS_L] += w * vL * co;
      if (c.magneticField) {
        A[A_DRIFT_T] += w * vT * s;
        A[A_DRIFT_X] += w * vX * s;
        A[AC_COS_T] += w * vT * co;
        A[AC_COS_X] += w * vX * co;
      }
    }
    const double v2 = vL2 + vT2 + vX2;
    A[AC_2F_V2_SC] += 2.0 * w * v2 * s * co;
    A[AC_2F_V2_CC] += w * v2 * (1.0 - 2.0 * s * s);
    A[AC_2F_SC] += 2.0 * w * s * co;
    A[AC_2F_CC] += w * (1.0 - 2.0 * s * s);
  }
  if (c.magneticField) {
    A[B_VL_VT] += w * vL * vT;
    A[B_VL_VX] += w * vL * vX;
    A[B_VT_VX] += w * vT * vX;
  }

  if (e.t > st.relaxationTime)
    SampleWindowMoments(A, c, e);

  if (!e.processesTallied) {
    AddQuotientRange(A + A_PROCESS0, e.nu, e.nuGroup, e.firstProcess, e.lastProcess);
    if (c.superelastics) {
      double* reverse = A + A_PROCESS0 + c.processCount;
      for (int k = e.firstProcess; k <= e.lastProcess; ++k)
        if (tables::IsLevelTransition(c.processKind[k]))
          reverse[k] += e.nuRev[k] / e.nuGroup;
    }
  }

  if (c.histograms) {
    const double speed = std::sqrt(vL2 + vT2 + vX2);
    const double bin = c.fineSpeedBin, vMax = c.maxSpeed;
    // The quotients two by two (each element is the scalar quotient): vL / speed and
    // speed / bin, then the shifted L and T components over the bin.
    const DoublePair q1 = DoublePair{ vL, speed } / DoublePair{ speed, bin };
    const DoublePair q2 = DoublePair{ vL + vMax, vT + vMax } / DoublePair{ bin, bin };
    // A particle at rest (stopped runaway) has no direction; it counts as mu = 0.
    const double mu = speed > 0.0 ? q1[0] : 0.0;
    const int i = EdfBin(q1[1]);
    h.edf.F[i][0] += w;
    h.edf.F[i][1] += 3.0 * mu * w;
    const double mu2 = mu * mu;
    h.edf.F[i][2] += 2.5 * (3.0 * mu2 - 1.0) * w;
    h.edf.F[i][3] += 3.5 * (5.0 * mu2 - 3.0) * mu * w;
    h.vdf.V[0][VdfBin(q2[0])] += w;
    h.vdf.V[1][VdfBin(q2[1])] += w;
    h.vdf.V[2][VdfBin((vX + vMax) / bin)] += w;
  }

  st.gasEventCount += 1;
  st.lastEventWeight = w;
}

void MoveSlidingReference(double* A,
                          const SamplingConfig& c,
                          double x[3],
                          double& t,
                          double r[3],
                          double& rt)
{
  if (c.growthMode == 2) {
    const double xL = x[0], xT = x[1], xX = x[2];
    const double rL = r[0], rT = r[1], rX = r[2];
    // Written as in the window algebra; the first two differ from rL and rt by rounding.
    A[PT_XL] += (rL + xL) - xL;
    A[PT_T] += (rt + t) - t;
    A[PT_XL2] += (xL * xL - (xL - rL) * (xL - rL)) / 2.0;
    A[PT_XT2] += (xT * xT - (xT - rT) * (xT - rT)) / 2.0;
    A[PT_XX2] += (xX * xX - (xX - rX) * (xX - rX)) / 2.0;
    A[PT_T2] += (t * t - (t - rt) * (t - rt)) / 2.0;
    A[PT_T_XL] += t * xL - (xL - rL) * (t - rt);
  }
  for (int a = 0; a < 3; ++a) {
    x[a] -= r[a];
    r[a] = x[a];
  }
  t -= rt;
  rt = t;
}

// ---- Per step ----------------------------------------------------------------------------

StepSums SumStepTallies(const ParticleRecord* records, const SamplingConfig& c)
{
  StepSums s{};
  for (int n = 1; n <= c.particleCount; ++n)
    AddStepSums(s, records[n].Tallies());
  return s;
}

double EstimateRelaxationTime(const SamplingConfig& c, const StepSums& s, double netGrowthRate)
{
  const double* S = s.S;
  const double uL = S[A_DRIFT_L] / S[A_WEIGHT];
  double uT = 0.0, uX = 0.0;
  if (c.magneticField) {
    uT = S[A_DRIFT_T] / S[A_WEIGHT];
    uX = S[A_DRIFT_X] / S[A_WEIGHT];
  }
  const double P = c.aL * uL + c.aT * uT;
  double U2 = uL * uL;
  if (c.magneticField)
    U2 += uT * uT + uX * uX;
  if (c.acField) {
    const double cL = S[AC_COS_L] / S[A_WEIGHT];
    U2 += cL * cL;
    if (c.magneticField) {
      const double cT = S[AC_COS_T] / S[A_WEIGHT];
      const double cX = S[AC_COS_X] / S[A_WEIGHT];
      U2 += cT * cT + cX * cX;
    }
    U2 *= 2.0;
  }
  const double nuM = std::abs(P) / U2;
  const double nuE = 2.0 * std::abs(P) * S[A_WEIGHT] / (S[A_VL2] + S[A_VT2] + S[A_VX2]);
  const double nuPos = std::max(netGrowthRate, 0.0);
  const double nuM1 = std::max(nuM - nuPos, 0.1 * nuM);
  const double nuE1 = std::max(nuE - nuPos, 0.1 * nuE);
  double tauEst = (10.0 / nuM1 + 2.0 / nuE1) * c.relaxationMultiplier;
  const double collisionRate = S[A_COLLISIONS] / S[A_WEIGHT];
  if (collisionRate > 0.0)
    tauEst = std::max(tauEst, c.relaxationMultiplier / collisionRate);
  return tauEst;
}

double AdaptTimeQuantum(double timeQuantum, double tauEst, const SamplingConfig& c)
{
  double q = timeQuantum;
  if (!(q > 0.0))
    return q;
  if (q < TENTH_F * tauEst) {
    for (int i = 0; i < 3 && q < TENTH_F * tauEst; ++i)
      q *= 2.0;
  } else if (q > THREE_TENTHS_F * tauEst) {
    for (int i = 0; i < 3 && q > THREE_TENTHS_F * tauEst; ++i)
      q /= 2.0;
  }
  if (c.acField)
    q = std::max(q, TWO_PI / c.omega);
  return q;
}

void UpdateAfterStep(StepState& st,
                     const SamplingConfig& c,
                     const StepSums& s,
                     double advancedTime,
                     double netGrowthRate,
                     ParticleRecord* records,
                     int recordCount,
                     FineHistograms& h)
{
  st.simulatedTime += advancedTime;

  const double tauEst = EstimateRelaxationTime(c, s, netGrowthRate);
  st.timeQuantum = AdaptTimeQuantum(st.timeQuantum, tauEst, c);

  // New tau: a whole number of quanta. A NaN or huge estimate takes the cap, so the integer
  // conversion is always defined.
  double quanta = tauEst / st.timeQuantum;
  if (!(quanta < TAU_STEPS_CAP))
    quanta = TAU_STEPS_CAP;
  if (!(quanta > 0.0))
    quanta = 0.0;
  const double tauNew = (double(int(quanta)) + 1.0) * st.timeQuantum;
  const float hysteresis = float(st.tauReversals) * 0.2f + 1.2f;
  bool changed = false;
  if (st.relaxationTime / double(hysteresis) > tauNew) {
    if (st.tauTrend == 1)
      st.tauReversals += 1;
    st.tauTrend = -1;
    st.relaxationTime = tauNew;
    changed = true;
  } else if (st.relaxationTime < tauNew) {
    st.tauTrend = 1;
    st.relaxationTime = tauNew;
    changed = true;
  }
  if (changed) {
    for (int n = 1; n <= recordCount; ++n)
      std::fill(records[n].Tallies() + 28, records[n].Tallies() + 38, 0.0);
    st.relaxationCount = 0.0;
    st.decayClock = 0.0;
  }

  if (c.acField && st.relaxationCount > 2.0 && st.unreliableErrorBars == 0 &&
      c.omega < std::abs(netGrowthRate))
    st.unreliableErrorBars = 1;

  const double dT = (advancedTime / double(c.particleCount)) / st.relaxationTime;
  st.relaxationCount += dT;
  st.decayClock += dT;

  if (st.relaxationCount < DECAY_WINDOW && st.decayClock > DECAY_INTERVAL_F) {
    st.decayClock = 0.0;
    for (int n = 1; n <= recordCount; ++n) {
      double* A = records[n].Tallies();
      for (int j = 0; j <= c.tallyCount; ++j)
        A[j] *= DECAY_FACTOR_F;
    }
    // A bin left with less than one event's weight is noise of the early swarm: an EDF bin
    // goes by its count F0 and is cleared in all four sums, a VDF bin by its own count.
    // F1..F3 are signed Legendre sums: judged by their own values, every negative one would
    // be cleared and the components pushed upwards.
    const double floor = st.lastEventWeight;
    for (int i = 1; i <= FINE_EDF_BINS; ++i) {
      for (int k = 0; k < 4; ++k)
        h.edf.F[i][k] *= DECAY_FACTOR_F;
      if (h.edf.F[i][0] < floor)
        for (int k = 0; k < 4; ++k)
          h.edf.F[i][k] = 0.0;
    }
    for (int a = 0; a < 3; ++a)
      for (int i = 1; i <= FINE_VDF_BINS; ++i) {
        h.vdf.V[a][i] *= DECAY_FACTOR_F;
        if (h.vdf.V[a][i] < floor)
          h.vdf.V[a][i] = 0.0;
      }
  }

  if (st.gasEventCount > 100)
    st.stepSpan = st.simulatedTime / double(st.gasEventCount);
}

} // namespace zolt::engine
