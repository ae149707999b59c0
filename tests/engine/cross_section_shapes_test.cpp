// Whole runs on model gases whose cross-section shapes are hard on the null-collision method:
// no gas event may find a real collision frequency above its majorant, in any field geometry;
// and one excitation written as a table, as the analytic form and as a step at its threshold
// gives one swarm.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "collisions/cross_section_reader.h"
#include "engine/chunk.h"
#include "engine_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::engine {
namespace {

using test::WORK_SCALE;

const std::string SHAPES = std::string(ZOLT_TEST_DATA_DIR) + "/shapes_model.txt";

// Loads species `name` of the shapes file with the program's reader as the only species.
void LoadShape(const std::string& name)
{
  test::ClearGas();
  tables::speciesCount = 1;
  tables::species[1].speciesName.Assign(name);
  tables::species[1].speciesNotes.Blank();
  tables::species[1].rotLevelCount = 0;
  tables::crossSectionFileName.Assign(SHAPES);
  ASSERT_EQ(collisions::LoadSpeciesCollisions(1, name), collisions::LOAD_OK) << name;
}

// Runs c as run 1: `calls` chunks of `work` each, the statistics of the first `warmUp` dropped.
EngineState& RunShape(const tables::RunConditions& c, int calls, double work, int warmUp = 0)
{
  tables::runCount = 1;
  tables::PutRunConditions(1, c);
  EngineState& s = test::FreshState();
  RandomState rng;
  SeedStandardUniform(rng, 4409, 1153);
  std::int32_t status = 0;
  for (int k = 0; k < calls; ++k) {
    const std::int32_t mode =
      k == 0 ? MODE_NEW_RUN : (k == warmUp && warmUp > 0 ? MODE_RESET_STATISTICS : MODE_CONTINUE);
    SimulateRunChunk(s, rng, 1, work * WORK_SCALE, mode, status);
  }
  return s;
}

// A shape and the conditions under which its swarm reaches what is hard about it; nuN is
// about its collision frequency / N, which sets the magnetic field and the AC frequency.
struct Shape
{
  const char* species;
  double fieldTd;
  double gasTemperature;
  double nuN; // [m3/s]
};

void PrintTo(const Shape& shape, std::ostream* os)
{
  *os << shape.species;
}

struct Geometry
{
  const char* name;
  bool magnetic;
  double angle; // [degrees]
  int align;
  bool ac;
};

// B along E with the second alignment puts the whole acceleration along B (aT): the reach of
// the sliding maximum that took only aL lost up to 3 % of the collisions there.
const Geometry GEOMETRIES[] = {
  { "no B", false, 0, 0, false },
  { "B along E", true, 0, 0, false },
  { "B at 45 degrees", true, 45, 0, false },
  { "E x B", true, 90, 0, false },
  { "B along E, T along B", true, 0, 1, false },
  { "B at 30 degrees, T along B", true, 30, 1, false },
  { "B at 60 degrees, T along B", true, 60, 1, false },
  { "AC", false, 0, 0, true },
  { "AC in E x B", true, 90, 0, true },
};

class LostCollisionsTest : public ::testing::TestWithParam<Shape>
{};

TEST_P(LostCollisionsTest, NoGasEventAboveTheMajorantInAnyFieldGeometry)
{
  const Shape& shape = GetParam();
  LoadShape(shape.species);
  for (const Geometry& g : GEOMETRIES) {
    SCOPED_TRACE(g.name);
    tables::RunConditions c = test::PlainConditions();
    c.electricFieldN = shape.fieldTd;
    c.gasTemperature = shape.gasTemperature;
    c.particleCount = 200;
    // Cyclotron and field frequencies about the collision frequency: omegaC / N is
    // 1.7588e-16 m3/s per Hx for electrons.
    if (g.magnetic)
      c.magneticFieldN = shape.nuN / 1.7588e-16;
    c.fieldAngle = g.angle;
    c.alignTWithB = g.align;
    if (g.ac)
      c.angularFrequencyN = shape.nuN;
    const EngineState& s = RunShape(c, 1, 0.05);
    EXPECT_GT(s.step.gasEventCount, 50000 * WORK_SCALE);
    EXPECT_EQ(s.majorantExceededEvents, 0)
      << "up to " << s.largestMajorantExcess << " x the majorant";
  }
}

// Falling: the frequency peaks at 1/3 of the first grid energy (before, up to 22 x above the
// majorant, 18 % of the events). Polar: the 1/E fall from 0 eV (before, up to 1.29 x, a third
// of the events). Step: steps inside a table and at a threshold. Analytic: a 1/E analytic
// excitation peaks at its threshold, inside a grid segment.
INSTANTIATE_TEST_SUITE_P(Shapes,
                         LostCollisionsTest,
                         ::testing::Values(Shape{ "Falling", 0.03, 0.0, 2e-16 },
                                           Shape{ "Polar", 1.0, 300.0, 8e-14 },
                                           Shape{ "Step", 10.0, 300.0, 2e-14 },
                                           Shape{ "Analytic", 30.0, 300.0, 2e-14 }),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           return std::string(info.param.species);
                         });

// One excitation at 10 eV (1e-21 m2) in three forms: a table stepping up just above 10 eV,
// the analytic form, a table that starts at the threshold. The analytic form acted below its
// threshold (1.83 eV, a negative elastic power), and completion made the last a ramp up to
// 10000 eV (35 eV); all three now give 4.75 eV.
TEST(ExcitationFormsTest, TableAnalyticAndThresholdStepGiveOneSwarm)
{
  struct Result
  {
    double energy, energyError, rate, rateError, elasticPower;
  };
  auto run = [](const char* species) {
    LoadShape(species);
    tables::RunConditions c = test::PlainConditions();
    c.electricFieldN = 10.0;
    RunShape(c, 3, 0.5, 1);
    const double* row = tables::resultTable[1];
    return Result{ row[tables::RQ_MEAN_ENERGY],
                   row[tables::RQ_MEAN_ENERGY + tables::ERROR_OFFSET],
                   tables::rateCoefficients[1][2][1],
                   tables::rateCoefficients[1][2][2],
                   row[tables::RQ_ELASTIC_POWER] };
  };
  const Result table = run("TableExcitation");
  ASSERT_NEAR(table.energy, 4.75, 0.1);
  for (const char* form : { "AnalyticExcitation", "ThresholdStep" }) {
    SCOPED_TRACE(form);
    const Result r = run(form);
    EXPECT_LE(std::abs(r.energy - table.energy), 4.0 * std::hypot(r.energyError, table.energyError))
      << r.energy << " +- " << r.energyError << " against " << table.energy;
    EXPECT_LE(std::abs(r.rate - table.rate), 4.0 * std::hypot(r.rateError, table.rateError))
      << r.rate << " +- " << r.rateError << " against " << table.rate;
    EXPECT_GT(r.elasticPower, 0.0);
  }
}

} // namespace
} // namespace zolt::engine
