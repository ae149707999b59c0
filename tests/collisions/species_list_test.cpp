/*
 * Checks the species list built by scanning a collision file, and the loading of the selected
 * species into the shared collision tables. Each fixture test starts from cleared collision data,
 * a run count of 5 and an empty list. It then points the reader at a temporary file, scans or
 * refills the list, marks entries with SelectOnly, and loads. The tests then check the returned
 * dialog messages and whether the run list was cleared, along with the species and collision
 * counts, the species notes and the collision labels. The list arrays are indexed from 1, as are
 * the species and collision tables.
 */
#include "collisions/species_list.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collisions/cross_section_reader.h"
#include "collisions_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::collisions {
namespace {

using tables::collisionCount;
using tables::collisions;
using tables::species;
using tables::speciesCount;
using test::UseTestFile;

// A two-point cross-section table between dashed lines, shared by every block below.
const std::string kTable = "-----\n1 1e-20\n20 2e-20\n-----\n";

// Builds one block: keyword line, species line, an optional parameter line only when one is given,
// then kTable, so Block("ISOTROPIC", "Ar+", "") equals Block("ISOTROPIC", "Ar+").
std::string Block(const std::string& keyword,
                  const std::string& species_line,
                  const std::string& parameter = "")
{
  return keyword + "\n" + species_line + "\n" + (parameter.empty() ? "" : parameter + "\n") +
         kTable;
}

// Collects the trimmed entry texts from 1 to listCount, giving an empty vector for an empty list.
std::vector<std::string> Texts(const SpeciesList& list)
{
  std::vector<std::string> texts;
  for (int i = 1; i <= list.listCount; ++i)
    texts.push_back(list.listText[i].Trimmed());
  return texts;
}

// Clears every selection flag, then marks only the given 1-based entries, so earlier default
// selections do not leak into a load.
void SelectOnly(SpeciesList& list, std::vector<int> entries)
{
  std::fill(std::begin(list.listSelection), std::end(list.listSelection), 0);
  for (int i : entries)
    list.listSelection[i] = 1;
}

class SpeciesListTest : public ::testing::Test
{
protected:
  // A run count of 5 lets each test see whether a load cleared the runs (count 0) or kept them
  // (still 5).
  void SetUp() override
  {
    test::ClearCollisionData();
    tables::runCount = 5;
    list_ = SpeciesList{};
    list_.massesBlockFound = 0;
  }
  SpeciesList list_;
};

// Two Ar blocks, a COMMENT block naming N2 that must not be counted, and one N2 block whose
// species line carries text after a slash.
const std::string kArN2 = Block("ELASTIC", "Ar", "1.36e-5") +
                          Block("EXCITATION", "Ar -> Ar*", "11.5") + "COMMENT\nN2\ntext\n---\n" +
                          Block("ELASTIC", "N2 / nitrogen", "1.9e-5");

TEST_F(SpeciesListTest, ScanCountsBlocksAndOffersAllSpecies)
{
  UseTestFile("ar_n2.txt", kArN2);
  EXPECT_TRUE(RefillSpeciesList(list_).empty());
  // Each entry shows the name and its block count; "N2 / nitrogen" is listed as N2, and an "All
  // species" entry follows once there are two names.
  EXPECT_EQ(Texts(list_), (std::vector<std::string>{ "Ar  (2)", "N2  (1)", "All species" }));
  EXPECT_EQ(list_.listName[2].Trimmed(), "N2");
  // After a refill only the first entry is preselected.
  EXPECT_EQ(list_.listSelection[1], 1);
  EXPECT_EQ(list_.listSelection[2], 0);

  // Choosing only "All species" loads every species in list order.
  SelectOnly(list_, { 3 });
  const LoadOutcome outcome = LoadSelectedSpecies(list_);
  EXPECT_TRUE(outcome.messages.empty());
  // A successful load clears the runs, dropping the count from 5 to 0.
  EXPECT_TRUE(outcome.runListCleared);
  EXPECT_EQ(tables::runCount, 0);
  ASSERT_EQ(speciesCount, 2);
  EXPECT_EQ(species[1].speciesName.Trimmed(), "Ar");
  EXPECT_EQ(species[2].speciesName.Trimmed(), "N2");
  ASSERT_EQ(collisionCount, 3);
  EXPECT_EQ(collisions[3].collisionSpecies, 2);
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(collisions[k].collisionSelected, 1);
  // The second collision is Ar's excitation, and its label carries the 11.5 parameter formatted as
  // an energy in eV.
  EXPECT_EQ(collisions[2].collisionLabel.Trimmed(), "C2     Ar    Excitation    11.50 eV");
}

TEST_F(SpeciesListTest, ScanRules)
{
  struct Case
  {
    const char* name;
    std::string content;
    std::vector<std::string> texts;
    int masses_block_found;
  };
  // Each case gives the file text, the expected entry texts and the expected massesBlockFound
  // flag. A MASSES block sets that flag and suppresses "All species", and only names with blocks
  // of their own are listed.
  const Case cases[] = {
    { "one species, no All species entry", Block("ATTACHMENT", "O2"), { "O2  (1)" }, 0 },
    { "letter case makes different names",
      Block("ATTACHMENT", "Ar") + Block("ATTACHMENT", "AR"),
      { "Ar  (1)", "AR  (1)", "All species" },
      0 },
    { "both names of <-> count",
      Block("EXCITATION", "He <-> He(2S3)", "19.8 3") + Block("ELASTIC", "He", "1e-4"),
      { "He  (2)", "He(2S3)  (1)", "All species" },
      0 },
    { "names without blocks are dropped",
      "MASSES\nAr+\n40 40\n" + Block("ISOTROPIC", "Ne+"),
      { "Ne+  (1)" },
      1 },
    { "MASSES files offer no All species",
      "MASSES\nAr+\n40 40\n" + Block("ISOTROPIC", "Ar+") + Block("ISOTROPIC", "Ne+"),
      { "Ar+  (1)", "Ne+  (1)" },
      1 },
    { "CHARGE&MASSES files do",
      "CHARGE&MASSES\nAr+\n1 40 40\n" + Block("ISOTROPIC", "Ar+") + Block("ISOTROPIC", "Ne+"),
      { "Ar+  (1)", "Ne+  (1)", "All species" },
      0 },
    { "keywords only in column 1, COMMENT not counted",
      " ELASTIC\nAr\n1e-5\n" + kTable + "COMMENT\nAr\nx\n---\n" + Block("ATTACHMENT", "Ar"),
      { "Ar  (1)" },
      0 },
    { "lines inside a block are passed over",
      "ATTACHMENT\nAr\nELASTIC\nN2\n" + kTable,
      { "Ar  (1)" },
      0 },
    { "empty file", "", {}, 0 },
  };
  for (const Case& k : cases) {
    // Clears loaded data per case, because the scan filters names against what is already loaded.
    test::ClearCollisionData();
    UseTestFile("scan.txt", k.content);
    EXPECT_TRUE(ScanSpeciesList(list_).empty()) << k.name;
    EXPECT_EQ(Texts(list_), k.texts) << k.name;
    EXPECT_EQ(list_.massesBlockFound, k.masses_block_found) << k.name;
  }
}

TEST_F(SpeciesListTest, LoadedIonsHideSpeciesOfAnotherParticle)
{
  UseTestFile("ar_ions.txt",
              "MASSES\nAr+\n40 40\n" + Block("ISOTROPIC", "Ar+") + Block("ISOTROPIC", "Ar+", "") +
                Block("ISOTROPIC", "Kr+"));
  ScanSpeciesList(list_);
  SelectOnly(list_, { 1 });
  ASSERT_TRUE(LoadSelectedSpecies(list_).messages.empty());
  // The particle mass comes from the MASSES block: 40 atomic mass units for Ar+.
  ASSERT_EQ(tables::particleMass, 40 * tables::ATOMIC_MASS_UNIT_KG);

  // Kr+ carries the electron mass in this file (no mass block of its own): hidden.
  ScanSpeciesList(list_);
  EXPECT_EQ(Texts(list_), (std::vector<std::string>{ "Ar+  (2)" }));
  // He+ is given 4 mass units here against the 40 already loaded, and the expected list is empty.
  UseTestFile("he_ions.txt", "MASSES\nHe+\n4 4\n" + Block("ISOTROPIC", "He+"));
  ScanSpeciesList(list_);
  EXPECT_EQ(list_.listCount, 0);
  // With ions loaded, a file of electron processes yields no entries.
  UseTestFile("electrons.txt", Block("ATTACHMENT", "O2"));
  ScanSpeciesList(list_);
  EXPECT_EQ(list_.listCount, 0);
}

TEST_F(SpeciesListTest, NoFileGivesAnEmptyListAndCreatesNothing)
{
  UseTestFile("ar_n2.txt", kArN2);
  ScanSpeciesList(list_);
  ASSERT_EQ(list_.listCount, 3);
  const std::filesystem::path missing =
    std::filesystem::path(::testing::TempDir()) / "zolt_none.dat";
  // Removes any leftover file so the path surely does not exist before the refill.
  std::filesystem::remove(missing);
  test::UseFile(missing.string());
  EXPECT_TRUE(RefillSpeciesList(list_).empty());
  EXPECT_EQ(list_.listCount, 0);
  // Scanning a missing path must not create it.
  EXPECT_FALSE(std::filesystem::exists(missing));
  // OK with an empty list loads nothing and keeps the runs.
  const LoadOutcome outcome = LoadSelectedSpecies(list_);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_FALSE(outcome.runListCleared);
  EXPECT_EQ(tables::runCount, 5);
}

TEST_F(SpeciesListTest, UnreadableFileKeepsThePreviousList)
{
  UseTestFile("ar_n2.txt", kArN2);
  ScanSpeciesList(list_);
  // A name that cannot be resolved (a loop of links) stands for a file that cannot be read.
  const std::filesystem::path folder =
    std::filesystem::path(test::WriteTestFile("x", "")).parent_path();
  const std::filesystem::path a = folder / "loop_a.dat";
  const std::filesystem::path b = folder / "loop_b.dat";
  std::filesystem::remove(a);
  std::filesystem::remove(b);
  // Two links pointing at each other make a name that cannot be opened.
  std::filesystem::create_symlink(b, a);
  std::filesystem::create_symlink(a, b);
  const std::string path = a.string();
  test::UseFile(path);
  ScanSpeciesList(list_);
  // The failed scan leaves the list from ar_n2.txt unchanged, so its entries can still be
  // selected.
  EXPECT_EQ(Texts(list_), (std::vector<std::string>{ "Ar  (2)", "N2  (1)", "All species" }));
  SelectOnly(list_, { 1 });
  const LoadOutcome outcome = LoadSelectedSpecies(list_);
  // The load names the file as the third message field; nothing is loaded and the runs stay.
  EXPECT_EQ(outcome.messages,
            (std::vector<DialogMessage>{ { "Error", "Cannot open file ", path } }));
  EXPECT_EQ(speciesCount, 0);
  EXPECT_EQ(tables::runCount, 5);
}

TEST_F(SpeciesListTest, AtMost62NamesFromOneFile)
{
  std::string content;
  for (int i = 1; i <= 63; ++i)
    content += Block("ATTACHMENT", "S" + std::to_string(i));
  UseTestFile("many.txt", content);
  // A scan of 63 names warns once but still fills the list.
  const std::vector<DialogMessage> messages = ScanSpeciesList(list_);
  EXPECT_EQ(messages,
            (std::vector<DialogMessage>{ { "Warning", "Too many species in input file" } }));
  // Keeps 62 names, then puts "All species" in entry 63, so S63 is dropped.
  ASSERT_EQ(list_.listCount, 63);
  EXPECT_EQ(list_.listText[62].Trimmed(), "S62  (1)");
  EXPECT_EQ(list_.listText[63].Trimmed(), "All species");
}

TEST_F(SpeciesListTest, FailingSecondSpeciesKeepsTheFirst)
{
  UseTestFile("bad_n2.txt", Block("ELASTIC", "Ar", "1e-5") + "ELASTIC\nN2\nratio\n" + kTable);
  ScanSpeciesList(list_);
  SelectOnly(list_, { 1, 2 });
  const LoadOutcome outcome = LoadSelectedSpecies(list_);
  EXPECT_EQ(outcome.messages,
            (std::vector<DialogMessage>{ { "Error", "Data error in line # 10" } }));
  // A load stopped by an error keeps the runs, even though Ar was already loaded and stays
  // selected.
  EXPECT_FALSE(outcome.runListCleared);
  EXPECT_EQ(tables::runCount, 5);
  EXPECT_EQ(speciesCount, 1);
  ASSERT_EQ(collisionCount, 1);
  EXPECT_EQ(collisions[1].collisionSelected, 1);
  EXPECT_EQ(collisions[1].collisionLabel.Trimmed(), "C1     Ar    Elastic");
}

TEST_F(SpeciesListTest, SameNameInTwoSpellingsIsADuplicate)
{
  UseTestFile("ar_AR.txt", Block("ATTACHMENT", "Ar") + Block("ATTACHMENT", "AR"));
  ScanSpeciesList(list_);
  SelectOnly(list_, { 3 });
  const LoadOutcome outcome = LoadSelectedSpecies(list_);
  // The scan lists Ar and AR as two names, but loading both refuses the second. One species
  // remains, and the collision count stands at 2.
  EXPECT_EQ(outcome.messages,
            (std::vector<DialogMessage>{ { "Error", "Same collision(s) already loaded" } }));
  EXPECT_EQ(speciesCount, 1);
  EXPECT_EQ(collisionCount, 2);
}

// File A, then file B, then A again: A's processes are not loaded twice, and the runs stay.
TEST_F(SpeciesListTest, ReadingAFileAgainAfterAnotherIsADuplicate)
{
  const std::string a = UseTestFile("a.txt", kArN2);
  // One full reading: record the name at opening, switch files, refill, select the last entry and
  // finish with OK.
  const auto read = [this](const std::string& path) {
    const std::string name_at_opening = BeginReadCollisions(list_);
    test::UseFile(path);
    RefillSpeciesList(list_);
    // The last entry is "All species" for a multi-species file, or the only name otherwise.
    SelectOnly(list_, { list_.listCount });
    return FinishReadCollisions(name_at_opening, true, list_);
  };
  ASSERT_TRUE(read(a).messages.empty());
  // b.txt adds one collision to a.txt's three, giving the 4 below.
  ASSERT_TRUE(read(test::WriteTestFile("b.txt", Block("ATTACHMENT", "O2"))).messages.empty());
  ASSERT_EQ(collisionCount, 4);
  tables::runCount = 5;
  const std::string notes_before(species[1].speciesNotes.Trimmed());
  const std::vector<DialogMessage> refused = { { "Error", "Same collision(s) already loaded" } };
  // Reading a again, or the same text under another path, is refused and leaves the counts and the
  // runs as they were.
  EXPECT_EQ(read(a).messages, refused);
  EXPECT_EQ(read(test::WriteTestFile("copy_of_a.txt", kArN2)).messages, refused);
  EXPECT_EQ(collisionCount, 4);
  EXPECT_EQ(speciesCount, 3);
  EXPECT_EQ(tables::runCount, 5);
  EXPECT_EQ(species[1].speciesNotes.Trimmed(), notes_before) << "names no refused file";
}

// A species name holds 64 characters: a longer name in the file is listed cut, and loading it
// is refused (the reader could never match the cut name), the runs left alone.
TEST_F(SpeciesListTest, ASpeciesNameLongerThan64CharactersIsRefused)
{
  for (const std::size_t length : { 64u, 65u }) {
    SCOPED_TRACE(length);
    test::ClearCollisionData();
    tables::runCount = 5;
    // Builds names of exactly 64 and 65 characters, both starting with N2.
    const std::string name = "N2" + std::string(length - 2, 'x');
    UseTestFile("long_name.txt", Block("ATTACHMENT", name) + Block("ATTACHMENT", name));
    RefillSpeciesList(list_);
    ASSERT_EQ(list_.listCount, 1);
    // The list keeps only the first 64 characters and still counts both blocks.
    EXPECT_EQ(list_.listName[1].Trimmed(), name.substr(0, 64));
    EXPECT_EQ(list_.listProcessCount[1], 2);
    const LoadOutcome outcome = LoadSelectedSpecies(list_);
    if (length == 64) {
      EXPECT_TRUE(outcome.messages.empty());
      EXPECT_EQ(collisionCount, 2);
      continue;
    }
    EXPECT_EQ(
      outcome.messages,
      (std::vector<DialogMessage>{ { "Error", SpeciesNameTooLongText(name.substr(0, 64)) } }));
    EXPECT_NE(SpeciesNameTooLongText("x").find("64 characters"), std::string::npos);
    EXPECT_FALSE(outcome.runListCleared);
    EXPECT_EQ(tables::runCount, 5);
    EXPECT_EQ(speciesCount, 0);
    EXPECT_EQ(collisionCount, 0);
  }
}

TEST_F(SpeciesListTest, TooManySpeciesStopsTheLoadAndClearsRuns)
{
  std::string content;
  for (int i = 1; i <= 19; ++i)
    content += Block("ATTACHMENT", "S" + std::to_string(i));
  UseTestFile("nineteen.txt", content);
  ScanSpeciesList(list_);
  // Entry listCount is "All species", so all 19 are loaded.
  SelectOnly(list_, { list_.listCount });
  ASSERT_TRUE(LoadSelectedSpecies(list_).messages.empty());
  ASSERT_EQ(speciesCount, 19);

  tables::runCount = 5;
  const std::string before = tables::crossSectionFileName.Trimmed();
  UseTestFile("three.txt",
              Block("ATTACHMENT", "T1") + Block("ATTACHMENT", "T2") + Block("ATTACHMENT", "s1"));
  ScanSpeciesList(list_);
  // Entry 4 is "All species" after T1, T2 and s1.
  SelectOnly(list_, { 4 });
  const LoadOutcome outcome = FinishReadCollisions(before, true, list_);
  EXPECT_EQ(outcome.messages, (std::vector<DialogMessage>{ { "Warning", "Too many species" } }));
  EXPECT_TRUE(outcome.runListCleared);
  EXPECT_EQ(tables::runCount, 0);
  // Only T1 fits as the twentieth species, and the load warns and clears the runs.
  EXPECT_EQ(speciesCount, 20);
  EXPECT_EQ(species[20].speciesName.Trimmed(), "T1");
  EXPECT_EQ(collisionCount, 20);
}

TEST_F(SpeciesListTest, ReloadingASpeciesAppendsToItsSlot)
{
  const std::string first = UseTestFile("first.txt", Block("ATTACHMENT", "ar"));
  std::string name_at_opening = BeginReadCollisions(list_);
  RefillSpeciesList(list_);
  ASSERT_TRUE(FinishReadCollisions(name_at_opening, true, list_).messages.empty());

  name_at_opening = BeginReadCollisions(list_);
  const std::string second = UseTestFile("second.txt", Block("ELASTIC", "AR", "1e-5"));
  RefillSpeciesList(list_);
  ASSERT_TRUE(FinishReadCollisions(name_at_opening, true, list_).messages.empty());
  EXPECT_EQ(speciesCount, 1);
  EXPECT_EQ(species[1].speciesName.Trimmed(), "AR");
  // Reloading a species under another spelling keeps one slot, takes the newer spelling, and
  // appends the second path to the notes after CRLF.
  EXPECT_EQ(species[1].speciesNotes.Trimmed(), first + "\r\n" + second);
  ASSERT_EQ(collisionCount, 2);
  // Only the collision from the latest reading stays selected.
  EXPECT_EQ(collisions[1].collisionSelected, 0);
  EXPECT_EQ(collisions[2].collisionSelected, 1);
  EXPECT_EQ(collisions[2].collisionSpecies, 1);
}

TEST_F(SpeciesListTest, NewSlotStartsWithoutNotesOfAFailedReading)
{
  // A parameter line that is not a number makes the load fail with one message.
  UseTestFile("bad.txt", "ELASTIC\nXe\nratio\n" + kTable);
  RefillSpeciesList(list_);
  ASSERT_EQ(LoadSelectedSpecies(list_).messages.size(), 1u);
  EXPECT_EQ(speciesCount, 0);
  const std::string good = UseTestFile("good.txt", Block("ATTACHMENT", "O2"));
  RefillSpeciesList(list_);
  ASSERT_TRUE(LoadSelectedSpecies(list_).messages.empty());
  // The notes hold only the good file, so nothing from the failed reading carries over into the
  // new slot.
  EXPECT_EQ(species[1].speciesNotes.Trimmed(), good);
}

TEST_F(SpeciesListTest, OpeningAndCancelling)
{
  // Non-default values show that opening resets them.
  tables::fileFormatFlag = 3;
  tables::extrapolateCrossSections = 0;
  const std::string path = UseTestFile("ar_n2.txt", kArN2);
  list_.massesBlockFound = 1;
  // Opening returns the current file name, which is used later to tell whether the name changed
  // before finishing.
  EXPECT_EQ(BeginReadCollisions(list_), path);
  EXPECT_EQ(tables::fileFormatFlag, 0);
  EXPECT_EQ(tables::extrapolateCrossSections, 1);
  EXPECT_EQ(list_.massesBlockFound, 0);

  RefillSpeciesList(list_);
  // Only entry 1 (Ar) is preselected, so its two blocks load.
  ASSERT_TRUE(LoadSelectedSpecies(list_).messages.empty());
  ASSERT_EQ(collisionCount, 2);
  tables::runCount = 5;

  // Cancel with the same name keeps the recorded lines; after a new name they are forgotten.
  EXPECT_TRUE(FinishReadCollisions(path, false, list_).messages.empty());
  // The recorded line is 2, Ar's species line in the file.
  EXPECT_EQ(collisions[1].sourceLine, 2);
  UseTestFile("other.txt", Block("ATTACHMENT", "O2"));
  RefillSpeciesList(list_);
  const LoadOutcome outcome = FinishReadCollisions(path, false, list_);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_FALSE(outcome.runListCleared);
  // Cancelling after the name changed sets every recorded line to 0 but keeps the collisions and
  // the runs.
  EXPECT_EQ(collisions[1].sourceLine, 0);
  EXPECT_EQ(collisions[2].sourceLine, 0);
  EXPECT_EQ(collisionCount, 2);
  EXPECT_EQ(tables::runCount, 5);
}

TEST(LoadResultMessages, OneMessagePerResultCode)
{
  struct Case
  {
    std::int32_t code;
    std::vector<DialogMessage> messages;
  };
  const Case cases[] = {
    { LOAD_OK, {} },
    { 17, { { "Error", "Data error in line # 17" } } },
    { LOAD_MASS_CONFLICT, { { "Error", "Conflicting ion mass" } } },
    { LOAD_ALREADY_LOADED, { { "Error", "Same collision(s) already loaded" } } },
    { LOAD_TOO_MANY_COLLISIONS, { { "Error", "Too many collisions" } } },
    { -4008,
      { { "Warning", "Too many data points" }, { "Error", "Too many data points, line # 4008" } } },
    { LOAD_CANNOT_OPEN, { { "Error", "Cannot open file ", "data/ar.txt" } } },
  };
  for (const Case& k : cases)
    EXPECT_EQ(LoadResultMessages(k.code, "data/ar.txt"), k.messages) << k.code;
}

} // namespace
} // namespace zolt::collisions
