/*
 * Supports the event tests with three helpers. One adds analytic processes, one prepares a started
 * run with event tables for single events, and one estimates ensemble ratios with their standard
 * error.
 */
#include "events_support.h"

#include <cmath>

#include "engine/chunk.h"
#include "engine/majorants.h"
#include "engine/sampling.h"
#include "engine_support.h"
#include "tables/collision_tables.h"

namespace zolt::engine::test {

int AddAnalyticProcess(int kind,
                       int species,
                       double A,
                       double B,
                       double threshold,
                       double massRatio)
{
  // The table is all zeros from 0 to 1e4 eV, so the analytic coefficients alone give the cross
  // section. The top energy of 1e99 leaves no energy above the table.
  const int k = AddProcess(kind, species, { { 0.0, 0.0 }, { 1e4, 0.0 } }, threshold, massRatio);
  tables::CollisionRecord& c = tables::collisions[k];
  c.analyticFlag = 1;
  c.analyticCoefficients[0] = A;
  c.analyticCoefficients[1] = B;
  c.analyticCoefficients[2] = 1.0; // cap C / sqrt(E) far above A E^B at every energy used
  c.tableMaxEnergy = 1e99;
  return k;
}

void SingleEventTest::PrepareRun(const tables::RunConditions& c)
{
  // Zero steps are set per chunk: the run is started but not stepped, and the tallies are opened
  // for one particle step.
  s = &FreshState();
  StartRun(*s, rng, c, 0);
  PrepareEventTables(*tab, *s, SharedGas(), tables::beamCutoffEnergy);
  BeginParticleStep(tab->tallies, s->flags.tallyCount);
}

void StartRun(EngineState& s, RandomState& rng, const tables::RunConditions& c, int steps, int seed)
{
  // The second seed is derived from the first: 12345 gives (12345, 24691).
  SeedStandardUniform(rng, seed, 2 * seed + 1);
  SetUpRun(s, c);
  ResetRunState(s);
  CreateInitialEnsemble(s, rng);
  FillPhaseConfigs(s);
  s.stepsPerChunk = steps;
}

Estimate EnsembleRatio(const EngineState& s,
                       const std::function<double(const double* A)>& numerator,
                       const std::function<double(const double* A)>& denominator)
{
  const int n = s.flags.particleCount;
  double sn = 0.0, sd = 0.0;
  for (int i = 1; i <= n; ++i) {
    sn += numerator(s.records[i].Tallies());
    sd += denominator(s.records[i].Tallies());
  }
  // The variance uses the residuals num - r den. Example with two particles, numerators 1 and 3
  // and denominators 1 and 1: r = 2, the residuals are -1 and 1, var = 2, and the error is sqrt(2
  // * 2 / 1) / 2 = 1.
  const double r = sn / sd;
  double var = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double d = numerator(s.records[i].Tallies()) - r * denominator(s.records[i].Tallies());
    var += d * d;
  }
  return { r, std::sqrt(var * n / (n - 1.0)) / std::abs(sd) };
}

} // namespace zolt::engine::test
