#include "tables/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <span>
#include <string>

#include "tables/run_tables.h"
#include "text/free_format.h"

namespace zolt::settings {

tables::Path crossSectionFileName;
tables::Path outputFileName;
std::int32_t fileFormatFlag = 0;
std::int32_t outputFormat = 0;
std::int32_t saveConditions = 0;
std::int32_t saveTransport = 0;
std::int32_t saveRates = 0;
std::int32_t saveSelectedOnly = 0;
std::int32_t saveDistributions = 0;
std::int32_t saveInverseRates = 0;
std::int32_t saveErrors = 0;
std::int32_t seriesRunCount = 0;
std::int32_t seriesProgression = 0;
double seriesFirstEN = 0.0;
double seriesLastEN = 0.0;
std::int32_t mixtureSumCheck = 0;
std::int32_t extrapolateCrossSections = 0;
double runControl[11] = {};
std::int32_t coulombUnblockValue = 9418;

namespace {

constexpr int SAVE_OPTION_COUNT = 9;
constexpr int RUN_CONTROL_COUNT = 10;

// The nine integers of SaveOptions in file order.
std::array<std::int32_t*, SAVE_OPTION_COUNT> SaveOptionFields()
{
  return { &fileFormatFlag,   &outputFormat,      &saveConditions,   &saveTransport, &saveRates,
           &saveSelectedOnly, &saveDistributions, &saveInverseRates, &saveErrors };
}

// A real read into an integer field must be a whole number in the 32-bit range.
bool ToInteger(double value, std::int32_t& result)
{
  if (!(value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()) ||
      std::trunc(value) != value)
    return false;
  result = static_cast<std::int32_t>(value);
  return true;
}

// Opens the settings file for reading; when none exists an empty one is created first (a
// directory that cannot be written only means the defaults apply).
bool OpenSettingsFile(std::ifstream& in)
{
  in.open(SETTINGS_FILE_NAME, std::ios::binary);
  if (in.is_open())
    return true;
  {
    std::ofstream create(SETTINGS_FILE_NAME, std::ios::binary | std::ios::app);
  }
  in.clear();
  in.open(SETTINGS_FILE_NAME, std::ios::binary);
  return in.is_open();
}

// Reads groups 1 to 5; false when the file ends or a value fails before group 5 is complete.
// Values read before the failure stay in their fields.
bool ReadSettingsFile()
{
  std::ifstream in;
  if (!OpenSettingsFile(in))
    return false;
  text::ListReader reader([&in](std::string& record) { return bool(std::getline(in, record)); });

  // Paths are whole lines, so blanks, commas and slashes in them survive.
  std::string line;
  if (reader.ReadLine(line) != text::ReadStatus::ok)
    return false;
  crossSectionFileName.Assign(line);
  if (reader.ReadLine(line) != text::ReadStatus::ok)
    return false;
  outputFileName.Assign(line);

  const auto options = SaveOptionFields();
  std::array<std::int32_t, SAVE_OPTION_COUNT> option_values;
  for (int k = 0; k < SAVE_OPTION_COUNT; ++k)
    option_values[k] = *options[k];
  const text::ReadStatus options_status = reader.ReadIntegers(option_values);
  for (int k = 0; k < SAVE_OPTION_COUNT; ++k)
    *options[k] = option_values[k];
  if (options_status != text::ReadStatus::ok)
    return false;

  std::array<double, 6> series = { double(seriesRunCount),  double(seriesProgression),
                                   seriesFirstEN,           seriesLastEN,
                                   double(mixtureSumCheck), double(extrapolateCrossSections) };
  if (reader.ReadReals(series) != text::ReadStatus::ok)
    return false;
  if (!ToInteger(series[0], seriesRunCount) || !ToInteger(series[1], seriesProgression))
    return false;
  seriesFirstEN = series[2];
  seriesLastEN = series[3];
  if (!ToInteger(series[4], mixtureSumCheck) || !ToInteger(series[5], extrapolateCrossSections))
    return false;

  std::array<double, run::CONDITION_COUNT + RUN_CONTROL_COUNT> group5;
  for (int j = 1; j <= run::CONDITION_COUNT; ++j)
    group5[j - 1] = run::runTable[1][j];
  for (int k = 1; k <= RUN_CONTROL_COUNT; ++k)
    group5[run::CONDITION_COUNT + k - 1] = runControl[k];
  const text::ReadStatus group5_status = reader.ReadReals(group5);
  for (int j = 1; j <= run::CONDITION_COUNT; ++j)
    run::runTable[1][j] = group5[j - 1];
  for (int k = 1; k <= RUN_CONTROL_COUNT; ++k)
    runControl[k] = group5[run::CONDITION_COUNT + k - 1];
  return group5_status == text::ReadStatus::ok;
}

// A path is written as one line; a name holding a line break could not be read back as one
// and would shift every later group, so it is written as an empty line.
std::string PathLine(const tables::Path& path)
{
  std::string s = path.Trimmed();
  if (s.find_first_of("\r\n") != std::string::npos)
    s.clear();
  return s;
}

std::string JoinIntegers(std::span<const std::int32_t> values)
{
  std::string s;
  for (const std::int32_t v : values) {
    if (!s.empty())
      s += ' ';
    s += std::to_string(v);
  }
  return s;
}

std::string JoinReals(std::span<const double> values)
{
  std::string s;
  for (const double v : values) {
    if (!s.empty())
      s += ' ';
    s += text::WriteReal(v);
  }
  return s;
}

} // namespace

void LoadSettings()
{
  if (!ReadSettingsFile())
    SetDefaultSettings();
}

void SetDefaultSettings()
{
  crossSectionFileName.Blank();
  outputFileName.Assign("output.dat");
  fileFormatFlag = 0;
  outputFormat = 1;
  saveConditions = 1;
  saveTransport = 1;
  saveRates = 1;
  saveSelectedOnly = 1;
  saveDistributions = 0;
  // saveInverseRates and saveErrors have no default.
  seriesRunCount = 10;
  seriesProgression = 1;
  seriesFirstEN = 100.0;
  seriesLastEN = 1000.0;
  mixtureSumCheck = 1;
  extrapolateCrossSections = 1;
  runControl[RC_TARGET_ERROR_PERCENT] = 0.1;
  runControl[RC_RUN_TIME_LIMIT] = 600.0;
  runControl[RC_EXCEPT_DIFFUSION] = 1.0;
  runControl[RC_DONT_STOP_SINGLE_RUNS] = 1.0;
  runControl[RC_INCLUDE_FAILED_RUNS] = 0.0;
  for (int k = 6; k <= RUN_CONTROL_COUNT; ++k)
    runControl[k] = 0.0;
  coulombUnblockValue = 9418;

  double* slot = run::runTable[1];
  slot[run::COL_ELECTRIC_FIELD_N] = 100.0;
  slot[run::COL_ANGULAR_FREQUENCY_N] = 0.0;
  slot[run::COL_MAGNETIC_FIELD_N] = 0.0;
  slot[run::COL_FIELD_ANGLE] = 90.0;
  slot[run::COL_GAS_TEMPERATURE] = 300.0;
  slot[run::COL_EXCITATION_TEMPERATURE] = 0.0;
  slot[run::COL_IONIZATION_DEGREE] = 0.0;
  slot[run::COL_ELECTRON_DENSITY] = double(1e18f); // single-precision constant
  slot[run::COL_SCREENING_ENERGY] = 27.211386245988;
  slot[run::COL_SHARING_PARAMETER] = 15.0;
  slot[run::COL_ANGULAR_SCATTERING_MODEL] = 11.0;
  slot[run::COL_ENERGY_SHARING_MODEL] = 1.0;
  slot[run::COL_GROWTH_MODEL] = 1.0;
  slot[run::COL_PARTICLE_COUNT] = 400.0;
  slot[run::COL_RELAXATION_MULTIPLIER] = 1.0;
  slot[run::COL_MINIMUM_SIMULATED_TIME] = 20.0;
  slot[run::COL_MAXIMUM_ENERGY] = 1000.0;
  slot[run::COL_VELOCITY_INTERVALS] = 200.0;
  slot[run::COL_RANDOM_GENERATOR] = 4.0;
  slot[run::COL_ALIGN_T_WITH_B] = 0.0;
  const int species = tables::LoadedSpeciesCount();
  for (int s = 1; s <= species; ++s)
    slot[run::MOLE_FRACTION_COLUMN + s] = s == 1 ? 1.0 : 0.0;

  tables::particleMass = tables::ELECTRON_MASS_KG;
}

void SaveSettings()
{
  std::FILE* file = std::fopen(SETTINGS_FILE_NAME, "wb");
  if (file == nullptr)
    return;

  const int slot = run::runCount >= 1 && run::runCount <= run::MAX_RUNS ? run::runCount : 1;
  std::array<std::int32_t, SAVE_OPTION_COUNT> option_values;
  const auto options = SaveOptionFields();
  for (int k = 0; k < SAVE_OPTION_COUNT; ++k)
    option_values[k] = *options[k];
  const std::array<std::int32_t, 2> series_counts = { seriesRunCount, seriesProgression };
  const std::array<double, 2> series_fields = { seriesFirstEN, seriesLastEN };
  const std::array<std::int32_t, 2> checks = { mixtureSumCheck, extrapolateCrossSections };

  // Group 5 takes two lines: the conditions, then the run control values.
  const std::string lines[] = {
    PathLine(crossSectionFileName),
    PathLine(outputFileName),
    JoinIntegers(option_values),
    JoinIntegers(series_counts) + ' ' + JoinReals(series_fields) + ' ' + JoinIntegers(checks),
    JoinReals(std::span<const double>(&run::runTable[slot][1], run::CONDITION_COUNT)) + '\n' +
      JoinReals(std::span<const double>(&runControl[1], RUN_CONTROL_COUNT)),
  };
  // Each group is flushed on its own, so a failing write leaves the groups before it.
  for (const std::string& line : lines) {
    if (std::fputs((line + '\n').c_str(), file) == EOF || std::fflush(file) != 0)
      break;
  }
  std::fclose(file);
}

} // namespace zolt::settings
