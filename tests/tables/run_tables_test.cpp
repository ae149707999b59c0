/*
 * Exercises the shared run tables: the label texts, storing and reading one run's conditions
 * through its row of runTable, formatting a run's list line, and inserting and deleting run slots.
 * All tables are globals shared between tests, so each fixture saves the counts it changes and
 * clears or restores the rows it writes. The slot tests tag every entry with its slot and
 * position. After each insert or delete they check which record every slot holds, and that entries
 * beyond the loaded processes and species never move. Integer conditions pass through single
 * precision when stored and are truncated when read.
 */
#include "tables/run_tables.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace zolt::tables {
namespace {

// The double compared here is 1e23 rounded to float and widened back, so the constant carries
// single-precision rounding rather than being exactly 1e23.
TEST(ReferenceDensityTest, IsTheSinglePrecisionValueOf1e23)
{
  EXPECT_EQ(referenceDensity, 9.999999778196308e22);
}

// ---- Labels ------------------------------------------------------------------------------

TEST(LabelsTest, ParameterLabelsNameTheRunColumns)
{
  // The stale text shows that InitParameterLabels overwrites each label rather than only filling
  // blank ones.
  parameterLabels[5].Assign("stale text");
  InitParameterLabels();
  EXPECT_EQ(parameterLabels[COL_ELECTRIC_FIELD_N].Trimmed(), "Electric field /N (Td)");
  EXPECT_EQ(parameterLabels[COL_FIELD_ANGLE].Trimmed(), "Angle between E & M fields (\xB0)");
  EXPECT_EQ(parameterLabels[COL_GAS_TEMPERATURE].Trimmed(), "Gas temperature (K)");
  EXPECT_EQ(parameterLabels[COL_VELOCITY_INTERVALS].Trimmed(), "EDF/VDF # of velocity intervals");
  EXPECT_EQ(parameterLabels[COL_ALIGN_T_WITH_B].Trimmed(), "T-direction aligned with B");
  // Every condition column from 1 to CONDITION_COUNT must end up with a label.
  for (int j = 1; j <= CONDITION_COUNT; ++j)
    EXPECT_FALSE(parameterLabels[j].IsBlank()) << "column " << j;
  // Padded gives the stored text at its full 64-character width, while the Trimmed texts compared
  // above drop that padding.
  EXPECT_EQ(parameterLabels[1].Padded().size(), 64u);
}

TEST(LabelsTest, ResultLabelsLeaveSlots40And59Blank)
{
  // Slot 40 gets stale text first, so the test sees that initialisation blanks it again.
  resultLabels[40].Assign("stale text");
  InitResultLabels();
  EXPECT_EQ(resultLabels[RQ_MEAN_ENERGY].Trimmed(), "Mean energy (eV)");
  EXPECT_EQ(resultLabels[32].Trimmed(), "Bulk diffusion coef.*N - LT+TL (1/m/s)");
  EXPECT_EQ(resultLabels[RQ_COLLISION_FREQUENCY].Trimmed(), "Collision frequency/N (m3/s)");
  EXPECT_EQ(resultLabels[RQ_RUN_TIME].Trimmed(), "Run time (s)");
  EXPECT_EQ(resultLabels[RQ_RUNAWAY_FREQUENCY].Trimmed(), "Runaway frequency/N (m3/s)");
  EXPECT_EQ(resultLabels[RQ_STATUS].Trimmed(), "Error");
  // Exactly two of the RESULT_QUANTITIES labels are blank, and the checks below pin them to slots
  // 40 and 59.
  int blank = 0;
  for (int q = 1; q <= RESULT_QUANTITIES; ++q)
    blank += resultLabels[q].IsBlank() ? 1 : 0;
  EXPECT_EQ(blank, 2);
  EXPECT_TRUE(resultLabels[40].IsBlank());
  EXPECT_TRUE(resultLabels[59].IsBlank());
}

// ---- Put and get -------------------------------------------------------------------------

class RunConditionsTest : public ::testing::Test
{
protected:
  // Run 7 is zeroed so columns that PutRunConditions does not write read as 0; speciesCount is
  // restored after each test because PutRunConditions depends on it.
  void SetUp() override
  {
    saved_species_ = tables::speciesCount;
    std::memset(runTable[7], 0, sizeof(runTable[7]));
  }
  void TearDown() override { tables::speciesCount = saved_species_; }

  int saved_species_ = 0;
};

// Every condition gets a distinct non-zero value, so a swapped or dropped column fails the round
// trip.
RunConditions SampleConditions()
{
  RunConditions c{};
  c.electricFieldN = 123.5;
  c.angularFrequencyN = 1e-15;
  c.magneticFieldN = 200.0;
  c.fieldAngle = 45.0;
  c.gasTemperature = 293.15;
  c.excitationTemperature = 500.0;
  c.ionizationDegree = 1e-6;
  c.electronDensity = 1e17;
  c.screeningEnergy = 13.6;
  c.sharingParameter = 15.0;
  c.angularScatteringModel = 23;
  c.energySharingModel = 3;
  c.growthModel = 2;
  c.particleCount = 100000;
  c.relaxationMultiplier = 1.5;
  c.minimumSimulatedTime = 20.0;
  c.maximumEnergy = 250.0;
  c.velocityIntervals = 400;
  c.randomGenerator = 14;
  c.alignTWithB = 1;
  c.moleFraction[1] = 0.25;
  c.moleFraction[2] = 0.75;
  c.moleFraction[3] = 0.5; // beyond the loaded species
  return c;
}

TEST_F(RunConditionsTest, PutThenGetGivesBackEveryConditionAndLoadedFraction)
{
  tables::speciesCount = 2;
  const RunConditions in = SampleConditions();
  // With two species loaded, only mole fractions 1 and 2 are stored; the third column keeps the 0
  // from SetUp.
  PutRunConditions(7, in);
  EXPECT_EQ(runTable[7][COL_PARTICLE_COUNT], 100000.0);
  EXPECT_EQ(runTable[7][MOLE_FRACTION_COLUMN + 2], 0.75);
  EXPECT_EQ(runTable[7][MOLE_FRACTION_COLUMN + 3], 0.0) << "species 3 is not loaded";

  // out starts zeroed, so each field compared below must have been read from the row.
  RunConditions out{};
  GetRunConditions(7, out);
  EXPECT_EQ(out.electricFieldN, in.electricFieldN);
  EXPECT_EQ(out.angularFrequencyN, in.angularFrequencyN);
  EXPECT_EQ(out.magneticFieldN, in.magneticFieldN);
  EXPECT_EQ(out.fieldAngle, in.fieldAngle);
  EXPECT_EQ(out.gasTemperature, in.gasTemperature);
  EXPECT_EQ(out.excitationTemperature, in.excitationTemperature);
  EXPECT_EQ(out.ionizationDegree, in.ionizationDegree);
  EXPECT_EQ(out.electronDensity, in.electronDensity);
  EXPECT_EQ(out.screeningEnergy, in.screeningEnergy);
  EXPECT_EQ(out.sharingParameter, in.sharingParameter);
  EXPECT_EQ(out.angularScatteringModel, in.angularScatteringModel);
  EXPECT_EQ(out.energySharingModel, in.energySharingModel);
  EXPECT_EQ(out.growthModel, in.growthModel);
  EXPECT_EQ(out.particleCount, in.particleCount);
  EXPECT_EQ(out.relaxationMultiplier, in.relaxationMultiplier);
  EXPECT_EQ(out.minimumSimulatedTime, in.minimumSimulatedTime);
  EXPECT_EQ(out.maximumEnergy, in.maximumEnergy);
  EXPECT_EQ(out.velocityIntervals, in.velocityIntervals);
  EXPECT_EQ(out.randomGenerator, in.randomGenerator);
  EXPECT_EQ(out.alignTWithB, in.alignTWithB);
  EXPECT_EQ(out.moleFraction[1], 0.25);
  EXPECT_EQ(out.moleFraction[2], 0.75);
}

// 2^24 + 1 is stored as 2^24, so integer columns are rounded through float when stored; 2^24
// itself survives the round trip unchanged.
TEST_F(RunConditionsTest, IntegerColumnsPassThroughSinglePrecision)
{
  tables::speciesCount = 0;
  RunConditions in = SampleConditions();
  in.particleCount = 16777217; // 2^24 + 1 has no single-precision form
  PutRunConditions(7, in);
  EXPECT_EQ(runTable[7][COL_PARTICLE_COUNT], 16777216.0);
  RunConditions out{};
  GetRunConditions(7, out);
  EXPECT_EQ(out.particleCount, 16777216);

  in.particleCount = 16777216;
  PutRunConditions(7, in);
  GetRunConditions(7, out);
  EXPECT_EQ(out.particleCount, 16777216);
}

// GetRunConditions reads integer columns by truncation toward zero: 11.9 gives 11 and -2.7 gives
// -2, while a value beyond int range saturates at 2147483647.
TEST_F(RunConditionsTest, IntegerColumnsAreReadByTruncationTowardZero)
{
  tables::speciesCount = 0;
  runTable[7][COL_ANGULAR_SCATTERING_MODEL] = 11.9;
  runTable[7][COL_RANDOM_GENERATOR] = -2.7;
  runTable[7][COL_PARTICLE_COUNT] = 1e30; // only an edited settings file can hold this
  RunConditions out{};
  GetRunConditions(7, out);
  EXPECT_EQ(out.angularScatteringModel, 11);
  EXPECT_EQ(out.randomGenerator, -2);
  EXPECT_EQ(out.particleCount, 2147483647);
}

// ---- Run-list line -----------------------------------------------------------------------

struct ListLineCase
{
  const char* name;
  int run;
  double field_td;
  double energy_ev;
  double status;
  const char* expected;
};

// Expected lines worked out by hand from the layout: "R", the run number from character 2,
// E/N from character 7 with " Td", then the status text or four blanks, the mean energy and
// " eV".
const ListLineCase kListLineCases[] = {
  { "ok", 3, 150.0, 6.7, 0, "R3    150. Td    6.70 eV" },
  { "not relaxed", 3, 150.0, 6.7, 2, "R3    150. Td   Not yet relaxed" },
  { "power balance", 3, 150.0, 6.7, 1, "R3    150. Td   Power balance error" },
  { "runaway shows no energy", 3, 150.0, 6.7, 3, "R3    150. Td   Runaway" },
  { "unreliable", 3, 150.0, 6.7, 5, "R3    150. Td   Unreliable error bars" },
  { "extrapolated", 3, 150.0, 6.7, -1, "R3    150. Td    6.70 eV   Data extrap" },
  { "no code 4", 3, 150.0, 6.7, 4, "R3    150. Td    6.70 eV" },
  { "status truncated", 3, 150.0, 6.7, 2.9, "R3    150. Td   Not yet relaxed" },
  { "three-digit run", 100, 150.0, 6.7, 0, "R100  150. Td    6.70 eV" },
  { "four-digit run", 1000, 150.0, 6.7, 0, "R***  150. Td    6.70 eV" },
  { "E/N exponent form", 1, 0.0005, 0.5, 0, "R1    0.500E-03 Td    0.500 eV" },
  { "E/N 0.001 below single threshold", 1, 0.001, 1.0, 0, "R1    0.100E-02 Td    1.00 eV" },
  { "E/N F15.4", 1, 0.05, 10.0, 0, "R1    0.0500 Td    10.0 eV" },
  { "E/N 0.1 below single threshold", 1, 0.1, 10.0, 0, "R1    0.1000 Td    10.0 eV" },
  { "E/N F15.3", 1, 0.5, 100.0, 0, "R1    0.500 Td    100. eV" },
  { "E/N F15.2", 1, 5.0, 150.0, 0, "R1    5.00 Td    150. eV" },
  { "E/N F15.1", 1, 50.0, 2.0, 0, "R1    50.0 Td    2.00 eV" },
  { "E/N rounds up in F15.1", 1, 99.96, 2.0, 0, "R1    100.0 Td    2.00 eV" },
  { "E/N 100 in F15.0", 1, 100.0, 2.0, 0, "R1    100. Td    2.00 eV" },
  { "E/N too wide", 1, 1e20, 2.0, 0, "R1    *************** Td    2.00 eV" },
  { "energy F15.5", 2, 10.0, 0.005, 0, "R2    10.0 Td    0.00500 eV" },
  { "energy 0.01 above single threshold", 2, 10.0, 0.01, 0, "R2    10.0 Td    0.0100 eV" },
  { "energy 0.1 below single threshold", 2, 10.0, 0.1, 0, "R2    10.0 Td    0.1000 eV" },
  { "zero energy", 2, 10.0, 0.0, 0, "R2    10.0 Td    0.00000 eV" },
  { "negative energy", 2, 10.0, -1.0, 0, "R2    10.0 Td    -1.00000 eV" },
};

// Each case writes E/N, mean energy and status into its run, formats the line over stale text and
// expects the fixed layout. Status 1, 2, 3 and 5 replace the energy with text, -1 adds a note
// after it, 0 and 4 show the energy alone, and 2.9 is truncated to 2.
TEST(RunListLineTest, FollowsTheLayoutForEveryStatusAndRange)
{
  for (const ListLineCase& c : kListLineCases) {
    runTable[c.run][COL_ELECTRIC_FIELD_N] = c.field_td;
    resultTable[c.run][RQ_MEAN_ENERGY] = c.energy_ev;
    resultTable[c.run][RQ_STATUS] = c.status;
    runListLines[c.run].Assign("stale text that must go");
    FormatRunListLine(c.run);
    EXPECT_EQ(runListLines[c.run].Trimmed(), c.expected) << c.name;
    // Once padded, every line is 64 characters, whatever the length of its text.
    EXPECT_EQ(runListLines[c.run].Padded().size(), 64u) << c.name;
    // The cells are zeroed again, because later cases reuse the same run numbers and must start
    // from zeros.
    runTable[c.run][COL_ELECTRIC_FIELD_N] = 0.0;
    resultTable[c.run][RQ_MEAN_ENERGY] = 0.0;
    resultTable[c.run][RQ_STATUS] = 0.0;
  }
}

// ---- Insert and delete -------------------------------------------------------------------

// Every slot k of runs 1..5 is filled with values that say where they came from (k * 1000 +
// position), including parts beyond the loaded process and species ranges, which must never
// move.
class RunSlotTest : public ::testing::Test
{
protected:
  // Five slots are filled but only three are in the list, so slots 4 and 5 show whether insert and
  // delete touch slots beyond the count.
  static constexpr int kSlots = 5;
  static constexpr int kProcesses = 3;
  // One process and one species beyond these counts are filled as well, to check that they stay
  // put.
  static constexpr int kSpecies = 2;

  void SetUp() override
  {
    saved_species_ = tables::speciesCount;
    saved_processes_ = tables::collisionCount;
    saved_runs_ = runCount;
    tables::speciesCount = kSpecies;
    tables::collisionCount = kProcesses;
    for (int k = 1; k <= kSlots; ++k)
      Fill(k);
    runCount = 3;
  }
  void TearDown() override
  {
    // Slot 6 and MAX_RUNS are cleared too: an insert may move a record up by one slot, and the
    // full-table test writes the last slot.
    for (int k = 1; k <= kSlots + 1; ++k)
      Clear(k);
    Clear(MAX_RUNS);
    tables::speciesCount = saved_species_;
    tables::collisionCount = saved_processes_;
    runCount = saved_runs_;
  }

  // Tag(2, 31) is 2031, meaning slot 2, position 31; the inverse rates store its negative so they
  // cannot be mistaken for rate coefficients.
  static double Tag(int k, int position) { return k * 1000.0 + position; }

  static void Fill(int k)
  {
    for (int j = 1; j <= RUN_COLUMNS; ++j)
      runTable[k][j] = Tag(k, j);
    for (int q = 1; q <= RESULT_COLUMNS; ++q)
      resultTable[k][q] = Tag(k, q);
    for (int p = 1; p <= kProcesses + 1; ++p) {
      for (int m = 1; m <= 2; ++m) {
        rateCoefficients[k][p][m] = Tag(k, 10 * p + m);
        inverseRates[k][p][m] = -Tag(k, 10 * p + m);
      }
    }
    for (int s = 1; s <= kSpecies + 1; ++s)
      for (int m = 1; m <= 2; ++m)
        energyLoss[k][s][m] = Tag(k, 10 * s + m);
    // Only the first and last entries of each distribution are tagged, which is enough to see that
    // whole blocks move.
    edfTable[k][1][1] = Tag(k, 1);
    edfTable[k][EDF_BINS][EDF_COMPONENTS] = Tag(k, 2);
    vdfTable[k][1][1] = Tag(k, 3);
    vdfTable[k][VDF_BINS][VDF_COMPONENTS] = Tag(k, 4);
  }

  static void Clear(int k)
  {
    std::memset(runTable[k], 0, sizeof(runTable[k]));
    std::memset(resultTable[k], 0, sizeof(resultTable[k]));
    std::memset(rateCoefficients[k], 0, sizeof(rateCoefficients[k]));
    std::memset(inverseRates[k], 0, sizeof(inverseRates[k]));
    std::memset(energyLoss[k], 0, sizeof(energyLoss[k]));
    std::memset(edfTable[k], 0, sizeof(edfTable[k]));
    std::memset(vdfTable[k], 0, sizeof(vdfTable[k]));
  }

  // Slot `to` holds the moved parts of the record that was filled as slot `from`.
  static void ExpectMovedRecord(int to, int from)
  {
    SCOPED_TRACE("slot " + std::to_string(to) + " from " + std::to_string(from));
    // The condition columns plus those of the loaded species must match; every result column
    // moves.
    for (int j = 1; j <= CONDITION_COUNT + kSpecies; ++j)
      EXPECT_EQ(runTable[to][j], Tag(from, j)) << "column " << j;
    for (int q = 1; q <= RESULT_COLUMNS; ++q)
      EXPECT_EQ(resultTable[to][q], Tag(from, q)) << "result column " << q;
    for (int p = 1; p <= kProcesses; ++p) {
      for (int m = 1; m <= 2; ++m) {
        EXPECT_EQ(rateCoefficients[to][p][m], Tag(from, 10 * p + m));
        EXPECT_EQ(inverseRates[to][p][m], -Tag(from, 10 * p + m));
      }
    }
    for (int s = 1; s <= kSpecies; ++s)
      for (int m = 1; m <= 2; ++m)
        EXPECT_EQ(energyLoss[to][s][m], Tag(from, 10 * s + m));
    EXPECT_EQ(edfTable[to][1][1], Tag(from, 1));
    EXPECT_EQ(edfTable[to][EDF_BINS][EDF_COMPONENTS], Tag(from, 2));
    EXPECT_EQ(vdfTable[to][1][1], Tag(from, 3));
    EXPECT_EQ(vdfTable[to][VDF_BINS][VDF_COMPONENTS], Tag(from, 4));
  }

  // The parts beyond the loaded processes and species still hold what slot k was filled with.
  static void ExpectUnloadedPartsKept(int k)
  {
    SCOPED_TRACE("slot " + std::to_string(k));
    EXPECT_EQ(runTable[k][MOLE_FRACTION_COLUMN + kSpecies + 1],
              Tag(k, MOLE_FRACTION_COLUMN + kSpecies + 1));
    EXPECT_EQ(rateCoefficients[k][kProcesses + 1][1], Tag(k, 10 * (kProcesses + 1) + 1));
    EXPECT_EQ(inverseRates[k][kProcesses + 1][2], -Tag(k, 10 * (kProcesses + 1) + 2));
    EXPECT_EQ(energyLoss[k][kSpecies + 1][1], Tag(k, 10 * (kSpecies + 1) + 1));
  }

  int saved_species_ = 0;
  int saved_processes_ = 0;
  int saved_runs_ = 0;
};

// Deleting run 2 moves run 3 down into slot 2 and lowers the count to 2, yet slot 3 keeps its
// copy. The unloaded parts of slot 2 keep their own tags, and the list line and selection flag of
// slot 2 are left as they were.
TEST_F(RunSlotTest, DeleteMovesLaterRunsDownAndKeepsTheFormerLastSlot)
{
  runListLines[2].Assign("line 2");
  runSelection[2] = 1;
  DeleteRunSlot(2);
  EXPECT_EQ(runCount, 2);
  ExpectMovedRecord(1, 1);
  ExpectMovedRecord(2, 3);
  ExpectMovedRecord(3, 3);
  ExpectUnloadedPartsKept(2);
  EXPECT_EQ(runListLines[2].Trimmed(), "line 2") << "the caller rebuilds the lines";
  EXPECT_EQ(runSelection[2], 1);
  // Reset so the selection does not leak into later tests through the shared array.
  runSelection[2] = 0;
}

// Deleting run 3, the last one, only lowers the count; slots 1 to 3 keep their records.
TEST_F(RunSlotTest, DeletingTheLastRunOnlyDecreasesTheCount)
{
  DeleteRunSlot(3);
  EXPECT_EQ(runCount, 2);
  for (int k = 1; k <= 3; ++k)
    ExpectMovedRecord(k, k);
}

TEST_F(RunSlotTest, DeletingEveryRunFromTheTopEmptiesTheList)
{
  for (int k = runCount; k >= 1; --k)
    DeleteRunSlot(k);
  EXPECT_EQ(runCount, 0);
  // With runCount at 0, deleting slot 1 leaves the count at 0 rather than going negative.
  DeleteRunSlot(1); // nothing left to remove
  EXPECT_EQ(runCount, 0);
}

// Inserting at 2 shifts runs 2 and 3 up to slots 3 and 4 and fills slot 2 from the former run 2.
// The exceptions are E/N, the columns from angular frequency to electron density and the loaded
// mole fractions, which take the mean of runs 1 and 2: 100 and 200 give 150.
TEST_F(RunSlotTest, InsertAveragesFieldsAndFractionsOfTheNeighbours)
{
  runTable[1][COL_ELECTRIC_FIELD_N] = 100.0;
  runTable[2][COL_ELECTRIC_FIELD_N] = 200.0;
  ASSERT_TRUE(InsertRunSlot(2));
  EXPECT_EQ(runCount, 4);

  EXPECT_EQ(runTable[2][COL_ELECTRIC_FIELD_N], 150.0);
  for (int j = COL_ANGULAR_FREQUENCY_N; j <= COL_ELECTRON_DENSITY; ++j)
    EXPECT_EQ(runTable[2][j], (Tag(1, j) + Tag(2, j)) * 0.5) << "column " << j;
  for (int s = 1; s <= kSpecies; ++s) {
    const int j = MOLE_FRACTION_COLUMN + s;
    EXPECT_EQ(runTable[2][j], (Tag(1, j) + Tag(2, j)) * 0.5) << "species " << s;
  }
  // Models, numerics and results are those of the former run 2.
  for (int j = COL_SCREENING_ENERGY; j <= COL_ALIGN_T_WITH_B; ++j)
    EXPECT_EQ(runTable[2][j], Tag(2, j)) << "column " << j;
  for (int q = 1; q <= RESULT_COLUMNS; ++q)
    EXPECT_EQ(resultTable[2][q], Tag(2, q));
  EXPECT_EQ(rateCoefficients[2][kProcesses][2], Tag(2, 10 * kProcesses + 2));
  EXPECT_EQ(vdfTable[2][VDF_BINS][VDF_COMPONENTS], Tag(2, 4));

  // The E/N values written above replaced the tags, so they are set back to tags before the moved
  // records are compared; slot 3 now holds the former run 2.
  runTable[1][COL_ELECTRIC_FIELD_N] = Tag(1, COL_ELECTRIC_FIELD_N);
  runTable[3][COL_ELECTRIC_FIELD_N] = Tag(2, COL_ELECTRIC_FIELD_N);
  ExpectMovedRecord(1, 1);
  ExpectMovedRecord(3, 2);
  ExpectMovedRecord(4, 3);
  // Slot 4 was beyond the list, and its unloaded parts still hold its own fill rather than those
  // of run 3.
  ExpectUnloadedPartsKept(4);
}

// Slot 1 has no run before it, so the new run is an exact copy of run 1 with no averaging.
TEST_F(RunSlotTest, InsertAtTheFirstSlotCopiesRunOneWithoutAveraging)
{
  ASSERT_TRUE(InsertRunSlot(1));
  EXPECT_EQ(runCount, 4);
  ExpectMovedRecord(1, 1);
  ExpectMovedRecord(2, 1);
  ExpectMovedRecord(3, 2);
  ExpectMovedRecord(4, 3);
}

// At slot 3 the averaged neighbours are runs 2 and 3, and run 3 moves up to slot 4.
TEST_F(RunSlotTest, InsertBeforeTheLastRunAveragesWithIt)
{
  ASSERT_TRUE(InsertRunSlot(3));
  EXPECT_EQ(runCount, 4);
  EXPECT_EQ(runTable[3][COL_GAS_TEMPERATURE],
            (Tag(2, COL_GAS_TEMPERATURE) + Tag(3, COL_GAS_TEMPERATURE)) * 0.5);
  ExpectMovedRecord(4, 3);
}

// With runCount at MAX_RUNS, an insert at either end is refused, and neither the tables nor the
// last slot change.
TEST_F(RunSlotTest, InsertIntoAFullTableChangesNothing)
{
  runCount = MAX_RUNS;
  runTable[MAX_RUNS][COL_ELECTRIC_FIELD_N] = 77.0;
  EXPECT_FALSE(InsertRunSlot(1));
  EXPECT_FALSE(InsertRunSlot(MAX_RUNS));
  EXPECT_EQ(runCount, MAX_RUNS);
  for (int k = 1; k <= kSlots; ++k)
    ExpectMovedRecord(k, k);
  EXPECT_EQ(runTable[MAX_RUNS][COL_ELECTRIC_FIELD_N], 77.0);
}

// Positions 0 and runCount + 1 are refused, so a new run can only be placed before an existing
// one.
TEST_F(RunSlotTest, InsertAfterTheLastRunIsRefused)
{
  EXPECT_FALSE(InsertRunSlot(4));
  EXPECT_FALSE(InsertRunSlot(0));
  EXPECT_EQ(runCount, 3);
  ExpectMovedRecord(4, 4);
}

// A delete at the same position undoes the insert, so slots 1 to 3 hold their original records
// again.
TEST_F(RunSlotTest, InsertThenDeleteRestoresTheList)
{
  ASSERT_TRUE(InsertRunSlot(2));
  DeleteRunSlot(2);
  EXPECT_EQ(runCount, 3);
  for (int k = 1; k <= 3; ++k)
    ExpectMovedRecord(k, k);
}

} // namespace
} // namespace zolt::tables
