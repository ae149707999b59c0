//! \file Helpers of the engine tests: small collision sets built in the test, run conditions,
//! a fresh engine state and the run set-up.
#ifndef ZOLT_TESTS_ENGINE_ENGINE_SUPPORT_H
#define ZOLT_TESTS_ENGINE_ENGINE_SUPPORT_H

#include <string>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "tables/run_tables.h"

namespace zolt::engine::test {

//! Share of their work that whole-run tests do: under the sanitizers every event costs many
//! times more, and the runs are shortened.
#ifdef ZOLT_SANITIZED_BUILD
constexpr double WORK_SCALE = 0.25;
#else
constexpr double WORK_SCALE = 1.0;
#endif

using Table = std::vector<std::pair<double, double>>; //!< (energy eV, cross section m2)

//! Empties the collision and species tables; the particle becomes the electron.
void ClearGas();

//! Appends a species; returns its slot.
int AddSpecies(const std::string& name, int momentumFlag = 0);

//! Appends a process of `kind` for `species` with the table as given (no completion).
//! Returns its slot.
int AddProcess(int kind,
               int species,
               const Table& table,
               double threshold = 0.0,
               double massRatio = 0.0);

//! Conditions of a plain DC electron run: 100 Td, 300 K, isotropic models, no growth, 400
//! particles, 100 eV, 200 intervals, generator 13, all of the mixture in species 1.
tables::RunConditions PlainConditions();

//! A zeroed engine state for one test (static storage; reused within a test process).
EngineState& FreshState();

//! Decodes the conditions into s and runs the collision set-up and the majorants, as a
//! new-run call does (without reading the run table).
void SetUpRun(EngineState& s, const tables::RunConditions& c);

//! Stores c as run 1 (the only run) and simulates `calls` chunks of it on a fresh state, a
//! new-run call and then continue calls, with the generators seeded from (seed1, seed2).
EngineState& SimulateRun(const tables::RunConditions& c, int calls, int seed1, int seed2);

} // namespace zolt::engine::test

#endif
