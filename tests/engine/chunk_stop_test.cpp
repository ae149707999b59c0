// Ending a chunk early: by a stop request (also from another thread, inside a long step) or by
// a deadline, with the results of the steps made; and the bits of a chunk that is not stopped.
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

TEST_F(ChunkStopTest, ChunkEndedEarlyGivesTheResultsOfTheStepsItMade)
{
  // 400 particles: a work factor of 1e-4 gives one time step, 1 gives 2501. A chunk ended
  // after its first step stores what a one-step chunk stores, and the run goes on from there.
  ASSERT_EQ(StepsPerChunk(1e-4, 400), 1);
  const auto one_step = TwoChunks(1e-4, [] {});
  const struct
  {
    const char* name;
    std::function<void()> arm;
  } cases[] = {
    { "stop requested before the chunk", [] { RequestChunkStop(); } },
    { "deadline passed", [] { ArmChunkStop(SteadyTime{}); } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TwoChunks(1.0, c.arm), one_step);
  }
  // A deadline that does not pass changes no bit.
  EXPECT_EQ(TwoChunks(0.05, [] { ArmChunkStop(DeadlineAfterSeconds(3600.0)); }),
            TwoChunks(0.05, [] {}));
}

// An AC field of 1 m3 rad/s per N (1e23 rad/s) starts with a time quantum of one field period,
// 6e-23 s: after the first step the relaxation time falls to 10001 quanta, and the flights of
// the next step are cut into millions of sampling windows each, a step of a minute. A stop
// from another thread ends the chunk inside that step.
TEST_F(ChunkStopTest, StopFromAnotherThreadEndsAStepOfMinutes)
{
  tables::RunConditions rc = PlainConditions();
  rc.angularFrequencyN = 1.0;
  tables::PutRunConditions(1, rc);
  RandomState rng;
  SeedStandardUniform(rng, 4242, 2424);
  EngineState& s = FreshState();
  std::int32_t status = 0;
  std::future<void> chunk =
    std::async(std::launch::async, [&] { SimulateRunChunk(s, rng, 1, 1.0, MODE_NEW_RUN, status); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(chunk.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
    << "the chunk ended by itself";
  RequestChunkStop();
  ASSERT_EQ(chunk.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  chunk.get();
  EXPECT_TRUE(ChunkStopRequested());
  EXPECT_GT(s.step.gasEventCount, 400);
  EXPECT_LT(s.step.gasEventCount, 100000) << "a whole chunk makes a million events";
  const double energy = tables::resultTable[1][tables::RQ_MEAN_ENERGY];
  EXPECT_TRUE(std::isfinite(energy) && energy > 0.0) << energy;
}

} // namespace
} // namespace zolt::engine
