// The relaxation count of whole runs: a beam run, which has no field power, relaxes; under a
// fast AC field the count follows the simulated time, whatever the size of the chunks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/chunk.h"
#include "engine_support.h"

namespace zolt::engine {
namespace {

using test::AddProcess;
using test::AddSpecies;
using test::ClearGas;
using test::PlainConditions;
using test::SimulateRun;

// An electron beam at 50 eV in a gas of elastic, excitation and beam processes; electrons
// below 2 eV are removed and injected anew.
TEST(RelaxationTest, BeamRunThatRanLongEnoughIsRelaxed)
{
  ClearGas();
  AddSpecies("Gas");
  AddProcess(tables::KIND_BEAM, 1, { { 0, 1e-21 }, { 1e4, 1e-21 } });
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 5e-20 }, { 10, 1.5e-19 }, { 1e4, 1e-20 } }, 0.0, 2e-5);
  AddProcess(
    tables::KIND_EXCITATION, 1, { { 0, 0 }, { 8, 0 }, { 20, 6e-21 }, { 1e4, 1e-21 } }, 8.0);
  tables::beamCutoffEnergy = 2.0;
  tables::RunConditions c = PlainConditions();
  c.electricFieldN = 50.0; // the injection energy [eV]
  c.particleCount = 200;
  c.minimumSimulatedTime = 20.0;
  const EngineState& s = SimulateRun(c, 1, 899, 998);
  const double* r = tables::resultTable[1];
  EXPECT_TRUE(std::isfinite(r[tables::RQ_RELAXATION_TIME_UNIT]))
    << r[tables::RQ_RELAXATION_TIME_UNIT];
  EXPECT_GT(r[tables::RQ_RELAXATION_TIME_COUNT], 10.0);
  // The relaxation time is some collision times and energy turnovers: between one collision
  // time and the time in which the beam's collisions alone take away the energy injected.
  const double tau = s.step.relaxationTime;
  const double collisionTime = 1.0 / (r[tables::RQ_COLLISION_FREQUENCY] * N_REF);
  EXPECT_GT(tau, collisionTime);
  EXPECT_LT(tau, 1e4 * collisionTime);
  EXPECT_EQ(r[tables::RQ_STATUS], double(tables::STATUS_OK))
    << "residue " << r[tables::RQ_POWER_RESIDUE];
  tables::beamCutoffEnergy = 0.0;
}

// At 1e20 rad/s the time quantum starts at one field period, far below a collision time. A
// cap of 10000 quanta lowered tau by orders of magnitude after the first step, and the count
// then claimed hundreds of relaxation times after two collisions per particle, or a tiny
// fraction of one a few steps later, as the chunk size decided.
TEST(RelaxationTest, FastAcFieldCountFollowsTheSimulatedTime)
{
  ClearGas();
  AddSpecies("A");
  AddProcess(tables::KIND_ELASTIC, 1, { { 0, 1e-19 }, { 1e4, 1e-19 } }, 0.0, 1e-5);
  tables::RunConditions c = PlainConditions();
  c.angularFrequencyN = 1e-3;
  tables::runCount = 1;
  tables::PutRunConditions(1, c);
  for (const double work : { 0.0005, 0.001, 0.002, 0.004 }) {
    SCOPED_TRACE(work);
    EngineState& s = test::FreshState();
    RandomState rng;
    SeedStandardUniform(rng, 5, 5 * 7919);
    std::int32_t status = 0;
    SimulateRunChunk(s, rng, 1, work, MODE_NEW_RUN, status);
    const double* r = tables::resultTable[1];
    // Each particle has had a few collisions: nothing has relaxed.
    EXPECT_LT(r[tables::RQ_RELAXATION_TIME_COUNT], 1.0);
    EXPECT_NE(r[tables::RQ_STATUS], double(tables::STATUS_OK));
  }
}

} // namespace
} // namespace zolt::engine
