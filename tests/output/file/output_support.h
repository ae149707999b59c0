// The tables of the output file's tests: a small fixture of two species and four runs, the save
// options, and saving into a scratch folder.
#ifndef ZOLT_TESTS_OUTPUT_FILE_OUTPUT_SUPPORT_H
#define ZOLT_TESTS_OUTPUT_FILE_OUTPUT_SUPPORT_H

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace zolt::output::testing {

//! The fixture, as the program would hold it after reading collisions and executing runs:
//! - species 1 "Ar" (notes of two lines, no rotational levels) and 2 "N2" (three rotational
//!   levels), an electron as the particle;
//! - processes C1 Ar elastic, C2 Ar excitation, C3 Ar ionization (not selected), C4 N2
//!   elastic, C5 N2 rotation, C6 N2 vibration, C7 N2 attachment;
//! - runs at 100 Td (excitation temperature 300 K), 200 Td with a magnetic field (status 5,
//!   unreliable error bars), 50 Td in an AC field (status 2, not relaxed) and 300 Td with
//!   another mixture, all selected, with results, rate coefficients and distributions of six
//!   intervals.
void LoadFixture();
//! Every section, statistical errors and inverse rates on, selected items only, failed runs
//! left out, layout `format`.
void SaveEverything(int format);
//! `n` runs with the conditions of the fixture's run 1 and results that differ by a little:
//! repetitions for the standard-error test, whose rows come with no mark, "!" and "!!".
void LoadRepeatedRuns(int n);

//! A fresh folder for the running test (removed at the end of the test).
class ScratchFolder
{
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path operator/(std::string_view name) const { return dir_ / name; }
  //! The names in the folder, sorted.
  std::vector<std::string> Names() const;

private:
  std::filesystem::path dir_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view content);

//! Saves with the current settings into a scratch file and returns the file's content.
std::string Save();
//! The records of a file (without their CR LF).
std::vector<std::string> Records(const std::string& file);
//! The records after the first record equal to `head`, up to the next empty record or rule.
std::vector<std::string> Block(const std::string& file, std::string_view head);

//! Compares `actual` with the file `name` of the test data; with ZOLT_UPDATE_GOLDEN=1 in the
//! environment the file is written instead (after a deliberate change of the format).
void ExpectGolden(const std::string& actual, std::string_view name);

} // namespace zolt::output::testing

#endif
