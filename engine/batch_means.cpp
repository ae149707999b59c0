//! \file Batch series of the ensemble's tallies and the standard errors of their means.
#include "engine/batch_means.h"

#include <algorithm>
#include <cmath>

#include "engine/double_pair.h"
#include "engine/sampling.h"

namespace zolt::engine {

namespace {

// Ensemble sums of A0..AM over records 1..particleCount, in record order.
void SumTallies(const ParticleRecord* records, int particleCount, int tallyCount, double* sums)
{
  std::fill(sums, sums + tallyCount + 1, 0.0);
  for (int n = 1; n <= particleCount; ++n)
    AddRange(sums, records[n].Tallies(), 0, tallyCount);
}

void Scale(double* values, int last, double factor)
{
  for (int j = 0; j <= last; ++j)
    values[j] *= factor;
}

// The energy-like values whose errors come from the batches: the energy tallies, the
// population, collision and loss tallies, every process and species tally, and the derived
// energy and velocity covariance terms. Drift, displacement and window tallies keep the errors
// of the particles: their spread is that of the particles' own motion. So does the residue
// term: each particle books its own exchanges, while a batch's residue is the change of the
// swarm's energy over the batch, which the next batch takes back.
template<typename Visit>
void ForEachEnergyLikeValue(int tallyCount, Visit visit)
{
  for (int j = A_VL2; j <= A_VX2; ++j)
    visit(j);
  for (int j = A_NET_GROWTH; j <= A_INELASTIC_LOSS; ++j)
    visit(j);
  for (int j = A_PROCESS0; j <= tallyCount; ++j)
    visit(j);
  for (const int d : { ENERGY_U, C_LL, C_TT, C_XX, C_LT, C_LX, C_TX, C_TRANSVERSE })
    visit(tallyCount + d);
}

} // namespace

void StartBatches(BatchSeries& b,
                  const ParticleRecord* records,
                  int particleCount,
                  int tallyCount,
                  int decayCount)
{
  b.running = true;
  b.tallyCount = std::clamp(tallyCount, 0, MAX_TALLY_COUNT);
  b.stepsPerBatch = 1;
  b.stepsInBatch = 0;
  b.batchCount = 0;
  b.decayCount = decayCount;
  SumTallies(records, particleCount, b.tallyCount, b.base);
}

void EndBatchStep(BatchSeries& b, const ParticleRecord* records, int particleCount, int decayCount)
{
  if (!b.running)
    return;
  const int M = b.tallyCount;
  for (; b.decayCount < decayCount; ++b.decayCount) {
    Scale(b.base, M, DECAY_FACTOR_F);
    for (int k = 0; k < b.batchCount; ++k)
      Scale(b.sum[k], M, DECAY_FACTOR_F);
  }
  if (++b.stepsInBatch < b.stepsPerBatch)
    return;

  double* batch = b.sum[b.batchCount];
  SumTallies(records, particleCount, M, batch);
  for (int j = 0; j <= M; ++j) {
    const double now = batch[j];
    batch[j] = now - b.base[j];
    b.base[j] = now;
  }
  b.stepsInBatch = 0;
  if (++b.batchCount < MAX_BATCHES)
    return;
  // Full: neighbours merge, and the batches that follow are twice as long.
  for (int k = 0; k < MAX_BATCHES / 2; ++k)
    for (int j = 0; j <= M; ++j)
      b.sum[k][j] = b.sum[2 * k][j] + b.sum[2 * k + 1][j];
  b.batchCount = MAX_BATCHES / 2;
  if (b.stepsPerBatch < (1 << 30))
    b.stepsPerBatch *= 2;
}

void ApplyBatchErrors(BatchSeries& b, const ResultConfig& c, TallyStatistics& s)
{
  const int M = s.tallyCount;
  if (!b.running || b.tallyCount != M)
    return;
  double* row = b.row;
  // A batch's derived values come from its tallies as a particle's do from its own: the
  // energy term is the batch's sum, and the covariances are those of the whole ensemble over
  // the batch.
  auto fillRow = [&](int k) {
    std::copy(b.sum[k], b.sum[k] + M + 1, row);
    ComputeDerivedValues(row, M, c, s);
  };

  // The means of the batches, weighted by their sampled time.
  double weight = 0.0, weightSquares = 0.0;
  ForEachEnergyLikeValue(M, [&](int j) { b.mean[j] = 0.0; });
  for (int k = 0; k < b.batchCount; ++k) {
    if (!(b.sum[k][A_WEIGHT] > 0.0))
      continue;
    fillRow(k);
    weight += row[A_WEIGHT];
    weightSquares += row[A_WEIGHT] * row[A_WEIGHT];
    ForEachEnergyLikeValue(M, [&](int j) { b.mean[j] += row[j]; });
  }
  // Batches of unequal weight (decayed ones) count as fewer.
  const double effectiveBatches = weight * weight / weightSquares;
  if (!(effectiveBatches >= MIN_EFFECTIVE_BATCHES))
    return;
  ForEachEnergyLikeValue(M, [&](int j) {
    b.mean[j] /= weight;
    b.square[j] = 0.0;
  });

  // The error of a ratio of sums: sum over batches of (X_k - mean W_k)^2, over W^2. Batches
  // shorter than the swarm's memory follow each other: the correlation of neighbours widens the
  // error by (1 + rho) / (1 - rho), as for a first-order autoregressive series (never narrows
  // it).
  ForEachEnergyLikeValue(M, [&](int j) {
    b.lagged[j] = 0.0;
    b.previous[j] = 0.0;
  });
  for (int k = 0; k < b.batchCount; ++k) {
    if (!(b.sum[k][A_WEIGHT] > 0.0))
      continue;
    fillRow(k);
    ForEachEnergyLikeValue(M, [&](int j) {
      const double deviation = row[j] - b.mean[j] * row[A_WEIGHT];
      b.square[j] += deviation * deviation;
      b.lagged[j] += deviation * b.previous[j];
      b.previous[j] = deviation;
    });
  }
  const double bias = effectiveBatches / (effectiveBatches - 1.0);
  ForEachEnergyLikeValue(M, [&](int j) {
    double widening = 1.0;
    if (b.square[j] > 0.0) {
      const double rho = std::clamp(b.lagged[j] / b.square[j], 0.0, MAX_NEIGHBOUR_CORRELATION);
      widening = (1.0 + rho) / (1.0 - rho);
    }
    s.error[j] = std::sqrt(widening * bias * b.square[j]) / weight;
  });
}

} // namespace zolt::engine
