//! \file Batch means: the ensemble's tallies summed over spans of time steps, for standard errors
//! that hold when the particles are not independent.
//
// A standard error from the spread of the particles' own means assumes independent particles.
// Electron-electron collisions move energy between them: their mean energies become alike, the
// swarm's energy fluctuates as a whole, and that error misses the swarm's own fluctuation. The
// batch series keeps the ensemble sums of every tally over consecutive spans of steps; the
// spread of the batches' means over time includes every fluctuation of the swarm, however the
// particles depend on each other.
//
// The batches follow the records: a decay of early statistics scales every batch as it scales
// the tallies, so the batches of a run weigh what their steps weigh in its cumulative tallies.
// At most MAX_BATCHES are kept: when full, neighbours merge in pairs and the batch length
// doubles, so a run of any length has between MAX_BATCHES / 2 and MAX_BATCHES batches.
#ifndef ZOLT_ENGINE_BATCH_MEANS_H
#define ZOLT_ENGINE_BATCH_MEANS_H

#include "engine/particle_record.h"
#include "engine/transport_results.h"

namespace zolt::engine {

constexpr int MAX_BATCHES = 64;
//! The fewest batches, counted by their weights, whose spread gives a standard error.
constexpr double MIN_EFFECTIVE_BATCHES = 8.0;
//! The largest correlation of neighbouring batches taken (a widening of the variance by 19).
constexpr double MAX_NEIGHBOUR_CORRELATION = 0.9;

struct BatchSeries
{
  bool running;      //!< the series follows the steps of the run
  int tallyCount;    //!< M of the sums
  int stepsPerBatch; //!< steps of one batch
  int stepsInBatch;  //!< steps of the open batch so far
  int batchCount;    //!< completed batches
  int decayCount;    //!< the run's decay count the sums follow (StepState)
  //! Ensemble sums of A0..AM when the open batch began, decayed with the records since.
  double base[MAX_TALLY_COUNT + 1];
  //! [batch][j]: the ensemble sum of A_j over the batch's steps, decayed with the records.
  double sum[MAX_BATCHES][MAX_TALLY_COUNT + 1];
  //! While the errors are computed: one batch's tallies and derived values, and per value its
  //! mean over the batches, the sums of squared and of neighbouring deviations, and the
  //! deviation of the batch before.
  double row[MAX_TALLY_COUNT + DERIVED_COUNT + 1];
  double mean[MAX_TALLY_COUNT + DERIVED_COUNT + 1];
  double square[MAX_TALLY_COUNT + DERIVED_COUNT + 1];
  double lagged[MAX_TALLY_COUNT + DERIVED_COUNT + 1];
  double previous[MAX_TALLY_COUNT + DERIVED_COUNT + 1];
};

//! Starts the series at the ensemble's current tallies (records 1..particleCount, A0..AM):
//! the first batch holds the steps that follow. decayCount: the run's count now.
void StartBatches(BatchSeries& b,
                  const ParticleRecord* records,
                  int particleCount,
                  int tallyCount,
                  int decayCount);

//! After a time step: the step's decays (the run's count went to decayCount) applied to the
//! sums, then the open batch closed when it has its length.
void EndBatchStep(BatchSeries& b, const ParticleRecord* records, int particleCount, int decayCount);

//! Replaces the standard errors of the energy-like values of s (the energy tallies A1..A3, the
//! population and loss tallies A7..A12, every process and species tally from A60, the energy
//! term and the velocity covariances) by those of the batch means, when the batches are enough.
//! s holds the ensemble's statistics (ComputeTallyStatistics).
void ApplyBatchErrors(BatchSeries& b, const ResultConfig& c, TallyStatistics& s);

} // namespace zolt::engine

#endif
