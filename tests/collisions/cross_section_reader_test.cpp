/*
 * Tests how LoadNewSpecies and LoadSpeciesCollisions read blocks of a cross-section file: keyword
 * and species lines, parameter lines of each kind, tables and analytic forms, mass blocks, comment
 * blocks and notes, duplicate and reverse processes, capacity and result codes. The ReaderTest
 * fixture clears the global tables before each test; each test writes a file with UseTestFile,
 * loads one or more species and inspects the collision and species tables. A positive code names
 * the line of a data error and the processes of that reading are rolled back; a negative code
 * gives the closing line of a table that is refused.
 */
#include "collisions/cross_section_reader.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "collisions_support.h"
#include "tables/collision_tables.h"
#include "tables/settings.h"

namespace zolt::collisions {
namespace {

using tables::collisionCount;
using tables::collisions;
using tables::species;
using test::LoadNewSpecies;
using test::TableLines;
using test::UseTestFile;

// What the dialog does when another file is chosen: blocks of the new file are not duplicates.
void ForgetSourceLines()
{
  // With every sourceLine zeroed, the check against recorded lines no longer matches, so blocks
  // can be read again; processes whose data equal a loaded one are still refused.
  for (int k = 1; k <= collisionCount; ++k)
    collisions[k].sourceLine = 0;
}

class ReaderTest : public ::testing::Test
{
protected:
  // The tables are globals shared by all tests, so each test starts from empty tables and an
  // electron particle.
  void SetUp() override { test::ClearCollisionData(); }
};

// A two-point table 1 eV, 20 eV.
const std::string kTable = "-----\n1 1e-20\n20 2e-20\n-----\n";

TEST_F(ReaderTest, KeywordsStartInColumnOneInUpperCase)
{
  // Only the third block is read: a lowercase keyword and one not in column one are skipped, while
  // text after an uppercase keyword in column one is allowed.
  UseTestFile("keywords.txt",
              "elastic\nAr\n1e-5\n" + kTable +          // lines 1-7
                " ELASTIC\nAr\n1e-5\n" + kTable +       // lines 8-14
                "ELASTIC and more\nAr\n1e-5\n" + kTable // lines 15-21
  );
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  ASSERT_EQ(collisionCount, 1);
  EXPECT_EQ(collisions[1].sourceLine, 16);
  EXPECT_EQ(collisions[1].collisionKind, tables::KIND_ELASTIC);
  EXPECT_EQ(collisions[1].massRatio, 1e-5);
  // tableMaxEnergy is the last energy written in the file, 20 eV, not the 10000 eV the stored
  // table is completed to.
  EXPECT_EQ(collisions[1].tableMaxEnergy, 20.0);
}

TEST_F(ReaderTest, SpeciesLineNamesSpecies)
{
  struct Case
  {
    const char* line;
    const char* name;
    int kind; // -1: the block is not read for the name
  };
  // Case and outer blanks are ignored but inner blanks are not, so "N 2" is not N2; text after "/"
  // is dropped; an "->" line is read only for its left species, and an "<->" line for the left as
  // an excitation and for the right as a de-excitation.
  const Case cases[] = {
    { "  ar  ", "Ar", tables::KIND_EXCITATION },
    { "AR", "Ar", tables::KIND_EXCITATION },
    { "N 2", "N2", -1 },
    { "Ar / argon data", "Ar", tables::KIND_EXCITATION },
    { "Ar -> Ar2", "Ar", tables::KIND_EXCITATION },
    { "Ar -> Ar2", "Ar2", -1 },
    { "Ar <-> Ar2", "Ar", tables::KIND_EXCITATION },
    { "Ar <-> Ar2", "Ar2", tables::KIND_DEEXCITATION },
    { "Ar <-> Ar2", "Ar <-> Ar2", -1 },
    { "Ar <-> Ar / Ar2", "ar", tables::KIND_DEEXCITATION },
    { "<-> Ar", "", tables::KIND_EXCITATION },
  };
  for (const Case& k : cases) {
    test::ClearCollisionData();
    UseTestFile("species_line.txt", std::string("EXCITATION\n") + k.line + "\n11.5\n" + kTable);
    ASSERT_EQ(LoadNewSpecies(k.name), LOAD_OK) << k.line;
    // Loading succeeds even when no block matches, so the process count tells whether the block
    // was taken for this name.
    if (k.kind < 0) {
      EXPECT_EQ(collisionCount, 0) << k.line << " read for " << k.name;
    } else {
      ASSERT_EQ(collisionCount, 1) << k.line << " read for " << k.name;
      EXPECT_EQ(collisions[1].collisionKind, k.kind) << k.line << " read for " << k.name;
    }
  }
}

TEST_F(ReaderTest, ParameterLinesOfEachKind)
{
  const std::string path = UseTestFile("kinds.txt",
                                       "MOMENTUM\nAr\n1.36e-5 / mass ratio\n" + kTable + // 1
                                         "ATTACHMENT\nAr\n" + kTable +                   // 2
                                         "IONIZATION\nAr\n15.8 / threshold\n" + kTable + // 3
                                         "IONISATION\nAr\n15.8, 12.5\n" + kTable +       // 4
                                         "EXCITATION\nAr\n11.5 3\n" + kTable +           // 5
                                         "ROTATION\nAr\n0.001 3\n0.003 7\n" + kTable +   // 6
                                         "VIBRATION\nAr\n0.1 1\n0.4 1\n" + kTable +      // 7
                                         "BACKSCAT\nAr\nnot read 5\n" + kTable +         // 8
                                         "ENERGYLOSS\nAr\n0.125\n" + kTable +            // 9
                                         "BEAM\nAr\n5.5\n" + kTable +                    // 10
                                         "ISOTROPIC\nAr\nnot read\n" + kTable);          // 11
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  ASSERT_EQ(collisionCount, 11);
  // Expected kinds in file order: IONISATION gives the same kind as IONIZATION, BEAM is stored as
  // 99 and ISOTROPIC as 0, like MOMENTUM.
  const int kinds[] = { 0, 1, 2, 2, 3, 5, 6, 7, 10, 99, 0 };
  for (int k = 1; k <= 11; ++k)
    EXPECT_EQ(collisions[k].collisionKind, kinds[k - 1]) << "process " << k;
  EXPECT_EQ(collisions[1].massRatio, 1.36e-5);
  EXPECT_EQ(collisions[2].thresholdEnergy, 0.0);
  EXPECT_EQ(collisions[3].thresholdEnergy, 15.8);
  // A one-number ionization line gives the threshold and the upper level energy the same value.
  EXPECT_EQ(collisions[3].upperLevelEnergy, 15.8);
  EXPECT_EQ(collisions[5].thresholdEnergy, 11.5);
  // An excitation line's second number is the upper weight; the lower weight stays 1.
  EXPECT_EQ(collisions[5].upperStatWeight, 3.0);
  EXPECT_EQ(collisions[5].lowerStatWeight, 1.0);
  EXPECT_EQ(collisions[6].lowerLevelEnergy, 0.001);
  EXPECT_EQ(collisions[6].upperLevelEnergy, 0.003);
  // A rotation threshold is the difference of the two level energies: 0.003 - 0.001 = 0.002 eV.
  EXPECT_EQ(collisions[6].thresholdEnergy, 0.003 - 0.001);
  EXPECT_EQ(collisions[6].lowerStatWeight, 3.0);
  EXPECT_EQ(collisions[6].upperStatWeight, 7.0);
  EXPECT_EQ(collisions[8].thresholdEnergy, 0.0);
  EXPECT_EQ(collisions[9].energyLossFraction, 0.125);
  // The beam keeps a zero threshold; its number, 5.5, goes to beamCutoffEnergy instead.
  EXPECT_EQ(collisions[10].thresholdEnergy, 0.0);
  EXPECT_EQ(tables::beamCutoffEnergy, 5.5);
  EXPECT_EQ(collisions[11].massRatio, 0.0);
  EXPECT_EQ(species[1].speciesMomentumFlag, 1);
  // The one ROTATION block gives two levels.
  ASSERT_EQ(species[1].rotLevelCount, 2);
  EXPECT_EQ(species[1].RotationalLevels[2].levelEnergy, 0.003);
  EXPECT_EQ(species[1].RotationalLevels[2].levelWeight, 7.0);
  // File name, the energy-sharing parameter and the beam notes.
  EXPECT_EQ(species[1].speciesNotes.Trimmed(),
            path + "\r\nEnergy sharing parameter of Yoshida et al: 12.5 eV" +
              "\r\nBeam injection mode. Assume zero field.\r" +
              "Use parameter E/N for input of beam injection energy (eV)\r" +
              "Particles removed below energy: 5.5 eV");
  // Every table is completed: it starts at 0 eV and ends at or above 10000 eV.
  for (int k = 1; k <= 11; ++k) {
    const auto& c = collisions[k];
    EXPECT_EQ(c.tableEnergy[1], 0.0) << "process " << k;
    EXPECT_GE(c.tableEnergy[c.tablePointCount], 10000.0) << "process " << k;
  }
}

TEST_F(ReaderTest, OptionalNumbersMayBeMissing)
{
  UseTestFile("optional.txt",
              "IONIZATION\nAr\n15.8 -3\n" + kTable +  // no sharing note
                "EXCITATION\nAr\n11.5\n" + kTable +   // weight stays 1
                "EXCITATION\nAr\n11.6,,\n" + kTable + // empty value: stays 1
                "BEAM\nAr\nno number\n" + kTable);    // cut-off unchanged
  tables::beamCutoffEnergy = 2.0;
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  ASSERT_EQ(collisionCount, 4);
  EXPECT_EQ(collisions[2].upperStatWeight, 1.0);
  EXPECT_EQ(collisions[3].upperStatWeight, 1.0);
  EXPECT_EQ(tables::beamCutoffEnergy, 2.0);
  // The negative sharing value and the missing numbers add nothing, so the notes hold only the
  // file name.
  EXPECT_EQ(species[1].speciesNotes.Trimmed(), tables::crossSectionFileName.Trimmed());
}

// Malformed blocks give a data error at the line concerned; the reading is rolled back.
TEST_F(ReaderTest, DataErrorsReportTheirLine)
{
  struct Case
  {
    const char* name;
    std::string content;
    std::int32_t code;
  };
  std::string too_long = "ELASTIC\nAr\n1e-5\n-----\n";
  for (int i = 0; i < 4004; ++i)
    too_long += std::to_string(i) + " 1e-20\n";
  std::string late_table = "ELASTIC\nAr\n1e-5\n";
  for (int i = 4; i <= 101; ++i)
    late_table += "text\n";
  late_table += "1 1e-20\n2 1e-20\n-----\n";
  const Case cases[] = {
    { "second energy lower", "ELASTIC\nAr\n1e-5\n-----\n1 1e-20\n0.5 1e-20\n-----\n", 6 },
    { "negative second energy", "ELASTIC\nAr\n1e-5\n-----\n-2 1e-20\n-1 1e-20\n-----\n", 6 },
    { "negative first energy", "ELASTIC\nAr\n1e-5\n-----\n-1 1e-20\n2 1e-20\n-----\n", 0 },
    { "negative cross section", "ELASTIC\nAr\n1e-5\n-----\n0 1e-20\n1 -1e-20\n-----\n", 6 },
    { "first cross section negative", "ELASTIC\nAr\n1e-5\n-----\n0 -1\n1 1\n-----\n", 5 },
    { "one number on a data line", "ELASTIC\nAr\n1e-5\n-----\n0 1e-20\n1\n-----\n", 6 },
    { "empty value on a data line", "ELASTIC\nAr\n1e-5\n-----\n0 1e-20\n1,,\n-----\n", 6 },
    { "not a number", "ELASTIC\nAr\n1e-5\n-----\n0 1e-20\n1 x\n-----\n", 6 },
    { "NaN", "ELASTIC\nAr\n1e-5\n-----\n0 1e-20\n1 nan\n-----\n", 6 },
    { "infinite energy", "ELASTIC\nAr\n1e-5\n-----\n0 1e-20\ninf 1\n-----\n", 6 },
    // Numbers beyond 1e30 would overflow the engine's arithmetic: values out of range.
    { "cross section 1e308", "ELASTIC\nAr\n1e-5\n-----\n0 1e-20\n1 1e308\n-----\n", 6 },
    { "energy 1e31", "ELASTIC\nAr\n1e-5\n-----\n0 1e-20\n1e31 1e-20\n-----\n", 6 },
    { "mass ratio -1e308", "ELASTIC\nAr\n-1e308\n" + kTable, 3 },
    { "statistical weight 1e308", "EXCITATION\nAr\n1 1e308\n" + kTable, 3 },
    { "ion mass 1e308 amu", "MASSES\nAr\n1e308 40\n", 3 },
    { "continuation beyond range", "ELASTIC\nAr\n1e-5\n-----\n1 1e-30\n1.000001 1e29\n-----\n", 7 },
    { "analytic form beyond range", "ELASTIC\nAr\n1e-5\n-----\n3 1e20\n-----\n", 6 },
    { "numbers of 1e30", "ELASTIC\nAr\n1e30\n-----\n0 1e30\n1e30 1e30\n-----\n", 0 },
    { "table right after species line", "ELASTIC\nAr\n" + kTable, 3 },
    { "back-scattering table right after species line", "BACKSCAT\nAr\n" + kTable, 0 },
    { "attachment table right after species line", "ATTACHMENT\nAr\n" + kTable, 0 },
    { "mass ratio missing", "ELASTIC\nAr\nratio\n" + kTable, 3 },
    { "ionization threshold missing", "IONIZATION\nAr\n\n" + kTable, 3 },
    { "ionization threshold -999", "IONIZATION\nAr\n-999\n" + kTable, 3 },
    { "negative ionization threshold", "IONIZATION\nAr\n-5\n" + kTable, 0 },
    { "negative excitation threshold", "EXCITATION\nAr\n-1\n" + kTable, 3 },
    { "rotation lower weight missing", "ROTATION\nAr\n0.001\n0.003 7\n" + kTable, 3 },
    { "rotation upper weight missing", "ROTATION\nAr\n0.001 3\n0.003\n" + kTable, 4 },
    { "vibration second line missing", "VIBRATION\nAr\n0.1 1\n", 4 },
    { "energy loss missing", "ENERGYLOSS\nAr\n\n" + kTable, 3 },
    { "end of file after keyword", "ELASTIC\n", 2 },
    { "end of file after species line", "ELASTIC\nAr\n", 3 },
    { "no table", "ELASTIC\nAr\n1e-5\n", 4 },
    { "table not closed", "ELASTIC\nAr\n1e-5\n-----\n1 1\n", 6 },
    { "table without data line", "ELASTIC\nAr\n1e-5\n-----\n-----\n", 5 },
    { "table after 100 lines of text", late_table, 0 },
    { "4004th data line", too_long, 4008 },
    { "comment without end", "COMMENT\nAr\nfirst\nsecond\n", 5 },
    { "masses missing", "MASSES\nAr\n40\n", 3 },
    { "charge missing", "CHARGE&MASSES\nAr\n1 40\n", 3 },
    { "zero gas mass", "MASSES\nAr\n40 0\n", 3 },
    { "negative ion mass", "MASSES\nAr\n-40 40\n", 3 },
    { "species line cut after 256 characters",
      "ELASTIC\nAr\n" + std::string(256, ' ') + "1e-5\n" + kTable,
      3 },
  };
  for (const Case& k : cases) {
    test::ClearCollisionData();
    // One process of another species is loaded before; it must stay.
    UseTestFile("other.txt", "ELASTIC\nN2\n1e-5\n" + kTable);
    ASSERT_EQ(LoadNewSpecies("N2"), LOAD_OK);
    ForgetSourceLines();
    UseTestFile("error.txt", k.content);
    EXPECT_EQ(LoadNewSpecies("Ar"), k.code) << k.name;
    if (k.code != 0) {
      // Rollback is checked only for failing cases; accepted cases may add Ar processes beside the
      // N2 one.
      EXPECT_EQ(collisionCount, 1) << k.name;
    }
  }
}

TEST_F(ReaderTest, AFullTableIsRefusedAtItsClosingLine)
{
  std::string content = "ELASTIC\nAr\n1e-5\n-----\n";
  for (int i = 0; i < 4003; ++i)
    content += std::to_string(i) + " 1e-20\n";
  content += "-----\n"; // line 4008
  UseTestFile("full.txt", content);
  const std::int32_t code = LoadNewSpecies("Ar");
  EXPECT_EQ(code, -4008);
  EXPECT_TRUE(IsTooManyPointsCode(code));
  EXPECT_EQ(collisionCount, 0);

  // Points that all lie at 0 eV can never be continued to 10000 eV.
  UseTestFile("zero.txt", "ATTACHMENT\nAr\n-----\n0 1e-20\n0 2e-20\n-----\n");
  EXPECT_EQ(LoadNewSpecies("Ar"), -6);
  // The keyword line itself may open the table: the smallest line such a table can close in.
  UseTestFile("early.txt", "ATTACHMENT-----\n0 1\n0 1\n-----\n");
  EXPECT_EQ(LoadNewSpecies("0 1"), -4);
}

TEST_F(ReaderTest, MissingFileCannotBeOpened)
{
  test::UseFile("/nonexistent/folder/file.txt");
  const std::int32_t code = LoadNewSpecies("Ar");
  EXPECT_EQ(code, LOAD_CANNOT_OPEN);
  EXPECT_FALSE(IsTooManyPointsCode(code));
  // Nothing was read, so the notes do not even get the file name.
  EXPECT_TRUE(species[1].speciesNotes.IsBlank());

  // A folder path fails to open like a missing file.
  test::UseFile(::testing::TempDir());
  EXPECT_EQ(LoadNewSpecies("Ar"), LOAD_CANNOT_OPEN);
}

TEST_F(ReaderTest, AnalyticForms)
{
  const double e = tables::ELEMENTARY_CHARGE_C;
  const double me = tables::ELECTRON_MASS_KG;
  const double K = std::sqrt(e / me * 0.5); // electrons: mass ratio 0
  struct Case
  {
    const char* line;
    double A, B, C;
  };
  // Each case is a single line between dashes; the coefficients expected for exponent -0.5 are
  // built from K, which uses the electron's charge-to-mass ratio here.
  const Case cases[] = {
    { "0.5 1e-20", 1e-20, 0.5, 1e-20 * 10000.0 },
    { "-1 2e-20", 2e-20, -1, 2e-20 * std::pow(1e-4, -0.5) },
    { "-0.5 2.0", K / 2.0 / 2.686763e21, -0.5, K / 2.0 / 2.686763e21 },
    { "-0.5 1e20", K / 1e20, -0.5, K / 1e20 },
    { "-0.5 0.5", 0.5, -0.5, 0.5 },
  };
  for (const Case& k : cases) {
    test::ClearCollisionData();
    UseTestFile("analytic.txt", std::string("ATTACHMENT\nAr\n-----\n") + k.line + "\n-----\n");
    ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK) << k.line;
    const auto& c = collisions[1];
    EXPECT_EQ(c.analyticFlag, 1) << k.line;
    EXPECT_DOUBLE_EQ(c.analyticCoefficients[0], k.A) << k.line;
    EXPECT_EQ(c.analyticCoefficients[1], k.B) << k.line;
    EXPECT_DOUBLE_EQ(c.analyticCoefficients[2], k.C) << k.line;
    // An analytic form stores only two zero points, at 0 and 10000 eV, and tableMaxEnergy becomes
    // 1e99.
    EXPECT_EQ(c.tablePointCount, 2) << k.line;
    EXPECT_EQ(c.tableEnergy[1], 0.0);
    EXPECT_EQ(c.tableCrossSection[1], 0.0);
    EXPECT_EQ(c.tableEnergy[2], 10000.0);
    EXPECT_EQ(c.tableCrossSection[2], 0.0);
    EXPECT_EQ(c.tableMaxEnergy, 1e99);
  }
  // A table of several points has no coefficients.
  test::ClearCollisionData();
  UseTestFile("table.txt", "ATTACHMENT\nAr\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  EXPECT_EQ(collisions[1].analyticFlag, 0);
  EXPECT_EQ(collisions[1].analyticCoefficients[2], 0.0);
}

TEST_F(ReaderTest, IonMobilityUsesTheMassBlockReadBefore)
{
  UseTestFile("ions.txt",
              "MASSES\nAr+\n40 40\n"
              "ISOTROPIC\nAr+\n\n-----\n-0.5 1.5\n-----\n");
  ASSERT_EQ(LoadNewSpecies("Ar+"), LOAD_OK);
  const double m = 40 * tables::ATOMIC_MASS_UNIT_KG;
  EXPECT_EQ(tables::particleMass, m);
  EXPECT_EQ(tables::particleCharge, 1.0);
  // The masses 40 and 40 give a mass ratio of 1.0.
  EXPECT_EQ(species[1].speciesMassRatio, 1.0);
  // K is built with the 40 u particle mass taken from the MASSES block, not with the electron mass
  // as in AnalyticForms.
  const double K = std::sqrt(2 * tables::ELEMENTARY_CHARGE_C / m * 0.5);
  EXPECT_DOUBLE_EQ(collisions[1].analyticCoefficients[0], K / 1.5 / 2.686763e21);
}

TEST_F(ReaderTest, MassBlocks)
{
  // The values may go on over the next lines; the block counts as one line.
  UseTestFile("charge.txt", "CHARGE&MASSES\nHe+\n2\n4.0\n\n4.0\nATTACHMENT\nHe+\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("He+"), LOAD_OK);
  EXPECT_EQ(tables::particleCharge, 2.0);
  EXPECT_EQ(tables::particleMass, 4.0 * tables::ATOMIC_MASS_UNIT_KG);
  EXPECT_EQ(collisions[1].sourceLine, 5); // lines 4 to 6 were counted as one

  // With two electron processes loaded another ion mass conflicts; with one it replaces.
  test::ClearCollisionData();
  UseTestFile("two.txt", "ELASTIC\nAr\n1e-5\n" + kTable + "ATTACHMENT\nAr\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  UseTestFile("masses.txt", "MASSES\nHe+\n4 4\n");
  EXPECT_EQ(LoadNewSpecies("He+"), LOAD_MASS_CONFLICT);
  EXPECT_EQ(tables::particleMass, tables::ELECTRON_MASS_KG);
  // Lowering the count by hand, without clearing, is enough for the same mass block to be accepted
  // and replace the mass.
  tables::collisionCount = 1;
  EXPECT_EQ(LoadNewSpecies("He+"), LOAD_OK);
  EXPECT_EQ(tables::particleMass, 4 * tables::ATOMIC_MASS_UNIT_KG);

  // Clearing the tables makes the particle an electron again at the next reading.
  test::ClearCollisionData();
  // A stray mass set after clearing shows that the reset to an electron happens at reading, not
  // only in ClearCollisionData.
  tables::particleMass = 1.0;
  UseTestFile("two.txt", "ATTACHMENT\nAr\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  EXPECT_EQ(tables::particleMass, tables::ELECTRON_MASS_KG);
  EXPECT_EQ(tables::particleCharge, -1.0);
}

TEST_F(ReaderTest, CommentAndReferenceBlocks)
{
  const std::string path = UseTestFile("comment.txt",
                                       "COMMENT\nAr\nReferences:\nSmith 2001   \n  indented\n---\n"
                                       "REFERENCE\nAr\nPhelps database\n---------\n"
                                       "COMMENT\nN2\nnot for Ar\n---\n");
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  EXPECT_EQ(collisionCount, 0);
  // Later comment lines follow on CR LF lines with trailing blanks cut and leading blanks kept;
  // the N2 comment is left out and no process is made.
  EXPECT_EQ(species[1].speciesNotes.Trimmed(),
            path + "\r\nHow to reference in publications:\r\nSmith 2001\r\n  indented" +
              "\r\nHow to reference in publications: Phelps database");
}

TEST_F(ReaderTest, NotesStayWithin1024Characters)
{
  // Text lines fill the notes to 1014 characters; then a line that would make them exactly
  // 1024 is dropped, a shorter one is still taken, and nothing fits after it.
  const std::string path = test::WriteTestFile("long_comment.txt", "");
  // head is the notes length after the first comment line: path, CR LF and the heading with
  // "first"; each 200-character line then adds 202 with its CR LF.
  const std::size_t head =
    path.size() + 2 + std::string("How to reference in publications: first").size();
  std::string content = "COMMENT\nAr\nfirst\n";
  std::size_t length = head;
  while (length + 2 + 200 < 1014) {
    content += std::string(200, 'x') + "\n";
    length += 202;
  }
  content += std::string(1014 - length - 2, 'y') + "\n";
  content += "12345678\nshort\nz\n---\n";
  UseTestFile("long_comment.txt", content);
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  const std::string notes = species[1].speciesNotes.Trimmed();
  // 1014 + 2 + 8 = 1024 drops "12345678", 1014 + 2 + 5 = 1021 keeps "short", and 1021 + 2 + 1 =
  // 1024 drops "z".
  EXPECT_EQ(notes.size(), 1021u);
  EXPECT_EQ(notes.substr(notes.size() - 8), "y\r\nshort");

  // A further reading finds no room for the file name; the new head is cut at 1024.
  ForgetSourceLines();
  ASSERT_EQ(LoadSpeciesCollisions(1, "Ar"), LOAD_OK);
  // 1021 + 2 + 1 = 1024, so only the first letter of the new head fits.
  EXPECT_EQ(species[1].speciesNotes.Trimmed(), notes + "\r\nH");
}

TEST_F(ReaderTest, RecordsCutLongLinesAndAcceptCrLfAndTabs)
{
  UseTestFile("crlf.txt",
              "ELASTIC\r\nAr\r\n1e-5\r\n-----\r\n0\t1e-20\r\n5\t2e-20 " + std::string(250, ' ') +
                "more\r\n-----\r\n");
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  ASSERT_EQ(collisionCount, 1);
  // The tab separates numbers like a blank, and "more", placed after 250 blanks, lies past the
  // record cut, so the line reads as 5 and 2e-20.
  EXPECT_EQ(collisions[1].tableMaxEnergy, 5.0);
  EXPECT_EQ(collisions[1].tableCrossSection[2], 2e-20);

  // A name written on a line with no line end still counts.
  test::ClearCollisionData();
  // The file ends in the closing dash line with no line end after it.
  UseTestFile("no_end.txt", "ATTACHMENT\nAr\n-----\n0 1\n1 1\n-----");
  EXPECT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  EXPECT_EQ(collisionCount, 1);
}

TEST_F(ReaderTest, DuplicateBlocksAreRefused)
{
  UseTestFile("pair.txt", "EXCITATION\nAr <-> Ar*\n11.5 3\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  // The "<->" block was read for Ar as an excitation; reading it for Ar* finds its source line
  // already recorded.
  EXPECT_EQ(LoadNewSpecies("Ar*"), LOAD_ALREADY_LOADED);
  EXPECT_EQ(collisionCount, 1);
  // Once the recorded lines are forgotten (another file was chosen), it loads.
  collisions[1].sourceLine = 0;
  // With the recorded line forgotten, the same block becomes a de-excitation in slot 2.
  EXPECT_EQ(LoadNewSpecies("Ar*"), LOAD_OK);
  EXPECT_EQ(collisions[2].collisionKind, tables::KIND_DEEXCITATION);
}

// The same data from another line (another file, a copy) are the same process: refused with
// the whole reading. The weight's sign, set by a loaded reverse, is not part of the data.
TEST_F(ReaderTest, ProcessesIdenticalToLoadedOnesAreRefused)
{
  const std::string excitation = "EXCITATION\nAr\n11.5 3\n" + kTable;
  UseTestFile("forward.txt", "ELASTIC\nAr\n1e-5\n" + kTable + excitation);
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  ForgetSourceLines();
  UseTestFile("reverse.txt", "EXCITATION\nAr <-> Ar*\n11.5 3\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("Ar*"), LOAD_OK);
  // Loading the reverse set the forward excitation's upper weight to -3, a sign the comparison
  // ignores.
  ASSERT_EQ(collisions[2].upperStatWeight, -3.0);
  ForgetSourceLines();

  // The two blank lines move the copy to new line numbers; although the ATTACHMENT is new, the
  // whole reading is refused and the count stays 3.
  UseTestFile("copy.txt", "\n\n" + excitation + "ATTACHMENT\nAr\n" + kTable);
  EXPECT_EQ(LoadSpeciesCollisions(1, "Ar"), LOAD_ALREADY_LOADED);
  EXPECT_EQ(collisionCount, 3);
  EXPECT_EQ(collisions[2].upperStatWeight, -3.0);

  // Anything that differs is another process: weight, threshold, mass ratio, a table point.
  UseTestFile("other.txt",
              "EXCITATION\nAr\n11.5 5\n" + kTable + "EXCITATION\nAr\n11.6 3\n" + kTable +
                "ELASTIC\nAr\n2e-5\n" + kTable +
                "ELASTIC\nAr\n1e-5\n-----\n1 1e-20\n21 2e-20\n-----\n");
  EXPECT_EQ(LoadSpeciesCollisions(1, "Ar"), LOAD_OK);
  // Each of the four blocks differs in one value, so all are added: 3 + 4 = 7.
  EXPECT_EQ(collisionCount, 7);
  // The same block for another species is another process too.
  ForgetSourceLines();
  UseTestFile("n2.txt", "ELASTIC\nN2\n1e-5\n" + kTable);
  EXPECT_EQ(LoadNewSpecies("N2"), LOAD_OK);
}

TEST_F(ReaderTest, ReversePairMarksTheExcitation)
{
  // An excitation loaded first; then its reverse written with "<->".
  UseTestFile("forward.txt", "EXCITATION\nAr\n11.5 3\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  ForgetSourceLines();
  UseTestFile("reverse.txt",
              "EXCITATION\nAr <-> Ar*\n11.50000001 3\n" + kTable +
                "EXCITATION\nAr <-> Ar*\n12.5 3\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("Ar*"), LOAD_OK);
  // 11.50000001 still matches the forward 11.5 excitation, which gets weight -3; the 12.5 block
  // matches nothing, and both de-excitations keep 3.
  EXPECT_EQ(collisions[1].upperStatWeight, -3.0);
  EXPECT_EQ(collisions[2].upperStatWeight, 3.0);
  EXPECT_EQ(collisions[3].upperStatWeight, 3.0);

  // A de-excitation loaded first; then an excitation with "<->" is marked itself.
  test::ClearCollisionData();
  UseTestFile("reverse.txt", "EXCITATION\nAr <-> Ar*\n11.5 3\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("Ar*"), LOAD_OK);
  ForgetSourceLines();
  UseTestFile("forward2.txt", "EXCITATION\nAr <-> Ar*\n11.5 3\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("Ar"), LOAD_OK);
  // Here the de-excitation came first, so the new excitation from the "<->" line marks itself with
  // -3 and the earlier process keeps 3.
  EXPECT_EQ(collisions[1].upperStatWeight, 3.0);
  EXPECT_EQ(collisions[2].upperStatWeight, -3.0);
}

TEST_F(ReaderTest, ProcessTableCapacity)
{
  std::string many;
  for (int i = 0; i < 1001; ++i)
    many += "ATTACHMENT\nA\n-----\n1 1\n2 1\n-----\n";
  UseTestFile("many.txt", many);
  ASSERT_EQ(LoadNewSpecies("A"), LOAD_OK);
  ASSERT_EQ(collisionCount, 1001);
  ForgetSourceLines();

  // Two more fill the table; a third one refuses the whole reading.
  UseTestFile("three.txt", "ATTACHMENT\nB\n" + kTable + "ATTACHMENT\nB\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("B"), LOAD_OK);
  // 1001 + 2 = 1003 processes exactly fill the table.
  EXPECT_EQ(collisionCount, tables::MAX_PROCESSES);
  // Lowering the count to 1001 drops the two B processes, so three more would need 1004 slots and
  // the whole reading is refused.
  tables::collisionCount = 1001;
  ForgetSourceLines();
  UseTestFile("three.txt",
              "ATTACHMENT\nB\n" + kTable + "ATTACHMENT\nB\n" + kTable + "ATTACHMENT\nB\n" + kTable);
  EXPECT_EQ(LoadNewSpecies("B"), LOAD_TOO_MANY_COLLISIONS);
  EXPECT_EQ(collisionCount, 1001);
}

TEST_F(ReaderTest, FailureKeepsNotesButNotProcessesOrLevels)
{
  UseTestFile("levels.txt", "ROTATION\nN2\n0 1\n0.0015 5\n" + kTable + "ATTACHMENT\nN2\n" + kTable);
  ASSERT_EQ(LoadNewSpecies("N2"), LOAD_OK);
  ASSERT_EQ(species[1].rotLevelCount, 2);
  const std::string path = UseTestFile(
    "bad.txt", "MASSES\nN2\n28 28\nROTATION\nN2\n0 1\n0.1 5\n" + kTable + "ELASTIC\nN2\nx\n");
  tables::collisionCount = 1; // so that the mass block is taken without a test
  EXPECT_EQ(LoadSpeciesCollisions(1, "N2"), 14);
  EXPECT_EQ(collisionCount, 1);
  EXPECT_EQ(species[1].rotLevelCount, 2);
  EXPECT_EQ(species[1].RotationalLevels[2].levelEnergy, 0.0015);
  EXPECT_EQ(tables::particleMass, 28 * tables::ATOMIC_MASS_UNIT_KG);
  EXPECT_EQ(species[1].speciesMassRatio, 1.0);
  const std::string notes = species[1].speciesNotes.Trimmed();
  EXPECT_EQ(notes.substr(notes.size() - path.size()), path);
}

TEST(ToUpperCase, ConvertsLettersUpToTheLastNonBlank)
{
  std::string s = "ar(3p2) m\xB0 x  ";
  // Letters up to the last non-blank are raised; the byte 0xB0, punctuation and trailing blanks
  // stay, and a Label's chars buffer works the same way.
  ToUpperCase(s);
  EXPECT_EQ(s, "AR(3P2) M\xB0 X  ");
  tables::Label label;
  label.Assign("n2 <-> n2*");
  ToUpperCase(label.chars);
  EXPECT_EQ(label.Trimmed(), "N2 <-> N2*");
}

} // namespace
} // namespace zolt::collisions
