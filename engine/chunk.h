//! \file SimulateRunChunk, the engine's entry point, with the decoding of a run's conditions.
#ifndef ZOLT_ENGINE_CHUNK_H
#define ZOLT_ENGINE_CHUNK_H

#include <cstdint>

#include "engine/engine_state.h"
#include "engine/loaded_gas.h"
#include "engine/random_generators.h"
#include "tables/run_tables.h"

namespace zolt::engine {

// ---- Functions ---------------------------------------------------------------------------

//! Simulates one chunk of run `runIndex` (1..1003) on the program's engine and generators.
//! \param workFactor scales the number of time steps (the driver passes 1.0)
//! \param mode 1 new run, 2 new run keeping the velocities, 3 statistics reset, else continue
//! \param status set to 0 at the start; the run's final status code at the end
void SimulateRunChunk(std::int32_t runIndex,
                      double workFactor,
                      std::int32_t mode,
                      std::int32_t& status);

//! The same on a given engine state and generator state (tests use their own instances).
void SimulateRunChunk(EngineState& s,
                      RandomState& rng,
                      std::int32_t runIndex,
                      double workFactor,
                      std::int32_t mode,
                      std::int32_t& status);

//! Decodes the conditions of a run into the engine's flags, using the loaded collision
//! tables and the simulated particle's mass and charge. Changes nothing else.
void DecodeRunConditions(const LoadedGas& gas, const tables::RunConditions& c, EngineFlags& f);

//! Time steps of one call: int(1e6 x workFactor / float(Np)) + 1, at least 0.
std::int32_t StepsPerChunk(double workFactor, std::int32_t particleCount);

//! Usable store entries in beam mode: min(int(Np x injection energy / largest threshold) + 1,
//! 10000).
std::int32_t BeamStoreCount(const LoadedGas& gas,
                            std::int32_t particleCount,
                            double injectionEnergy);

//! Allocates the particle store ring at the first use of a state.
void EnsureParticleStore(EngineState& s);

//! The tables of a new run, after its conditions are decoded into s.flags: collision tables,
//! process data, majorants and initial time constants, in that order.
void SetUpRunTables(EngineState& s, LoadedGas& gas);

//! Copies kind, species and threshold of every loaded process (and each species' momentum
//! flag) into the state at a new-run set-up, with the growth weights of the state weights.
void CopyProcessData(EngineState& s, const LoadedGas& gas);

//! The reset of a new run, after the majorants: particle records (velocities kept), store
//! ring, histograms, step state (keeping the set-up's time constants), growth and outcome.
void ResetRunState(EngineState& s);

//! Mode 3: the fine histograms and the tally sums of the records in use set to 0.
void ResetStatistics(EngineState& s);

//! Fills samplingConfig and resultConfig from the decoded flags and the set-up copies.
void FillPhaseConfigs(EngineState& s);

} // namespace zolt::engine

#endif
