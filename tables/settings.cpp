#include "tables/settings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tables/condition_bounds.h"
#include "tables/run_tables.h"
#include "text/free_format.h"

namespace zolt::tables {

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

// Default conditions of run slot 1, by column.
constexpr std::array<double, tables::CONDITION_COUNT + 1> DefaultConditions()
{
  std::array<double, tables::CONDITION_COUNT + 1> slot{};
  slot[tables::COL_ELECTRIC_FIELD_N] = 100.0;
  slot[tables::COL_ANGULAR_FREQUENCY_N] = 0.0;
  slot[tables::COL_MAGNETIC_FIELD_N] = 0.0;
  slot[tables::COL_FIELD_ANGLE] = 90.0;
  slot[tables::COL_GAS_TEMPERATURE] = 300.0;
  slot[tables::COL_EXCITATION_TEMPERATURE] = 0.0;
  slot[tables::COL_IONIZATION_DEGREE] = 0.0;
  slot[tables::COL_ELECTRON_DENSITY] = double(1e18f); // single-precision constant
  slot[tables::COL_SCREENING_ENERGY] = 27.211386245988;
  slot[tables::COL_SHARING_PARAMETER] = 15.0;
  slot[tables::COL_ANGULAR_SCATTERING_MODEL] = 11.0;
  slot[tables::COL_ENERGY_SHARING_MODEL] = 1.0;
  slot[tables::COL_GROWTH_MODEL] = 1.0;
  slot[tables::COL_PARTICLE_COUNT] = 400.0;
  slot[tables::COL_RELAXATION_MULTIPLIER] = 1.0;
  slot[tables::COL_MINIMUM_SIMULATED_TIME] = 20.0;
  slot[tables::COL_MAXIMUM_ENERGY] = 1000.0;
  slot[tables::COL_VELOCITY_INTERVALS] = 200.0;
  slot[tables::COL_RANDOM_GENERATOR] = 4.0;
  slot[tables::COL_ALIGN_T_WITH_B] = 0.0;
  return slot;
}
constexpr std::array<double, tables::CONDITION_COUNT + 1> DEFAULT_CONDITIONS = DefaultConditions();

// Default runControl values 1 to 10 (6 to 10 are spare).
constexpr std::array<double, RUN_CONTROL_COUNT + 1> DefaultRunControl()
{
  std::array<double, RUN_CONTROL_COUNT + 1> control{};
  control[RC_TARGET_ERROR_PERCENT] = 0.1;
  control[RC_RUN_TIME_LIMIT] = 600.0;
  control[RC_EXCEPT_DIFFUSION] = 1.0;
  control[RC_DONT_STOP_SINGLE_RUNS] = 1.0;
  control[RC_INCLUDE_FAILED_RUNS] = 0.0;
  return control;
}
constexpr std::array<double, RUN_CONTROL_COUNT + 1> DEFAULT_RUN_CONTROL = DefaultRunControl();
constexpr const char* DEFAULT_OUTPUT_FILE_NAME = "output.dat";
// The layouts of the output file are 1 to 4.
constexpr std::int32_t DEFAULT_OUTPUT_FORMAT = 1;
constexpr std::int32_t OUTPUT_FORMAT_COUNT = 4;
constexpr std::int32_t DEFAULT_SERIES_RUN_COUNT = 10;
constexpr double DEFAULT_SERIES_FIRST_EN = 100.0;
constexpr double DEFAULT_SERIES_LAST_EN = 1000.0;

// The writer writes well under 2 KB; a larger file is none of ours.
constexpr std::size_t MAX_SETTINGS_BYTES = 64 * 1024;

// Opens the settings file, creating it when missing, as a regular file only: the type is
// checked on the open descriptor, and the open never waits (a FIFO without a writer or reader
// would block it). Returns -1 for anything else.
int OpenRegularFile(int access)
{
  const int fd =
    ::open(SETTINGS_FILE_NAME, access | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0)
    return -1;
  struct stat info
  {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The whole settings file; false when it is no regular file, cannot be read or is larger than
// any file the writer writes.
bool ReadSettingsText(std::string& text)
{
  const int fd = OpenRegularFile(O_RDONLY);
  if (fd < 0)
    return false;
  text.clear();
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      ok = false;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > MAX_SETTINGS_BYTES) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

// A setting read as infinity or not-a-number is taken as unreadable: it gets its default, so
// that such a value is never run nor written back.
void FiniteOrDefault(double& value, double defaultValue)
{
  if (!std::isfinite(value))
    value = defaultValue;
}

// So does a value below the bound by which the run dialog refuses it.
template<class T>
void WithinBoundOrDefault(T& value, T defaultValue, std::optional<tables::LowerBound> bound)
{
  if (bound && !bound->Admits(value))
    value = defaultValue;
}

// A path line too long for its field is dropped, never cut: the cut would name another file
// (and might split a character). The field gets its default instead.
void AssignPathOrDefault(tables::Path& field, std::string_view line, std::string_view fallback)
{
  if (!AssignFileName(field, line))
    field.Assign(fallback);
}

// Reads groups 1 to 5; false when the file ends or a value fails before group 5 is complete.
// Values read before the failure stay in their fields.
bool ReadSettingsFile()
{
  std::string text;
  if (!ReadSettingsText(text))
    return false;
  std::istringstream in(text);
  text::ListReader reader([&in](std::string& record) { return bool(std::getline(in, record)); });

  // Paths are whole lines, so blanks, commas and slashes in them survive.
  std::string line;
  if (reader.ReadLine(line) != text::ReadStatus::ok)
    return false;
  AssignPathOrDefault(crossSectionFileName, line, "");
  if (reader.ReadLine(line) != text::ReadStatus::ok)
    return false;
  AssignPathOrDefault(outputFileName, line, DEFAULT_OUTPUT_FILE_NAME);

  const auto options = SaveOptionFields();
  std::array<std::int32_t, SAVE_OPTION_COUNT> option_values;
  for (int k = 0; k < SAVE_OPTION_COUNT; ++k)
    option_values[k] = *options[k];
  const text::ReadStatus options_status = reader.ReadIntegers(option_values);
  for (int k = 0; k < SAVE_OPTION_COUNT; ++k)
    *options[k] = option_values[k];
  if (options_status != text::ReadStatus::ok)
    return false;
  if (outputFormat < 1 || outputFormat > OUTPUT_FORMAT_COUNT)
    outputFormat = DEFAULT_OUTPUT_FORMAT;

  std::array<double, 6> series = { double(seriesRunCount),  double(seriesProgression),
                                   seriesFirstEN,           seriesLastEN,
                                   double(mixtureSumCheck), double(extrapolateCrossSections) };
  if (reader.ReadReals(series) != text::ReadStatus::ok)
    return false;
  if (!ToInteger(series[0], seriesRunCount) || !ToInteger(series[1], seriesProgression))
    return false;
  WithinBoundOrDefault(seriesRunCount, DEFAULT_SERIES_RUN_COUNT, tables::SERIES_RUN_COUNT_BOUND);
  seriesFirstEN = series[2];
  seriesLastEN = series[3];
  FiniteOrDefault(seriesFirstEN, DEFAULT_SERIES_FIRST_EN);
  FiniteOrDefault(seriesLastEN, DEFAULT_SERIES_LAST_EN);
  if (!ToInteger(series[4], mixtureSumCheck) || !ToInteger(series[5], extrapolateCrossSections))
    return false;

  std::array<double, tables::CONDITION_COUNT + RUN_CONTROL_COUNT> group5;
  for (int j = 1; j <= tables::CONDITION_COUNT; ++j)
    group5[j - 1] = tables::runTable[1][j];
  for (int k = 1; k <= RUN_CONTROL_COUNT; ++k)
    group5[tables::CONDITION_COUNT + k - 1] = runControl[k];
  const text::ReadStatus group5_status = reader.ReadReals(group5);
  for (int j = 1; j <= tables::CONDITION_COUNT; ++j) {
    tables::runTable[1][j] = group5[j - 1];
    FiniteOrDefault(tables::runTable[1][j], DEFAULT_CONDITIONS[j]);
    WithinBoundOrDefault(tables::runTable[1][j], DEFAULT_CONDITIONS[j], tables::ColumnBound(j));
  }
  // The screening energy the run dialog refuses with "Elastic Coulomb / Born" scattering.
  double& screening = tables::runTable[1][tables::COL_SCREENING_ENERGY];
  if (int(tables::runTable[1][tables::COL_ANGULAR_SCATTERING_MODEL]) / 10 == 2 &&
      !tables::CoulombScreeningUsable(screening))
    screening = DEFAULT_CONDITIONS[tables::COL_SCREENING_ENERGY];
  // The plasma density the run dialog refuses with e-e collisions.
  double& density = tables::runTable[1][tables::COL_ELECTRON_DENSITY];
  if (!tables::PlasmaDensityUsable(tables::runTable[1][tables::COL_IONIZATION_DEGREE], density))
    density = DEFAULT_CONDITIONS[tables::COL_ELECTRON_DENSITY];
  for (int k = 1; k <= RUN_CONTROL_COUNT; ++k) {
    runControl[k] = group5[tables::CONDITION_COUNT + k - 1];
    FiniteOrDefault(runControl[k], DEFAULT_RUN_CONTROL[k]);
  }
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
  outputFileName.Assign(DEFAULT_OUTPUT_FILE_NAME);
  fileFormatFlag = 0;
  outputFormat = DEFAULT_OUTPUT_FORMAT;
  saveConditions = 1;
  saveTransport = 1;
  saveRates = 1;
  saveSelectedOnly = 1;
  saveDistributions = 0;
  // saveInverseRates and saveErrors have no default.
  seriesRunCount = DEFAULT_SERIES_RUN_COUNT;
  seriesProgression = 1;
  seriesFirstEN = DEFAULT_SERIES_FIRST_EN;
  seriesLastEN = DEFAULT_SERIES_LAST_EN;
  mixtureSumCheck = 1;
  extrapolateCrossSections = 1;
  for (int k = 1; k <= RUN_CONTROL_COUNT; ++k)
    runControl[k] = DEFAULT_RUN_CONTROL[k];
  coulombUnblockValue = 9418;

  double* slot = tables::runTable[1];
  for (int j = 1; j <= tables::CONDITION_COUNT; ++j)
    slot[j] = DEFAULT_CONDITIONS[j];
  const int species = tables::LoadedSpeciesCount();
  for (int s = 1; s <= species; ++s)
    slot[tables::MOLE_FRACTION_COLUMN + s] = s == 1 ? 1.0 : 0.0;

  tables::particleMass = tables::ELECTRON_MASS_KG;
}

void SaveSettings()
{
  const int fd = OpenRegularFile(O_WRONLY);
  if (fd < 0)
    return;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    return;
  }
  if (::ftruncate(fd, 0) != 0) {
    std::fclose(file);
    return;
  }

  const int slot =
    tables::runCount >= 1 && tables::runCount <= tables::MAX_RUNS ? tables::runCount : 1;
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
    JoinReals(std::span<const double>(&tables::runTable[slot][1], tables::CONDITION_COUNT)) + '\n' +
      JoinReals(std::span<const double>(&runControl[1], RUN_CONTROL_COUNT)),
  };
  // Each group is flushed on its own, so a failing write leaves the groups before it.
  for (const std::string& line : lines) {
    if (std::fputs((line + '\n').c_str(), file) == EOF || std::fflush(file) != 0)
      break;
  }
  std::fclose(file);
}

bool FileNameFits(std::string_view name)
{
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos || end < static_cast<std::size_t>(tables::PATH_LENGTH);
}

bool AssignFileName(tables::Path& field, std::string_view name)
{
  if (!FileNameFits(name))
    return false;
  field.Assign(name);
  return true;
}

std::string FileNameTooLongText()
{
  return "The file name is longer than " + std::to_string(tables::PATH_LENGTH) +
         " characters, the most a file name can hold (a letter beyond ASCII counts as two to "
         "four). Nothing was read or written; the previous file name is kept.";
}

} // namespace zolt::tables
