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
constexpr double DECAY_INTERVAL_F = double(0.2f); // relaxation times between decays
constexpr double DECAY_WINDOW = 10.0;             // decays only in the first 10 tau
constexpr double TAU_STEPS_CAP = 10000.0;

inline void AddStepSums(StepSums& sums, const double* A)
{
  AddRange(sums.S, A, 0, STEP_SUMS_LOW_LAST);
  AddRange(sums.S, A, STEP_SUMS_COS_FIRST, STEP_SUMS_COS_LAST);
  sums.driftSquares += A[A_DRIFT_L] * A[A_DRIFT_L];
}

// The relaxation time of a beam, which has no field to give the swarm power or a drift. The
// energy the swarm holds turns over as its collisions and the beam's removals take it away
// (in a steady state as fast as the injections bring it back, as a field's power does in a
// field run), and the velocities lose their directions at the real collision frequency (where
// a field run's drift relaxes at the momentum-transfer frequency). Both frequencies are
// lowered by a net growth as in a field run.
double EstimateBeamRelaxationTime(const SamplingConfig& c, const StepSums& s, double netGrowthRate)
{
  const double* S = s.S;
  const double nuC = S[A_COLLISIONS] / S[A_WEIGHT];
  const double lost = S[A_ELASTIC_LOSS] + S[A_INELASTIC_LOSS] - S[A_GROWTH_ENERGY];
  const double nuE = std::abs(lost) / (S[A_VL2] + S[A_VT2] + S[A_VX2]);
  const double nuPos = std::max(netGrowthRate, 0.0);
  const double nuC1 = std::max(nuC - nuPos, 0.1 * nuC);
  const double nuE1 = std::max(nuE - nuPos, 0.1 * nuE);
  return (10.0 / nuC1 + 2.0 / nuE1) * c.relaxationMultiplier;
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
  for (int r = 0; r < 2; ++r)
    AddRangeAndClear(A,
                     scratch,
                     std::max(touched.from[r], int(A_PROCESS0)),
                     std::min(touched.to[r], c.tallyCount));
  AddStepSums(sums, A);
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
  if (c.beamMode)
    return EstimateBeamRelaxationTime(c, s, netGrowthRate);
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
    st.decayCount += 1;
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
