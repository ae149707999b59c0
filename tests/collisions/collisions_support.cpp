/*
 * Implements the collisions test helpers: resetting the global collision and species tables,
 * writing cross-section files into a per-process temporary folder, loading a species into a new
 * slot, building table text, and replaying one file as the fuzz target does. The tables are
 * globals shared with the reader, so every helper works on that same state.
 * ExerciseCrossSectionFile clears it, begins a read, then twice selects every listed species and
 * finishes the read, checking the table invariants after each round.
 */
#include "collisions_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "collisions/cross_section_reader.h"
#include "collisions/species_list.h"
#include "tables/collision_tables.h"
#include "tables/settings.h"

namespace zolt::collisions::test {

namespace {

// A folder of this process, removed when the process ends.
struct TemporaryFolder
{
  std::filesystem::path path;
  // The process id in the folder name keeps test processes that run at the same time from sharing
  // files.
  TemporaryFolder()
    : path(std::filesystem::temp_directory_path() /
           ("zolt_collisions_test_" + std::to_string(getpid())))
  {
    std::filesystem::create_directories(path);
  }
  ~TemporaryFolder()
  {
    // remove_all with an error_code reports failure instead of throwing, so nothing can escape the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::filesystem::path& TestFolder()
{
  // A function-local static is built on first use and destroyed at program exit, and its
  // destructor then removes the folder.
  static const TemporaryFolder folder;
  return folder.path;
}

} // namespace

void ClearCollisionData()
{
  tables::collisionCount = 0;
  tables::speciesCount = 0;
  for (auto& s : tables::species) {
    s.speciesName.Blank();
    s.speciesNotes.Blank();
    s.rotLevelCount = 0;
    s.speciesMomentumFlag = 0;
    s.speciesMassRatio = 0.0;
  }
  tables::particleMass = tables::ELECTRON_MASS_KG;
  tables::particleCharge = -1.0;
  tables::beamCutoffEnergy = 0.0;
}

std::string WriteTestFile(std::string_view name, std::string_view content)
{
  const std::filesystem::path path = TestFolder() / name;
  // Binary mode writes CR, NUL and every other byte exactly as given; trunc replaces an earlier
  // file of the same name.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return path.string();
}

std::string UseTestFile(std::string_view name, std::string_view content)
{
  const std::string path = WriteTestFile(name, content);
  UseFile(path);
  return path;
}

void UseFile(const std::string& path)
{
  tables::crossSectionFileName.Assign(path);
}

std::int32_t LoadNewSpecies(std::string_view name)
{
  const std::int32_t before = tables::speciesCount;
  // The slot is claimed before the read because LoadSpeciesCollisions takes the slot number; on
  // any code other than LOAD_OK the count goes back, though the name stays written in the unused
  // slot.
  const std::int32_t slot = ++tables::speciesCount;
  tables::species[slot].speciesName.Assign(name);
  const std::int32_t code = LoadSpeciesCollisions(slot, name);
  if (code != LOAD_OK)
    tables::speciesCount = before;
  return code;
}

std::string TableLines(int points, double first_energy, double step, double cross_section)
{
  std::ostringstream s;
  // Seventeen significant digits print each double so that it reads back as the same value.
  s.precision(17);
  s << "-----\n";
  for (int i = 0; i < points; ++i)
    s << first_energy + i * step << ' ' << cross_section << '\n';
  s << "-----\n";
  return s.str();
}

namespace {

// Returns a text naming the first broken rule, or an empty string: counts within table bounds, and
// for each process a species in range, 2 to MAX_TABLE_POINTS - 1 points, a last energy of at least
// 10000 eV, ordered non-negative points respecting the threshold, and a label starting with C.
std::string CheckInvariants()
{
  using tables::collisions;
  if (tables::collisionCount < 0 || tables::collisionCount > tables::MAX_PROCESSES)
    return "collision count " + std::to_string(tables::collisionCount);
  if (tables::speciesCount < 0 || tables::speciesCount > tables::MAX_SPECIES)
    return "species count " + std::to_string(tables::speciesCount);
  for (int k = 1; k <= tables::collisionCount; ++k) {
    const auto& c = collisions[k];
    const std::string where = "process " + std::to_string(k) + ": ";
    if (c.collisionSpecies < 1 || c.collisionSpecies > tables::speciesCount)
      return where + "species " + std::to_string(c.collisionSpecies);
    const int n = c.tablePointCount;
    if (n < 2 || n >= tables::MAX_TABLE_POINTS)
      return where + "point count " + std::to_string(n);
    // The negated comparison also fails on NaN, since every comparison with NaN is false.
    if (!(c.tableEnergy[n] >= 10000.0))
      return where + "table ends below 10000 eV";
    const double T = c.thresholdEnergy;
    bool zeroAtThreshold = false; // the zero point a step at the threshold rises from
    for (int m = 1; m <= n; ++m) {
      if (!(c.tableCrossSection[m] >= 0))
        return where + "negative cross section at point " + std::to_string(m);
      if (m > 1 && !(c.tableEnergy[m] >= c.tableEnergy[m - 1]))
        return where + "energy decreases at point " + std::to_string(m);
      // Nothing below a positive threshold: no point, and no line to the next point. A value
      // at the threshold is a step there, from a zero point at the same energy.
      if (T > 0 && c.tableEnergy[m] < T && c.tableCrossSection[m] != 0)
        return where + "cross section below the threshold at point " + std::to_string(m);
      if (T > 0 && c.tableEnergy[m] == T && c.tableCrossSection[m] == 0)
        zeroAtThreshold = true;
      // Example with T = 11.5: points (11.5, 0) then (11.5, 2e-20) pass because the zero point
      // sets the flag first, while (11.5, 2e-20) alone fails here.
      if (T > 0 && c.tableEnergy[m] == T && c.tableCrossSection[m] != 0 && !zeroAtThreshold)
        return where + "cross section at the threshold without a step at point " +
               std::to_string(m);
      // Example with T = 15: (10, 0) followed by (20, 1e-20) fails, because the line between them
      // already rises at energies below the threshold.
      if (T > 0 && c.tableEnergy[m] < T && m < n && c.tableEnergy[m + 1] > T &&
          c.tableCrossSection[m + 1] > 0)
        return where + "cross section rising below the threshold after point " + std::to_string(m);
    }
    if (c.collisionLabel.chars[0] != 'C')
      return where + "no label";
  }
  for (int s = 1; s <= tables::speciesCount; ++s) {
    const auto& sp = tables::species[s];
    if (sp.rotLevelCount < 0 || sp.rotLevelCount > tables::MAX_ROT_LEVELS)
      return "species " + std::to_string(s) + ": level count";
  }
  return {};
}

} // namespace

std::string ExerciseCrossSectionFile(const std::string& path)
{
  ClearCollisionData();
  UseFile(path);
  static SpeciesList list;
  const std::string at_opening = BeginReadCollisions(list);
  RefillSpeciesList(list);
  for (int round = 0; round < 2; ++round) {
    // Every entry is selected before each finish, so the second round reloads all listed species
    // on top of the tables the first round built.
    std::fill(std::begin(list.listSelection), std::end(list.listSelection), 1);
    FinishReadCollisions(at_opening, true, list);
    if (std::string broken = CheckInvariants(); !broken.empty())
      return broken;
    // A fresh scan, as the next opening of the dialog would do.
    RefillSpeciesList(list);
  }
  return {};
}

} // namespace zolt::collisions::test
