// Helpers shared by the tests of collisions/: clean tables and cross-section files written
// into a temporary folder.
#ifndef ZOLT_TESTS_COLLISIONS_SUPPORT_H
#define ZOLT_TESTS_COLLISIONS_SUPPORT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace zolt::collisions::test {

//! Empties the collision and species tables as "Clear collisions" does (counts 0, notes
//! blank, rotational counts 0), makes the particle an electron and clears the beam cut-off.
void ClearCollisionData();

//! Writes `content` to a file `name` in this process's temporary folder; returns its path.
std::string WriteTestFile(std::string_view name, std::string_view content);
//! Writes `content` as above and makes it the cross-section file.
std::string UseTestFile(std::string_view name, std::string_view content);
//! Makes `path` the cross-section file.
void UseFile(const std::string& path);

//! Loads `name` into a new species slot (speciesCount + 1) as the dialog would; on failure
//! the species count is rolled back. Returns the reader's result code.
std::int32_t LoadNewSpecies(std::string_view name);

//! A table block "-----", lines "E S", "-----" with `points` points from E0 upward.
std::string TableLines(int points,
                       double first_energy = 1.0,
                       double step = 1.0,
                       double cross_section = 1e-20);

//! What the fuzz target does with one input file: from empty tables, scans the file, loads
//! every listed species ("All species" included), then loads them all once more on top.
//! Returns the first broken table invariant found, empty when there is none.
std::string ExerciseCrossSectionFile(const std::string& path);

} // namespace zolt::collisions::test

#endif
