/*
 * Builds a fixed set of simulation tables for output-file tests and offers helpers to write, read
 * and compare the resulting file. LoadFixture zeroes the shared tables, then fills two species,
 * seven collision processes and four runs with conditions, results, rates and distributions;
 * LoadRepeatedRuns turns that into n near-identical copies of run 1. SaveEverything switches on
 * every save option, and Save writes the file into a per-test ScratchFolder and returns its bytes.
 * Records, Block and ExpectGolden split that text at CRLF and compare it with a stored golden
 * file. A fixture and the options must be set before Save is called.
 */
#include "output_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "output/file/output_file.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::output::testing {

namespace fs = std::filesystem;
using namespace zolt::tables;

namespace {

// One collision process of the fixture, copied field by field into collisions[p]; species indexes
// species[1] or species[2], and process 3 is the only one with selected set to 0.
struct FixtureProcess
{
  int species;
  int kind;
  const char* label;
  const char* outputLabel;
  int selected;
};

// Labels as the collision reader builds them: C and the number, the species name from column
// 8, the kind word and the threshold.
const FixtureProcess PROCESSES[] = {
  { 1, KIND_ELASTIC, "C1     Ar    Elastic", "", 1 },
  { 1, KIND_EXCITATION, "C2     Ar    Excitation    11.55 eV", "C2     Ar    11.55 eV   {3}", 1 },
  { 1, KIND_IONIZATION, "C3     Ar    Ionization    15.76 eV", "", 0 },
  { 2, KIND_ELASTIC, "C4     N2    Elastic", "", 1 },
  { 2, KIND_ROTATION, "C5     N2    Rotation    0.0020 eV", "C5     N2    0.0020 eV   {1.667}", 1 },
  { 2, KIND_VIBRATION, "C6     N2    Vibration    0.29 eV", "C6     N2    0.29 eV   {1}", 1 },
  { 2, KIND_ATTACHMENT, "C7     N2    Attachment", "", 1 },
};

// Zeroes every table the fixture writes and blanks all species and process slots, so a fixture
// loaded after another test starts from nothing; the loops start at 1 because the tables are
// 1-based.
void ClearTables()
{
  std::memset(tables::runTable, 0, sizeof tables::runTable);
  std::memset(tables::resultTable, 0, sizeof tables::resultTable);
  std::memset(tables::rateCoefficients, 0, sizeof tables::rateCoefficients);
  std::memset(tables::inverseRates, 0, sizeof tables::inverseRates);
  std::memset(tables::energyLoss, 0, sizeof tables::energyLoss);
  std::memset(tables::edfTable, 0, sizeof tables::edfTable);
  std::memset(tables::vdfTable, 0, sizeof tables::vdfTable);
  std::memset(tables::runSelection, 0, sizeof tables::runSelection);
  for (int s = 1; s <= MAX_SPECIES; ++s) {
    species[s].speciesName.Blank();
    species[s].speciesNotes.Blank();
    species[s].rotLevelCount = 0;
  }
  for (int p = 1; p <= MAX_PROCESSES; ++p) {
    collisions[p].collisionKind = 0;
    collisions[p].collisionLabel.Blank();
    collisions[p].collisionOutputLabel.Blank();
    collisions[p].collisionSelected = 0;
  }
  // Result labels must exist before SetResults, which skips any quantity whose label is blank.
  tables::InitParameterLabels();
  tables::InitResultLabels();
  particleMass = ELECTRON_MASS_KG;
  particleCharge = -1;
}

// Sets the conditions shared by every run; only E/N and the first mole fraction vary, and the
// second fraction is the remainder so the two always sum to 1.
void SetConditions(int i, double field, double fraction1)
{
  double* c = tables::runTable[i];
  c[tables::COL_ELECTRIC_FIELD_N] = field;
  c[tables::COL_FIELD_ANGLE] = 90;
  c[tables::COL_GAS_TEMPERATURE] = 300;
  // The density passes through float first, so the stored value is the float nearest 1e18 rather
  // than 1e18 itself.
  c[tables::COL_ELECTRON_DENSITY] = double(1e18f);
  c[tables::COL_SCREENING_ENERGY] = 27.211386245988;
  c[tables::COL_SHARING_PARAMETER] = 15;
  c[tables::COL_ANGULAR_SCATTERING_MODEL] = 11;
  c[tables::COL_ENERGY_SHARING_MODEL] = 1;
  c[tables::COL_GROWTH_MODEL] = 1;
  c[tables::COL_PARTICLE_COUNT] = 400;
  c[tables::COL_RELAXATION_MULTIPLIER] = 1;
  c[tables::COL_MINIMUM_SIMULATED_TIME] = 20;
  c[tables::COL_MAXIMUM_ENERGY] = 30;
  c[tables::COL_VELOCITY_INTERVALS] = 6;
  c[tables::COL_RANDOM_GENERATOR] = 4;
  c[tables::MOLE_FRACTION_COLUMN + 1] = fraction1;
  c[tables::MOLE_FRACTION_COLUMN + 2] = 1 - fraction1;
}

//! Results of run i: magnitudes from 1e-4 to 1e4 so that both forms of G12.5 appear, negative
//! velocities, and the quantities of fields that the run does not have left at 0.
void SetResults(int i, double status, double scale)
{
  double* r = tables::resultTable[i];
  const double* c = tables::runTable[i];
  for (int q = 1; q <= 58; ++q) {
    if (tables::resultLabels[q].IsBlank())
      continue;
    // q % 9 - 4 runs from -4 to 4, giving magnitudes from 1e-4 to 1e4; for example i = 1, q = 1
    // gives 1.11 times 1e-3, or 0.00111.
    double v = scale * (1 + 0.1 * i + 0.01 * q) * std::pow(10.0, q % 9 - 4);
    if (q == tables::RQ_MEAN_VELOCITY_L)
      v = -v;
    const bool ac_only =
      (q >= 14 && q <= 16) || q == tables::RQ_DENSITY_2F || q == tables::RQ_ENERGY_2F;
    const bool magnetic_only = q == 3 || q == 4;
    // Quantities that need an AC or magnetic field are zeroed for runs without one; the runaway
    // frequency is zero in every run.
    if ((ac_only && c[tables::COL_ANGULAR_FREQUENCY_N] == 0) ||
        (magnetic_only && c[tables::COL_MAGNETIC_FIELD_N] == 0) ||
        q == tables::RQ_RUNAWAY_FREQUENCY)
      v = 0;
    r[q] = v;
    const bool no_error = q == tables::RQ_RELAXATION_TIME_COUNT ||
                          q == tables::RQ_NULL_COLLISION_PERCENT || q == tables::RQ_RUN_TIME;
    // The count, null-collision percent and run time get no error; the relaxation-time unit copies
    // its own value; every other error is 0.2% of |v| times i, so 0.4% for run 2.
    r[q + tables::ERROR_OFFSET] = no_error                               ? 0
                                  : q == tables::RQ_RELAXATION_TIME_UNIT ? v
                                                                         : std::fabs(v) * 0.002 * i;
  }
  // Mean energy and status override the pattern above, so they are written after the loop.
  r[tables::RQ_MEAN_ENERGY] = 2.5 * i * scale;
  r[tables::RQ_STATUS] = status;
}

void SetRates(int i)
{
  // Column 1 holds the rate and column 2 its error; for run 2, process 3 gets 1e-14 times 4, or
  // 4e-14, with error 6e-16. Inverse rates depend on collisionKind, so the processes must be
  // loaded before this runs.
  for (int p = 1; p <= 7; ++p) {
    tables::rateCoefficients[i][p][1] = 1e-14 * (p + 0.5 * i);
    tables::rateCoefficients[i][p][2] = 1e-16 * p * i;
    if (IsLevelTransition(collisions[p].collisionKind)) {
      tables::inverseRates[i][p][1] = 3e-15 * (p + 0.25 * i);
      tables::inverseRates[i][p][2] = 2e-17 * p;
    }
  }
  for (int s = 1; s <= 2; ++s) {
    tables::energyLoss[i][s][1] = 1.5e-13 * s * i;
    tables::energyLoss[i][s][2] = 4e-16 * s;
  }
}

//! Six energy bins up to 30 eV with F0 zero in the last two; twelve velocity bins that are
//! positive in bins 3 to 10 except bin 6.
void SetDistributions(int i)
{
  for (int k = 1; k <= 6; ++k) {
    auto& bin = tables::edfTable[i][k];
    bin[1] = (k - 0.5) * 5;
    // F0 decays with energy and is zero in bins 5 and 6; for run 1, bin 1 gives 0.1 times
    // exp(-1.25), about 0.0287.
    bin[2] = k <= 4 ? std::exp(-bin[1] / (2.0 * i)) * 0.1 : 0;
    bin[3] = k <= 4 ? -0.01 * k : 0;
    bin[4] = k <= 4 ? 1e-4 * k * i : 0;
    bin[5] = k == 1 ? 2e-6 : 0;
  }
  for (int k = 1; k <= 12; ++k) {
    auto& bin = tables::vdfTable[i][k];
    // Velocity bin centres run from -2.75e6 at k = 1 to 2.75e6 at k = 12 in steps of 5e5.
    bin[1] = (k - 6.5) * 5e5;
    if (k >= 3 && k <= 10 && k != 6) {
      bin[2] = 1e-7 * (k + i);
      bin[3] = 2e-7 * k;
      bin[4] = k == 4 ? 0 : 3e-7;
    }
  }
}

} // namespace

void LoadFixture()
{
  ClearTables();
  speciesCount = 2;
  species[1].speciesName.Assign("Ar");
  species[1].speciesNotes.Assign("Ar cross sections: ar.txt\r\nMorgan database, retrieved 2020");
  species[2].speciesName.Assign("N2");
  species[2].speciesNotes.Assign("N2 cross sections: n2.txt");
  // Only N2 has rotational levels; Ar keeps rotLevelCount at 0 from ClearTables.
  species[2].rotLevelCount = 3;
  species[2].RotationalLevels[1] = { 0.0, 6 };
  species[2].RotationalLevels[2] = { 0.000496, 3 };
  species[2].RotationalLevels[3] = { 0.001488, 6 };

  collisionCount = 7;
  for (int p = 1; p <= 7; ++p) {
    const FixtureProcess& f = PROCESSES[p - 1];
    collisions[p].collisionSpecies = f.species;
    collisions[p].collisionKind = f.kind;
    collisions[p].collisionLabel.Assign(f.label);
    collisions[p].collisionOutputLabel.Assign(f.outputLabel);
    collisions[p].collisionSelected = f.selected;
  }

  // The four runs differ as follows: run 1 sets an excitation temperature, run 2 adds a magnetic
  // field at 60 degrees, run 3 has an angular frequency, and run 4 uses E/N 300 with a 50/50 mix.
  tables::runCount = 4;
  SetConditions(1, 100, 0.8);
  tables::runTable[1][tables::COL_EXCITATION_TEMPERATURE] = 300;
  SetConditions(2, 200, 0.8);
  tables::runTable[2][tables::COL_MAGNETIC_FIELD_N] = 500;
  tables::runTable[2][tables::COL_FIELD_ANGLE] = 60;
  SetConditions(3, 50, 0.8);
  tables::runTable[3][tables::COL_ANGULAR_FREQUENCY_N] = 1e-15;
  SetConditions(4, 300, 0.5);
  // Entry 0 is unused so that statuses[i] lines up with the 1-based run numbers.
  const double statuses[] = { 0,
                              tables::STATUS_OK,
                              tables::STATUS_UNRELIABLE_ERRORS,
                              tables::STATUS_NOT_RELAXED,
                              tables::STATUS_OK };
  for (int i = 1; i <= 4; ++i) {
    SetResults(i, statuses[i], 1.0);
    SetRates(i);
    SetDistributions(i);
    // Called only once the run's conditions and results are filled in.
    tables::FormatRunListLine(i);
    tables::runSelection[i] = 1;
  }
}

void LoadRepeatedRuns(int n)
{
  LoadFixture();
  // Run 1's results and rates are copied first because the loop overwrites row 1 when i = 1,
  // before the other rows are built from it.
  double results[tables::RESULT_COLUMNS + 1];
  std::memcpy(results, tables::resultTable[1], sizeof results);
  double rates[MAX_PROCESSES + 1][3];
  std::memcpy(rates, tables::rateCoefficients[1], sizeof rates);
  double inverse[MAX_PROCESSES + 1][3];
  std::memcpy(inverse, tables::inverseRates[1], sizeof inverse);

  // Run i deviates by d_i = 0.001 (i - (n + 1) / 2) from the mean: for 5 runs the spread of
  // a value v is v sqrt(2e-6). The estimated errors make the ratio of spread to estimate
  // 0.9, 1.9 and 2.5 in turn: no mark, "!" and "!!" for the 5 runs' x = 0.3553.
  const double ratios[] = { 0.9, 1.9, 2.5 };
  const double spread = std::sqrt(2e-6);
  tables::runCount = n;
  for (int i = 1; i <= n; ++i) {
    std::memcpy(tables::runTable[i], tables::runTable[1], sizeof tables::runTable[1]);
    // For n = 5, d runs from -0.002 to 0.002 in steps of 0.001, giving values (1 ± d) times run
    // 1's value.
    const double d = 0.001 * (i - (n + 1) / 2.0);
    for (int q = 1; q <= 58; ++q) {
      tables::resultTable[i][q] = results[q] * (1 + d);
      // Quantities that had no error in run 1 keep none here.
      const bool no_error = results[q + tables::ERROR_OFFSET] == 0;
      tables::resultTable[i][q + tables::ERROR_OFFSET] =
        no_error ? 0 : std::fabs(results[q]) * spread / ratios[q % 3];
    }
    // Every repeated run gets status 0.
    tables::resultTable[i][tables::RQ_STATUS] = 0;
    for (int p = 1; p <= 7; ++p) {
      tables::rateCoefficients[i][p][1] = rates[p][1] * (1 + d);
      // Process 4 gets no error, so it never gets a mark.
      tables::rateCoefficients[i][p][2] = p == 4 ? 0 : rates[p][1] * spread / ratios[p % 3];
      tables::inverseRates[i][p][1] = inverse[p][1] * (1 + d);
      tables::inverseRates[i][p][2] = inverse[p][1] * spread / ratios[(p + 1) % 3];
    }
    tables::FormatRunListLine(i);
    tables::runSelection[i] = 1;
  }
}

// Sets the given format, enables every save option including errors and distributions, excludes
// failed runs and asks for inverse rates.
void SaveEverything(int format)
{
  tables::outputFormat = format;
  tables::saveConditions = 1;
  tables::saveTransport = 1;
  tables::saveRates = 1;
  tables::saveSelectedOnly = 1;
  tables::saveDistributions = 1;
  tables::saveErrors = 1;
  tables::runControl[tables::RC_INCLUDE_FAILED_RUNS] = 0;
  inverseRatesWanted = 1;
}

ScratchFolder::ScratchFolder()
{
  // current_test_info is dereferenced, so the folder can only be made while a test is running.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The suite name, test name and process id keep folders of parallel test processes apart; any
  // leftover folder from an earlier run is removed first.
  dir_ = fs::temp_directory_path() / ("zolt_output_" + std::string(test->test_suite_name()) + "_" +
                                      test->name() + "_" + std::to_string(::getpid()));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

ScratchFolder::~ScratchFolder()
{
  std::error_code ec;
  // Owner permissions are restored first so a folder a test made read-only can still be deleted;
  // the error codes are ignored so the destructor never throws.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

std::vector<std::string> ScratchFolder::Names() const
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_))
    names.push_back(entry.path().filename().string());
  // Sorted because directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const fs::path& path)
{
  // Binary mode keeps CRLF unchanged; a file that cannot be opened yields an empty string, which
  // ExpectGolden treats as missing.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, std::string_view content)
{
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string Save()
{
  // The folder is deleted when Save returns, so the file is read before that. A failed write only
  // records a test failure, and whatever was written is still returned.
  ScratchFolder folder;
  const fs::path path = folder / "output.dat";
  tables::outputFileName.Assign(path.string());
  std::string reason;
  EXPECT_TRUE(WriteOutputFile(&reason)) << reason;
  return ReadFile(path);
}

// Splits at CRLF and keeps a last record that has no terminator; "a\r\nb" gives {"a", "b"}, while
// "a\r\n" gives only {"a"} with no empty record.
std::vector<std::string> Records(const std::string& file)
{
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    if (end == std::string::npos) {
      records.push_back(file.substr(start));
      break;
    }
    records.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

// Returns the records after the first record equal to head, up to a blank record or one starting
// with five dashes; returns an empty list if head never appears.
std::vector<std::string> Block(const std::string& file, std::string_view head)
{
  const std::vector<std::string> records = Records(file);
  std::vector<std::string> block;
  bool inside = false;
  for (const std::string& r : records) {
    if (inside && (r.empty() || r.starts_with("-----")))
      break;
    if (inside)
      block.push_back(r);
    // Set after the checks above so the head record itself is not collected.
    inside = inside || r == head;
  }
  return block;
}

void ExpectGolden(const std::string& actual, std::string_view name)
{
  const fs::path path = fs::path(ZOLT_TEST_DATA_DIR) / name;
  const char* update = std::getenv("ZOLT_UPDATE_GOLDEN");
  // With ZOLT_UPDATE_GOLDEN set to 1 the golden file is rewritten from actual and the check
  // passes.
  if (update != nullptr && std::string(update) == "1") {
    WriteFile(path, actual);
    return;
  }
  const std::string expected = ReadFile(path);
  ASSERT_FALSE(expected.empty()) << "no golden file " << path;
  if (actual == expected)
    return;
  // Name the first record that differs.
  const std::vector<std::string> a = Records(actual), e = Records(expected);
  std::size_t k = 0;
  while (k < a.size() && k < e.size() && a[k] == e[k])
    ++k;
  // k + 1 is the 1-based record number; "(end)" is shown when one side has no records left.
  ADD_FAILURE() << name << " differs from record " << k + 1 << ":\n  expected \""
                << (k < e.size() ? e[k] : "(end)") << "\"\n  actual   \""
                << (k < a.size() ? a[k] : "(end)") << "\"";
}

} // namespace zolt::output::testing
