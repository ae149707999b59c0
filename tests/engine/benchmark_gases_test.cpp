// Physics of the whole chunk against the benchmark model gases: published swarm values [P]
// and exact results of the model [A] from ../shared/data/benchmarks/README.md. Each value must
// agree within four of the engine's own standard errors plus the reference's precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "collisions/cross_section_reader.h"
#include "engine/chunk.h"
#include "engine/random_generators.h"
#include "engine_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::engine {
namespace {

// Under the sanitizers the runs are shortened (test::WORK_SCALE), and their larger standard
// errors widen the bounds with them.
using test::WORK_SCALE;

constexpr double STANDARD_ERRORS = 4.0;

const std::string BENCHMARK_DIR = std::string(ZOLT_SHARED_DATA_DIR) + "/benchmarks/";

// Prefix of the recorded results of the current case.
std::string caseLabel;

// Loads species `name` of a benchmark file with the program's reader into an empty collision
// table. Returns false when the file is absent.
bool LoadBenchmarkGas(const std::string& file, const std::string& name)
{
  caseLabel.clear();
  const std::string path = BENCHMARK_DIR + file;
  if (std::FILE* probe = std::fopen(path.c_str(), "r"))
    std::fclose(probe);
  else
    return false;
  test::ClearGas();
  tables::speciesCount = 1;
  tables::species[1].speciesName.Assign(name);
  tables::species[1].speciesNotes.Blank();
  tables::species[1].rotLevelCount = 0;
  tables::crossSectionFileName.Assign(path);
  EXPECT_EQ(collisions::LoadSpeciesCollisions(1, name), collisions::LOAD_OK) << path;
  return tables::collisionCount > 0;
}

// The settings' default run at 1 Td and 0 K, with all of the mixture in species 1.
tables::RunConditions BenchmarkConditions()
{
  const double loadedParticleMass = tables::particleMass;
  tables::SetDefaultSettings();
  tables::particleMass = loadedParticleMass;
  tables::RunConditions c{};
  tables::GetRunConditions(1, c);
  c.electricFieldN = 1.0;
  c.gasTemperature = 0.0;
  for (double& fraction : c.moleFraction)
    fraction = 0.0;
  c.moleFraction[1] = 1.0;
  return c;
}

// The stored results of run 1 after a new run and its continuation: `warmUp` chunks whose
// statistics are then dropped (a statistics reset), so that a slowly relaxing start does not
// bias the results, and `chunks` further chunks (fewer under the sanitizers).
struct RunResults
{
  std::int32_t status = 0;
  double value(int q) const { return tables::resultTable[1][q]; }
  double error(int q) const { return tables::resultTable[1][q + tables::ERROR_OFFSET]; }
  double rate(int p) const { return tables::rateCoefficients[1][p][1]; }
  double rateError(int p) const { return tables::rateCoefficients[1][p][2]; }
};

RunResults Simulate(const tables::RunConditions& c, int chunks, int warmUp = 0)
{
  tables::runCount = 1;
  tables::PutRunConditions(1, c);
  EngineState& s = test::FreshState();
  RandomState rng;
  SeedStandardUniform(rng, 20231, 7919);
  const int n = std::max(2, int(std::lround(chunks * WORK_SCALE)));
  RunResults r;
  for (int k = 0; k < warmUp + n; ++k) {
    const std::int32_t mode =
      k == 0 ? MODE_NEW_RUN : (k == warmUp ? MODE_RESET_STATISTICS : MODE_CONTINUE);
    SimulateRunChunk(s, rng, 1, 1.0, mode, r.status);
  }
  return r;
}

// |value - reference| within four standard errors plus the reference's relative precision.
// Four standard errors must also stay below `sharpness` of the reference (more in the
// shortened sanitizer runs), so that an error bar gone wide cannot pass anything.

void ExpectAgrees(const char* what,
                  double value,
                  double error,
                  double reference,
                  double precision,
                  double sharpness)
{
  const double bound = STANDARD_ERRORS * error + precision * std::abs(reference);
  char line[200];
  std::snprintf(line, sizeof line, "%.6g +- %.3g (reference %.6g)", value, error, reference);
  ::testing::Test::RecordProperty(caseLabel + what, line);
  EXPECT_TRUE(std::isfinite(value) && std::isfinite(error) && error >= 0.0) << what << " " << line;
  EXPECT_LE(std::abs(value - reference), bound) << what << ": " << line;
  EXPECT_LT(STANDARD_ERRORS * error, sharpness / std::sqrt(WORK_SCALE) * std::abs(reference))
    << what << ": error bar too wide, " << line;
}

// Precision of the references: exact results of a model hold to O(m/M) (and the reduced
// mass); independent published codes scatter by about 1 % in energy and drift and by 2-3 % in
// diffusion and bulk values.
constexpr double EXACT = 2e-3;
constexpr double PUBLISHED = 0.01;
constexpr double PUBLISHED_DIFFUSION = 0.03;

#define REQUIRE_BENCHMARK(file, species)                                                           \
  if (!LoadBenchmarkGas(file, species))                                                            \
  GTEST_SKIP() << "benchmark data not found: " << BENCHMARK_DIR << file

// Drift velocity [m/s] from a mobility x N quantity [1/m/V/s] of a run at E/N [Td].
double Drift(double mobilityN, double en)
{
  return mobilityN * en / 1e21;
}

// Reid ramp, published values (multi-term Boltzmann, MultiBolt; Table 1).
TEST(BenchmarkGasTest, ReidRampDc)
{
  REQUIRE_BENCHMARK("model_reid_ramp.txt", "ReidRamp");
  tables::RunConditions c = BenchmarkConditions();
  struct Case
  {
    double en;
    double energy, drift, transverse, longitudinal;
  };
  for (const Case& k : { Case{ 24.0, 0.40922, 8.8522e4, 1.137e24, 0.4601e24 },
                         Case{ 1.0, 0.1014, 1.272e4, 0.9746e24, 0.7593e24 } }) {
    SCOPED_TRACE(k.en);
    caseLabel = std::to_string(int(k.en)) + " Td: ";
    c.electricFieldN = k.en;
    const RunResults r = Simulate(c, 6);
    EXPECT_EQ(r.status, 0);
    ExpectAgrees("<eps>", r.value(1), r.error(1), k.energy, PUBLISHED, 0.02);
    ExpectAgrees("W", -r.value(2), r.error(2), k.drift, PUBLISHED, 0.05);
    ExpectAgrees("N D_T", r.value(21), r.error(21), k.transverse, PUBLISHED_DIFFUSION, 0.12);
    ExpectAgrees("N D_L", r.value(20), r.error(20), k.longitudinal, PUBLISHED_DIFFUSION, 0.15);
    // Conservative: bulk drift and diffusion equal the flux ones; the power balances.
    ExpectAgrees(
      "W bulk", Drift(r.value(17), k.en), Drift(r.error(17), k.en), k.drift, PUBLISHED, 0.05);
    ExpectAgrees("N D_L bulk", r.value(29), r.error(29), k.longitudinal, PUBLISHED_DIFFUSION, 0.15);
    EXPECT_LT(std::abs(r.value(51)), STANDARD_ERRORS * r.error(51) + 0.1);
  }
}

// The Maxwell model has a constant collision frequency: the drift is exact whatever the
// distribution, the mean energy follows Wannier's relation. Its energy relaxes slowly
// (m/M = 1.4e-4): few particles, followed deep in time, after a warm-up chunk.
TEST(BenchmarkGasTest, MaxwellModelDcExact)
{
  REQUIRE_BENCHMARK("model_maxwell_5.txt", "Maxwell");
  tables::RunConditions c = BenchmarkConditions();
  c.particleCount = 64;
  struct Case
  {
    double temperature;
    double energy, diffusion;
  };
  for (const Case& k : { Case{ 0.0, 0.72926, 2.8831e24 }, Case{ 293.0, 0.76713, 3.0328e24 } }) {
    SCOPED_TRACE(k.temperature);
    caseLabel = std::to_string(int(k.temperature)) + " K: ";
    c.gasTemperature = k.temperature;
    const RunResults r = Simulate(c, 7, 1);
    ExpectAgrees("W", -r.value(2), r.error(2), 5931.0, EXACT, 0.2);
    ExpectAgrees("<eps>", r.value(1), r.error(1), k.energy, EXACT, 0.2);
    ExpectAgrees("N D_T", r.value(21), r.error(21), k.diffusion, EXACT, 0.5);
  }
}

TEST(BenchmarkGasTest, MaxwellModelInCrossedFields)
{
  REQUIRE_BENCHMARK("model_maxwell_6.txt", "Maxwell");
  // E along L, B along T: the drift splits into W_E along L and W_ExB along X; diffusion
  // along B is unhindered, across it reduced, with a Hall part.
  tables::RunConditions c = BenchmarkConditions();
  c.gasTemperature = 293.0;
  c.magneticFieldN = 100.0;
  c.fieldAngle = 90.0;
  c.particleCount = 64;
  const RunResults r = Simulate(c, 9, 1);
  ExpectAgrees("W_E", -r.value(2), r.error(2), 3972.2, EXACT, 0.2);
  ExpectAgrees("W_ExB", std::abs(r.value(4)), r.error(4), 1963.2, EXACT, 0.4);
  ExpectAgrees("<eps>", r.value(1), r.error(1), 0.44488, EXACT, 0.2);
  ExpectAgrees("N D along B", r.value(21), r.error(21), 1.4657e24, EXACT, 0.6);
  ExpectAgrees("N D_perp X", r.value(22), r.error(22), 1.1779e24, EXACT, 0.6);
}

TEST(BenchmarkGasTest, MaxwellModelInAnAcField)
{
  REQUIRE_BENCHMARK("model_maxwell_5.txt", "Maxwell");
  // E(t) = sqrt(2) E_rms cos(wt), w/N = 1e-14: the complex mobility N e / (m (nu + i w)),
  // whose imaginary part is the drift's lag behind the field.
  tables::RunConditions c = BenchmarkConditions();
  c.angularFrequencyN = 1e-14;
  c.particleCount = 64;
  const RunResults r = Simulate(c, 8, 1);
  ExpectAgrees("Re K N", r.value(11), r.error(11), 5.3254e24, EXACT, 0.2);
  ExpectAgrees("Im K N", r.value(14), r.error(14), 1.7958e24, EXACT, 0.45);
  ExpectAgrees("cycle mean <eps>", r.value(1), r.error(1), 0.65471, EXACT, 0.2);
}

// One compared quantity of the temporal-growth runs: result `index` as stored, negated (the
// flux drift runs against the field) or turned from the bulk mobility into the bulk drift.
struct Quantity
{
  enum Form
  {
    AS_STORED,
    NEGATED,
    BULK_DRIFT,
  };
  int index;
  Form form;
};

struct Expected
{
  const char* label;
  Quantity quantity;
  double reference, precision, sharpness;
};

// Lucas-Saelee at 10 Td with temporal growth: the run must end with status 0 and every row
// agree with its reference.
void ExpectLucasSaeleeTemporalGrowth(std::initializer_list<Expected> rows)
{
  constexpr double EN = 10.0;
  tables::RunConditions c = BenchmarkConditions();
  c.electricFieldN = EN;
  c.growthModel = 1;
  // The bulk values divide each particle's growth sums by its own weight; that ratio settles
  // only over a long time per particle, which few particles reach soonest.
  c.particleCount = 100;
  const RunResults r = Simulate(c, 6);
  EXPECT_EQ(r.status, 0);
  for (const Expected& row : rows) {
    const int q = row.quantity.index;
    double value = r.value(q), error = r.error(q);
    if (row.quantity.form == Quantity::NEGATED) {
      value = -value;
    } else if (row.quantity.form == Quantity::BULK_DRIFT) {
      value = Drift(value, EN);
      error = Drift(error, EN);
    }
    ExpectAgrees(row.label, value, error, row.reference, row.precision, row.sharpness);
  }
}

// Lucas-Saelee ionisation model with F = 1, published values (MultiBolt, Table 2; bulk D_T
// from LoKI-MC, MultiBolt gives none).
TEST(BenchmarkGasTest, LucasSaeleeIonisationTemporalGrowth)
{
  REQUIRE_BENCHMARK("model_lucas_saelee_F1.txt", "LS");
  ExpectLucasSaeleeTemporalGrowth({
    { "<eps>", { 1, Quantity::AS_STORED }, 4.97, PUBLISHED, 0.03 },
    { "nu_eff/N", { 43, Quantity::AS_STORED }, 2.42e-17, PUBLISHED, 0.1 },
    { "W_f", { 2, Quantity::NEGATED }, 7.34e4, PUBLISHED, 0.04 },
    { "W_b", { 17, Quantity::BULK_DRIFT }, 9.49e4, PUBLISHED, 0.05 },
    { "N D_T flux", { 21, Quantity::AS_STORED }, 2.43e25, PUBLISHED_DIFFUSION, 0.08 },
    { "N D_L flux", { 20, Quantity::AS_STORED }, 2.38e25, PUBLISHED_DIFFUSION, 0.1 },
    { "N D_T bulk", { 30, Quantity::AS_STORED }, 2.75e25, PUBLISHED_DIFFUSION, 0.11 },
    { "N D_L bulk", { 29, Quantity::AS_STORED }, 2.93e25, PUBLISHED_DIFFUSION, 0.14 },
  });
}

TEST(BenchmarkGasTest, LucasSaeleeIonisationSpatialGrowth)
{
  REQUIRE_BENCHMARK("model_lucas_saelee_F1.txt", "LS");
  tables::RunConditions c = BenchmarkConditions();
  c.electricFieldN = 10.0;
  c.growthModel = 2;
  // A warm-up chunk: the growth coefficient builds up from 0 with the swarm's first drift.
  const RunResults r = Simulate(c, 6, 1);
  EXPECT_EQ(r.status, 0);
  // The steady-state Townsend coefficient from the published bulk values (MultiBolt):
  // alpha = (W_b - sqrt(W_b^2 - 4 D_L nu_eff)) / (2 D_L), at the engine's density.
  const double N = tables::referenceDensity;
  const double Wb = 9.49e4, DL = 2.93e25 / N, nu = 2.42e-17 * N;
  const double alpha = (Wb - std::sqrt(Wb * Wb - 4.0 * DL * nu)) / (2.0 * DL);
  ExpectAgrees("alpha/N", r.value(45), r.error(45), alpha / N, PUBLISHED, 0.12);
}

// Lucas-Saelee F = 0 with attachment 5e-4 eps^0.5 A^2: electrons lost at a rate that grows
// with their energy, so the bulk drift falls below the flux drift (MultiBolt, Table 2; bulk
// D_T from LoKI-MC).
TEST(BenchmarkGasTest, LucasSaeleeAttachmentTemporalGrowth)
{
  REQUIRE_BENCHMARK("model_lucas_saelee_F0_attach_a5e-4_p+0.5.txt", "LS");
  ExpectLucasSaeleeTemporalGrowth({
    { "<eps>", { 1, Quantity::AS_STORED }, 5.43, PUBLISHED, 0.03 },
    { "-nu_eff/N", { 44, Quantity::AS_STORED }, 1.60e-17, PUBLISHED, 0.03 },
    { "W_f", { 2, Quantity::NEGATED }, 7.33e4, PUBLISHED, 0.04 },
    { "W_b", { 17, Quantity::BULK_DRIFT }, 7.03e4, PUBLISHED, 0.04 },
    { "N D_T flux", { 21, Quantity::AS_STORED }, 2.67e25, PUBLISHED_DIFFUSION, 0.08 },
    { "N D_L flux", { 20, Quantity::AS_STORED }, 2.59e25, PUBLISHED_DIFFUSION, 0.08 },
    { "N D_T bulk", { 30, Quantity::AS_STORED }, 2.61e25, PUBLISHED_DIFFUSION, 0.08 },
    { "N D_L bulk", { 29, Quantity::AS_STORED }, 2.63e25, PUBLISHED_DIFFUSION, 0.1 },
  });
}

// An energy-independent attachment frequency removes electrons without changing their
// distribution: drift and energy are those of the model without attachment (exact).
TEST(BenchmarkGasTest, EnergyIndependentAttachment)
{
  REQUIRE_BENCHMARK("model_maxwell_10_M16_attach_const.txt", "Maxwell");
  ASSERT_EQ(tables::collisions[2].collisionKind, tables::KIND_ATTACHMENT);
  tables::RunConditions c = BenchmarkConditions();
  c.electricFieldN = 0.4;
  c.gasTemperature = 293.0;

  // With temporal growth: the loss rate. Every particle is replaced about 15 times per energy
  // relaxation time, so a small ensemble soon descends from a few particles and its error
  // bars no longer hold; drift and energy are checked below without the removal.
  {
    const RunResults r = Simulate(c, 3);
    ExpectAgrees("k_att", r.rate(2), r.rateError(2), 5.93097e-17, EXACT, 0.01);
    ExpectAgrees("attachment frequency/N", r.value(44), r.error(44), 5.93097e-17, EXACT, 0.01);
  }
  // Without growth the attached electrons are counted and kept. The energy relaxes slowly
  // (m/M = 3.4e-5): few particles, followed deep in time, after warm-up chunks.
  {
    c.growthModel = 3;
    c.particleCount = 64;
    const RunResults r = Simulate(c, 8, 4);
    ExpectAgrees("k_att kept", r.rate(2), r.rateError(2), 5.93097e-17, EXACT, 0.01);
    ExpectAgrees("W kept", -r.value(2), r.error(2), 1186.2, EXACT, 0.4);
    ExpectAgrees("<eps> kept", r.value(1), r.error(1), 0.15454, EXACT, 0.35);
  }
}

} // namespace
} // namespace zolt::engine
