#include "engine/chunk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/collision_grid.h"
#include "engine/majorants.h"
#include "engine/result_storage.h"
#include "engine/step_loop.h"
#include "engine/transport_results.h"
#include "numerics/elementary.h"
#include "tables/truncation.h"

namespace zolt::engine {

EngineState engineState;

namespace {

bool AnyProcessOfKind(const LoadedGas& gas, std::int32_t kind)
{
  for (int k = 1; k <= gas.collisionCount; ++k)
    if (gas.collisions[k].collisionKind == kind)
      return true;
  return false;
}

// Mode 1 and 2 set-up: the tables of the run, then the reset of the run state, then (mode 1)
// the initial ensemble.
void SetUpNewRun(EngineState& s, RandomState& rng, LoadedGas& gas, std::int32_t mode)
{
  SetUpRunTables(s, gas);
  ResetRunState(s);
  if (mode == MODE_NEW_RUN)
    CreateInitialEnsemble(s, rng);
  s.runStarted = true;
}

} // namespace

void DecodeRunConditions(const LoadedGas& gas, const tables::RunConditions& c, EngineFlags& f)
{
  // Flags and clamps.
  f.acField = std::abs(c.angularFrequencyN) > FLAG_THRESHOLD;
  f.magneticField = std::abs(c.magneticFieldN) > FLAG_THRESHOLD;
  const double angle = c.fieldAngle * PI / 180.0;
  f.sinAngle = numerics::Sin(angle);
  f.cosAngle = numerics::Cos(angle);
  if (std::abs(f.cosAngle) < COSINE_CUT)
    f.cosAngle = 0.0;
  f.parallelComponent = c.alignTWithB != 1 && std::abs(f.cosAngle) > FLAG_THRESHOLD;
  f.alignedOblique = c.alignTWithB == 1 && f.magneticField && std::abs(f.cosAngle) > FLAG_THRESHOLD;
  f.elasticModel = c.angularScatteringModel / 10;
  f.inelasticModel = c.angularScatteringModel % 10;
  // Without screening (a screening energy of 0, or no number) the screened-Coulomb ratio of the
  // total to the momentum-transfer cross section is infinite, and below the smallest usable
  // screening it is beyond what the simulation can follow. Elastic collisions then scatter
  // isotropically with the momentum-transfer cross section: the same mean momentum and energy
  // transfer, and no infinite or undefined frequency.
  if (f.elasticModel == 2 && !tables::CoulombScreeningUsable(c.screeningEnergy))
    f.elasticModel = 1;
  // The majorant table and a run's EdfTable slot hold 1000 intervals.
  f.intervalCount = std::min(c.velocityIntervals, MAX_TABLE_INTERVALS);

  // Particle count: at least one particle, so that no per-particle quotient divides by 0.
  int np = std::min(c.particleCount, MAX_PARTICLES);
  if (f.acField)
    np = std::min(np, MAX_AC_PARTICLES);
  f.particleCount = std::max(np, 1);
  f.recordCount = f.acField ? 2 * f.particleCount : f.particleCount;

  // Speeds and acceleration.
  f.particleMass = gas.particleMass;
  f.particleCharge = gas.particleCharge;
  f.speedPerRootEnergy = std::sqrt(TWO_E_C / gas.particleMass);
  f.chargeSign = gas.particleCharge < 0.0 ? -1.0 : 1.0;
  f.coulombDensity = c.ionizationDegree * N_REF;
  f.a = gas.particleCharge * ACCELERATION_PER_TD * c.electricFieldN / gas.particleMass;
  if (f.acField)
    f.a = f.a * SQRT_2;
  if (f.alignedOblique) {
    f.aL = f.sinAngle * f.a;
    f.aT = f.cosAngle * f.a;
  } else {
    f.aL = f.a;
    f.aT = 0.0;
  }

  // Cyclotron frequency per N; a negative entry is the cyclotron frequency per N itself.
  double omegaCPerN = 0.0;
  if (c.magneticFieldN > 0.0)
    omegaCPerN = CYCLOTRON_PER_HX * c.magneticFieldN * gas.particleCharge / gas.particleMass;
  else if (c.magneticFieldN < 0.0)
    omegaCPerN = f.chargeSign * std::abs(c.magneticFieldN);

  // Temperatures.
  f.kTgas = c.gasTemperature * BOLTZMANN_J_PER_K / ELEMENTARY_CHARGE_C;
  f.kTexc = c.excitationTemperature * BOLTZMANN_J_PER_K / ELEMENTARY_CHARGE_C;
  f.isElectron = gas.particleMass < tables::ELECTRON_MASS_LIMIT_KG;
  f.superelastics =
    AnyProcessOfKind(gas, tables::KIND_DEEXCITATION) || (f.isElectron && f.kTexc > 0.0);

  // Growth model: 3 ("Growth not included") becomes none; other values pass as they are.
  f.growthMode = c.growthModel == 3 ? std::int32_t(GROWTH_NONE) : c.growthModel;
  if (f.growthMode == GROWTH_SPATIAL && f.magneticField)
    f.growthMode = GROWTH_TEMPORAL;

  // Beam: no field, and spatial growth becomes temporal.
  f.beamProcess = 0;
  for (int k = 1; k <= gas.collisionCount; ++k)
    if (gas.collisions[k].collisionKind == tables::KIND_BEAM)
      f.beamProcess = k;
  f.beamMode = f.beamProcess > 0;
  f.reversedField = c.electricFieldN < 0.0 && !f.beamMode;
  if (f.beamMode) {
    f.aL = 0.0;
    f.aT = 0.0;
    if (f.growthMode == GROWTH_SPATIAL)
      f.growthMode = GROWTH_TEMPORAL;
  }

  f.omega = c.angularFrequencyN * N_REF;
  f.omegaC = omegaCPerN * N_REF;
  if (f.acField && f.growthMode == GROWTH_SPATIAL)
    f.growthMode = GROWTH_TEMPORAL;
  if (gas.particleMass > tables::ELECTRON_MASS_LIMIT_KG)
    f.growthMode = GROWTH_NONE;

  for (int s = 0; s <= tables::MAX_SPECIES; ++s)
    f.runMoleFractions[s] = 0.0;
  for (int s = 1; s <= gas.speciesCount; ++s) {
    const double x = c.moleFraction[s];
    f.runMoleFractions[s] = x > FRACTION_FLOOR ? x : FRACTION_FLOOR;
  }

  // A maximum energy of 0 or below (or not a number) gives no speed range: use the cap.
  f.maximumEnergy =
    c.maximumEnergy > 0.0 ? std::min(c.maximumEnergy, ENERGY_CAP_EV) : ENERGY_CAP_EV;
  f.maxSpeed = std::sqrt(f.maximumEnergy) * f.speedPerRootEnergy;
  f.fineSpeedBin = f.maxSpeed / FINE_EDF_BINS;
  f.tallyCount = TallyCount(gas.collisionCount, gas.speciesCount);
}

std::int32_t StepsPerChunk(double workFactor, std::int32_t particleCount)
{
  const double perParticle = 1e6 * workFactor / double(float(particleCount)) / 1.0;
  const std::int32_t steps = tables::TruncateToInt32(perParticle);
  if (steps >= std::numeric_limits<std::int32_t>::max() - 1)
    return std::numeric_limits<std::int32_t>::max() - 1;
  return std::max(steps + 1, 0);
}

std::int32_t BeamStoreCount(const LoadedGas& gas,
                            std::int32_t particleCount,
                            double injectionEnergy)
{
  double largestThreshold = 0.0;
  for (int k = 1; k <= gas.collisionCount; ++k)
    largestThreshold = std::max(largestThreshold, gas.collisions[k].thresholdEnergy);
  // Computed in double first, so that a zero threshold or a huge energy saturates at the
  // limit instead of overflowing the conversion.
  const double entries = double(particleCount) * injectionEnergy / largestThreshold;
  if (!(entries < double(STORE_COUNT_LIMIT)))
    return std::isnan(entries) ? 1 : STORE_COUNT_LIMIT;
  return std::min(tables::TruncateToInt32(entries) + 1, STORE_COUNT_LIMIT);
}

void EnsureParticleStore(EngineState& s)
{
  if (s.particleStore.empty())
    s.particleStore.assign(std::size_t(STORE_ENTRIES) * STORE_WORDS, 0.0);
}

void SetUpRunTables(EngineState& s, LoadedGas& gas)
{
  SetUpCollisionTables(s, gas);
  CopyProcessData(s, gas);
  BuildMajorants(s, gas);
  SetInitialTimeConstants(s);
}

void CopyProcessData(EngineState& s, const LoadedGas& gas)
{
  s.setUpCollisionCount = gas.collisionCount;
  s.setUpSpeciesCount = gas.speciesCount;
  s.setUpSuperelastics = s.flags.superelastics;
  for (int k = 1; k <= gas.collisionCount; ++k) {
    const tables::CollisionRecord& c = gas.collisions[k];
    s.processKind[k] = c.collisionKind;
    s.processSpecies[k] = c.collisionSpecies;
    s.thresholdEnergy[k] = c.thresholdEnergy;
  }
  for (int sp = 1; sp <= gas.speciesCount; ++sp)
    s.speciesMomentumFlag[sp] = gas.species[sp].speciesMomentumFlag;
  FillProcessGrowthWeights(
    s.processKind, s.lowerStateWeight, gas.collisionCount, s.processGrowthWeight);
}

void ResetRunState(EngineState& s)
{
  const EngineFlags& f = s.flags;
  ResetRecordsForNewRun(s.records, f.recordCount, f.tallyCount);
  s.storeTop = 1;
  s.storeCount = 1;
  ClearHistograms(s.histograms);
  s.batches.running = false;
  ResetStepState(s.step, s.step.relaxationTime, s.step.timeQuantum, s.step.stepSpan);
  s.netGrowthRate = 0.0;
  s.spatialGrowthCoefficient = 0.0;
  s.growthChannelFrequency = 0.0;
  s.eeCollisionFrequency = 0.0;
  s.pendingSecondaries = 0;
  s.largestLongitudinalSpeed = f.maxSpeed;
  s.electronTemperature = 0.0;
  s.runawayEvents = 0;
  s.dataExtrapolated = 0;
  s.majorantExceededEvents = 0;
  s.largestMajorantExcess = 0.0;
  s.sstMode = f.growthMode == GROWTH_SPATIAL;
  s.highOrderSums = (f.growthMode != GROWTH_SPATIAL && !f.magneticField && !f.acField) ? -1 : 0;
}

void ResetStatistics(EngineState& s)
{
  ClearHistograms(s.histograms);
  ResetTallies(s.records, s.flags.recordCount, s.flags.tallyCount);
  s.batches.running = false;
}

void FillPhaseConfigs(EngineState& s)
{
  const EngineFlags& f = s.flags;
  const tables::RunConditions& c = s.conditions;
  SamplingConfig& sc = s.samplingConfig;
  sc.acField = f.acField;
  sc.magneticField = f.magneticField;
  sc.oblique = f.parallelComponent || f.alignedOblique;
  sc.highOrderSums = s.highOrderSums != 0;
  sc.growthMode = f.growthMode;
  sc.processCount = s.setUpCollisionCount;
  sc.tallyCount = f.tallyCount;
  sc.histograms = c.velocityIntervals > 0;
  sc.maxSpeed = f.maxSpeed;
  sc.fineSpeedBin = f.fineSpeedBin;
  sc.processGrowthWeight = s.processGrowthWeight;
  sc.particleCount = f.particleCount;
  sc.aL = f.aL;
  sc.aT = f.aT;
  sc.omega = f.omega;
  sc.beamMode = f.beamMode;
  // A multiplier that is not positive asks for no relaxation time at all: the time quantum
  // would halve at every step without end, and with it the sampling window, until a single
  // flight is cut into more windows than any step can get through. Such a run uses the
  // program's default multiplier.
  sc.relaxationMultiplier =
    c.relaxationMultiplier > 0.0 ? c.relaxationMultiplier : DEFAULT_RELAXATION_MULTIPLIER;
  PrepareSamplingConfig(sc);

  ResultConfig& rc = s.resultConfig;
  rc.acField = f.acField;
  rc.magneticField = f.magneticField;
  rc.parallelComponent = f.parallelComponent;
  rc.alignedOblique = f.alignedOblique;
  rc.highOrderSums = s.highOrderSums != 0;
  rc.superelastics = f.superelastics;
  rc.beamMode = f.beamMode;
  rc.growthMode = f.growthMode;
  rc.beamProcess = f.beamProcess;
  rc.chargeSign = f.chargeSign;
  rc.aL = f.aL;
  rc.aT = f.aT;
  rc.particleMass = f.particleMass;
  rc.electricFieldN = c.electricFieldN;
  rc.particleCount = f.particleCount;
  rc.processCount = s.setUpCollisionCount;
  rc.speciesCount = s.setUpSpeciesCount;
  rc.processKind = s.processKind;
  rc.processSpecies = s.processSpecies;
  rc.thresholdEnergy = s.thresholdEnergy;
  rc.upperStateWeight = s.upperStateWeight;
  rc.speciesMomentumFlag = s.speciesMomentumFlag;
  rc.moleFraction = f.runMoleFractions;
}

void SimulateRunChunk(EngineState& s,
                      RandomState& rng,
                      std::int32_t runIndex,
                      double workFactor,
                      std::int32_t mode,
                      std::int32_t& status)
{
  status = 0;
  EnsureParticleStore(s);
  if (runIndex < 1 || runIndex > tables::MAX_RUNS)
    return;

  const bool newRun = mode == MODE_NEW_RUN || mode == MODE_NEW_RUN_KEEP_VELOCITIES;
  LoadedGas gas = SharedGas();
  // A continue (or reset) without any earlier set-up has no ensemble to advance; a set-up
  // needs at least one loaded process.
  if (!newRun && !s.runStarted)
    return;
  if (newRun && (gas.collisionCount < 1 || gas.speciesCount < 1))
    return;

  s.runIndex = runIndex;
  s.conditions = tables::RunConditions{};
  tables::GetRunConditions(runIndex, s.conditions);
  DecodeRunConditions(gas, s.conditions, s.flags);
  if (!newRun) {
    // The tables, weights and records are those of the set-up: a continue call under
    // conditions that would switch superelastic collisions, or processes loaded since,
    // must not reach tables that were never built.
    s.flags.superelastics = s.setUpSuperelastics;
    s.flags.tallyCount = TallyCount(s.setUpCollisionCount, s.setUpSpeciesCount);
  }
  if (s.flags.beamMode)
    s.storeCount = BeamStoreCount(gas, s.flags.particleCount, s.conditions.electricFieldN);
  else
    tables::beamCutoffEnergy = 0.0;

  if (newRun)
    SetUpNewRun(s, rng, gas, mode);
  else if (mode == MODE_RESET_STATISTICS)
    ResetStatistics(s);

  s.stepsPerChunk = StepsPerChunk(workFactor, s.flags.particleCount);
  FillPhaseConfigs(s);

  RunSteps(s, rng, gas);

  // Results from the run's cumulative tallies, after every call.
  ComputeTallyStatistics(s.records, s.resultConfig, s.statistics);
  ApplyBatchErrors(s.batches, s.resultConfig, s.statistics);
  ComputeResultQuantities(s.statistics, s.resultConfig, s.step, s.transport);
  ComputeRateCoefficients(s.statistics, s.resultConfig, s.transport);
  // The spatial growth coefficient of the last step carries into the next chunk as it is: a
  // value of the chunk end's own would make each chunk's first step grow the swarm otherwise.
  s.netGrowthRate = s.transport.netGrowthRate;
  ComputeDistributionFunctions(s.histograms,
                               s.flags.intervalCount,
                               s.flags.fineSpeedBin,
                               s.flags.particleMass,
                               s.distributions);
  const ResultSlot slot = RunResultSlot(runIndex);
  StoreRunResults(slot,
                  s.transport,
                  s.distributions,
                  s.flags.acField,
                  s.setUpCollisionCount,
                  s.setUpSpeciesCount);
  const StatusInputs inputs{ s.dataExtrapolated,    s.step.unreliableErrorBars,
                             s.runawayEvents,       s.conditions.minimumSimulatedTime,
                             s.flags.particleCount, s.majorantExceededEvents };
  DetermineRunStatus(slot, s.transport, inputs, status);
}

void SimulateRunChunk(std::int32_t runIndex,
                      double workFactor,
                      std::int32_t mode,
                      std::int32_t& status)
{
  SimulateRunChunk(engineState, programRandom, runIndex, workFactor, mode, status);
}

} // namespace zolt::engine
