/*
 * Checks the completion of a process's cross-section table and the building of a species'
 * rotational level list. SetProcess writes a table into collision slot 1 of the shared tables, and
 * CompleteCrossSectionTable(1) rewrites it in place. The completed table has a start at zero
 * energy, zero cross section up to a positive threshold, and a power-law continuation to 10000 eV.
 * The rotation tests feed energy and weight entries to BuildRotationalLevels and read the sorted,
 * merged levels of the given species.
 */
#include "collisions/table_completion.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "collisions_support.h"
#include "tables/collision_tables.h"

namespace zolt::collisions {
namespace {

using tables::collisions;

// One table point: energy E in eV and cross section S.
struct Point
{
  double E;
  double S;
};

// Puts a process with `points` and threshold T into slot 1.
void SetProcess(double T, const std::vector<Point>& points)
{
  // Clears all collision data, then writes the points into 1-based table indices 1 to N of slot 1.
  test::ClearCollisionData();
  tables::collisionCount = 1;
  auto& c = collisions[1];
  c.thresholdEnergy = T;
  c.tablePointCount = static_cast<int>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    c.tableEnergy[i + 1] = points[i].E;
    c.tableCrossSection[i + 1] = points[i].S;
  }
}

// Compares only the leading points, so any continuation after them goes unchecked.
void ExpectStartsWith(const std::vector<Point>& expected)
{
  const auto& c = collisions[1];
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(c.tableEnergy[i + 1], expected[i].E) << "point " << i + 1;
    EXPECT_EQ(c.tableCrossSection[i + 1], expected[i].S) << "point " << i + 1;
  }
}

// The continuation ends at the first energy at or above 10000 eV, in steps of 1.2 (single).
void ExpectContinuation(int first_continued, double g)
{
  // Checks continued points from first_continued onward. Each energy is the previous one times 1.2
  // as a float, and each cross section is the previous times 1.2^g, with g the exponent set by the
  // last two read points.
  const auto& c = collisions[1];
  const int n = c.tablePointCount;
  ASSERT_GE(n, first_continued);
  EXPECT_GE(c.tableEnergy[n], 10000.0);
  EXPECT_LT(c.tableEnergy[n - 1], 10000.0);
  for (int m = first_continued; m <= n; ++m) {
    EXPECT_EQ(c.tableEnergy[m], c.tableEnergy[m - 1] * 1.2000000476837158);
    EXPECT_NEAR(
      c.tableCrossSection[m] / c.tableCrossSection[m - 1], std::pow(1.2000000476837158, g), 1e-12);
  }
}

// Expected tables from the rules: zero point, threshold point, zero below the threshold.
TEST(CompleteCrossSectionTable, ExcitationStartingAtThreshold)
{
  SetProcess(11.5, { { 11.5, 0 }, { 12, 1e-21 }, { 100, 5e-21 } });
  ASSERT_TRUE(CompleteCrossSectionTable(1));
  ExpectStartsWith({ { 0, 0 }, { 11.5, 0 }, { 12, 1e-21 }, { 100, 5e-21 } });
  // 100 x 1.2^26 is the first step at or above 10000 eV.
  EXPECT_EQ(collisions[1].tablePointCount, 4 + 26);
  // The continuation's exponent is set by the last two read points: ln(5e-21/1e-21) / ln(100/12)
  // is about 0.76.
  ExpectContinuation(5, std::log(5.0) / std::log(100.0 / 12.0));
}

TEST(CompleteCrossSectionTable, PointBelowThresholdMovesOntoIt)
{
  SetProcess(2.5, { { 2, 0 }, { 3, 1e-21 }, { 50, 1e-21 } });
  ASSERT_TRUE(CompleteCrossSectionTable(1));
  ExpectStartsWith({ { 0, 0 }, { 2.5, 0 }, { 3, 1e-21 }, { 50, 1e-21 } });
  // The last two points have equal cross sections, so the exponent is 0 and the continuation stays
  // flat.
  ExpectContinuation(5, 0.0);
}

TEST(CompleteCrossSectionTable, ThresholdPointInsertedBeforeData)
{
  SetProcess(10, { { 12, 1e-21 }, { 20, 2e-21 } });
  ASSERT_TRUE(CompleteCrossSectionTable(1));
  ExpectStartsWith({ { 0, 0 }, { 10, 0 }, { 12, 1e-21 }, { 20, 2e-21 } });
  // The threshold point at 10 eV is inserted before the first read point at 12.
  ExpectContinuation(5, std::log(2.0) / std::log(20.0 / 12.0));
}

// Under a positive threshold every point has cross section 0, the first included, and no line
// between two points rises below the threshold.
TEST(CompleteCrossSectionTable, NothingBelowAPositiveThreshold)
{
  const struct
  {
    const char* name;
    double T;
    std::vector<Point> read;
    std::vector<Point> completed;
  } cases[] = {
    { "ionization from just below its threshold",
      15.8,
      { { 15.7, 1e-22 }, { 20, 1e-21 }, { 100, 5e-21 } },
      { { 0, 0 }, { 15.8, 0 }, { 20, 1e-21 }, { 100, 5e-21 } } },
    { "excitation from well below its threshold",
      11.5,
      { { 10, 1e-20 }, { 12, 2e-20 }, { 100, 2e-20 } },
      { { 0, 0 }, { 11.5, 0 }, { 12, 2e-20 }, { 100, 2e-20 } } },
    { "from 0 eV, a point below the threshold next",
      11.5,
      { { 0, 1e-20 }, { 5, 1e-20 }, { 20, 2e-20 } },
      { { 0, 0 }, { 11.5, 0 }, { 20, 2e-20 } } },
    { "from 0 eV straight to a point above the threshold",
      11.5,
      { { 0, 0 }, { 20, 2e-20 }, { 100, 2e-20 } },
      { { 0, 0 }, { 11.5, 0 }, { 20, 2e-20 }, { 100, 2e-20 } } },
    { "from a negative energy",
      0.3,
      { { -1, 1e-21 }, { 0.5, 2e-21 } },
      { { -1, 0 }, { 0.3, 0 }, { 0.5, 2e-21 } } },
  };
  for (const auto& k : cases) {
    SetProcess(k.T, k.read);
    ASSERT_TRUE(CompleteCrossSectionTable(1)) << k.name;
    SCOPED_TRACE(k.name);
    ExpectStartsWith(k.completed);
    // The point after the expected ones lies at a higher energy, so no extra point follows inside
    // the completed part.
    EXPECT_GT(collisions[1].tableEnergy[k.completed.size() + 1], k.completed.back().E);
  }
}

// Nothing lies below the threshold, and a cross section given at the threshold stays there:
// the table steps up from 0 at that energy (before, every point up to and including the
// threshold became 0, and such a step a ramp up to the next point).
TEST(CompleteCrossSectionTable, CrossSectionAtTheThresholdIsAStep)
{
  const struct
  {
    const char* name;
    double T;
    std::vector<Point> read;
    std::vector<Point> completed;
  } cases[] = {
    { "table starting at the threshold: a zero point put there",
      10,
      { { 10, 1e-21 }, { 1e4, 1e-21 } },
      { { 0, 0 }, { 10, 0 }, { 10, 1e-21 }, { 1e4, 1e-21 } } },
    { "from 0 eV: a zero point put there",
      10,
      { { 0, 1e-20 }, { 10, 2e-21 }, { 1e4, 2e-21 } },
      { { 0, 0 }, { 10, 0 }, { 10, 2e-21 }, { 1e4, 2e-21 } } },
    { "a point below the threshold moves onto it",
      10,
      { { 5, 1e-21 }, { 10, 2e-21 }, { 1e4, 2e-21 } },
      { { 0, 0 }, { 10, 0 }, { 10, 2e-21 }, { 1e4, 2e-21 } } },
    { "a step written at the threshold stays as it is",
      10,
      { { 10, 0 }, { 10, 2e-21 }, { 1e4, 2e-21 } },
      { { 0, 0 }, { 10, 0 }, { 10, 2e-21 }, { 1e4, 2e-21 } } },
    { "at a threshold of 0 nothing lies below it",
      0,
      { { 0, 1e-20 }, { 0, 2e-20 }, { 1e4, 2e-20 } },
      { { 0, 1e-20 }, { 0, 2e-20 }, { 1e4, 2e-20 } } },
  };
  // Here the whole table is compared, including its point count, so no continuation is expected
  // because every last energy is 1e4.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SetProcess(k.T, k.read);
    ASSERT_TRUE(CompleteCrossSectionTable(1));
    EXPECT_EQ(collisions[1].tablePointCount, int(k.completed.size()));
    ExpectStartsWith(k.completed);
  }
}

TEST(CompleteCrossSectionTable, ElasticRepeatsFirstCrossSectionAtZero)
{
  SetProcess(0, { { 1, 2e-20 }, { 5, 3e-20 } });
  ASSERT_TRUE(CompleteCrossSectionTable(1));
  // With a zero threshold and data starting at 1 eV, a point at 0 eV gets the first cross section.
  ExpectStartsWith({ { 0, 2e-20 }, { 1, 2e-20 }, { 5, 3e-20 } });
  // The exponent is ln(3e-20/2e-20) / ln(5/1), about 0.25.
  ExpectContinuation(4, std::log(1.5) / std::log(5.0));
}

TEST(CompleteCrossSectionTable, TwoPointsFromZeroFallAsOneOverE)
{
  SetProcess(0, { { 0, 1e-20 }, { 100, 2e-20 } });
  ASSERT_TRUE(CompleteCrossSectionTable(1));
  ExpectStartsWith({ { 0, 1e-20 }, { 100, 2e-20 } });
  // One of the last two points lies at 0 eV, so no ratio of energies exists, and the expected
  // exponent is -1.
  ExpectContinuation(3, -1.0);
}

TEST(CompleteCrossSectionTable, TablesReachingTenKeVAreNotContinued)
{
  SetProcess(0, { { 0, 1e-20 }, { 100, 2e-20 }, { 10000, 3e-20 } });
  ASSERT_TRUE(CompleteCrossSectionTable(1));
  // The last energy is already 10000, so no point is added.
  EXPECT_EQ(collisions[1].tablePointCount, 3);

  SetProcess(15, { { 0, 0 }, { 10000, 0 } }); // an analytic process's table
  ASSERT_TRUE(CompleteCrossSectionTable(1));
  // An all-zero table from 0 to 10000 eV is left exactly as given.
  EXPECT_EQ(collisions[1].tablePointCount, 2);
  ExpectStartsWith({ { 0, 0 }, { 10000, 0 } });
}

TEST(CompleteCrossSectionTable, LargestCompletedTableHas4002Points)
{
  std::vector<Point> points;
  // 4002 points from 0 eV in steps of 3 end at 12003 eV, so they need neither a zero point nor a
  // continuation.
  for (int i = 0; i < 4002; ++i)
    points.push_back({ 3.0 * i, 1e-20 });
  SetProcess(0, points);
  ASSERT_TRUE(CompleteCrossSectionTable(1));
  EXPECT_EQ(collisions[1].tablePointCount, 4002);
}

// A table that cannot be completed within 4003 points is refused, never cut short.
TEST(CompleteCrossSectionTable, RefusesTablesNeedingTooManyPoints)
{
  struct Case
  {
    const char* name;
    int points;
    double first_energy;
    double step;
  };
  // Each case overflows the table differently: by its read points, by the inserted zero point, by
  // a continuation of about 51 steps from 1 eV, or by having all energies at 0.
  const Case cases[] = {
    { "4003 points as read", 4003, 0.0, 3.0 },
    { "4002 points and a zero point", 4002, 1.0, 3.0 },
    { "4001 points, continuation too long", 4001, 0.0, 0.00025 },
    { "all points at 0 eV", 2, 0.0, 0.0 },
  };
  for (const Case& k : cases) {
    std::vector<Point> points;
    for (int i = 0; i < k.points; ++i)
      points.push_back({ k.first_energy + k.step * i, 1e-20 });
    SetProcess(0, points);
    EXPECT_FALSE(CompleteCrossSectionTable(1)) << k.name;
    // After a refusal the count reads MAX_TABLE_POINTS.
    EXPECT_EQ(collisions[1].tablePointCount, tables::MAX_TABLE_POINTS) << k.name;
  }
}

// Entries from three ROTATION blocks J=0-2 (weights 1, 5, 9, 13 in pairs).
const RotationEntry kLadder[] = { { 0.0, 1 },     { 0.00074, 5 }, { 0.00074, 5 },
                                  { 0.00222, 9 }, { 0.00222, 9 }, { 0.00444, 13 } };

// Two entries per block name more levels than there are blocks: with only these three blocks
// loaded, the fourth level is formed too.
TEST(BuildRotationalLevels, MergesEqualEnergiesInAscendingOrderAndFormsEveryLevel)
{
  test::ClearCollisionData();
  tables::collisionCount = 3;
  // Six entries with four distinct energies yield four levels.
  BuildRotationalLevels(1, kLadder);
  const auto& s = tables::species[1];
  ASSERT_EQ(s.rotLevelCount, 4);
  const double energies[] = { 0.0, 0.00074, 0.00222, 0.00444 };
  const double weights[] = { 1, 5, 9, 13 };
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(s.RotationalLevels[k].levelEnergy, energies[k - 1]);
    EXPECT_EQ(s.RotationalLevels[k].levelWeight, weights[k - 1]);
  }
}

TEST(BuildRotationalLevels, StopsWhenTheListIsFull)
{
  test::ClearCollisionData();
  tables::collisionCount = 600;
  std::vector<RotationEntry> entries;
  for (int i = 0; i < 1200; ++i)
    entries.push_back({ 0.001 * i, 1 });
  BuildRotationalLevels(1, entries);
  EXPECT_EQ(tables::species[1].rotLevelCount, tables::MAX_ROT_LEVELS);
  // Levels are kept in ascending order until the list reaches MAX_ROT_LEVELS.
  EXPECT_EQ(tables::species[1].RotationalLevels[tables::MAX_ROT_LEVELS].levelEnergy, 0.001 * 1002);
}

TEST(BuildRotationalLevels, NearbyEntryMergesKeepingTheLargerWeight)
{
  test::ClearCollisionData();
  tables::collisionCount = 10;
  // After 0.005 the limit is 0.01 + 0.00005: 0.01001 merges, 0.0101 does not.
  const RotationEntry entries[] = {
    { 0.01001, 7 }, { 0.0, 1 }, { 0.005, 3 }, { 0.01, 5 }, { 0.0101, 2 }
  };
  BuildRotationalLevels(2, entries);
  const auto& s = tables::species[2];
  // Sorted, the entries are 0, 0.005, 0.01, 0.01001 and 0.0101, and the fourth merges into the
  // third.
  ASSERT_EQ(s.rotLevelCount, 4);
  EXPECT_EQ(s.RotationalLevels[3].levelEnergy, 0.01);
  // The merged level keeps the lower energy but takes weight 7, the larger of 5 and 7.
  EXPECT_EQ(s.RotationalLevels[3].levelWeight, 7);
  EXPECT_EQ(s.RotationalLevels[4].levelEnergy, 0.0101);
}

TEST(BuildRotationalLevels, IgnoresEntriesAboveTheEnergyLimit)
{
  test::ClearCollisionData();
  tables::collisionCount = 10;
  const RotationEntry entries[] = { { 0.0, 1 }, { 2e15, 3 } };
  BuildRotationalLevels(1, entries);
  // The 2e15 entry is dropped, leaving only the level at 0.
  EXPECT_EQ(tables::species[1].rotLevelCount, 1);
}

} // namespace
} // namespace zolt::collisions
