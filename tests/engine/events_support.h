//! \file Helpers of the motion, event, growth and step-loop tests: analytic model gases, a
//! started run, and ensemble means with their standard errors.
#ifndef ZOLT_TESTS_ENGINE_EVENTS_SUPPORT_H
#define ZOLT_TESTS_ENGINE_EVENTS_SUPPORT_H

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/collision_events.h"
#include "engine/engine_state.h"
#include "engine/random_generators.h"
#include "tables/run_tables.h"

namespace zolt::engine::test {

//! Appends a process with the analytic cross section sigma = A E^B [m2] (no cap) and a
//! zero table; returns its slot.
int AddAnalyticProcess(int kind,
                       int species,
                       double A,
                       double B,
                       double threshold = 0.0,
                       double massRatio = 0.0);

//! A new run on s as a mode-1 call prepares it (set-up, reset, initial ensemble, phase
//! configurations), ready for `steps` time steps. The generator is seeded from `seed`.
void StartRun(EngineState& s,
              RandomState& rng,
              const tables::RunConditions& c,
              int steps,
              int seed = 12345);

//! A run on the gas loaded in the tables, ready for single events of particle 1.
struct SingleEventTest : ::testing::Test
{
  EngineState* s = nullptr;
  RandomState rng;
  std::unique_ptr<EventTables> tab = std::make_unique<EventTables>();

  void PrepareRun(const tables::RunConditions& c);
  EventContext Context() { return EventContext{ *s, rng, *tab, tab->tallies, 1 }; }
};

//! Ensemble ratio sum(num) / sum(den) over particles 1..Np with the standard error of a ratio
//! of means over independent particles.
struct Estimate
{
  double value;
  double error;
};
Estimate EnsembleRatio(const EngineState& s,
                       const std::function<double(const double* A)>& numerator,
                       const std::function<double(const double* A)>& denominator);

} // namespace zolt::engine::test

#endif
