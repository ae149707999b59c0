// Every species of every public cross-section file in ../shared/data/cross-sections: the scan
// lists it and the reader loads it. Expected values are copied from the files themselves.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collisions/cross_section_reader.h"
#include "collisions/species_list.h"
#include "collisions_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"

namespace zolt::collisions {
namespace {

using tables::collisionCount;
using tables::collisions;
using tables::species;

// All cases read from this folder; the fixture skips every test when the folder is absent.
const std::filesystem::path kFolder =
  std::filesystem::path(ZOLT_SHARED_DATA_DIR) / "cross-sections";

class RealFilesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!std::filesystem::is_directory(kFolder))
      GTEST_SKIP() << "no shared data at " << kFolder;
    // Tests that load several files in turn clear the tables again themselves between loads.
    test::ClearCollisionData();
  }
};

// One process to check: kind, threshold, mass ratio, one table point and the last energy
// given in the file.
struct Spot
{
  // 1-based index into the collisions table after the species has loaded.
  int process;
  int kind;
  double threshold;
  double mass_ratio;
  double energy;
  double cross_section;
  // 0 skips the table checks, so only the kind, threshold and mass ratio are compared, as in the
  // mixture's O2 case.
  double max_energy;
};

struct SpeciesCase
{
  const char* file;
  const char* species;
  std::map<int, int> kinds; // kind -> number of processes
  // May be empty, in which case only the per-kind counts are checked.
  std::vector<Spot> spots;
};

// Each case loads one species into empty tables, and the kinds map must match exactly. For Ar, 1 +
// 1 + 37 gives 39 processes, so spot 39 is the last process; He gives 1 + 1 + 42 = 44. For the
// rotation file, spot 31's threshold 0.264 − 0.2325 is E(32) − E(30), using the level formula
// checked in StatisticalWeightsAndLevels.
const SpeciesCase kSpecies[] = {
  { "ISTLisbon_Ar_LXCat.txt",
    "Ar",
    { { 0, 1 }, { 2, 1 }, { 3, 37 } },
    { { 1, 0, 0, 1.371e-5, 1.9, 2.5e-20, 1000 },
      { 2, 3, 11.548, 0, 25, 3.851303e-22, 1000 },
      { 39, 2, 15.76, 0, 100, 2.8512e-20, 1000 } } },
  { "ISTLisbon_CO2_LXCat.txt",
    "CO2",
    { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 13 } },
    { { 1, 1, 0, 0, 7.2, 7e-24, 1000 },
      { 2, 0, 0, 1.24677e-5, 4.05042, 1.5605e-19, 1000 },
      { 16, 2, 13.8, 0, 75, 3.36e-20, 1000 } } },
  { "ISTLisbon_CO2_LXCat.txt", "CO2(v=010)", { { 4, 1 } }, {} },
  { "ISTLisbon_He_LXCat.txt",
    "He",
    { { 0, 1 }, { 2, 1 }, { 3, 42 } },
    { { 1, 0, 0, 1.3714e-4, 50.6, 6.846e-21, 1000 },
      { 2, 3, 19.82, 0, 70, 1.218e-23, 1000 },
      { 44, 2, 24.5873, 0, 1000, 1.27e-21, 1000 } } },
  { "ISTLisbon_He_LXCat.txt",
    "He(2S3)",
    { { 4, 1 } },
    { { 1, 4, 19.82, 0, 70, 1.218e-23, 1000 } } },
  { "ISTLisbon_He_LXCat.txt", "he(7fghi3)", { { 4, 1 } }, {} },
  { "ISTLisbon_N2_LXCat.txt",
    "N2",
    { { 0, 1 }, { 2, 2 }, { 3, 23 } },
    { { 1, 0, 0, 1.95921e-5, 4.1, 1.23e-19, 10000 },
      { 2, 3, 0.3, 0, 24.4, 6.5e-22, 1000 },
      { 26, 2, 18.8, 0, 80, 2.3256e-21, 1000 } } },
  { "ISTLisbon_O2_LXCat.txt",
    "O2",
    { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 11 } },
    { { 1, 1, 0, 0, 7.5, 1.33e-22, 1000 },
      { 2, 0, 0, 1.7143e-5, 20.1, 8.58e-20, 10000 },
      { 14, 2, 12.1, 0, 26.7, 9.27e-21, 1000 } } },
  { "SIGLO_N2.txt",
    "N2",
    { { 0, 1 }, { 2, 1 }, { 3, 23 } },
    { { 1, 0, 0, 1.95e-5, 2.5, 1.792e-19, 1000 }, { 2, 3, 0.02, 0, 2.3, 2.5e-20, 5 } } },
  { "mixture_Ar_N2_O2_cs_example.txt",
    "Ar",
    { { 0, 1 }, { 2, 1 }, { 3, 1 } },
    { { 1, 0, 0, 1.36e-5, 2.5, 3.3e-20, 10000 }, { 3, 2, 15.8, 0, 50, 2.53e-20, 10000 } } },
  { "mixture_Ar_N2_O2_cs_example.txt",
    "N2",
    { { 0, 1 }, { 2, 1 }, { 3, 23 } },
    { { 7, 3, 1.17, 0, 2.7, 1.2e-20, 3.3 } } },
  { "mixture_Ar_N2_O2_cs_example.txt",
    "O2",
    { { 0, 1 }, { 1, 2 }, { 2, 1 }, { 3, 13 } },
    { { 1, 0, 0, 1.7e-5, 0, 0, 0 } } },
  { "CH4_elastic_two_databases.txt",
    "CH4",
    { { 0, 2 } },
    { { 1, 0, 0, 3.422e-5, 0.49, 5.5e-21, 500 }, { 2, 0, 0, 3.424e-5, 3, 7.2e-20, 1000 } } },
  { "DERIVED_N2_rotation_ROTATION_blocks.txt",
    "N2",
    { { 5, 31 } },
    { { 1, 5, 0.0015, 0, 0.0068, 3.2787e-21, 5 },
      { 31, 5, 0.264 - 0.2325, 0, 0.1, 1.1901e-21, 5 } } },
  { "constant_elastic_N2.txt",
    "N2",
    { { 0, 1 } },
    { { 1, 0, 0, 1.95921396189e-5, 100, 1e-19, 100 } } },
};

// Index of the point at `energy`, 0 when the table has none.
int PointAt(const tables::CollisionRecord& c, double energy)
{
  for (int m = 1; m <= c.tablePointCount; ++m)
    if (c.tableEnergy[m] == energy)
      return m;
  return 0;
}

TEST_F(RealFilesTest, EverySpeciesLoadsOnItsOwn)
{
  for (const SpeciesCase& k : kSpecies) {
    SCOPED_TRACE(std::string(k.file) + ", " + k.species);
    // Each case is cleared separately, so process numbers in the spots count from 1 for that
    // species alone.
    test::ClearCollisionData();
    test::UseFile((kFolder / k.file).string());
    ASSERT_EQ(test::LoadNewSpecies(k.species), LOAD_OK);
    std::map<int, int> kinds;
    for (int i = 1; i <= collisionCount; ++i) {
      const auto& c = collisions[i];
      ++kinds[c.collisionKind];
      // Completed tables: from 0 eV to at least 10000 eV, never negative, non-decreasing.
      EXPECT_EQ(c.tableEnergy[1], 0.0) << "process " << i;
      EXPECT_GE(c.tableEnergy[c.tablePointCount], 10000.0) << "process " << i;
      EXPECT_LT(c.tablePointCount, tables::MAX_TABLE_POINTS);
      for (int m = 1; m <= c.tablePointCount; ++m) {
        EXPECT_GE(c.tableCrossSection[m], 0.0) << "process " << i << " point " << m;
        // At and below a positive threshold, every point of the completed table must be zero.
        if (c.thresholdEnergy > 0 && c.tableEnergy[m] <= c.thresholdEnergy) {
          EXPECT_EQ(c.tableCrossSection[m], 0.0) << "process " << i << " point " << m;
        }
        if (m > 1) {
          EXPECT_GE(c.tableEnergy[m], c.tableEnergy[m - 1]) << "process " << i << " point " << m;
        }
      }
    }
    EXPECT_EQ(kinds, k.kinds);
    for (const Spot& s : k.spots) {
      const auto& c = collisions[s.process];
      SCOPED_TRACE("process " + std::to_string(s.process));
      EXPECT_EQ(c.collisionKind, s.kind);
      // The threshold is compared to within a few ulps because the rotation case computes it as a
      // difference; the other values must match exactly.
      EXPECT_DOUBLE_EQ(c.thresholdEnergy, s.threshold);
      EXPECT_EQ(c.massRatio, s.mass_ratio);
      if (s.max_energy > 0) {
        EXPECT_EQ(c.tableMaxEnergy, s.max_energy);
        const int m = PointAt(c, s.energy);
        ASSERT_GT(m, 0) << "no point at " << s.energy << " eV";
        EXPECT_EQ(c.tableCrossSection[m], s.cross_section);
      }
    }
  }
}

TEST_F(RealFilesTest, StatisticalWeightsAndLevels)
{
  // He <-> He(2S3): weight ratio 3 on the threshold line.
  test::UseFile((kFolder / "ISTLisbon_He_LXCat.txt").string());
  ASSERT_EQ(test::LoadNewSpecies("He"), LOAD_OK);
  EXPECT_EQ(collisions[2].upperStatWeight, 3.0);
  EXPECT_EQ(collisions[10].upperStatWeight, 15.0);

  // Rotational levels E_J = 2.5e-4 J(J+1) eV with weights (2J+1) x (2 even, 1 odd): the 31
  // blocks J -> J+2 name the 33 levels J = 0..32.
  test::ClearCollisionData();
  test::UseFile((kFolder / "DERIVED_N2_rotation_ROTATION_blocks.txt").string());
  ASSERT_EQ(test::LoadNewSpecies("N2"), LOAD_OK);
  const auto& n2 = species[1];
  // 31 blocks J → J+2 over J = 0..30 reach J = 32, so there are 33 levels stored from index 1. For
  // example, J = 32 gives 2.5e-4 × 32 × 33 = 0.264.
  ASSERT_EQ(n2.rotLevelCount, 33);
  EXPECT_EQ(n2.RotationalLevels[33].levelEnergy, 0.264);
  for (int J = 0; J <= 32; ++J) {
    EXPECT_NEAR(n2.RotationalLevels[J + 1].levelEnergy, 2.5e-4 * J * (J + 1), 1e-12) << "J " << J;
    // For J = 2: weight 5 × 2 = 10 and energy 2.5e-4 × 6 = 0.0015, which is the first rotation
    // spot's threshold.
    EXPECT_EQ(n2.RotationalLevels[J + 1].levelWeight, (2 * J + 1) * (J % 2 == 0 ? 2 : 1)) << J;
  }
  // The "COMMENT:" lines inside the blocks come before the tables: not notes.
  EXPECT_EQ(n2.speciesNotes.Trimmed(),
            (kFolder / "DERIVED_N2_rotation_ROTATION_blocks.txt").string());
}

TEST_F(RealFilesTest, FileThatGivesDataErrors)
{
  // LXCat rotational blocks in the new layout only: the scan takes "SPECIES: e" for the name
  // and its blocks have no parameter line; N2 reads nothing from this file.
  test::UseFile((kFolder / "ISTLisbon_N2_rot_LXCat.txt").string());
  SpeciesList list{};
  // ScanSpeciesList lists names only, with no "All species" entry, so listCount is 1 here.
  ScanSpeciesList(list);
  ASSERT_EQ(list.listCount, 1);
  EXPECT_EQ(list.listText[1].Trimmed(), "SPECIES: e  (31)");
  // The exact return codes of the failed loads are pinned; neither is LOAD_OK.
  EXPECT_EQ(test::LoadNewSpecies("SPECIES: e"), 78);
  EXPECT_EQ(test::LoadNewSpecies("N2"), LOAD_OK);
  EXPECT_EQ(collisionCount, 0);

  // A table line commented out with "#" holds no number.
  test::UseFile((kFolder / "CH4_assembled_effective_inelastic.txt").string());
  // The same list is rescanned for the second file, so listCount reflects only that file.
  ScanSpeciesList(list);
  ASSERT_EQ(list.listCount, 1);
  EXPECT_EQ(list.listText[1].Trimmed(), "CH4  (16)");
  EXPECT_EQ(test::LoadNewSpecies("CH4"), 207);
}

TEST_F(RealFilesTest, ScanAndLoadAllSpeciesOfTheMixture)
{
  test::UseFile((kFolder / "mixture_Ar_N2_O2_cs_example.txt").string());
  SpeciesList list{};
  // RefillSpeciesList appends "All species" after the scanned names, giving 4 entries.
  RefillSpeciesList(list);
  std::vector<std::string> texts;
  for (int i = 1; i <= list.listCount; ++i)
    texts.push_back(list.listText[i].Trimmed());
  EXPECT_EQ(texts, (std::vector<std::string>{ "Ar  (3)", "N2  (25)", "O2  (17)", "All species" }));
  // The preselected first entry is cleared and "All species" is selected instead, so 3 + 25 + 17 =
  // 45 processes load.
  list.listSelection[1] = 0;
  list.listSelection[4] = 1;
  const LoadOutcome outcome = LoadSelectedSpecies(list);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_EQ(tables::speciesCount, 3);
  ASSERT_EQ(collisionCount, 45);
  // Ar's first process is the effective momentum cross section, and only Ar gets the flag.
  EXPECT_EQ(species[1].speciesMomentumFlag, 1);
  EXPECT_EQ(species[2].speciesMomentumFlag, 0);
  EXPECT_EQ(collisions[1].collisionLabel.Trimmed(), "C1     Ar    Effective (momentum)");
  EXPECT_EQ(collisions[4].collisionLabel.Trimmed(), "C4     N2    Elastic");
  EXPECT_EQ(collisions[2].collisionLabel.Trimmed(), "C2     Ar    Excitation    11.50 eV");
  // The output label marks the excitation whose statistical weights the file does not give.
  EXPECT_EQ(collisions[2].collisionOutputLabel.Trimmed(),
            "C2     Ar    11.50 eV   {Missing stat wgts}");
  for (int k = 1; k <= 45; ++k)
    EXPECT_EQ(collisions[k].collisionSelected, 1);
}

TEST_F(RealFilesTest, BothSidesOfAPairInOneGo)
{
  // The second species of "<->" blocks stops at the first block it shares with the first.
  test::UseFile((kFolder / "ISTLisbon_CO2_LXCat.txt").string());
  SpeciesList list{};
  RefillSpeciesList(list);
  ASSERT_EQ(list.listCount, 3);
  // Item 3 is "All species" after CO2 and CO2(v=010).
  list.listSelection[3] = 1;
  const LoadOutcome outcome = LoadSelectedSpecies(list);
  EXPECT_EQ(outcome.messages,
            (std::vector<DialogMessage>{ { "Error", "Same collision(s) already loaded" } }));
  // CO2's 16 processes stay loaded, and the second species fails with the reported error, so the
  // species count remains 1.
  EXPECT_EQ(tables::speciesCount, 1);
  EXPECT_EQ(collisionCount, 16);
}

} // namespace
} // namespace zolt::collisions
