#include "collisions_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "collisions/cross_section_reader.h"
#include "tables/collision_tables.h"
#include "tables/settings.h"

namespace zolt::collisions::test {

namespace {

std::filesystem::path TestFolder()
{
  static const std::filesystem::path folder = [] {
    auto path =
      std::filesystem::temp_directory_path() / ("zolt_collisions_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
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
  settings::crossSectionFileName.Assign(path);
}

std::int32_t LoadNewSpecies(std::string_view name)
{
  const std::int32_t before = tables::speciesCount;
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
  s.precision(17);
  s << "-----\n";
  for (int i = 0; i < points; ++i)
    s << first_energy + i * step << ' ' << cross_section << '\n';
  s << "-----\n";
  return s.str();
}

} // namespace zolt::collisions::test
