//! \file The sampling of one gas event into the tallies and fine histograms, inline: the
//! collision code calls it at every event, real or null.
#ifndef ZOLT_ENGINE_EVENT_SAMPLING_H
#define ZOLT_ENGINE_EVENT_SAMPLING_H

#include <cmath>

#include "engine/double_pair.h"
#include "engine/sampling.h"

namespace zolt::engine {

namespace detail {

// Fine EDF bin from q = speed / bin: bin 10000 takes every faster speed (and a bin width of 0).
[[gnu::always_inline]] inline int EdfBin(double q)
{
  return q < double(FINE_EDF_BINS) ? int(q) + 1 : FINE_EDF_BINS;
}

// Fine VDF bin of a component from q = (v + maxSpeed) / bin; the end bins take everything
// beyond them.
[[gnu::always_inline]] inline int VdfBin(double q)
{
  if (q < 0.0)
    return 1;
  return q < double(FINE_VDF_BINS) ? int(q) + 1 : FINE_VDF_BINS;
}

// Production rate of an event: the ionization frequency of its group less its attachment
// frequency, each summed over its own processes (growth weight x nu_k, the weight negative
// for attachment, so the second sum is the attachment frequency negated). Processes of zero
// weight add nothing, so the prepared list skips them and keeps the sums' order.
[[gnu::always_inline]] inline double ProductionRate(const SamplingConfig& c, const GasEventSample& e)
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
[[gnu::always_inline]] inline void SampleWindowMoments(double* A, const SamplingConfig& c, const GasEventSample& e)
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

} // namespace detail

//! Samples one gas event (real or null): moments, window moments, growth weights,
//! per-process frequencies and the fine histograms; counts it in gasEventCount and keeps its
//! weight as lastEventWeight.
void SampleGasEvent(double* A,
                    const SamplingConfig& c,
                    const GasEventSample& e,
                    StepState& st,
                    FineHistograms& h);

inline void SampleGasEvent(double* A,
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
    detail::SampleWindowMoments(A, c, e);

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
    const int i = detail::EdfBin(q1[1]);
    h.edf.F[i][0] += w;
    h.edf.F[i][1] += 3.0 * mu * w;
    const double mu2 = mu * mu;
    h.edf.F[i][2] += 2.5 * (3.0 * mu2 - 1.0) * w;
    h.edf.F[i][3] += 3.5 * (5.0 * mu2 - 3.0) * mu * w;
    h.vdf.V[0][detail::VdfBin(q2[0])] += w;
    h.vdf.V[1][detail::VdfBin(q2[1])] += w;
    h.vdf.V[2][detail::VdfBin((vX + vMax) / bin)] += w;
  }

  st.gasEventCount += 1;
  st.lastEventWeight = w;
}

} // namespace zolt::engine

#endif
