#include "output/file/save_work.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/file/output_file.h"
#include "output_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"
#include "text/number_format.h"

namespace zolt::output {
namespace {

using testing::LoadFixture;
using testing::SaveEverything;

//! Mean velocity - T: only a run in a magnetic field has it.
constexpr int MEAN_VELOCITY_T = tables::RQ_MEAN_VELOCITY_L + 1;

class SaveWorkTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    LoadFixture();
    SaveEverything(FORMAT_RUN_BY_RUN);
  }
  //! Runs 1..n of the fixture's run 1 at the given fields, all ok and selected.
  static void RunsAt(const std::vector<double>& fields)
  {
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
  tables::resultTable[3][tables::RQ_STATUS] = tables::STATUS_RUNAWAY;
  EXPECT_EQ(Build().walk, (std::vector<int>{ 2, 1 }));
}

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

TEST_F(SaveWorkTest, WithNoRunSelectedNothingIsWrittenAndNoQuantityIsPresent)
{
  for (int i = 1; i <= tables::runCount; ++i)
    tables::runSelection[i] = 0;
  SaveWork w = Build();
  EXPECT_EQ(w.firstRun, 1);
  EXPECT_EQ(w.lastRun, 4);
  EXPECT_TRUE(w.walk.empty());
  EXPECT_FALSE(w.conditionsEqual) << "no run is no repetition";
  for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q)
    EXPECT_EQ(w.PresentQuantities[q], 0) << q;

  // Without "Selected items only" every run but the failed one is written, with its quantities.
  tables::saveSelectedOnly = 0;
  w = Build();
  EXPECT_EQ(w.walk, (std::vector<int>{ 1, 2, 4 }));
  EXPECT_EQ(w.PresentQuantities[tables::RQ_MEAN_ENERGY], 1);
}

TEST_F(SaveWorkTest, FailedRunsAreLeftOutUnlessIncludedButUnreliableErrorBarsAreNot)
{
  RunsAt({ 10, 20, 30, 40, 50, 60 });
  const double statuses[] = { 0, -1, 1, 2, 3, 5 };
  for (int i = 1; i <= 6; ++i)
    tables::resultTable[i][tables::RQ_STATUS] = statuses[i - 1];
  EXPECT_EQ(Build().walk, (std::vector<int>{ 1, 6 }));
  tables::runControl[tables::RC_INCLUDE_FAILED_RUNS] = 1;
  EXPECT_EQ(Build().walk, (std::vector<int>{ 1, 2, 3, 4, 5, 6 }));
}

TEST_F(SaveWorkTest, ConditionsAreEqualOnlyWhenEveryConditionAndFractionAgreesRelatively)
{
  const struct
  {
    const char* name;
    int column;
    double first, second; // values of runs 1 and 2 in that column
    bool equal;
  } cases[] = {
    { "random generator differs", tables::COL_RANDOM_GENERATOR, 4, 5, false },
    { "E/N within the tolerance", tables::COL_ELECTRIC_FIELD_N, 100, 100 * (1 + 5e-8), true },
    { "E/N beyond the tolerance", tables::COL_ELECTRIC_FIELD_N, 100, 100.00002, false },
    // Angular frequencies/N are 1e-16 to 1e-12 m3 rad/s: only a relative tolerance tells them.
    { "AC against DC", tables::COL_ANGULAR_FREQUENCY_N, 0, 1e-12, false },
    { "two AC frequencies", tables::COL_ANGULAR_FREQUENCY_N, 1e-13, 2e-13, false },
    { "AC frequency within the tolerance",
      tables::COL_ANGULAR_FREQUENCY_N,
      1e-13,
      1e-13 * (1 + 5e-8),
      true },
    { "a zero only equals zero", tables::COL_MAGNETIC_FIELD_N, 0, 1e-300, false },
    { "electron density within the tolerance",
      tables::COL_ELECTRON_DENSITY,
      1e18,
      double(1e18f),
      true },
    { "mole fraction of species 1 differs", tables::MOLE_FRACTION_COLUMN + 1, 0.1, 0.9, false },
    { "mole fraction of species 2 differs", tables::MOLE_FRACTION_COLUMN + 2, 0.2, 0.2001, false },
    { "mole fraction within the tolerance",
      tables::MOLE_FRACTION_COLUMN + 1,
      0.8,
      0.8 * (1 + 5e-8),
      true },
    { "fraction of a species not loaded", tables::MOLE_FRACTION_COLUMN + 3, 0, 0.5, true },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunsAt({ 100, 100 });
    tables::runTable[1][c.column] = c.first;
    tables::runTable[2][c.column] = c.second;
    EXPECT_EQ(Build().conditionsEqual, c.equal);
  }

  RunsAt({ 100 });
  EXPECT_FALSE(Build().conditionsEqual) << "one run is no repetition";
  RunsAt({ 100, 1000 });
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

TEST_F(SaveWorkTest, WithSelectedItemsOnlyAQuantityIsPresentWhenASelectedRunHasIt)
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

TEST_F(SaveWorkTest, WithoutSelectedItemsOnlyAQuantityIsPresentWhenAWrittenRunHasIt)
{
  tables::saveSelectedOnly = 0;
  // Only run 1 is selected, to be looked at; runs 1, 2 and 4 are written (3 failed).
  for (int i = 2; i <= 4; ++i)
    tables::runSelection[i] = 0;
  SaveWork w = Build();
  EXPECT_EQ(w.PresentQuantities[MEAN_VELOCITY_T], 1) << "run 2's magnetic field";
  EXPECT_EQ(w.PresentQuantities[tables::RQ_STATUS], 1) << "run 2's status 5";
  EXPECT_EQ(w.PresentQuantities[tables::RQ_IMAG_MOBILITY_L], 0) << "run 3 alone, not written";
  EXPECT_EQ(w.PresentQuantities[40], 0) << "blank label";

  // Nothing selected: the written runs still have their quantities.
  tables::runSelection[1] = 0;
  w = Build();
  EXPECT_EQ(w.PresentQuantities[tables::RQ_MEAN_ENERGY], 1);
  EXPECT_EQ(w.PresentQuantities[MEAN_VELOCITY_T], 1);
}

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
  tables::collisions[2].collisionSelected = 0; // the only excitation
  for (int i = 1; i <= tables::runCount; ++i)
    tables::runTable[i][tables::COL_GAS_TEMPERATURE] = 0;
  w = Build();
  EXPECT_FALSE(w.gasTemperatureSet);
  EXPECT_FALSE(w.excitationSelected);
}

TEST_F(SaveWorkTest, ProcessFiltersOfTheLayouts)
{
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
  EXPECT_EQ(ColumnCode("C123456789AB"), "C1234567    ");
  EXPECT_EQ(CodeText(7), "A7");

  LoadFixture();
  EXPECT_EQ(ProcessColumnCode(5), "      C5    ");
  EXPECT_EQ(ConditionLabel(22), "Mole fraction N2" + std::string(62, ' '));
  EXPECT_EQ(ConditionLabel(1).size(), 64u);
}

TEST(ColumnCodeTest, RunsAndProcessesFrom1000KeepTheirNumbers)
{
  LoadFixture();
  // As the label builder writes them: the overflowing I3 number as asterisks up to the species
  // name in column 8.
  tables::collisionCount = 1001;
  tables::collisions[999].collisionLabel.Assign("C999   Ar    Excitation    11.55 eV");
  tables::collisions[1000].collisionLabel.Assign("C******Ar    Excitation    11.55 eV");
  tables::collisions[1000].collisionOutputLabel.Assign("C******Ar    11.55 eV   {3}");
  tables::collisions[1001].collisionLabel.Assign("C******Ar    Excitation    13.00 eV");

  EXPECT_EQ(ProcessLabel(999), tables::collisions[999].collisionLabel.Padded());
  EXPECT_EQ(ProcessColumnCode(999), "    C999    ");
  const std::string wide = ProcessLabel(1000);
  EXPECT_EQ(wide.size(), 64u);
  EXPECT_EQ(text::TrimBlanks(wide), "C1000  Ar    Excitation    11.55 eV");
  EXPECT_EQ(text::TrimBlanks(ProcessOutputLabel(1000)), "C1000  Ar    11.55 eV   {3}");
  EXPECT_EQ(ProcessColumnCode(1000), "   C1000    ");
  EXPECT_EQ(ProcessColumnCode(1001), "   C1001    ");

  EXPECT_EQ(RunHead(7), "R7  ");
  EXPECT_EQ(RunHead(999), "R999");
  EXPECT_EQ(RunHead(1000), "R1000");
  EXPECT_EQ(RunHead(1003), "R1003");
}

} // namespace
} // namespace zolt::output
