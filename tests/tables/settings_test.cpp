/*
 * Tests the settings file round trip: `LoadSettings` reads the file, `SaveSettings` writes it, and
 * `SetDefaultSettings` resets the values. The file holds five groups: the cross-section name line,
 * the output name line, nine integer save options, six series values, then thirty reals (twenty
 * run conditions followed by ten run-control values). The fixture works in a fresh temporary
 * directory, saves and zeroes the global run and species counts, and sets every field to 7 so each
 * test can see which fields a call assigned. Tests write the file by hand or through
 * `SaveSettings`, then check the values `LoadSettings` leaves. The checks cover full defaults for
 * an incomplete or malformed file, per-field defaults for refused values, and no blocking or
 * overwriting of files that are not regular.
 */
#include "tables/settings.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tables/run_tables.h"

namespace zolt::tables {
namespace {

namespace fs = std::filesystem;

// Every test runs in a fresh temporary working directory, since the file name is fixed.
class SettingsTest : public ::testing::Test
{
protected:
  // Runs before each test: creates a private directory, makes it the working directory, and zeroes
  // the global counts after keeping their old values for `TearDown`.
  void SetUp() override
  {
    home_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "zolt-settings-XXXXXX").string();
    // `mkdtemp` replaces the trailing XXXXXX in place, which is why the buffer is passed writable
    // and `pattern` then names the new directory.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    // The counts are globals shared with the rest of the program, so they are restored afterwards;
    // a zero run count makes `SaveSettings` take group 5 from row 1.
    saved_runs_ = tables::runCount;
    saved_species_ = tables::speciesCount;
    tables::runCount = 0;
    tables::speciesCount = 0;
    ScrambleFields();
  }
  // Leaves the directory before removing it, and uses the `error_code` overload so a failed
  // removal cannot throw out of teardown.
  void TearDown() override
  {
    fs::current_path(home_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    // Rows 1 to 3 are the only `runTable` rows these tests write, so only they are cleared.
    for (int k = 1; k <= 3; ++k)
      for (double& v : tables::runTable[k])
        v = 0.0;
    tables::runCount = saved_runs_;
    tables::speciesCount = saved_species_;
    // `ScrambleFields` set the mass to 7, and `ExpectDefaults` expects the default mass, so the
    // next test starts from the constant.
    tables::particleMass = tables::ELECTRON_MASS_KG;
  }

  // Values that are no defaults, so that a test sees which fields were assigned.
  static void ScrambleFields()
  {
    crossSectionFileName.Assign("scrambled.dat");
    outputFileName.Assign("scrambled.out");
    fileFormatFlag = 7;
    outputFormat = 7;
    saveConditions = 7;
    saveTransport = 7;
    saveRates = 7;
    saveSelectedOnly = 7;
    saveDistributions = 7;
    saveInverseRates = 7;
    saveErrors = 7;
    seriesRunCount = 7;
    seriesProgression = 7;
    seriesFirstEN = 7.0;
    seriesLastEN = 7.0;
    mixtureSumCheck = 7;
    extrapolateCrossSections = 7;
    // `runControl` is indexed 1 to 10; index 0 is left alone.
    for (int k = 1; k <= 10; ++k)
      runControl[k] = 7.0;
    // This covers all `RUN_COLUMNS` of row 1, mole fractions included, so tests can see fractions
    // that load and default leave untouched.
    for (int j = 1; j <= tables::RUN_COLUMNS; ++j)
      tables::runTable[1][j] = 7.0;
    tables::particleMass = 7.0;
  }

  static void WriteSettingsFile(const std::string& content)
  {
    // Binary mode keeps "\r\n" and multibyte bytes exactly as given; the temporary stream closes
    // at the end of the statement, so the file is complete before it is loaded.
    std::ofstream(SETTINGS_FILE_NAME, std::ios::binary) << content;
  }

  static std::string ReadSettingsFile()
  {
    // Reads the raw bytes so tests can search the text for forbidden spellings.
    std::ifstream in(SETTINGS_FILE_NAME, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static std::vector<std::string> SettingsLines()
  {
    std::vector<std::string> lines;
    std::istringstream in(ReadSettingsFile());
    // `getline` splits only on '\n' and adds no empty entry after a final newline, so `lines[0]`
    // and `lines[1]` are the two name lines.
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // Both arrays are 1-based with a placeholder at index 0; `slot1` has entries 0 to 20, so the
  // loop relies on `CONDITION_COUNT` being at most 20. `saveInverseRates` and `saveErrors` are not
  // checked because they have no default.
  static void ExpectDefaults()
  {
    EXPECT_TRUE(crossSectionFileName.IsBlank());
    EXPECT_EQ(outputFileName.Trimmed(), "output.dat");
    EXPECT_EQ(fileFormatFlag, 0);
    EXPECT_EQ(outputFormat, 1);
    EXPECT_EQ(saveConditions, 1);
    EXPECT_EQ(saveTransport, 1);
    EXPECT_EQ(saveRates, 1);
    EXPECT_EQ(saveSelectedOnly, 1);
    EXPECT_EQ(saveDistributions, 0);
    EXPECT_EQ(seriesRunCount, 10);
    EXPECT_EQ(seriesProgression, 1);
    EXPECT_EQ(seriesFirstEN, 100.0);
    EXPECT_EQ(seriesLastEN, 1000.0);
    EXPECT_EQ(mixtureSumCheck, 1);
    EXPECT_EQ(extrapolateCrossSections, 1);
    const double control[11] = { 0, 0.1, 600, 1, 1, 0, 0, 0, 0, 0, 0 };
    for (int k = 1; k <= 10; ++k)
      EXPECT_EQ(runControl[k], control[k]) << "runControl " << k;
    const double slot1[21] = {
      0, 100, 0, 0,  90,   300, 0, 0, 999999984306749440.0, 27.211386245988, 15, 11, 1,
      1, 400, 1, 20, 1000, 200, 4, 0
    };
    for (int j = 1; j <= tables::CONDITION_COUNT; ++j)
      EXPECT_EQ(tables::runTable[1][j], slot1[j]) << "column " << j;
    EXPECT_EQ(tables::particleMass, 9.109383701528e-31);
  }

  // Runs `action` and fails when it is still blocked after a few seconds; a FIFO's blocked
  // open is then released by opening the FIFO at both ends, so the test can end.
  static void ExpectNoBlocking(const std::function<void()>& action, const char* what)
  {
    // `std::launch::async` runs the action on its own thread, so a blocking open stalls only that
    // thread and the wait can time out.
    auto done = std::async(std::launch::async, action);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
      return;
    ADD_FAILURE() << what << " blocked";
    // Opening a FIFO read-write and non-blocking gives it both a reader and a writer, which lets a
    // blocked open in the other thread return.
    const int release = ::open(SETTINGS_FILE_NAME, O_RDWR | O_NONBLOCK);
    if (release >= 0)
      ::close(release);
    // Waits for the action to finish so it cannot touch the settings or the directory after the
    // test moves on.
    done.wait();
  }

  // Working directory before `SetUp`, restored in `TearDown`.
  fs::path home_;
  // Temporary directory made by `mkdtemp`, removed in `TearDown`.
  fs::path dir_;
  // Global run and species counts kept across the test.
  int saved_runs_ = 0;
  int saved_species_ = 0;
};

// With three species loaded, defaults set fraction 1 for species 1 and 0 for species 2 and 3, and
// leave species 4 at the scrambled 7.
TEST_F(SettingsTest, DefaultsAssignEveryFieldButTheTwoSaveOptionsWithoutDefault)
{
  tables::speciesCount = 3;
  SetDefaultSettings();
  ExpectDefaults();
  // The default density equals 1e18 rounded to float precision, not the double 1e18.
  EXPECT_EQ(tables::runTable[1][tables::COL_ELECTRON_DENSITY], double(1e18f));
  EXPECT_EQ(saveInverseRates, 7);
  EXPECT_EQ(saveErrors, 7);
  EXPECT_EQ(tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 1], 1.0);
  EXPECT_EQ(tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 2], 0.0);
  EXPECT_EQ(tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 3], 0.0);
  EXPECT_EQ(tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 4], 7.0)
    << "species 4 is not loaded";
}

// A missing file is created empty and gives the defaults; after a save, a reload yields the same
// defaults.
TEST_F(SettingsTest, FirstStartCreatesAnEmptyFileAndTakesTheDefaults)
{
  ASSERT_FALSE(fs::exists(SETTINGS_FILE_NAME));
  LoadSettings();
  ExpectDefaults();
  ASSERT_TRUE(fs::exists(SETTINGS_FILE_NAME));
  EXPECT_EQ(fs::file_size(SETTINGS_FILE_NAME), 0u);

  // At exit the file is filled, and the next start reads the same values back.
  SaveSettings();
  EXPECT_GT(fs::file_size(SETTINGS_FILE_NAME), 0u);
  ScrambleFields();
  // The mass is not stored in the file, and a complete file applies no defaults, so the mass is
  // reset here; otherwise `ExpectDefaults` would still see 7.
  tables::particleMass = tables::ELECTRON_MASS_KG; // not in the file
  LoadSettings();
  ExpectDefaults();
}

// Names with blanks and commas must be written verbatim on their own lines, and every real must
// come back exactly equal.
TEST_F(SettingsTest, EveryFieldSurvivesARestart)
{
  crossSectionFileName.Assign("/data/cross sections/argon, 2024.txt");
  outputFileName.Assign("results/run 1,2/out.dat");
  const std::int32_t options[9] = { 0, 3, 0, 1, 0, 1, 1, 1, 0 };
  std::int32_t* fields[9] = { &fileFormatFlag,    &outputFormat,     &saveConditions,
                              &saveTransport,     &saveRates,        &saveSelectedOnly,
                              &saveDistributions, &saveInverseRates, &saveErrors };
  for (int k = 0; k < 9; ++k)
    *fields[k] = options[k];
  seriesRunCount = 25;
  seriesProgression = 4;
  seriesFirstEN = 0.1;
  seriesLastEN = 1.0 / 3.0;
  mixtureSumCheck = 0;
  extrapolateCrossSections = 0;
  // These values need many significant digits, so any rounding in the saved text would make the
  // exact comparisons below fail.
  for (int k = 1; k <= 10; ++k)
    runControl[k] = k * 0.1 + 1e-17 * k;
  // Group 5 comes from the last run of the list.
  tables::runCount = 3;
  for (int j = 1; j <= tables::CONDITION_COUNT; ++j)
    tables::runTable[3][j] = j * 1.1;
  tables::runTable[3][tables::COL_ANGULAR_FREQUENCY_N] = 1.2345678901234567e-15;
  tables::runTable[3][tables::COL_ELECTRON_DENSITY] = double(1e18f);
  tables::runTable[3][tables::COL_PARTICLE_COUNT] = 16777216.0;
  tables::runTable[3][tables::COL_ANGULAR_SCATTERING_MODEL] = 34.0;

  SaveSettings();
  const std::vector<std::string> lines = SettingsLines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "/data/cross sections/argon, 2024.txt");
  EXPECT_EQ(lines[1], "results/run 1,2/out.dat");
  EXPECT_EQ(lines[2], "0 3 0 1 0 1 1 1 0");

  ScrambleFields();
  LoadSettings();
  EXPECT_EQ(crossSectionFileName.Trimmed(), "/data/cross sections/argon, 2024.txt");
  EXPECT_EQ(outputFileName.Trimmed(), "results/run 1,2/out.dat");
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(*fields[k], options[k]) << "save option " << k + 1;
  EXPECT_EQ(seriesRunCount, 25);
  EXPECT_EQ(seriesProgression, 4);
  EXPECT_EQ(seriesFirstEN, 0.1);
  EXPECT_EQ(seriesLastEN, 1.0 / 3.0);
  EXPECT_EQ(mixtureSumCheck, 0);
  EXPECT_EQ(extrapolateCrossSections, 0);
  for (int k = 1; k <= 10; ++k)
    EXPECT_EQ(runControl[k], k * 0.1 + 1e-17 * k) << "runControl " << k;
  for (int j = 1; j <= tables::CONDITION_COUNT; ++j)
    EXPECT_EQ(tables::runTable[1][j], tables::runTable[3][j]) << "column " << j;
  // Mole fractions are not part of the file, so loading keeps the scrambled 7.
  EXPECT_EQ(tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 1], 7.0) << "fractions are not kept";
  EXPECT_EQ(tables::particleMass, 7.0) << "a complete file applies no defaults";
}

// With no runs, the save takes row 1; row 2's 99 must not appear after loading.
TEST_F(SettingsTest, WithoutRunsGroupFiveComesFromSlotOne)
{
  SetDefaultSettings();
  tables::runTable[1][tables::COL_ELECTRIC_FIELD_N] = 42.5;
  tables::runTable[2][tables::COL_ELECTRIC_FIELD_N] = 99.0;
  tables::runCount = 0;
  SaveSettings();
  tables::runTable[1][tables::COL_ELECTRIC_FIELD_N] = 0.0;
  LoadSettings();
  EXPECT_EQ(tables::runTable[1][tables::COL_ELECTRIC_FIELD_N], 42.5);
}

// Each name is saved and loaded, and the output format 4 checks that the groups after the names
// still parse.
TEST_F(SettingsTest, PathsWithBlanksCommasAndSlashesReadBack)
{
  // With the "!" of the output file name it fills the 256 bytes of the field.
  const std::string long_path = "/" + std::string(253, 'p') + "x";
  // The expectations require `Trimmed` to keep leading blanks and tabs, and the empty entry to
  // come back empty.
  const std::string paths[] = {
    "C:\\Program Files\\ZOLT\\argon, helium.txt",
    "/home/a user/my data/Ar N2 (2024).dat",
    "a,b/c d 'quoted' \"double\" * 3*1 /",
    "  two leading blanks.dat",
    "tab\there.dat",
    "",
    long_path,
  };
  for (const std::string& path : paths) {
    SetDefaultSettings();
    crossSectionFileName.Assign(path);
    outputFileName.Assign(path + "!");
    outputFormat = 4;
    SaveSettings();
    ScrambleFields();
    LoadSettings();
    EXPECT_EQ(crossSectionFileName.Trimmed(), path);
    EXPECT_EQ(outputFileName.Trimmed(), path + "!");
    EXPECT_EQ(outputFormat, 4) << "the later groups read after path '" << path << "'";
  }
}

// Cut to the field, a name would name another file (and might end in half a character): it is
// dropped, the field takes its default, and the next save writes that default.
TEST_F(SettingsTest, ANameLongerThanItsFieldIsDroppedNotCut)
{
  // 299 bytes, with a two-byte character across the field's end.
  const std::string long_name = "/" + std::string(254, 'a') + "\u00e9" + std::string(42, 'z');
  WriteSettingsFile(long_name + "\n" + long_name + ".dat\n0 3 1 1 1 1 0 0 0\n10 1 100 1000 1 1\n" +
                    "100 0 0 90 300 0 0 1e18 27 15 11 1 1 400 1 20 1000 200 4 0\n" +
                    "0.1 600 1 1 0 0 0 0 0 0\n");
  ScrambleFields();
  LoadSettings();
  EXPECT_TRUE(crossSectionFileName.IsBlank());
  EXPECT_EQ(outputFileName.Trimmed(), "output.dat");
  // Both names are dropped, yet group 3's output format 3 is still read, so dropping a name does
  // not stop parsing.
  EXPECT_EQ(outputFormat, 3) << "the rest of the file is read";
  SaveSettings();
  const std::vector<std::string> lines = SettingsLines();
  ASSERT_GE(lines.size(), 2u);
  // The next save writes an empty first line and the default output name.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "output.dat");
}

// The expectations: a name with a line break comes back blank, the output name comes back as the
// default, and group 3 is still read.
TEST_F(SettingsTest, APathWithALineBreakIsForgottenAndTheRestKept)
{
  SetDefaultSettings();
  crossSectionFileName.Assign("first line\nsecond line");
  outputFormat = 3;
  SaveSettings();
  ScrambleFields();
  LoadSettings();
  EXPECT_TRUE(crossSectionFileName.IsBlank());
  EXPECT_EQ(outputFileName.Trimmed(), "output.dat");
  EXPECT_EQ(outputFormat, 3);
}

TEST_F(SettingsTest, GroupsMayContinueOverLinesAndUseCommasAndWindowsLineEnds)
{
  // Group 3 spans two lines with a blank line between and a comma separator: 0 2 1 1 / 0,1 1 1 1
  // gives nine values, the last two both 1. Group 4 gives count 5, progression 3, 10.5, 2000, 0,
  // 0. Trailing "\r" and blanks are cut from the names.
  WriteSettingsFile("C:\\data\\He, Ar.txt\r\n"
                    "out file.dat  \r\n"
                    "0 2 1 1\r\n\r\n0,1 1 1 1\r\n"
                    "5 3 10.5 2e3\r\n0 0\r\n"
                    "50 0 0 90 300 0 0 1e18 27 15 21 2 3 1000 1 20 500 100 9 1\r\n"
                    "5 60 0 0 1 0 0 0 0 0\r\n"
                    "anything after group 5 is ignored\r\n");
  LoadSettings();
  EXPECT_EQ(crossSectionFileName.Trimmed(), "C:\\data\\He, Ar.txt");
  EXPECT_EQ(outputFileName.Trimmed(), "out file.dat");
  EXPECT_EQ(outputFormat, 2);
  EXPECT_EQ(saveInverseRates, 1);
  EXPECT_EQ(saveErrors, 1);
  EXPECT_EQ(seriesProgression, 3);
  EXPECT_EQ(seriesFirstEN, 10.5);
  EXPECT_EQ(seriesLastEN, 2000.0);
  EXPECT_EQ(extrapolateCrossSections, 0);
  EXPECT_EQ(tables::runTable[1][tables::COL_ELECTRIC_FIELD_N], 50.0);
  EXPECT_EQ(tables::runTable[1][tables::COL_ALIGN_T_WITH_B], 1.0);
  EXPECT_EQ(runControl[RC_TARGET_ERROR_PERCENT], 5.0);
  EXPECT_EQ(runControl[RC_INCLUDE_FAILED_RUNS], 1.0);
}

// Each case leaves some group unread or unparsable, so all fields take their defaults, including
// the particle mass.
TEST_F(SettingsTest, AnIncompleteOrBadFileGivesTheDefaults)
{
  const struct
  {
    const char* name;
    const char* content;
  } cases[] = {
    { "empty", "" },
    { "group 1 only", "xs.dat\n" },
    { "no group 3", "xs.dat\nout.dat\n" },
    { "bad integer", "xs.dat\nout.dat\n0 1 x 1 1 1 0 0 0\n10 1 100 1000 1 1\n" },
    { "real in group 3", "xs.dat\nout.dat\n0 1.5 1 1 1 1 0 0 0\n10 1 100 1000 1 1\n" },
    { "group 4 cut short", "xs.dat\nout.dat\n0 1 1 1 1 1 0 0 0\n10 1 100\n" },
    { "fraction in an integer of group 4",
      "xs.dat\nout.dat\n0 1 1 1 1 1 0 0 0\n10.5 1 100 1000 1 1\n"
      "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n"
      "1 2 3 4 5 6 7 8 9 10\n" },
    { "29 values in group 5",
      "xs.dat\nout.dat\n0 1 1 1 1 1 0 0 0\n10 1 100 1000 1 1\n"
      "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n"
      "1 2 3 4 5 6 7 8 9\n" },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettingsFile(c.content);
    ScrambleFields();
    LoadSettings();
    ExpectDefaults();
  }
}

// The file ends after eight values: the eighth is assigned before the end is found, then the
// defaults apply, which never touch `saveInverseRates` or `saveErrors`.
TEST_F(SettingsTest, GroupThreeCutAfterEightValuesKeepsTheEighth)
{
  WriteSettingsFile("xs.dat\nout.dat\n0 2 0 0 0 0 1 1");
  saveInverseRates = 0;
  saveErrors = 1;
  LoadSettings();
  ExpectDefaults();
  EXPECT_EQ(saveInverseRates, 1) << "read before the end of the file";
  EXPECT_EQ(saveErrors, 1) << "never read, no default";
}

TEST_F(SettingsTest, AnUnreadableFileGivesTheDefaultsAndIsNotOverwritten)
{
  // A directory with the settings file's name cannot be read as a file; the save must also leave
  // it in place.
  fs::create_directory(SETTINGS_FILE_NAME); // opens as nothing a file could be
  LoadSettings();
  ExpectDefaults();
  SaveSettings();
  EXPECT_TRUE(fs::is_directory(SETTINGS_FILE_NAME));
}

// A FIFO, a link to an endless device, and an oversized regular file must each give the defaults
// without hanging the load or the save.
TEST_F(SettingsTest, AFifoADeviceOrAnOversizedFileGivesTheDefaults)
{
  const std::string valid = "xs.dat\nout.dat\n0 2 1 1 1 1 0 0 0\n10 1 100 1000 1 1\n"
                            "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n"
                            "1 2 3 4 5 6 7 8 9 10\n";
  const struct
  {
    const char* name;
    std::function<void()> make;
  } cases[] = {
    { "FIFO", [] { ASSERT_EQ(::mkfifo(SETTINGS_FILE_NAME, 0600), 0); } },
    { "endless device", [] { fs::create_symlink("/dev/zero", SETTINGS_FILE_NAME); } },
    { "a valid file padded to 1 MB",
      [&valid] { WriteSettingsFile(valid + std::string(1 << 20, '\n')); } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(SETTINGS_FILE_NAME);
    c.make();
    // `symlink_status` reports the link itself, not its target, so the "left alone" check sees
    // whether the link was replaced.
    const auto type_before = fs::symlink_status(SETTINGS_FILE_NAME).type();
    std::error_code no_size; // a FIFO has none
    // The `error_code` overload returns a failure value instead of throwing when there is no size,
    // so the same before-and-after comparison works for every case.
    const auto size_before = fs::file_size(SETTINGS_FILE_NAME, no_size);
    ScrambleFields();
    ExpectNoBlocking(LoadSettings, "reading");
    ExpectDefaults();
    ExpectNoBlocking(SaveSettings, "writing");
    // Only a regular file is rewritten, and the rewrite must drop the megabyte of padding.
    if (type_before == fs::file_type::regular) {
      EXPECT_LT(fs::file_size(SETTINGS_FILE_NAME), 1000u) << "a regular file is rewritten";
    } else {
      EXPECT_EQ(fs::symlink_status(SETTINGS_FILE_NAME).type(), type_before) << "left alone";
      EXPECT_EQ(fs::file_size(SETTINGS_FILE_NAME, no_size), size_before);
    }
  }
}

// Each non-finite real takes its own default, while the finite values around it are kept.
TEST_F(SettingsTest, NonFiniteRealsTakeTheirDefaultsAndAreNotWrittenBack)
{
  WriteSettingsFile("xs.dat\nout.dat\n0 2 1 1 1 1 0 0 0\n"
                    "10 1 nan 500 1 1\n"
                    "Infinity 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 NaN\n"
                    "5 -inf 0 0 1 0 0 0 0 nan\n");
  LoadSettings();
  EXPECT_EQ(crossSectionFileName.Trimmed(), "xs.dat") << "the readable settings are kept";
  EXPECT_EQ(outputFormat, 2);
  EXPECT_EQ(seriesFirstEN, 100.0);
  EXPECT_EQ(seriesLastEN, 500.0);
  EXPECT_EQ(tables::runTable[1][tables::COL_ELECTRIC_FIELD_N], 100.0);
  EXPECT_EQ(tables::runTable[1][tables::COL_ANGULAR_FREQUENCY_N], 2.0);
  EXPECT_EQ(tables::runTable[1][tables::COL_RANDOM_GENERATOR], 19.0);
  EXPECT_EQ(tables::runTable[1][tables::COL_ALIGN_T_WITH_B], 0.0);
  EXPECT_EQ(runControl[RC_TARGET_ERROR_PERCENT], 5.0);
  EXPECT_EQ(runControl[RC_RUN_TIME_LIMIT], 600.0);
  EXPECT_EQ(runControl[10], 0.0);
  EXPECT_EQ(tables::particleMass, 7.0) << "no full defaults";

  SaveSettings();
  const std::string written = ReadSettingsFile();
  // "inf" and "Inf" also match "-inf" and "Infinity", so the saved text must contain no non-finite
  // spelling.
  for (const char* bad : { "nan", "NaN", "inf", "Inf" })
    EXPECT_EQ(written.find(bad), std::string::npos) << bad;
}

// Values the run dialog refuses take their defaults too; the boundary values it takes stay.
TEST_F(SettingsTest, ValuesTheRunDialogRefusesTakeTheirDefaults)
{
  const struct
  {
    const char* seriesCount;
    const char* temperatures; // gas, excitation
    const char* particles;
    const char* relaxation;
    double expected[5]; // series count, gas and excitation temperature, particles, multiplier
  } cases[] = {
    { "0", "-1 -0.5", "0", "0", { 10, 300, 0, 400, 1 } },
    { "-3", "-1e-300 -1e300", "0.5", "-1", { 10, 300, 0, 400, 1 } },
    { "1", "0 0", "1", "1e-300", { 1, 0, 0, 1, 1e-300 } }, // the smallest values taken
    { "1000", "1e300 77", "1.5", "1e300", { 1000, 1e300, 77, 1.5, 1e300 } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.temperatures);
    WriteSettingsFile(std::string("xs.dat\nout.dat\n0 2 1 1 1 1 0 0 0\n") + c.seriesCount +
                      " 2 100 500 1 1\n100 0 0 90 " + c.temperatures + " 0 1e18 27.2 15 11 1 1 " +
                      c.particles + ' ' + c.relaxation +
                      " 20 1000 200 4 0\n0.5 60 1 1 0 0 0 0 0 0\n");
    LoadSettings();
    EXPECT_EQ(outputFormat, 2) << "no full defaults";
    EXPECT_EQ(seriesRunCount, c.expected[0]);
    EXPECT_EQ(tables::runTable[1][tables::COL_GAS_TEMPERATURE], c.expected[1]);
    EXPECT_EQ(tables::runTable[1][tables::COL_EXCITATION_TEMPERATURE], c.expected[2]);
    EXPECT_EQ(tables::runTable[1][tables::COL_PARTICLE_COUNT], c.expected[3]);
    EXPECT_EQ(tables::runTable[1][tables::COL_RELAXATION_MULTIPLIER], c.expected[4]);
    EXPECT_EQ(tables::runTable[1][tables::COL_SCREENING_ENERGY], 27.2);
  }
}

// A layout number the Format box cannot show takes the default layout, and only that field.
TEST_F(SettingsTest, ALayoutOutsideOneToFourTakesTheDefault)
{
  const struct
  {
    const char* layout;
    std::int32_t expected;
  } cases[] = { { "0", 1 }, { "7", 1 }, { "-2", 1 }, { "5", 1 }, { "1", 1 }, { "4", 4 } };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    WriteSettingsFile(std::string("xs.dat\nout.dat\n0 ") + c.layout + " 1 1 0 1 0 0 1\n" +
                      "10 2 100 500 1 1\n100 0 0 90 300 0 0 1e18 27.2 15 11 1 1 400 1 20 1000 " +
                      "200 4 0\n0.5 60 1 1 0 0 0 0 0 0\n");
    LoadSettings();
    EXPECT_EQ(outputFormat, c.expected);
    EXPECT_EQ(saveRates, 0) << "no full defaults";
    EXPECT_EQ(saveErrors, 1);
    EXPECT_EQ(outputFileName.Trimmed(), "out.dat");
  }
}

// So do a negative angular frequency and a negative minimum simulated time; 0 stays.
TEST_F(SettingsTest, NegativeFrequencyOrMinimumTimeTakesItsDefault)
{
  const struct
  {
    const char* frequency;
    const char* minimumTime;
    double expected[2]; // angular frequency, minimum simulated time
  } cases[] = {
    { "-1e-12", "-1", { 0, 20 } },
    { "-1e-300", "-1e-300", { 0, 20 } },
    { "0", "0", { 0, 0 } },
    { "1e-12", "5", { 1e-12, 5 } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.frequency) + " " + c.minimumTime);
    WriteSettingsFile(std::string("xs.dat\nout.dat\n0 2 1 1 1 1 0 0 0\n10 2 100 500 1 1\n100 ") +
                      c.frequency + " 0 90 300 0 0 1e18 27.2 15 11 1 1 400 1 " + c.minimumTime +
                      " 1000 200 4 0\n0.5 60 1 1 0 0 0 0 0 0\n");
    LoadSettings();
    EXPECT_EQ(outputFormat, 2) << "no full defaults";
    EXPECT_EQ(tables::runTable[1][tables::COL_ANGULAR_FREQUENCY_N], c.expected[0]);
    EXPECT_EQ(tables::runTable[1][tables::COL_MINIMUM_SIMULATED_TIME], c.expected[1]);
    EXPECT_EQ(tables::runTable[1][tables::COL_PARTICLE_COUNT], 400.0);
  }
}

TEST_F(SettingsTest, AScreeningEnergyTheCoulombModelCannotUseTakesItsDefault)
{
  const struct
  {
    const char* screening;
    const char* scattering;
    double expected;
  } cases[] = {
    { "0", "21", 27.211386245988 },      { "1e-11", "22", 27.211386245988 },
    { "-1e-11", "21", 27.211386245988 }, { "1e-10", "21", 1e-10 },
    { "-0.5", "21", -0.5 },              { "0", "11", 0 }, // unused without the Coulomb model
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screening) + " with scattering " + c.scattering);
    WriteSettingsFile(std::string("xs.dat\nout.dat\n0 2 1 1 1 1 0 0 0\n10 2 100 500 1 1\n") +
                      "100 0 0 90 300 0 0 1e18 " + c.screening + " 15 " + c.scattering +
                      " 1 1 400 1 20 1000 200 4 0\n0.5 60 1 1 0 0 0 0 0 0\n");
    LoadSettings();
    EXPECT_EQ(outputFormat, 2) << "no full defaults";
    EXPECT_EQ(tables::runTable[1][tables::COL_SCREENING_ENERGY], c.expected);
  }
}

// A negative ionization degree takes its default (0, no e-e collisions); with e-e collisions a
// plasma density of 0 or below takes its default, without them it is unused and stays.
TEST_F(SettingsTest, ANegativeIonizationDegreeOrAnUnusableDensityTakesItsDefault)
{
  const struct
  {
    const char* degree;
    const char* density;
    double expected[2]; // ionization degree, plasma density
  } cases[] = {
    { "-1e-4", "1e18", { 0, 1e18 } },
    { "-1e-300", "5e17", { 0, 5e17 } },
    { "1e-4", "0", { 1e-4, double(1e18f) } },
    { "1e-4", "-1e18", { 1e-4, double(1e18f) } },
    { "0", "0", { 0, 0 } },
    { "-1e-4", "-1", { 0, -1 } }, // no e-e collisions
    { "1e-4", "1e-300", { 1e-4, 1e-300 } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.degree) + " " + c.density);
    WriteSettingsFile(std::string("xs.dat\nout.dat\n0 2 1 1 1 1 0 0 0\n10 2 100 500 1 1\n") +
                      "100 0 0 90 300 0 " + c.degree + ' ' + c.density +
                      " 27.2 15 11 1 1 400 1 20 1000 200 4 0\n0.5 60 1 1 0 0 0 0 0 0\n");
    LoadSettings();
    EXPECT_EQ(outputFormat, 2) << "no full defaults";
    EXPECT_EQ(tables::runTable[1][tables::COL_IONIZATION_DEGREE], c.expected[0]);
    EXPECT_EQ(tables::runTable[1][tables::COL_ELECTRON_DENSITY], c.expected[1]);
  }
}

// Loading and saving must give the defaults and create no file in a directory that refuses new
// files.
TEST_F(SettingsTest, AWorkingDirectoryThatCannotBeWrittenStillStarts)
{
  // /proc refuses new files even to root.
  if (!fs::is_directory("/proc/self"))
    GTEST_SKIP() << "no /proc on this system";
  fs::current_path("/proc");
  ASSERT_FALSE(fs::exists(SETTINGS_FILE_NAME));
  LoadSettings();
  ExpectDefaults();
  EXPECT_FALSE(fs::exists(SETTINGS_FILE_NAME));
  SaveSettings();
  EXPECT_FALSE(fs::exists(SETTINGS_FILE_NAME));
}

} // namespace
} // namespace zolt::tables
