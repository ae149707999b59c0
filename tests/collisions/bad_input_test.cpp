// Outside input: malformed, truncated, binary or huge files end in a result code or an empty
// list, never in a crash, a hang or a table overrun. Inputs found by the fuzz target are kept
// as data/fuzz_*.txt and replayed here.
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "collisions/cross_section_reader.h"
#include "collisions/species_list.h"
#include "collisions_support.h"
#include "tables/collision_tables.h"

namespace zolt::collisions {
namespace {

using namespace std::string_literals;

TEST(BadInput, FuzzFindingsStayFixed)
{
  // Counting the replays makes the test fail when the data folder holds no fuzz_ file, instead of
  // passing with nothing checked.
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZOLT_TEST_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    // rfind from position 0 matches only at the start, so only names beginning with "fuzz_" are
    // replayed.
    if (name.rfind("fuzz_", 0) != 0)
      continue;
    EXPECT_EQ(test::ExerciseCrossSectionFile(entry.path().string()), "") << name;
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

TEST(BadInput, GeneratedFiles)
{
  // A fixed seed gives the same 20000 random bytes on every run, so a failing case can be
  // reproduced.
  std::mt19937 random(12345);
  std::string binary(20000, '\0');
  for (char& c : binary)
    c = static_cast<char>(random() & 0xff);
  const std::string keywords = "ELASTIC\nAr\n1e-5\n-----\n0 1\n";
  struct Case
  {
    const char* name;
    std::string content;
  };
  // The s suffix keeps the embedded NULs of "keywords and NULs", where a plain literal would end
  // at the first one; the megabyte case is one line far longer than a record.
  const Case cases[] = {
    { "binary", binary },
    { "binary after a block start", keywords + binary },
    { "keywords and NULs", "ELASTIC\0\nAr\0\n1e-5\n-----\n0 1\n\0\n-----\n\0"s },
    { "one line of a megabyte", keywords + std::string(1 << 20, '7') },
    { "line ends CR only", "ELASTIC\rAr\r1e-5\r-----\r0 1\r1 1\r-----\r" },
    { "truncated in a table", keywords.substr(0, keywords.size() - 3) },
    { "truncated mass block", "MASSES\nAr+\n4" },
    { "many keywords",
      [] {
        std::string s;
        for (int i = 0; i < 5000; ++i)
          s += "EXCITATION\nA <-> B\n1 2\n-----\n0 1\n-----\n";
        return s;
      }() },
  };
  for (const Case& k : cases) {
    // Every case overwrites the same generated.txt, and the case name tags any broken invariant
    // returned.
    const std::string path = test::WriteTestFile("generated.txt", k.content);
    EXPECT_EQ(test::ExerciseCrossSectionFile(path), "") << k.name;
  }
}

TEST(BadInput, DevicesAndFoldersAreNoFiles)
{
  // /dev/zero never ends, /dev/null is empty and "/" is a folder; each must give an empty list and
  // LOAD_CANNOT_OPEN instead of a hang.
  for (const char* path : { "/dev/zero", "/dev/null", "/" }) {
    test::ClearCollisionData();
    test::UseFile(path);
    SpeciesList list{};
    ScanSpeciesList(list);
    EXPECT_EQ(list.listCount, 0) << path;
    EXPECT_EQ(test::LoadNewSpecies("Ar"), LOAD_CANNOT_OPEN) << path;
  }
}

} // namespace
} // namespace zolt::collisions
