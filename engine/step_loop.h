//! \file The main loop of a chunk: stepsPerChunk time steps over every particle, each step a
//! sequence of free flights against the null-collision majorant ending in events, followed by
//! the per-step growth, relaxation and electron-electron updates.
#ifndef ZOLT_ENGINE_STEP_LOOP_H
#define ZOLT_ENGINE_STEP_LOOP_H

#include <cstdint>

#include "engine/collision_events.h"
#include "engine/engine_state.h"
#include "engine/loaded_gas.h"
#include "engine/random_generators.h"

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

//! Anomalies of one call (never raised as errors; the run goes on).
struct StepLoopCounters
{
  std::int64_t stalledSteps; //!< particle steps given up: no finite positive majorant
  bool skipped;              //!< steps left out: no usable step span, relaxation time or store
  bool stopped;              //!< ended early by a stop request or the deadline (chunk_stop.h)
};

// ---- Functions ---------------------------------------------------------------------------

//! Runs s.stepsPerChunk steps over particles 1..Np of s.records, with the tables of the last
//! set-up and the decoded conditions and sampling configuration of the current call
//! (s.flags, s.conditions, s.samplingConfig). Reads the shared beam cut-off energy.
//! SimulateRunChunk calls it once per call, after the set-up or reset of its mode, the step
//! count and FillPhaseConfigs, and before the transport results:
//!   RunSteps(s, rng, gas);
//! It writes the particle records, the store, s.step (tau, quantum, step span, event counts,
//! reliability), s.histograms, the growth and electron-electron state, runawayEvents and
//! dataExtrapolated. It ends early when a stop is due (chunk_stop.h): after a time step, after
//! a particle for a stop request, and within a long particle step.
StepLoopCounters RunSteps(EngineState& s, RandomState& rng, const LoadedGas& gas);

//! The same with the event tables given (tests; RunSteps uses the engine's own).
StepLoopCounters RunSteps(EngineState& s,
                          RandomState& rng,
                          const LoadedGas& gas,
                          EventTables& tab,
                          double beamCutoffEnergy);

} // namespace zolt::engine

#endif
