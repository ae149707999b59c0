// Batch means: the batch series follows the ensemble's tallies, and its spread gives the
// errors of the energy-like results where the particles are not independent.
#include "engine/batch_means.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/chunk.h"
#include "engine/sampling.h"
#include "engine_support.h"

namespace zolt::engine {
namespace {

using test::AddProcess;
using test::AddSpecies;
using test::ClearGas;

constexpr int NP = 3;               // particles
constexpr int M = TallyCount(2, 1); // two processes, one species

struct BatchFixture : ::testing::Test
{
  std::unique_ptr<ParticleRecord[]> records{ new ParticleRecord[NP + 1]{} };
  std::unique_ptr<BatchSeries> b{ new BatchSeries{} };
  std::unique_ptr<TallyStatistics> s{ new TallyStatistics{} };
  ResultConfig c{};

  double Sum(int j) const
  {
    double sum = 0.0;
    for (int n = 1; n <= NP; ++n)
      sum += records[n].Tallies()[j];
    return sum;
  }
};

// Whatever the steps add and however the records decay, the completed batches and the open one
// add up to the ensemble's tallies since the series started; full series merge in pairs.
TEST_F(BatchFixture, BatchesFollowTheTalliesThroughDecaysAndMerges)
{
  for (int n = 1; n <= NP; ++n)
    for (int j = 0; j <= M; ++j)
      records[n].Tallies()[j] = 0.5 * n + j;
  std::vector<double> start(M + 1);
  for (int j = 0; j <= M; ++j)
    start[j] = Sum(j);
  int decays = 0;
  StartBatches(*b, records.get(), NP, M, decays);
  std::vector<double> added(M + 1, 0.0); // what the steps added, decayed as the records
  for (int step = 1; step <= 200; ++step) {
    for (int n = 1; n <= NP; ++n)
      for (int j = 0; j <= M; ++j) {
        const double increment = 1.0 + 0.01 * n * j + 0.001 * step;
        records[n].Tallies()[j] += increment;
        added[j] += increment;
      }
    if (step % 7 == 0 && step < 100) {
      for (int n = 1; n <= NP; ++n)
        for (int j = 0; j <= M; ++j)
          records[n].Tallies()[j] *= DECAY_FACTOR_F;
      for (int j = 0; j <= M; ++j) {
        added[j] *= DECAY_FACTOR_F;
        start[j] *= DECAY_FACTOR_F;
      }
      ++decays;
    }
    EndBatchStep(*b, records.get(), NP, decays);
  }
  // 64 one-step batches merge into 32 of two steps, 64 of those into 32 of four: 200 steps
  // are 32 x 2 + 34 x 4 steps.
  EXPECT_EQ(b->stepsPerBatch, 4);
  EXPECT_EQ(b->batchCount, 50);
  EXPECT_EQ(b->stepsInBatch, 0);
  for (int j = 0; j <= M; ++j) {
    double batches = 0.0;
    for (int k = 0; k < b->batchCount; ++k)
      batches += b->sum[k][j];
    EXPECT_NEAR(batches, added[j], 1e-11 * added[j]) << j;
    EXPECT_NEAR(b->base[j] - start[j], added[j], 1e-11 * added[j]) << j;
  }
}

// The error of a batch mean is that of a ratio of sums over the batches, widened when
// neighbouring batches go together; only the energy-like values take it, and only from
// enough batches.
TEST_F(BatchFixture, ErrorsOfTheEnergyLikeValuesComeFromTheBatches)
{
  b->running = true;
  b->tallyCount = M;
  s->tallyCount = M;
  const int B = 16;
  auto fill = [&](auto value) {
    b->batchCount = B;
    for (int k = 0; k < B; ++k) {
      for (int j = 0; j <= M; ++j)
        b->sum[k][j] = 0.0;
      b->sum[k][A_WEIGHT] = 2.0;
      b->sum[k][A_VL2] = 2.0 * value(k); // batch mean value(k)
      b->sum[k][A_INELASTIC_LOSS] = 2.0 * value(k);
      b->sum[k][A_PROCESS0 + 1] = 2.0 * value(k);
      b->sum[k][A_DRIFT_L] = 2.0 * value(k);
    }
    for (int j = 1; j <= M + DERIVED_COUNT; ++j)
      s->error[j] = -1.0; // the particles' errors, recognisable
  };
  auto expectedError = [&](auto value, double widening) {
    double mean = 0.0, square = 0.0;
    for (int k = 0; k < B; ++k)
      mean += value(k) / B;
    for (int k = 0; k < B; ++k)
      square += (value(k) - mean) * (value(k) - mean);
    return std::sqrt(widening * square / (B - 1.0) / B);
  };

  // Alternating batches: neighbours go against each other, nothing widens.
  auto alternating = [](int k) { return k % 2 ? 3.0 : 1.0; };
  fill(alternating);
  ApplyBatchErrors(*b, c, *s);
  const double plain = expectedError(alternating, 1.0);
  for (int j : { int(A_VL2), int(A_INELASTIC_LOSS), A_PROCESS0 + 1 })
    EXPECT_NEAR(s->error[j], plain, 1e-12 * plain) << j;
  EXPECT_NEAR(s->error[M + ENERGY_U], plain, 1e-12 * plain);
  // Drift and residue keep the particles' errors.
  EXPECT_EQ(s->error[A_DRIFT_L], -1.0);
  EXPECT_EQ(s->error[M + RESIDUE_R], -1.0);

  // A slow rise: neighbours go together, rho = sum of neighbouring products / sum of squares.
  auto rising = [](int k) { return 1.0 + 0.1 * k; };
  fill(rising);
  ApplyBatchErrors(*b, c, *s);
  double lagged = 0.0, square = 0.0;
  for (int k = 0; k < B; ++k) {
    const double d = 0.1 * (k - 7.5);
    square += d * d;
    if (k > 0)
      lagged += d * 0.1 * (k - 8.5);
  }
  const double rho = lagged / square;
  ASSERT_GT(rho, 0.5);
  const double widened = expectedError(rising, (1.0 + rho) / (1.0 - rho));
  EXPECT_NEAR(s->error[A_VL2], widened, 1e-12 * widened);

  // Seven batches are too few: the particles' errors stay.
  fill(alternating);
  b->batchCount = 7;
  ApplyBatchErrors(*b, c, *s);
  EXPECT_EQ(s->error[A_VL2], -1.0);
  // A series that is not running changes nothing.
  fill(alternating);
  b->running = false;
  ApplyBatchErrors(*b, c, *s);
  EXPECT_EQ(s->error[A_VL2], -1.0);
}

// With electron-electron collisions the particles' mean energies become alike, while the
// swarm's energy fluctuates as a whole: the stated errors of the energy-like results must still
// fit the spread over seeds, and the power residue's error must not take the exchanges for
// losses.
TEST(ElectronElectronErrorsTest, ErrorsFitTheSpreadOverSeeds)
{
#ifdef ZOLT_SANITIZED_BUILD
  GTEST_SKIP() << "many whole runs: too slow under the sanitizers";
#endif
  ClearGas();
  AddSpecies("M");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1.3714497727e-5);
  AddProcess(tables::KIND_EXCITATION, 1, { { 11.5, 0 }, { 1e4, 9.9885e-18 } }, 11.5);
  tables::RunConditions c = test::PlainConditions();
  c.electricFieldN = 10.0;
  c.particleCount = 200;
  c.ionizationDegree = 1e-3;
  c.electronDensity = double(1e18f);
  const int quantities[] = { tables::RQ_MEAN_ENERGY,
                             tables::RQ_COLLISION_FREQUENCY,
                             tables::RQ_POWER_RESIDUE };
  constexpr int SEEDS = 16;
  constexpr int CALLS = 4;
  constexpr double WORK = 0.5;
  std::vector<double> value[3], error[3];
  tables::runCount = 1;
  tables::PutRunConditions(1, c);
  for (int seed = 1; seed <= SEEDS; ++seed) {
    EngineState& s = test::FreshState();
    RandomState rng;
    SeedStandardUniform(rng, 4000 + seed, 17);
    std::int32_t status = 0;
    for (int k = 0; k < CALLS; ++k)
      SimulateRunChunk(s, rng, 1, WORK, k == 0 ? MODE_NEW_RUN : MODE_CONTINUE, status);
    for (int q = 0; q < 3; ++q) {
      value[q].push_back(tables::resultTable[1][quantities[q]]);
      error[q].push_back(tables::resultTable[1][quantities[q] + tables::ERROR_OFFSET]);
    }
  }
  for (int q = 0; q < 3; ++q) {
    double mean = 0.0, stated = 0.0, spread = 0.0;
    for (int k = 0; k < SEEDS; ++k) {
      mean += value[q][k] / SEEDS;
      stated += error[q][k] / SEEDS;
    }
    for (int k = 0; k < SEEDS; ++k)
      spread += (value[q][k] - mean) * (value[q][k] - mean) / (SEEDS - 1);
    spread = std::sqrt(spread);
    // The spread of 16 seeds is known to about 20 %, and these short runs state errors of
    // 0.8 (energy, collision frequency) and 1.7 (residue) times it, against 0.28 and 4.4 from
    // the particles alone and without the exchange booked.
    EXPECT_GT(stated / spread, 0.5) << "quantity " << quantities[q];
    EXPECT_LT(stated / spread, 2.5) << "quantity " << quantities[q];
  }
}

} // namespace
} // namespace zolt::engine
