// Ending a chunk early: by a stop request (also from another thread, inside a long particle
// step) or by a deadline, with the results of what it simulated; and the bits of a chunk that
// is not stopped.
#include "engine/chunk_stop.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "engine/chunk.h"
#include "engine_support.h"

namespace zolt::engine {
namespace {

using test::AddProcess;
using test::AddSpecies;
using test::ClearGas;
using test::FreshState;
using test::PlainConditions;

//! Run 1's results and rate coefficients as bits (NaN compares too), without the run time.
std::vector<std::uint64_t> ResultBits()
{
  std::vector<std::uint64_t> bits;
  for (int q = 1; q <= tables::RESULT_COLUMNS; ++q)
    if (q != tables::RQ_RUN_TIME)
      bits.push_back(std::bit_cast<std::uint64_t>(tables::resultTable[1][q]));
  for (int p = 1; p <= tables::collisionCount; ++p)
    for (int k = 1; k <= 2; ++k)
      bits.push_back(std::bit_cast<std::uint64_t>(tables::rateCoefficients[1][p][k]));
  return bits;
}

class ChunkStopTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ClearGas();
    AddSpecies("A");
    AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1e-5);
    AddProcess(tables::KIND_EXCITATION, 1, { { 0, 0 }, { 5, 0 }, { 1e4, 1e-20 } }, 5.0);
    tables::PutRunConditions(1, PlainConditions());
    ArmChunkStop();
  }
  void TearDown() override { ArmChunkStop(); }

  //! A new run of `work` after `arm` has armed the stop, then a plain continue of work 0.05:
  //! the results after each.
  std::vector<std::vector<std::uint64_t>> TwoChunks(double work, const std::function<void()>& arm)
  {
    RandomState rng;
    SeedStandardUniform(rng, 4242, 2424);
    EngineState& s = FreshState();
    std::int32_t status = 0;
    arm();
    SimulateRunChunk(s, rng, 1, work, MODE_NEW_RUN, status);
    const std::vector<std::uint64_t> first = ResultBits();
    ArmChunkStop();
    SimulateRunChunk(s, rng, 1, 0.05, MODE_CONTINUE, status);
    return { first, ResultBits() };
  }
};

TEST_F(ChunkStopTest, ChunkEndedEarlyGivesTheResultsOfWhatItSimulated)
{
  // 400 particles: a work factor of 1e-4 gives one time step, 1 gives 2501. A deadline is
  // looked at between time steps: a chunk whose deadline has passed stores what a one-step
  // chunk stores, and the run goes on from there.
  ASSERT_EQ(StepsPerChunk(1e-4, 400), 1);
  const auto one_step = TwoChunks(1e-4, [] {});
  EXPECT_EQ(TwoChunks(1.0, [] { ArmChunkStop(SteadyTime{}); }), one_step);
  // A deadline that does not pass changes no bit.
  EXPECT_EQ(TwoChunks(0.05, [] { ArmChunkStop(DeadlineAfterSeconds(3600.0)); }),
            TwoChunks(0.05, [] {}));

  // A stop request is looked at after every particle: a chunk asked to stop before it starts
  // moves one particle through one step, with no per-step update, and the run goes on.
  RandomState rng;
  SeedStandardUniform(rng, 4242, 2424);
  EngineState& s = FreshState();
  std::int32_t status = 0;
  RequestChunkStop();
  SimulateRunChunk(s, rng, 1, 1.0, MODE_NEW_RUN, status);
  const std::int64_t events = s.step.gasEventCount;
  EXPECT_GE(events, 1);
  EXPECT_LT(events, 20) << "one step of 400 particles makes about 800 events";
  EXPECT_EQ(s.step.simulatedTime, 0.0);
  EXPECT_EQ(tables::resultTable[1][tables::RQ_RELAXATION_TIME_COUNT], 0.0);
  EXPECT_NE(tables::resultTable[1][tables::RQ_STATUS], double(tables::STATUS_OK));
  ArmChunkStop();
  SimulateRunChunk(s, rng, 1, 0.05, MODE_CONTINUE, status);
  EXPECT_GT(s.step.gasEventCount, events + 40000);
  EXPECT_GT(s.step.simulatedTime, 0.0);
}

// An ionization degree of 1e5 with a plasma density of 1 m-3 makes the electron-electron
// channel, which the first step's end switches on, some 1e8 times as frequent as the gas
// events: each particle's next step, which spans a gas event or two, takes some 1e8 flights,
// tens of seconds (minutes in a sanitizer build). A stop from another thread ends the chunk
// inside the first of them. Without the look within a step, the request would be seen only
// when that particle's step ends by itself: the test then fails, and returns once it is over.
TEST_F(ChunkStopTest, StopFromAnotherThreadEndsAStepOfMinutes)
{
  tables::RunConditions rc = PlainConditions();
  rc.ionizationDegree = 1e8;
  rc.electronDensity = 1.0;
  rc.particleCount = 2;
  tables::PutRunConditions(1, rc);
  RandomState rng;
  SeedStandardUniform(rng, 4242, 2424);
  EngineState& s = FreshState();
  std::int32_t status = 0;
  ASSERT_EQ(StepsPerChunk(2e-6, 2), 2);
  std::future<void> chunk = std::async(
    std::launch::async, [&] { SimulateRunChunk(s, rng, 1, 2e-6, MODE_NEW_RUN, status); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(chunk.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
    << "the chunk ended by itself";
  RequestChunkStop();
  ASSERT_EQ(chunk.wait_for(std::chrono::seconds(5)), std::future_status::ready)
    << "the stop was not seen within the particle's step";
  chunk.get();
  EXPECT_TRUE(ChunkStopRequested());
  EXPECT_GT(s.eeCollisionFrequency, 1e8 * s.totalPeakFrequency);
  EXPECT_GT(s.step.gasEventCount, 0);
  EXPECT_LT(s.step.gasEventCount, 20) << "the first step makes a few gas events";
  const double energy = tables::resultTable[1][tables::RQ_MEAN_ENERGY];
  EXPECT_TRUE(std::isfinite(energy) && energy > 0.0) << energy;
}

} // namespace
} // namespace zolt::engine
