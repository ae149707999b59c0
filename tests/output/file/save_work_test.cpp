/*
 * Tests how BuildSaveWork turns the run and collision tables into a SaveWork: the order runs are
 * written in (walk, runStep, firstRun, lastRun), whether the written runs repeat one condition,
 * which result quantities are present and which conditions stay constant. The tables are
 * process-wide globals, so each test starts from the reloaded fixture, edits single cells of
 * runTable, resultTable, runSelection or the save settings, then builds a fresh SaveWork and
 * checks it. The last tests cover the process lists of the layouts and the fixed-width column
 * codes and labels.
 */
#include "output/file/save_work.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/file/output_file.h"
#include "output_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::output {
namespace {

using testing::LoadFixture;
using testing::SaveEverything;

class SaveWorkTest : public ::testing::Test
{
protected:
  // Runs before every test, because the previous test leaves its edits in the global tables;
  // SaveEverything turns on the selected-items-only and failed-runs-left-out settings that the
  // expectations below assume.
  void SetUp() override
  {
    LoadFixture();
    SaveEverything(FORMAT_RUN_BY_RUN);
  }
  //! Runs 1..n of the fixture's run 1 at the given fields, all ok and selected.
  static void RunsAt(const std::vector<double>& fields)
  {
    // Row 1 is read while later rows are filled. At i = 1 it is copied onto itself and then given
    // fields[0], so every later row copies that E/N and replaces it. Status 0 marks an ok run.
    tables::runCount = static_cast<int>(fields.size());
    for (int i = 1; i <= tables::runCount; ++i) {
      for (int c = 1; c <= tables::RUN_COLUMNS; ++c)
        tables::runTable[i][c] = tables::runTable[1][c];
      tables::runTable[i][tables::COL_ELECTRIC_FIELD_N] = fields[i - 1];
      tables::resultTable[i][tables::RQ_STATUS] = 0;
      tables::runSelection[i] = 1;
    }
  }
  static SaveWork Build()
  {
    SaveWork w;
    BuildSaveWork(w);
    return w;
  }
};

// The direction comes from the first and last runs only. For example, with 200, 300, 100 the first
// end is higher, so the walk runs 3, 2, 1 with runStep -1. Equal ends (100, 50, 100) walk upwards.
TEST_F(SaveWorkTest, TheEndRunsDecideTheDirectionOfTheWalk)
{
  const struct
  {
    const char* name;
    std::vector<double> fields;
    std::vector<int> walk;
  } cases[] = {
    { "descending", { 300, 200, 100 }, { 3, 2, 1 } },
    { "ends ascending", { 100, 300, 200 }, { 1, 2, 3 } },
    { "ends descending, middle highest", { 200, 300, 100 }, { 3, 2, 1 } },
    { "equal ends", { 100, 50, 100 }, { 1, 2, 3 } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunsAt(c.fields);
    const SaveWork w = Build();
    EXPECT_FALSE(w.conditionsEqual);
    EXPECT_EQ(w.walk, c.walk);
    EXPECT_EQ(w.runStep, c.walk.front() == 1 ? 1 : -1);
  }

  // A failed end run is not written, but still decides the direction.
  RunsAt({ 300, 200, 100 });
  // Run 3 fails and drops out of the walk, yet its 100 Td against run 1's 300 Td still makes the
  // walk descend.
  tables::resultTable[3][tables::RQ_STATUS] = tables::STATUS_RUNAWAY;
  EXPECT_EQ(Build().walk, (std::vector<int>{ 2, 1 }));
}

// Only runs 2 and 5 are selected. firstRun and lastRun bound the selection, and the walk skips the
// unselected runs 3 and 4 between them.
TEST_F(SaveWorkTest, SelectedItemsOnlyWalksFromTheLowestToTheHighestSelectedRun)
{
  RunsAt({ 10, 20, 30, 40, 50, 60 });
  for (int i = 1; i <= 6; ++i)
    tables::runSelection[i] = i == 2 || i == 5;
  SaveWork w = Build();
  EXPECT_EQ(w.firstRun, 2);
  EXPECT_EQ(w.lastRun, 5);
  EXPECT_EQ(w.walk, (std::vector<int>{ 2, 5 }));

  tables::saveSelectedOnly = 0;
  w = Build();
  EXPECT_EQ(w.firstRun, 1);
  EXPECT_EQ(w.lastRun, 6);
  EXPECT_EQ(w.walk.size(), 6u);
}

// With nothing selected, firstRun and lastRun stay at 1 and runCount (4 in the fixture), yet the
// walk is empty.
TEST_F(SaveWorkTest, WithNoRunSelectedNothingIsWrittenAndNoQuantityIsPresent)
{
  for (int i = 1; i <= tables::runCount; ++i)
    tables::runSelection[i] = 0;
  SaveWork w = Build();
  EXPECT_EQ(w.firstRun, 1);
  EXPECT_EQ(w.lastRun, 4);
  EXPECT_TRUE(w.walk.empty());
  for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q)
    EXPECT_EQ(w.PresentQuantities[q], 0) << q;

  // The quantities follow the run list's selection even when every run is written.
  tables::saveSelectedOnly = 0;
  // Three of the four runs are written, because run 3 (status 2, not relaxed) is still left out.
  // Mean energy stays absent because presence follows the selection, not the walk.
  w = Build();
  EXPECT_EQ(w.walk.size(), 3u);
  EXPECT_EQ(w.PresentQuantities[tables::RQ_MEAN_ENERGY], 0);
}

TEST_F(SaveWorkTest, FailedRunsAreLeftOutUnlessIncludedButUnreliableErrorBarsAreNot)
{
  RunsAt({ 10, 20, 30, 40, 50, 60 });
  const double statuses[] = { 0, -1, 1, 2, 3, 5 };
  for (int i = 1; i <= 6; ++i)
    tables::resultTable[i][tables::RQ_STATUS] = statuses[i - 1];
  // Of statuses 0, -1, 1, 2, 3 and 5, only 0 and 5 (unreliable error bars) are written by default.
  EXPECT_EQ(Build().walk, (std::vector<int>{ 1, 6 }));
  tables::runControl[tables::RC_INCLUDE_FAILED_RUNS] = 1;
  EXPECT_EQ(Build().walk, (std::vector<int>{ 1, 2, 3, 4, 5, 6 }));
}

// The cases bracket the tolerance. E/N differing by 5e-8 relative counts as equal, and 2e-7
// relative does not. Against 0, an angular frequency of 0.9e-7 is equal and 1e-7 is not. Mole
// fractions are never compared.
TEST_F(SaveWorkTest, ConditionsAreEqualWithinTheToleranceAndWhateverTheMixture)
{
  const struct
  {
    const char* name;
    int column;
    double second; // value of run 2 in that column; run 1 has the fixture's
    bool equal;
  } cases[] = {
    { "random generator differs", tables::COL_RANDOM_GENERATOR, 5, false },
    { "mole fraction differs", tables::MOLE_FRACTION_COLUMN + 1, 0.3, true },
    { "E/N within the tolerance", tables::COL_ELECTRIC_FIELD_N, 100 * (1 + 5e-8), true },
    { "E/N beyond the tolerance", tables::COL_ELECTRIC_FIELD_N, 100.00002, false },
    { "angular frequency from 0", tables::COL_ANGULAR_FREQUENCY_N, 1e-7, false },
    { "angular frequency nearly 0", tables::COL_ANGULAR_FREQUENCY_N, 0.9e-7, true },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunsAt({ 100, 100 });
    tables::runTable[2][c.column] = c.second;
    EXPECT_EQ(Build().conditionsEqual, c.equal);
  }

  RunsAt({ 100 });
  EXPECT_FALSE(Build().conditionsEqual) << "one run is no repetition";
  RunsAt({ 100, 1000 });
  // Run 2 is not written, so only run 1 remains and the conditions cannot repeat.
  tables::resultTable[2][tables::RQ_STATUS] = tables::STATUS_NOT_RELAXED;
  EXPECT_FALSE(Build().conditionsEqual) << "nor is one run written of two";

  // Only written runs are compared: a failed run with other conditions does not count.
  RunsAt({ 100, 100, 300 });
  tables::resultTable[3][tables::RQ_STATUS] = tables::STATUS_NOT_RELAXED;
  const SaveWork w = Build();
  EXPECT_TRUE(w.conditionsEqual);
  EXPECT_EQ(w.runStep, 1);
  EXPECT_EQ(w.walk, (std::vector<int>{ 1, 2 }));
}

// A quantity counts only when some selected run holds a nonzero value and its label is not blank;
// index 40 has a blank label.
TEST_F(SaveWorkTest, AQuantityIsPresentWhenASelectedRunHasIt)
{
  SaveWork w = Build();
  EXPECT_EQ(w.PresentQuantities[tables::RQ_MEAN_ENERGY], 1);
  EXPECT_EQ(w.PresentQuantities[tables::RQ_IMAG_MOBILITY_L], 1) << "the AC run 3 is selected";
  EXPECT_EQ(w.PresentQuantities[tables::RQ_RUNAWAY_FREQUENCY], 0) << "0 in every run";
  EXPECT_EQ(w.PresentQuantities[40], 0) << "blank label";
  EXPECT_EQ(w.PresentQuantities[tables::RQ_STATUS], 1) << "run 2 has status 5";

  // Run 3 alone has the AC quantities, run 2 alone a status: unselected, they are not present.
  tables::runSelection[2] = 0;
  tables::runSelection[3] = 0;
  w = Build();
  EXPECT_EQ(w.PresentQuantities[tables::RQ_IMAG_MOBILITY_L], 0);
  EXPECT_EQ(w.PresentQuantities[tables::RQ_STATUS], 0);
}

// Every run in the list counts, not just the written ones. The comparison is exact, and a blank
// label forces the column to be constant.
TEST_F(SaveWorkTest, AConditionThatDiffersInAnyRunOfTheListVaries)
{
  // Run 3 (the AC run) is not written; its angular frequency still makes the column vary.
  SaveWork w = Build();
  EXPECT_EQ(w.ConstantConditions[tables::COL_ANGULAR_FREQUENCY_N], 0);
  EXPECT_EQ(w.ConstantConditions[tables::COL_ELECTRIC_FIELD_N], 0);
  EXPECT_EQ(w.ConstantConditions[tables::COL_GAS_TEMPERATURE], 1);
  EXPECT_EQ(w.ConstantConditions[tables::MOLE_FRACTION_COLUMN + 2], 0) << "run 4's mixture";
  EXPECT_EQ(w.ConstantConditions[tables::MOLE_FRACTION_COLUMN + 3], 1) << "no species 3";

  // Exact equality: the smallest difference varies.
  tables::runTable[4][tables::COL_GAS_TEMPERATURE] = 300.00000000000006;
  EXPECT_EQ(Build().ConstantConditions[tables::COL_GAS_TEMPERATURE], 0);
  // A parameter without a label is constant.
  tables::parameterLabels[tables::COL_GAS_TEMPERATURE].Blank();
  EXPECT_EQ(Build().ConstantConditions[tables::COL_GAS_TEMPERATURE], 1);
}

TEST_F(SaveWorkTest, InverseRateConditionsOfTheStandardErrorTest)
{
  SaveWork w = Build();
  EXPECT_TRUE(w.gasTemperatureSet);
  EXPECT_TRUE(w.excitationSelected);
  // Deselecting C2 removes the only excitation, and zeroing every gas temperature clears
  // gasTemperatureSet.
  tables::collisions[2].collisionSelected = 0; // the only excitation
  for (int i = 1; i <= tables::runCount; ++i)
    tables::runTable[i][tables::COL_GAS_TEMPERATURE] = 0;
  w = Build();
  EXPECT_FALSE(w.gasTemperatureSet);
  EXPECT_FALSE(w.excitationSelected);
}

TEST_F(SaveWorkTest, ProcessFiltersOfTheLayouts)
{
  // SelectedProcesses keeps to selected processes whatever saveSelectedOnly says; TableProcesses
  // adds the unselected C3 once saveSelectedOnly is 0.
  EXPECT_EQ(SelectedProcesses(), (std::vector<int>{ 1, 2, 4, 5, 6, 7 }));
  EXPECT_EQ(TableProcesses(), (std::vector<int>{ 1, 2, 4, 5, 6, 7 }));
  tables::saveSelectedOnly = 0;
  EXPECT_EQ(SelectedProcesses(), (std::vector<int>{ 1, 2, 4, 5, 6, 7 }));
  EXPECT_EQ(TableProcesses(), (std::vector<int>{ 1, 2, 3, 4, 5, 6, 7 }));
}

TEST(ColumnCodeTest, CodesEndWhereAFixedFormNumberEnds)
{
  // Hand-made: the code left-aligned in 12, its first 8 characters right-aligned, 4 blanks.
  EXPECT_EQ(ColumnCode(CodeText(1)), "      A1    ");
  EXPECT_EQ(ColumnCode(CodeText(40)), "     A40    ");
  EXPECT_EQ(ColumnCode("C12 "), "     C12    ");
  // Codes longer than 8 characters are cut to their first 8 before the 4 trailing blanks.
  EXPECT_EQ(ColumnCode("C123456789AB"), "C1234567    ");
  EXPECT_EQ(CodeText(7), "A7");

  // ProcessColumnCode and ConditionLabel read the species and collision tables, so the fixture
  // must be loaded first.
  LoadFixture();
  EXPECT_EQ(ProcessColumnCode(5), "      C5    ");
  EXPECT_EQ(ConditionLabel(22), "Mole fraction N2" + std::string(62, ' '));
  EXPECT_EQ(ConditionLabel(1).size(), 64u);
}

} // namespace
} // namespace zolt::output
