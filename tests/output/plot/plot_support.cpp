/*
 * Implements the plot window fixture and its helpers. SetUp starts the graphics record, resets the
 * distribution window's choices, empties the run and collision tables and opens the root window
 * showing the main dialog. MakeRuns, SelectRuns, MakeProcesses and SelectProcesses write the
 * shared tables and then refill the matching main-dialog list, so the table and the list agree.
 * The query helpers read that record: LastDrawing keeps only the calls from the last
 * KitPlotScaleTypes on, LastUnits reads the last KitPlotUnits, and Drawings counts
 * KitPlotScaleTypes calls. SimulateRun runs the engine with a fixed seed, so its results repeat.
 */
#include "plot_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "collisions/cross_section_reader.h"
#include "engine/chunk.h"
#include "engine/random_generators.h"
#include "kit/kit.h"
#include "output/plot_distributions.h"
#include "output/plot_frame.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::output::testing {

namespace {

constexpr int ROOT_FLAGS = 67;

// Names the items prefix + 1 through prefix + count, with flags parallel to them. The main dialog
// is selected first so the menu goes there even while a plot dialog is current.
void RefillList(int list,
                int count,
                const std::string& prefix,
                const std::vector<std::int32_t>& flags)
{
  std::vector<std::string> items;
  for (int k = 1; k <= count; ++k)
    items.push_back(prefix + std::to_string(k));
  kit::WDialogSelect(MAIN_DIALOG);
  kit::WDialogPutMenu(list, items, flags);
}

} // namespace

// Both counts are zeroed before the root window opens, so no run or process from an earlier test
// shows up in the lists.
void PlotWindowTest::SetUp()
{
  ScriptedTest::SetUp();
  kit::StartGraphicsRecord();
  ResetDistributionChoices();
  tables::runCount = 0;
  tables::collisionCount = 0;
  kit::WindowOpen(ROOT_FLAGS,
                  kit::KIT_DEFAULT,
                  kit::KIT_DEFAULT,
                  kit::KIT_DEFAULT,
                  kit::KIT_DEFAULT,
                  MAIN_DIALOG,
                  "ZOLT");
  kit::WDialogSelect(MAIN_DIALOG);
  kit::WDialogShow();
}

// Recording stops and the counts are emptied before the base fixture tears down.
void PlotWindowTest::TearDown()
{
  kit::StopGraphicsRecord();
  tables::runCount = 0;
  tables::collisionCount = 0;
  ScriptedTest::TearDown();
}

void MakeRuns(int n, int intervals)
{
  for (int i = 1; i <= n; ++i) {
    // Each run's EDF and VDF slots are cleared whole, so earlier contents never show through as
    // data.
    std::memset(tables::edfTable[i], 0, sizeof tables::edfTable[i]);
    std::memset(tables::vdfTable[i], 0, sizeof tables::vdfTable[i]);
    tables::runTable[i][tables::COL_VELOCITY_INTERVALS] = intervals;
    tables::runSelection[i] = 0;
  }
  tables::runCount = n;
  RefillList(MAIN_RUN_LIST, n, "R", std::vector<std::int32_t>(n, 0));
}

// Every run listed must lie in 1..runCount, because the table is 1-based while flags[i - 1] is
// 0-based. All selections are cleared before the listed runs are set.
void SelectRuns(const std::vector<int>& runs)
{
  std::vector<std::int32_t> flags(tables::runCount, 0);
  for (int i = 1; i <= tables::runCount; ++i)
    tables::runSelection[i] = 0;
  for (const int i : runs) {
    tables::runSelection[i] = 1;
    flags[i - 1] = 1;
  }
  RefillList(MAIN_RUN_LIST, tables::runCount, "R", flags);
}

// Each process is a non-analytic elastic one with no table points, left unselected.
void MakeProcesses(int n)
{
  for (int p = 1; p <= n; ++p) {
    tables::CollisionRecord& c = tables::collisions[p];
    c.collisionKind = tables::KIND_ELASTIC;
    c.tablePointCount = 0;
    c.analyticFlag = 0;
    c.collisionSelected = 0;
  }
  tables::collisionCount = n;
  RefillList(MAIN_COLLISION_LIST, n, "C", std::vector<std::int32_t>(n, 0));
}

void SelectProcesses(const std::vector<int>& processes)
{
  std::vector<std::int32_t> flags(tables::collisionCount, 0);
  for (int p = 1; p <= tables::collisionCount; ++p)
    tables::collisions[p].collisionSelected = 0;
  for (const int p : processes) {
    tables::collisions[p].collisionSelected = 1;
    flags[p - 1] = 1;
  }
  RefillList(MAIN_COLLISION_LIST, tables::collisionCount, "C", flags);
}

bool LoadGas(const std::string& path, const std::string& species)
{
  // A missing file returns false before any table is touched.
  if (std::FILE* probe = std::fopen(path.c_str(), "r"))
    std::fclose(probe);
  else
    return false;
  // The tables are reset to a single species with the electron's mass and charge before the loader
  // reads the file.
  tables::collisionCount = 0;
  tables::speciesCount = 1;
  tables::particleMass = tables::ELECTRON_MASS_KG;
  tables::particleCharge = -1;
  tables::species[1].speciesName.Assign(species);
  tables::species[1].speciesNotes.Blank();
  tables::species[1].rotLevelCount = 0;
  tables::crossSectionFileName.Assign(path);
  // True only when the loader reports success and at least one collision was read.
  return collisions::LoadSpeciesCollisions(1, species) == collisions::LOAD_OK &&
         tables::collisionCount > 0;
}

bool LoadArgon()
{
  return LoadGas(std::string(ZOLT_SHARED_DATA_DIR) + "/cross-sections/ISTLisbon_Ar_LXCat.txt",
                 "Ar");
}

std::string ExamplePath(const std::string& name)
{
  return (std::filesystem::path(ZOLT_EXAMPLES_DIR) / name).string();
}

void SimulateRun(int i, double en, int chunks)
{
  // The defaults come through slot 1, which keeps its own run.
  double slot1[tables::RUN_COLUMNS + 1];
  // The row of slot 1 is saved here and restored after the defaults are read through it.
  std::memcpy(slot1, tables::runTable[1], sizeof slot1);
  tables::SetDefaultSettings();
  tables::RunConditions c{};
  tables::GetRunConditions(1, c);
  std::memcpy(tables::runTable[1], slot1, sizeof slot1);
  c.electricFieldN = en;
  // Every mole fraction is zeroed, so the loaded species 1 makes up the whole gas.
  for (double& fraction : c.moleFraction)
    fraction = 0.0;
  c.moleFraction[1] = 1.0;
  tables::PutRunConditions(i, c);
  tables::runCount = std::max<int>(tables::runCount, i);
  // A fixed seed makes every simulated run repeat exactly.
  engine::SeedStandardUniform(engine::programRandom, 20231, 7919);
  std::int32_t status = 0;
  // The first chunk starts a new run and the later ones continue it. The returned status is not
  // checked.
  for (int k = 0; k < chunks; ++k)
    engine::SimulateRunChunk(i, 1.0, k == 0 ? engine::MODE_NEW_RUN : engine::MODE_CONTINUE, status);
}

std::vector<kit::GraphicsCall> Named(const std::vector<kit::GraphicsCall>& calls,
                                     const std::string& name)
{
  std::vector<kit::GraphicsCall> found;
  for (const kit::GraphicsCall& c : calls)
    if (c.name == name)
      found.push_back(c);
  return found;
}

std::vector<kit::GraphicsCall> Calls(const std::string& name)
{
  return Named(kit::GraphicsRecord(), name);
}

std::vector<kit::GraphicsCall> LastDrawing()
{
  const std::vector<kit::GraphicsCall>& all = kit::GraphicsRecord();
  std::size_t start = all.size();
  // The loop keeps the last match. With no KitPlotScaleTypes at all, start stays at size() and the
  // result is empty.
  for (std::size_t k = 0; k < all.size(); ++k)
    if (all[k].name == "KitPlotScaleTypes")
      start = k;
  return std::vector<kit::GraphicsCall>(all.begin() + static_cast<std::ptrdiff_t>(start),
                                        all.end());
}

std::vector<std::string> Names(const std::vector<kit::GraphicsCall>& calls)
{
  std::vector<std::string> names;
  for (const kit::GraphicsCall& c : calls)
    names.push_back(c.name);
  return names;
}

output::PlotRange LastUnits()
{
  const std::vector<kit::GraphicsCall> units = Calls("KitPlotUnits");
  // An empty record gives a default PlotRange.
  if (units.empty())
    return {};
  const std::vector<double>& n = units.back().numbers;
  // Reads the numbers in the order x1, y1, x2, y2, which is the order the tests compare against.
  return { float(n[0]), float(n[1]), float(n[2]), float(n[3]) };
}

int Drawings()
{
  // Every redraw begins with exactly one KitPlotScaleTypes, so its count is the number of
  // drawings.
  return static_cast<int>(Calls("KitPlotScaleTypes").size());
}

} // namespace zolt::output::testing
