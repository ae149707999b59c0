//! \file Distribution functions, result storage and run status.
#include "engine/result_storage.h"

#include <algorithm>
#include <cmath>

namespace zolt::engine {

namespace {

// Sum of fine bins lo..hi of one histogram, limited to the histogram's bins 1..last.
double SumBins(const double* bins, int lo, int hi, int last)
{
  lo = std::max(lo, 1);
  hi = std::min(hi, last);
  double sum = 0.0;
  for (int b = lo; b <= hi; ++b)
    sum += bins[b];
  return sum;
}

// The same sum over Legendre order k of the interleaved EDF histogram.
double SumEdfBins(const double (*bins)[4], int k, int lo, int hi)
{
  lo = std::max(lo, 1);
  hi = std::min(hi, FINE_EDF_BINS);
  double sum = 0.0;
  for (int b = lo; b <= hi; ++b)
    sum += bins[b][k];
  return sum;
}

} // namespace

void ComputeDistributionFunctions(const FineHistograms& h,
                                  int intervalCount,
                                  double fineSpeedBin,
                                  double particleMass,
                                  DistributionFunctions& d)
{
  // More intervals than the tables hold are grouped into 1000, covering the same range.
  const int Ni = std::min(intervalCount, tables::EDF_BINS);
  d.intervals = std::max(Ni, 0);
  d.finePerInterval = 1;
  if (Ni < 1)
    return;

  int Lmax = 0;
  for (int b = FINE_EDF_BINS - 1; b >= 1; --b)
    if (h.edf.F[b][0] > 0.0) {
      Lmax = b;
      break;
    }
  const int G = Lmax / Ni + 1;
  d.finePerInterval = G;
  const double dv = fineSpeedBin;
  const double m = particleMass;
  const double dV = double(G) * dv;
  const double mdVdV = m * dV * dV;
  constexpr double e = ELEMENTARY_CHARGE_C;
  constexpr int mid = FINE_EDF_BINS; // last fine VDF bin of negative velocities

  double Z = 0.0;
  for (int j = 1; j <= Ni; ++j) {
    // Interval geometry in single precision: c is the mean of v / dV over the interval with
    // the speed as weight, i.e. the speed of the interval's mean energy.
    const float a = float(j - 1);
    const float dj = float(j * j) - a * a;
    const float cj = (float(j * j * j) - a * a * a) / 1.5f / dj;
    const float c2 = cj * cj;
    const double eps = ((((double)c2 * m) * dV) * dV / e) * 0.5;
    const double de = (((double)dj * mdVdV) / e) * 0.5;
    const double rootEps = std::sqrt(eps);
    const int lo = (j - 1) * G + 1, hi = j * G;
    d.edf[j][1] = eps;
    for (int k = 0; k < 4; ++k)
      d.edf[j][2 + k] = SumEdfBins(h.edf.F, k, lo, hi) * (1.0 / rootEps) / de;
    Z += d.edf[j][2] * rootEps * de;

    const double vj = double(float(j - 0.5) * float(G)) * dv;
    double* up = d.vdf[Ni + j];
    double* down = d.vdf[Ni + 1 - j];
    up[1] = vj;
    down[1] = -vj;
    for (int a3 = 0; a3 < 3; ++a3) {
      const double* V = h.vdf.V[a3];
      up[2 + a3] = SumBins(V, mid + lo, mid + hi, FINE_VDF_BINS);
      down[2 + a3] = SumBins(V, mid + 1 - hi, mid + 1 - lo, FINE_VDF_BINS);
    }
  }
  for (int j = 1; j <= Ni; ++j)
    for (int k = 2; k <= 5; ++k)
      d.edf[j][k] /= Z;
  for (int a3 = 2; a3 <= 4; ++a3) {
    double Y = 0.0;
    for (int b = 1; b <= 2 * Ni; ++b)
      Y += d.vdf[b][a3];
    for (int b = 1; b <= 2 * Ni; ++b)
      d.vdf[b][a3] = d.vdf[b][a3] / Y / double(G) / dv;
  }
}

void StoreRunResults(const ResultSlot& slot,
                     const TransportResults& r,
                     const DistributionFunctions& d,
                     bool acField,
                     int processCount,
                     int speciesCount)
{
  double* col = slot.result;
  constexpr int E = tables::ERROR_OFFSET;
  for (int q = 1; q <= 52; ++q) {
    col[q] = 0.0;
    col[q + E] = 0.0;
  }
  auto valueAndError = [&](int q) {
    col[q] = r.value[q];
    col[q + E] = r.error[q];
  };
  valueAndError(1);
  for (int q = 5; q <= 39; ++q)
    valueAndError(q);
  for (int q = 41; q <= 54; ++q)
    valueAndError(q);
  col[55] = r.value[55];
  col[56] = r.value[56];
  if (!acField)
    for (int q = 2; q <= 4; ++q)
      valueAndError(q);

  for (int k = 1; k <= processCount; ++k) {
    slot.rate[k][1] = r.rate[k];
    slot.rate[k][2] = r.rateError[k];
    slot.inverseRate[k][1] = r.inverseRate[k];
    slot.inverseRate[k][2] = r.inverseRateError[k];
  }
  for (int s = 1; s <= speciesCount; ++s) {
    slot.energyLoss[s][1] = r.energyLoss[s];
    slot.energyLoss[s][2] = r.energyLossError[s];
  }

  for (int b = 1; b <= tables::EDF_BINS; ++b)
    for (int k = 1; k <= tables::EDF_COMPONENTS; ++k)
      slot.edf[b][k] = 0.0;
  for (int b = 1; b <= d.intervals; ++b)
    for (int k = 1; k <= tables::EDF_COMPONENTS; ++k)
      slot.edf[b][k] = d.edf[b][k];
  for (int b = 1; b <= tables::VDF_BINS; ++b)
    for (int k = 1; k <= tables::VDF_COMPONENTS; ++k)
      slot.vdf[b][k] = 0.0;
  for (int b = 1; b <= 2 * d.intervals; ++b)
    for (int k = 1; k <= tables::VDF_COMPONENTS; ++k)
      slot.vdf[b][k] = d.vdf[b][k];
}

int DetermineRunStatus(const ResultSlot& slot,
                       const TransportResults& r,
                       const StatusInputs& in,
                       int& chunkStatus)
{
  int status = tables::STATUS_OK;
  if (in.dataExtrapolated > 0)
    status = tables::STATUS_DATA_EXTRAPOLATED;
  if (in.unreliableErrorBars == 1)
    status = tables::STATUS_UNRELIABLE_ERRORS;
  if (std::min(in.minimumSimulatedTime, 10.0) > r.value[tables::RQ_RELAXATION_TIME_COUNT])
    status = tables::STATUS_NOT_RELAXED;
  const double allowed =
    5.0 * (1.0 + 3.0 * std::sqrt(0.5 / double(in.particleCount))) * r.powerResidueError;
  // A mean energy, residue or residue error that is not a number (or infinite) shows no closed
  // power balance: the run fails, where a comparison with a NaN alone would pass it.
  const bool balanceUnknown = !std::isfinite(r.value[tables::RQ_MEAN_ENERGY]) ||
                              !std::isfinite(r.powerResidue) || !std::isfinite(r.powerResidueError);
  if (balanceUnknown || std::abs(r.powerResidue) > allowed)
    status = tables::STATUS_POWER_BALANCE;
  if (in.runawayEvents > 0)
    status = tables::STATUS_RUNAWAY;

  slot.result[tables::RQ_STATUS] = double(float(status));
  slot.result[tables::RQ_RUNAWAY_FREQUENCY] = r.value[tables::RQ_RUNAWAY_FREQUENCY];
  slot.result[tables::RQ_RUNAWAY_FREQUENCY + tables::ERROR_OFFSET] =
    r.error[tables::RQ_RUNAWAY_FREQUENCY];

  switch (status) {
    case tables::STATUS_RUNAWAY:
      chunkStatus = -3;
      break;
    case tables::STATUS_NOT_RELAXED:
      chunkStatus = -2;
      break;
    case tables::STATUS_UNRELIABLE_ERRORS:
      chunkStatus = -5;
      break;
    default:
      chunkStatus = 0;
  }
  return status;
}

} // namespace zolt::engine
