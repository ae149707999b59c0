//! \file Null-collision majorants, time-step limits and the initial particle ensemble.
#ifndef ZOLT_ENGINE_MAJORANTS_H
#define ZOLT_ENGINE_MAJORANTS_H

#include "engine/engine_state.h"
#include "engine/loaded_gas.h"
#include "engine/random_generators.h"

namespace zolt::engine {

// ---- Tunable limits ----------------------------------------------------------------------

//! [m2] Cross section of the nominal frequency N x sigma x maxSpeed that stands in for the
//! peak frequency of a gas with no collision frequency at any energy, so that every time
//! step stays finite.
constexpr double NOMINAL_CROSS_SECTION_M2 = 1e-20;

// ---- Functions ---------------------------------------------------------------------------

//! Factor (>= 1) that lifts the collision frequency at grid energy `energy` so that it bounds
//! the frequency between it and the next grid energy `nextEnergy` [eV].
double PeakFactor(double energy, double nextEnergy);

//! Five-percent rule: raises every v[first..last] to at least 5 % of their sum; returns the
//! sum after raising.
double RaiseToShareOfSum(double* v, int first, int last);

//! Builds the NullCollisionTable (majorant per target group and speed interval, and their
//! sums), groupPeakFrequency, totalPeakFrequency, stepSpan and largestStep from the tables of
//! the collision set-up. Every interval gets a finite, positive majorant.
void BuildMajorants(EngineState& s, const LoadedGas& gas);

//! timeQuantum and relaxationTime at the start of a run.
void SetInitialTimeConstants(EngineState& s);

//! Mode 1: draws the Maxwellian start velocities (and AC start phases) of particles Np down
//! to 1, puts them into ParticleStore entries 1..Np and sets electronTemperature.
void CreateInitialEnsemble(EngineState& s, RandomState& rng);

} // namespace zolt::engine

#endif
