//! \file Per-run collision tables: state weights, target groups, the merged energy grid and
//! N x cross sections on it.
#ifndef ZOLT_ENGINE_COLLISION_GRID_H
#define ZOLT_ENGINE_COLLISION_GRID_H

#include "engine/engine_state.h"
#include "engine/loaded_gas.h"

namespace zolt::engine {

// ---- Functions ---------------------------------------------------------------------------
// All read s.flags (decoded for the run) and write the set-up part of s.

//! Lower- and upper-state population weights of every process (Boltzmann and rotational
//! populations with superelastics), times the species' mole fraction.
void ComputeStateWeights(EngineState& s, const LoadedGas& gas);

//! speciesLastProcess, the target groups with their mass ratios and thermal speeds, and the
//! analytic frequency caps. Rewrites speciesMassRatio of every species that opens a group.
void BuildTargetGroups(EngineState& s, LoadedGas& gas);

//! Gathers and sorts every table energy (and, with superelastics, the energies shifted down by
//! the threshold), merges them into mergedEnergyGrid and fills nSigmaTable (and
//! nSigmaReverseTable) in one walk. Releases the previous run's grid first.
void BuildEnergyGrid(EngineState& s, const LoadedGas& gas);

//! Turns an effective (momentum-transfer) cross section into an elastic one by subtracting
//! the species' other processes, never below 0.
void ReduceEffectiveToElastic(EngineState& s, const LoadedGas& gas);

//! activeProcessRange from nSigmaTable: per grid interval, the processes with a non-zero
//! cross section at either end.
void FindActiveProcesses(EngineState& s);

//! The whole set-up of the collision tables, in order.
void SetUpCollisionTables(EngineState& s, LoadedGas& gas);

//! Textbook heapsort of a[1..n] ascending, in place (a[0] is not touched).
void HeapSort(double* a, int n);

} // namespace zolt::engine

#endif
