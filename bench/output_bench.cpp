// zolt-output-bench: fills every shared table to its capacity (1003 runs and processes, 20
// species with full notes and 1003 rotational levels each, 1000 EDF and 2000 VDF bins per run)
// and times the output file writer on the largest files it can make. A measuring tool for
// developers, not part of the program.
//
//   zolt-output-bench [--dir D] [--runs N] [--layouts 1,2]
//
// For each layout it prints the file's size, the seconds of the save (the final sync to the
// disk included) and the rate in MB/s. With --runs the file holds fewer runs: about 120 runs
// of layout 1 make the 50 MB file of the viewer's benchmark.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "output/file/output_file.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

using namespace zolt;

namespace {

//! Deterministic values of every magnitude, so both forms of G12.5 are exercised.
class Values
{
public:
  double Next()
  {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const double mantissa = 1.0 + double(state_ >> 11) / double(1ull << 53);
    const int exponent = int((state_ >> 3) % 41) - 20;
    return mantissa * std::pow(10.0, exponent);
  }

private:
  std::uint64_t state_ = 42;
};

void FillTables(int runs)
{
  Values v;
  tables::InitParameterLabels();
  tables::InitResultLabels();
  tables::particleMass = tables::ELECTRON_MASS_KG;
  tables::speciesCount = tables::MAX_SPECIES;
  for (int s = 1; s <= tables::MAX_SPECIES; ++s) {
    tables::SpeciesRecord& sp = tables::species[s];
    sp.speciesName.Assign("Species" + std::to_string(s));
    std::string notes;
    while (notes.size() < tables::NOTES_LENGTH)
      notes += "Cross sections of a model gas, file model.txt\r\n";
    sp.speciesNotes.Assign(notes);
    sp.rotLevelCount = tables::MAX_ROT_LEVELS;
    for (int k = 1; k <= tables::MAX_ROT_LEVELS; ++k)
      sp.RotationalLevels[k] = { 2.5e-4 * k * (k - 1), 2.0 * k + 1 };
  }
  tables::collisionCount = tables::MAX_PROCESSES;
  for (int p = 1; p <= tables::MAX_PROCESSES; ++p) {
    tables::CollisionRecord& c = tables::collisions[p];
    c.collisionKind = p % 7; // elastic, attachment, ionization, excitation, ...
    std::string head = p < 1000 ? "C" + std::to_string(p) : std::string("C***");
    head.resize(7, ' ');
    c.collisionLabel.Assign(std::string(head).append("Species1    Excitation    11.55 eV"));
    c.collisionOutputLabel.Assign(head.append("Species1    11.55 eV   {3}"));
    c.collisionSelected = 1;
  }
  tables::runCount = runs;
  for (int i = 1; i <= runs; ++i) {
    for (int j = 1; j <= tables::RUN_COLUMNS; ++j)
      tables::runTable[i][j] = j == tables::COL_ELECTRIC_FIELD_N ? i : v.Next();
    tables::runTable[i][tables::COL_VELOCITY_INTERVALS] = tables::EDF_BINS;
    for (int q = 1; q <= tables::RESULT_COLUMNS; ++q)
      tables::resultTable[i][q] = v.Next();
    tables::resultTable[i][tables::RQ_STATUS] = 0;
    for (int p = 1; p <= tables::MAX_PROCESSES; ++p)
      for (int c = 1; c <= 2; ++c) {
        tables::rateCoefficients[i][p][c] = v.Next();
        tables::inverseRates[i][p][c] = v.Next();
      }
    for (int s = 1; s <= tables::MAX_SPECIES; ++s)
      for (int c = 1; c <= 2; ++c)
        tables::energyLoss[i][s][c] = v.Next();
    for (int k = 1; k <= tables::EDF_BINS; ++k)
      for (int c = 1; c <= tables::EDF_COMPONENTS; ++c)
        tables::edfTable[i][k][c] = v.Next();
    for (int k = 1; k <= tables::VDF_BINS; ++k)
      for (int c = 1; c <= tables::VDF_COMPONENTS; ++c)
        tables::vdfTable[i][k][c] = v.Next();
    tables::FormatRunListLine(i);
    tables::runSelection[i] = 1;
  }
}

} // namespace

int main(int argc, char** argv)
{
  std::map<std::string, std::string> options{ { "dir", "." },
                                              { "runs", "1003" },
                                              { "layouts", "1,2" } };
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strncmp(argv[i], "--", 2) != 0) {
      std::fprintf(stderr, "usage: zolt-output-bench [--dir D] [--runs N] [--layouts 1,2]\n");
      return 2;
    }
    options[argv[i] + 2] = argv[i + 1];
  }
  const int runs = std::clamp(std::atoi(options["runs"].c_str()), 1, tables::MAX_RUNS);
  FillTables(runs);

  tables::saveConditions = tables::saveTransport = tables::saveRates = 1;
  tables::saveDistributions = tables::saveErrors = 1;
  tables::saveSelectedOnly = 0;
  tables::runControl[tables::RC_INCLUDE_FAILED_RUNS] = 1;
  output::inverseRatesWanted = 1;

  std::stringstream layouts(options["layouts"]);
  for (std::string item; std::getline(layouts, item, ',');) {
    const int layout = std::atoi(item.c_str());
    const std::filesystem::path path =
      std::filesystem::path(options["dir"]) /
      ("output_layout" + item + "_" + std::to_string(runs) + ".dat");
    tables::outputFormat = layout;
    tables::outputFileName.Assign(path.string());
    const auto start = std::chrono::steady_clock::now();
    std::string reason;
    if (!output::WriteOutputFile(&reason)) {
      std::fprintf(stderr, "zolt-output-bench: cannot save %s: %s\n", path.c_str(), reason.c_str());
      return 1;
    }
    const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double mb = double(std::filesystem::file_size(path)) / 1e6;
    std::printf("layout %d: %s  %.1f MB  %.2f s  %.0f MB/s\n",
                layout,
                path.c_str(),
                mb,
                seconds,
                mb / seconds);
  }
  return 0;
}
