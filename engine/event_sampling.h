//! \file The sampling of one gas event into the tallies and fine histograms, inline: the
//! collision code calls it at every event, real or null.
#ifndef ZOLT_ENGINE_EVENT_SAMPLING_H
#define ZOLT_ENGINE_EVENT_SAMPLING_H

#include <cmath>

#include "engine/double_pair.h"
#include "engine/sampling.h"

namespace zolt::engine {

namespace detail {

// Tallies that SampleWindowMoments adds two at a time lie side by side.
static_assert(A_VT_XT == A_VL_XL + 1 && A_VL_T == A_VX_XX + 1 && A_T == A_XL + 1);
static_assert(HO_XL2 == HO_VL_XL2 + 1 && HO_XL_T == HO_VL_XL_T + 1 && HO_T2 == HO_VL_T2 + 1);
static_assert(HO_VL_V2 == HO_V2 + 1 && HO_XT_VT_V2 == HO_XL_VL_V2 + 1 &&
              HO_T_VL_V2 == HO_XX_VX_V2 + 1);
static_assert(PT_T == PT_XL + 1 && PT_XT2 == PT_XL2 + 1 && PT_T2 == PT_XX2 + 1);
static_assert(PT_XL2_T == PT_XL3 + 1 && PT_T3 == PT_XL_T2 + 1);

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
[[gnu::always_inline]] inline double ProductionRate(const SamplingConfig& c,
                                                    const GasEventSample& e)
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
[[gnu::always_inline]] inline void SampleWindowMoments(double* A,
                                                       const SamplingConfig& c,
                                                       const GasEventSample& e)
{
  const double w = e.w;
  const double vL = e.v[0], vT = e.v[1], vX = e.v[2];
  const double xL = e.x[0], xT = e.x[1], xX = e.x[2];
  const double t = e.t;

  AddPair(A + A_VL_XL, DoublePair{ w * vL, w * vT } * DoublePair{ xL, xT }); // and A_VT_XT
  AddPair(A + A_VX_XX, DoublePair{ w * vX, w * vL } * DoublePair{ xX, t });  // and A_VL_T
  AddPair(A + A_XL, DoublePair{ w, w } * DoublePair{ xL, t });               // and A_T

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
    // Two tallies at a time: each element is its tally's own product, in its own order.
    const double v2 = vL * vL + vT * vT + vX * vX;
    const double xL2 = xL * xL;
    const double t2 = t * t;
    const DoublePair wvL_w = { w * vL, w };
    AddPair(A + HO_VL_XL2, wvL_w * DoublePair{ xL2, xL2 } / 2.0); // and HO_XL2
    AddPair(A + HO_VL_XL_T, wvL_w * DoublePair{ xL, xL } * t);    // and HO_XL_T
    AddPair(A + HO_VL_T2, wvL_w * DoublePair{ t2, t2 } / 2.0);    // and HO_T2
    AddPair(A + HO_V2, DoublePair{ w, w * vL } * v2);             // and HO_VL_V2
    const DoublePair ww = { w, w };
    AddPair(A + HO_XL_VL_V2, ww * DoublePair{ xL, xT } * DoublePair{ vL, vT } * v2);
    AddPair(A + HO_XX_VX_V2, ww * DoublePair{ xX, t } * DoublePair{ vX, vL } * v2);
  }
}

// Window moments of temporal growth: the growth weight G of an event whose particle time has
// passed one relaxation time. Needs the event's frequencies (the production rate).
[[gnu::always_inline]] inline void SampleGrowthMoments(double* A,
                                                       const SamplingConfig& c,
                                                       const GasEventSample& e)
{
  const double w = e.w;
  const double xL = e.x[0], xT = e.x[1], xX = e.x[2];
  const double t = e.t;
  if (c.growthMode == 1) {
    // Growth weight: this event's net production rate (scaled from the group to the whole
    // majorant) less the ensemble's, times the event weight.
    const double production = ProductionRate(c, e);
    const double G = (production * e.nuGas / e.nuGroup - e.netGrowthRate) * w;
    // A zero weight (no production at this event, none in the ensemble) adds only zeros.
    if (G == 0.0)
      return;

    const DoublePair xLT = { xL, xT };
    const DoublePair xXt = { xX, t };
    AddPair(A + PT_XL, DoublePair{ xL, t } * G); // and PT_T
    AddPair(A + PT_XL2, xLT * xLT * G / 2.0);    // and PT_XT2
    AddPair(A + PT_XX2, xXt * xXt * G / 2.0);    // and PT_T2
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
      const double xL2 = xL * xL;
      const double t2 = t * t;
      AddPair(A + PT_XL3,
              DoublePair{ xL2, xL2 } * DoublePair{ xL, t } * G / DoublePair{ 6.0, 2.0 });
      AddPair(A + PT_XL_T2,
              DoublePair{ xL, t2 } * DoublePair{ t2, t } * G / DoublePair{ 2.0, 6.0 });
    }
  }
}

} // namespace detail

//! The part of the sampling of a gas event that needs neither its frequencies nor its
//! process: moments, window moments but the growth ones, the fine histograms; counts the event
//! in gasEventCount and keeps its weight as lastEventWeight.
[[gnu::always_inline]] inline void SampleEventMoments(double* A,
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

//! The growth part of the sampling of a gas event (temporal growth, particle time past tau):
//! needs the event's frequencies e.nu.
[[gnu::always_inline]] inline void SampleGrowthMoments(double* A,
                                                       const SamplingConfig& c,
                                                       const GasEventSample& e,
                                                       const StepState& st)
{
  if (c.growthMode == 1 && e.t > st.relaxationTime)
    detail::SampleGrowthMoments(A, c, e);
}

} // namespace zolt::engine

#endif
