/*
 * Builds small gases directly in the global species and collision tables, gives plain electron run
 * conditions, and hands out one reused engine state. A test calls ClearGas first, then AddSpecies
 * and AddProcess, whose returned slots count up from 1. SetUpRun then takes the shared gas through
 * the run set-up, and SimulateRun goes on to simulate whole chunks.
 */
#include "engine_support.h"

#include <new>

#include "engine/chunk.h"
#include "tables/collision_tables.h"

namespace zolt::engine::test {

namespace {

// Static storage starts it zeroed. After the first call, FreshState rebuilds it in place, so a
// reference kept from an earlier call then sees the new state.
EngineState testState; // zero in .bss until first written

} // namespace

void ClearGas()
{
  tables::collisionCount = 0;
  tables::speciesCount = 0;
  tables::particleMass = tables::ELECTRON_MASS_KG;
  tables::particleCharge = -1.0;
  tables::beamCutoffEnergy = 0.0;
}

int AddSpecies(const std::string& name, int momentumFlag)
{
  const int s = ++tables::speciesCount;
  tables::SpeciesRecord& r = tables::species[s];
  r.speciesName.Assign(name);
  r.speciesMomentumFlag = momentumFlag;
  r.speciesNotes.Blank();
  r.speciesMassRatio = 0.0;
  r.rotLevelCount = 0;
  return s;
}

// The tables are 1-based: pair j of the given table goes to slot j + 1. The lower level sits at 0
// eV and the upper level at the threshold, so the level gap equals the threshold. Both statistical
// weights are 1.
int AddProcess(int kind, int species, const Table& table, double threshold, double massRatio)
{
  const int k = ++tables::collisionCount;
  tables::CollisionRecord& c = tables::collisions[k];
  c.collisionKind = kind;
  c.collisionSpecies = species;
  c.lowerLevelEnergy = 0.0;
  c.upperLevelEnergy = threshold;
  c.thresholdEnergy = threshold;
  c.massRatio = massRatio;
  c.lowerStatWeight = 1.0;
  c.upperStatWeight = 1.0;
  c.energyLossFraction = 0.0;
  c.analyticFlag = 0;
  c.analyticCoefficients[0] = c.analyticCoefficients[1] = c.analyticCoefficients[2] = 0.0;
  c.tablePointCount = int(table.size());
  for (std::size_t j = 0; j < table.size(); ++j) {
    c.tableEnergy[j + 1] = table[j].first;
    c.tableCrossSection[j + 1] = table[j].second;
  }
  // An empty table records -1 as its top energy.
  c.tableMaxEnergy = table.empty() ? -1.0 : table.back().first;
  return k;
}

tables::RunConditions PlainConditions()
{
  tables::RunConditions c{};
  c.electricFieldN = 100.0;
  c.gasTemperature = 300.0;
  c.screeningEnergy = 0.0;
  c.angularScatteringModel = 11;
  c.energySharingModel = 1;
  c.growthModel = 3;
  c.particleCount = 400;
  c.relaxationMultiplier = 1.0;
  c.minimumSimulatedTime = 10.0;
  c.maximumEnergy = 100.0;
  c.velocityIntervals = 200;
  c.randomGenerator = 13;
  c.moleFraction[1] = 1.0;
  return c;
}

EngineState& FreshState()
{
  // The first call skips the rebuild because the zeroed static state is still untouched.
  static bool used = false;
  if (used) {
    testState.~EngineState();
    new (&testState) EngineState();
  }
  used = true;
  return testState;
}

EngineState& SimulateRun(const tables::RunConditions& c, int calls, int seed1, int seed2)
{
  tables::runCount = 1;
  tables::PutRunConditions(1, c);
  EngineState& s = FreshState();
  RandomState rng;
  SeedStandardUniform(rng, seed1, seed2);
  std::int32_t status = 0;
  for (int k = 0; k < calls; ++k)
    SimulateRunChunk(s, rng, 1, 1.0, k == 0 ? MODE_NEW_RUN : MODE_CONTINUE, status);
  return s;
}

void SetUpRun(EngineState& s, const tables::RunConditions& c)
{
  // Ensures the particle store, stores the conditions in s, decodes them into s.flags, and only
  // then runs the table set-up on the same state.
  LoadedGas gas = SharedGas();
  EnsureParticleStore(s);
  s.conditions = c;
  DecodeRunConditions(gas, c, s.flags);
  SetUpRunTables(s, gas);
}

} // namespace zolt::engine::test
