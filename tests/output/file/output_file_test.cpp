#include "output/file/output_file.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "output/file/standard_error_test.h"
#include "output_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::output {
namespace {

namespace fs = std::filesystem;
using namespace testing;

//! Number of TAB-separated fields of a record.
int Fields(const std::string& record)
{
  return static_cast<int>(std::count(record.begin(), record.end(), '\t')) + 1;
}

bool Contains(const std::vector<std::string>& records, const std::string& record)
{
  return std::find(records.begin(), records.end(), record) != records.end();
}

// ---- Whole files -------------------------------------------------------------------------

// The golden files were checked record by record against the layouts' rules when they were
// made; they pin every byte since. ZOLT_UPDATE_GOLDEN=1 rewrites them after a deliberate change.
TEST(OutputFileTest, EachLayoutOfTheFixtureIsWrittenByteForByte)
{
  const struct
  {
    const char* golden;
    std::function<void()> setup;
  } cases[] = {
    { "layout1_run_blocks.txt",
      [] {
        LoadFixture();
        SaveEverything(FORMAT_RUN_BY_RUN);
      } },
    { "layout1_standard_error_test.txt",
      [] {
        LoadRepeatedRuns(5);
        SaveEverything(FORMAT_RUN_BY_RUN);
      } },
    { "layout2_combined_tables.txt",
      [] {
        LoadFixture();
        SaveEverything(FORMAT_COMBINED_TABLES);
        tables::saveSelectedOnly = 0;
      } },
    { "layout3_tables_vs_field.txt",
      [] {
        LoadFixture();
        SaveEverything(FORMAT_TABLES_VS_FIELD);
      } },
    { "layout4_tables_vs_energy.txt",
      [] {
        LoadFixture();
        SaveEverything(FORMAT_TABLES_VS_ENERGY);
        tables::saveErrors = 0;
        tables::runControl[tables::RC_INCLUDE_FAILED_RUNS] = 1;
      } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    c.setup();
    ExpectGolden(Save(), c.golden);
  }
}

// ---- Header ------------------------------------------------------------------------------

TEST(OutputFileTest, HeaderNamesAnIonsMassAndEachSpeciesWithItsLevels)
{
  LoadFixture();
  SaveEverything(FORMAT_COMBINED_TABLES);
  tables::saveConditions = tables::saveTransport = tables::saveRates = 0;
  inverseRatesWanted = 0;
  tables::species[1].speciesNotes.Blank();
  const std::string rule(50, '-');
  const std::vector<std::string> electron = {
    "",
    "Collision input data:",
    rule,
    "Ar" + std::string(62, ' '),
    "", // blank notes
    rule,
    "N2" + std::string(62, ' '),
    "N2 cross sections: n2.txt",
    "Rotational states:",
    "  1\t   0.000    \t   6.000    ",
    "  2\t  0.4960E-03\t   3.000    ",
    "  3\t  0.1488E-02\t   6.000    ",
    "",
    "",
    "",
  };
  EXPECT_EQ(Records(Save()), electron);

  // A helium ion of 4 a.m.u., by the reader's atomic mass unit.
  tables::particleMass = 4 * tables::ATOMIC_MASS_UNIT_KG;
  const std::vector<std::string> ion = Records(Save());
  ASSERT_GE(ion.size(), 3u);
  EXPECT_EQ(ion[1], "Ion mass (a.m.u.):    4.000    ");
  EXPECT_EQ(ion[2], "Collision input data:");
}

TEST(OutputFileTest, SpeciesNotesKeepTheirOwnLineBreaks)
{
  LoadFixture();
  SaveEverything(FORMAT_COMBINED_TABLES);
  const std::string file = Save();
  EXPECT_NE(file.find("\r\nAr cross sections: ar.txt\r\nMorgan database, retrieved 2020\r\n"),
            std::string::npos);
}

// ---- Layout 1 ----------------------------------------------------------------------------

TEST(OutputFileTest, RunBlocksWriteOnlySelectedProcessesAndWrittenRuns)
{
  LoadFixture();
  SaveEverything(FORMAT_RUN_BY_RUN);
  tables::saveSelectedOnly = 0;
  const std::vector<std::string> records = Records(Save());
  // Run 3 failed; runs 2 (status 5) and 4 are written, from the lowest E/N end up.
  std::vector<std::string> heads;
  for (const std::string& r : records)
    if (r.size() == 4 && r[0] == 'R')
      heads.push_back(r);
  EXPECT_EQ(heads, (std::vector<std::string>{ "R1  ", "R2  ", "R4  " }));
  // C3 is not selected: layout 1 leaves it out whatever "Selected items only" says.
  for (const std::string& r : records)
    EXPECT_EQ(r.find("C3 "), std::string::npos) << r;
}

TEST(OutputFileTest, DistributionRowsRunToTheLastNonZeroBins)
{
  LoadFixture();
  SaveEverything(FORMAT_RUN_BY_RUN);
  for (int i = 2; i <= 4; ++i)
    tables::runSelection[i] = 0;
  const char* edf_title =
    "Energy (eV)  Energy distribution function & Legendre F0,F1,F2,F3 (eV-3/2)";
  const char* vdf_title = "Velocity (m/s)  1D-velocity distribution function - L,T,X (s/m)";

  // F0 is 0 in bins 5 and 6; the velocities are positive in bins 3 to 10, bin 6 included
  // though all three are 0 there.
  std::vector<std::string> edf = Block(Save(), edf_title);
  EXPECT_EQ(edf.size(), 4u);
  std::vector<std::string> vdf = Block(Save(), vdf_title);
  ASSERT_EQ(vdf.size(), 8u);
  EXPECT_EQ(vdf[3], " -0.2500E+06\t  0.0000    \t  0.0000    \t  0.0000    ");

  // Nothing at all: one energy row (bin 1) and no velocity row.
  for (int k = 1; k <= 12; ++k)
    for (int c = 2; c <= 5; ++c) {
      tables::edfTable[1][k][c] = 0;
      tables::vdfTable[1][k][std::min(c, 4)] = 0;
    }
  edf = Block(Save(), edf_title);
  EXPECT_EQ(edf.size(), 1u);
  EXPECT_EQ(edf[0], "   2.500    \t  0.0000    \t  0.0000    \t  0.0000    \t  0.0000    ");
  EXPECT_TRUE(Block(Save(), vdf_title).empty());

  // More intervals than the tables hold: the rows stop at the tables' ends.
  tables::runTable[1][tables::COL_VELOCITY_INTERVALS] = 5000;
  for (int k = 1; k <= tables::EDF_BINS; ++k)
    tables::edfTable[1][k][2] = 1;
  for (int k = 1; k <= tables::VDF_BINS; ++k)
    tables::vdfTable[1][k][2] = 1;
  for (int i = 2; i <= 4; ++i) // the next runs' bins lie right after
    for (int k = 1; k <= tables::VDF_BINS; ++k)
      tables::vdfTable[i][k][2] = tables::edfTable[i][std::min(k, tables::EDF_BINS)][2] = 1;
  EXPECT_EQ(Block(Save(), edf_title).size(), std::size_t(tables::EDF_BINS));
  EXPECT_EQ(Block(Save(), vdf_title).size(), std::size_t(tables::VDF_BINS));
}

TEST(StandardErrorTest, SpreadAndRatioOfRepeatedRuns)
{
  // Hand computation: mean 2, true SE sqrt(14/3 - 4), estimated SE 0.5.
  const double values[] = { 1, 2, 3 };
  const double errors[] = { 0.5, 0.5, 0.5 };
  const SpreadStatistics s = SpreadOf(values, errors, -1);
  EXPECT_EQ(s.mean, 2);
  EXPECT_DOUBLE_EQ(s.trueSe, std::sqrt(2.0 / 3.0));
  EXPECT_EQ(s.estimatedSe, 0.5);
  EXPECT_DOUBLE_EQ(s.ratio, 2 * std::sqrt(2.0 / 3.0));

  const double no_errors[] = { 0, 0, 0 };
  EXPECT_EQ(SpreadOf(values, no_errors, -1).ratio, -1);
  EXPECT_EQ(SpreadOf(values, no_errors, 0).ratio, 0);
  EXPECT_TRUE(std::isnan(SpreadOf({}, {}, -1).mean));
  EXPECT_TRUE(std::isnan(SpreadOf({}, {}, -1).trueSe)) << "nothing to compare";

  const struct
  {
    double ratio;
    const char* warning;
  } marks[] = { { 1.2, "" }, { 1.25, "!" }, { 1.3, "!" }, { 1.35, "!!" }, { -1, "" } };
  for (const auto& m : marks)
    EXPECT_EQ(RatioWarning(m.ratio, 0.1), m.warning) << m.ratio;
}

TEST(OutputFileTest, OneWrittenRunGivesItsRunBlockNotAStandardErrorTest)
{
  // Run 1 ok, run 2 at another E/N but not relaxed and left out: the one written run is no
  // repetition, so its block is written with the distributions that were asked for.
  LoadFixture();
  SaveEverything(FORMAT_RUN_BY_RUN);
  tables::runCount = 2;
  tables::runTable[2][tables::COL_ELECTRIC_FIELD_N] = 1000;
  tables::resultTable[2][tables::RQ_STATUS] = tables::STATUS_NOT_RELAXED;
  const std::vector<std::string> r = Records(Save());
  EXPECT_TRUE(Contains(r, "R1  "));
  EXPECT_FALSE(Contains(r, "R2  "));
  EXPECT_TRUE(
    Contains(r, "Energy (eV)  Energy distribution function & Legendre F0,F1,F2,F3 (eV-3/2)"));
  for (const std::string& record : r)
    EXPECT_EQ(record.find("Standard error"), std::string::npos) << record;
}

TEST(OutputFileTest, StandardErrorTestOfNoRunIsWrittenAsNaN)
{
  // "Selected items only" with no selection: the range is the whole list, nothing is
  // written, and the empty range counts as one set of conditions.
  LoadRepeatedRuns(3);
  SaveEverything(FORMAT_RUN_BY_RUN);
  for (int i = 1; i <= 3; ++i)
    tables::runSelection[i] = 0;
  const std::vector<std::string> r = Records(Save());
  const std::size_t head =
    std::find(r.begin(), r.end(), "Standard error (SE) test based on   0 runs") - r.begin();
  ASSERT_LT(head + 5, r.size());
  EXPECT_EQ(r[head + 1], "Relative SE of true SE:                 \t         NaN");
  EXPECT_EQ(r[head + 2], "Relative SE of estimated SE:            \t 0.35400E-01");
  EXPECT_EQ(r[head + 3], "Relative SE of true/estim SE ratio:     \t         NaN");
  EXPECT_EQ(r[head + 5], " Conditions                                         1           3");
  EXPECT_TRUE(Contains(r, " Rate coefficients (m3/s)"));
}

TEST(OutputFileTest, StandardErrorTestHasInverseRatesOnlyWithGasTemperatureAndExcitation)
{
  LoadRepeatedRuns(3);
  SaveEverything(FORMAT_RUN_BY_RUN);
  inverseRatesWanted = 0; // plays no part here
  EXPECT_TRUE(Contains(Records(Save()), " Inverse rate coefficients (m3/s)"));
  tables::collisions[2].collisionSelected = 0;
  EXPECT_FALSE(Contains(Records(Save()), " Inverse rate coefficients (m3/s)"));
}

// ---- Layouts 2 to 4 ----------------------------------------------------------------------

TEST(OutputFileTest, CombinedTablesOfOneRunHaveOnlyConstantConditions)
{
  LoadFixture();
  tables::runCount = 1;
  SaveEverything(FORMAT_COMBINED_TABLES);
  const std::string file = Save();
  const std::vector<std::string> conditions = Block(file, "Conditions");
  ASSERT_EQ(conditions.size(), 22u) << "20 parameters and 2 species, no table";
  EXPECT_EQ(conditions[0], "A1     Electric field /N (Td)                  \t   100.0    ");
  EXPECT_EQ(conditions[21], "A22    Mole fraction N2                        \t  0.2000    ");
  const std::vector<std::string> transport = Block(file, "Transport coefficients");
  ASSERT_GE(transport.size(), 2u);
  EXPECT_EQ(transport[transport.size() - 2].substr(0, 26), "          R#\t    E/N (Td)\t");
  EXPECT_EQ(transport.back().substr(0, 26), "           1\t  100.00    \t");
}

TEST(OutputFileTest, CombinedTablesGiveAColumnToAConditionThatVariesInAnUnwrittenRun)
{
  LoadFixture();
  SaveEverything(FORMAT_COMBINED_TABLES);
  tables::runCount = 3; // run 3, the only AC run, failed
  const std::vector<std::string> conditions = Block(Save(), "Conditions");
  ASSERT_EQ(conditions.size(), 22u + 3u);
  EXPECT_EQ(conditions[1], "A2     " + tables::parameterLabels[2].Padded());
  // Run 1 alone has an excitation temperature (A6). The end runs (100 and 50 Td) make the
  // walk descend.
  EXPECT_EQ(conditions[22],
            "          R#\t      A1    \t      A2    \t      A3    \t      A4    \t      A6    ");
  EXPECT_EQ(conditions[23],
            "           2\t  200.00    \t  0.0000    \t  500.00    \t  60.000    \t  0.0000    ");
  EXPECT_EQ(conditions[24],
            "           1\t  100.00    \t  0.0000    \t  0.0000    \t  90.000    \t  300.00    ");
}

TEST(OutputFileTest, CombinedRateTableHoldsEveryProcessEvenBeyondAThousand)
{
  LoadFixture();
  SaveEverything(FORMAT_COMBINED_TABLES);
  tables::saveConditions = tables::saveTransport = 0;
  tables::saveSelectedOnly = 0;
  inverseRatesWanted = 0;
  tables::collisionCount = tables::MAX_PROCESSES;
  for (int p = 8; p <= tables::MAX_PROCESSES; ++p) {
    // As the labels show them: C and the number in I3, asterisks from 1000 on.
    std::string label = p < 1000 ? "C" + std::to_string(p) : std::string("C***");
    label.resize(7, ' ');
    tables::collisions[p].collisionLabel.Assign(label.append("Ar    Excitation"));
    for (int i = 1; i <= 4; ++i)
      tables::rateCoefficients[i][p][1] = 1e-20 * p;
  }
  const std::vector<std::string> rates = Block(Save(), "Rate coefficients (m3/s)");
  ASSERT_EQ(rates.size(), std::size_t(tables::MAX_PROCESSES) + 1 + 3);
  const std::string& head = rates[tables::MAX_PROCESSES];
  EXPECT_EQ(Fields(head), 3 + tables::MAX_PROCESSES);
  EXPECT_NE(head.find("\t    C999    \t    C***    \t"), std::string::npos);
  EXPECT_EQ(head.substr(head.size() - 13), "\t    C***    ");
  for (std::size_t k = tables::MAX_PROCESSES + 1; k < rates.size(); ++k) {
    EXPECT_EQ(Fields(rates[k]), 3 + tables::MAX_PROCESSES);
    EXPECT_EQ(rates[k].substr(rates[k].size() - 12), " 0.10030E-16");
  }
}

TEST(OutputFileTest, SeparateTablesWriteErrorsForResultsButNotForConditions)
{
  LoadFixture();
  SaveEverything(FORMAT_TABLES_VS_FIELD);
  const std::string file = Save();
  // Condition tables keep the x label's 12 characters, the others not.
  const std::vector<std::string> angle =
    Block(file, "E/N (Td)    \t" + tables::parameterLabels[4].Padded());
  EXPECT_EQ(angle,
            (std::vector<std::string>{ "100.00\t90.000", "200.00\t60.000", "300.00\t90.000" }));
  const std::vector<std::string> energy = Block(file, "E/N (Td)\tMean energy (eV)");
  EXPECT_EQ(energy,
            (std::vector<std::string>{ "100.00\t2.5000\t0.22200E-05",
                                       "200.00\t5.0000\t0.48400E-05",
                                       "300.00\t10.000\t0.11280E-04" }));
  EXPECT_EQ(Block(file, "E/N (Td)    \tMole fraction Ar" + std::string(62, ' ')).size(), 3u);
}

TEST(OutputFileTest, TablesVersusEnergyGiveABlankRunARowAtZero)
{
  LoadFixture();
  SaveEverything(FORMAT_TABLES_VS_ENERGY);
  tables::saveErrors = 0;
  for (int q = 1; q <= tables::RESULT_COLUMNS; ++q)
    tables::resultTable[4][q] = 0;
  const std::vector<std::string> rows = Block(Save(), "Energy (eV)\tRate coefficient (m3/s)");
  EXPECT_EQ(rows,
            (std::vector<std::string>{
              "2.5000\t0.15000E-13", "5.0000\t0.20000E-13", "0.0000\t0.30000E-13" }));
}

// ---- Failures ----------------------------------------------------------------------------

class OutputFileFailureTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    LoadFixture();
    SaveEverything(FORMAT_RUN_BY_RUN);
  }
  //! Saves to `path`; the reason of a failure goes to reason_.
  bool SaveTo(const fs::path& path)
  {
    tables::outputFileName.Assign(path.string());
    reason_.clear();
    return WriteOutputFile(&reason_);
  }
  //! Names in the folder (the file and any left-over new file).
  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ / ""))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  //! Runs `save` as a user whom file permissions bind: in a child process as the user nobody
  //! when the test runs as the super-user (whom they do not bind), else in this process.
  bool AsUnprivilegedUser(const std::function<bool()>& save)
  {
    if (::geteuid() != 0)
      return save();
    constexpr ::uid_t NOBODY = 65534;
    int reason_pipe[2];
    if (::pipe(reason_pipe) != 0)
      return false;
    const ::pid_t child = ::fork();
    if (child == 0) {
      ::close(reason_pipe[0]);
      const bool dropped = ::setgid(NOBODY) == 0 && ::setuid(NOBODY) == 0;
      const bool saved = dropped && save();
      const std::string reason = dropped ? reason_ : "cannot run as nobody";
      const bool sent = ::write(reason_pipe[1], reason.data(), reason.size()) >= 0;
      ::_exit(saved && sent ? 0 : 1);
    }
    ::close(reason_pipe[1]);
    reason_.clear();
    char buffer[256];
    for (ssize_t n; (n = ::read(reason_pipe[0], buffer, sizeof buffer)) > 0;)
      reason_.append(buffer, static_cast<std::size_t>(n));
    ::close(reason_pipe[0]);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  //! Makes the folder readable but not writable for everyone.
  void RefuseNewFiles()
  {
    fs::permissions(folder_ / "",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  //! SaveTo with writes failing with "File too large" beyond `bytes`.
  bool SaveWithSizeLimit(const fs::path& path, ::rlim_t bytes)
  {
    struct rlimit old_limit;
    if (::getrlimit(RLIMIT_FSIZE, &old_limit) != 0)
      return false;
    struct rlimit limit = old_limit;
    limit.rlim_cur = bytes;
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    const bool saved = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && SaveTo(path);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
    return saved;
  }

  ScratchFolder folder_;
  std::string reason_;
};

TEST_F(OutputFileFailureTest, AFileThatCannotBeCreatedReportsWhy)
{
  EXPECT_FALSE(SaveTo(folder_ / "missing" / "output.dat"));
  EXPECT_EQ(reason_, "No such file or directory");
  EXPECT_FALSE(SaveTo(folder_ / ""));
  EXPECT_EQ(reason_, "Is a directory");
  tables::outputFileName.Blank();
  EXPECT_FALSE(WriteOutputFile());
  EXPECT_TRUE(Names().empty());
}

// A pipe without a reader would hold the save (and the window) until some process read it.
TEST_F(OutputFileFailureTest, ADestinationThatIsNoRegularFileIsRefusedAtOnce)
{
  const fs::path pipe = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  fs::create_symlink(pipe, folder_ / "link");
  const struct
  {
    const char* name;
    fs::path path;
    bool folder_refuses_new_files;
    const char* reason;
  } cases[] = {
    { "pipe", pipe, false, "Not a regular file but a named pipe" },
    { "link to a pipe", folder_ / "link", false, "Not a regular file but a named pipe" },
    { "pipe, as nobody in a read-only folder", pipe, true, "Not a regular file but a named pipe" },
    { "device", "/dev/null", false, "Not a regular file but a device" },
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.folder_refuses_new_files)
      RefuseNewFiles();
    auto save = std::async(std::launch::async, [&] {
      return k.folder_refuses_new_files ? AsUnprivilegedUser([&] { return SaveTo(k.path); })
                                        : SaveTo(k.path);
    });
    // Only a save that waits for a reader gets one, so that the test ends all the same.
    if (save.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the save waits for a reader";
      std::ifstream drain(k.path, std::ios::binary);
      std::string(std::istreambuf_iterator<char>(drain), {});
    }
    EXPECT_FALSE(save.get());
    EXPECT_EQ(reason_, k.reason);
    fs::permissions(folder_ / "", fs::perms::owner_all);
  }
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(Names(), (std::vector<std::string>{ "link", "pipe" }));
}

TEST_F(OutputFileFailureTest, AWriteProtectedFileStaysAsItWas)
{
  const fs::path path = folder_ / "output.dat";
  WriteFile(path, "old results\r\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(AsUnprivilegedUser([&] { return SaveTo(path); }));
  EXPECT_EQ(reason_, "Permission denied");
  EXPECT_EQ(ReadFile(path), "old results\r\n");
}

TEST_F(OutputFileFailureTest, AWritableFileInAFolderThatRefusesNewFilesIsWrittenInPlace)
{
  const fs::path path = folder_ / "output.dat";
  ASSERT_TRUE(SaveTo(path)) << reason_;
  const std::string new_content = ReadFile(path);
  ASSERT_GT(new_content.size(), 1000u);
  // Longer than the new content: what the new content does not cover must go as well.
  std::string long_old;
  while (long_old.size() < 2 * new_content.size())
    long_old += "old results " + std::to_string(long_old.size()) + "\r\n";
  const fs::perms writable_by_all = fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::group_write |
                                    fs::perms::others_read | fs::perms::others_write;
  WriteFile(path, long_old);
  fs::permissions(path, writable_by_all);
  RefuseNewFiles();
  EXPECT_TRUE(AsUnprivilegedUser([&] { return SaveTo(path); })) << reason_;
  EXPECT_TRUE(ReadFile(path) == new_content) << "the new content, and nothing of the old";
  EXPECT_EQ(fs::status(path).permissions(), writable_by_all);
  EXPECT_EQ(Names(), (std::vector<std::string>{ "output.dat" }));

  // A write that fails half-way is a failed save, and the old bytes are all back, whether the
  // old file was longer than the new content or shorter than what was written of it.
  for (const std::string& old_content : { long_old, std::string("old results\r\n") }) {
    WriteFile(path, old_content);
    EXPECT_FALSE(AsUnprivilegedUser([&] { return SaveWithSizeLimit(path, 1000); }));
    EXPECT_EQ(reason_, "File too large");
    EXPECT_TRUE(ReadFile(path) == old_content)
      << "the old content of " << old_content.size() << " bytes, unchanged";
  }

  // A file that is not there yet cannot be made in such a folder.
  EXPECT_FALSE(AsUnprivilegedUser([&] { return SaveTo(folder_ / "new.dat"); }));
  EXPECT_EQ(reason_, "Permission denied");
  EXPECT_EQ(Names(), (std::vector<std::string>{ "output.dat" }));
}

TEST_F(OutputFileFailureTest, AFailureHalfWayKeepsTheOldFileAndLeavesNothingElse)
{
  const fs::path path = folder_ / "output.dat";
  WriteFile(path, "old results\r\n");
  // The disk "fills" after 10 kB: further writes fail with EFBIG instead of a signal.
  EXPECT_FALSE(SaveWithSizeLimit(path, 10000));
  EXPECT_EQ(reason_, "File too large");
  EXPECT_EQ(ReadFile(path), "old results\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{ "output.dat" }));
}

TEST_F(OutputFileFailureTest, ASaveReplacesTheOldFileAndKeepsItsPermissions)
{
  const fs::path path = folder_ / "output.dat";
  WriteFile(path, "old results\r\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Trailing blanks of the name are not part of it.
  tables::outputFileName.Assign(path.string() + "   ");
  EXPECT_TRUE(WriteOutputFile());
  EXPECT_EQ(ReadFile(path).substr(0, 2), "\r\n");
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(), (std::vector<std::string>{ "output.dat" }));

  // Through a link, the file it names is written and the link stays.
  const fs::path link = folder_ / "link.dat";
  fs::create_symlink(path, link);
  WriteFile(path, "old results\r\n");
  EXPECT_TRUE(SaveTo(link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(path).substr(0, 2), "\r\n");
}

} // namespace
} // namespace zolt::output
