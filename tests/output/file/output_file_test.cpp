#include "output/file/output_file.h"

#include <algorithm>
#include <chrono>
#include <cctype>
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

#include "output/file/file_size_signal.h"
#include "output/file/output_layouts.h"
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

TEST(OutputFileTest, ASaveOfNoRunHoldsTheHeaderAndSaysSo)
{
  // The header alone, as a save with nothing to write after it gives it.
  LoadFixture();
  SaveEverything(FORMAT_COMBINED_TABLES);
  tables::saveConditions = tables::saveTransport = tables::saveRates = 0;
  inverseRatesWanted = 0;
  std::vector<std::string> expected = Records(Save());
  ASSERT_EQ(expected.back(), "");
  expected.push_back("No runs written");

  const struct
  {
    const char* name;
    std::function<void()> leaveNoRun;
  } cases[] = {
    // Slot 1 keeps the cleared run's conditions and results: none of them is data.
    { "run list cleared", [] { tables::runCount = 0; } },
    { "no run selected",
      [] {
        for (int i = 1; i <= tables::runCount; ++i)
          tables::runSelection[i] = 0;
      } },
    { "every run failed",
      [] {
        for (int i = 1; i <= tables::runCount; ++i)
          tables::resultTable[i][tables::RQ_STATUS] = tables::STATUS_NOT_RELAXED;
      } },
  };
  for (const auto& c : cases)
    for (int format = FORMAT_RUN_BY_RUN; format <= FORMAT_TABLES_VS_ENERGY; ++format) {
      SCOPED_TRACE(std::string(c.name) + ", layout " + std::to_string(format));
      LoadRepeatedRuns(3); // repetitions: layout 1 would write their standard-error test
      SaveEverything(format);
      c.leaveNoRun();
      EXPECT_EQ(Records(Save()), expected);
    }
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
    // As the label builder writes them: C and the number in I3, asterisks from 1000 on.
    std::string label = p < 1000 ? "C" + std::to_string(p) : std::string("C******");
    label.resize(7, ' ');
    tables::collisions[p].collisionLabel.Assign(label.append("Ar    Excitation"));
    for (int i = 1; i <= 4; ++i)
      tables::rateCoefficients[i][p][1] = 1e-20 * p;
  }
  const std::vector<std::string> rates = Block(Save(), "Rate coefficients (m3/s)");
  ASSERT_EQ(rates.size(), std::size_t(tables::MAX_PROCESSES) + 1 + 3);
  // Processes 1000 to 1003 keep their numbers in the legend and in the column heads.
  EXPECT_EQ(rates[998], "C999   Ar    Excitation");
  EXPECT_EQ(rates[999], "C1000  Ar    Excitation");
  EXPECT_EQ(rates[1002], "C1003  Ar    Excitation");
  const std::string& head = rates[tables::MAX_PROCESSES];
  EXPECT_EQ(Fields(head), 3 + tables::MAX_PROCESSES);
  EXPECT_NE(head.find("\t    C999    \t   C1000    \t   C1001    \t   C1002    \t   C1003    "),
            std::string::npos);
  EXPECT_EQ(head.substr(head.size() - 13), "\t   C1003    ");
  for (std::size_t k = tables::MAX_PROCESSES + 1; k < rates.size(); ++k) {
    EXPECT_EQ(Fields(rates[k]), 3 + tables::MAX_PROCESSES);
    EXPECT_EQ(rates[k].substr(rates[k].size() - 12), " 0.10030E-16");
  }
}

TEST(OutputFileTest, RunsFrom1000HaveHeadsOfTheirOwn)
{
  LoadFixture();
  SaveEverything(FORMAT_RUN_BY_RUN);
  tables::saveConditions = tables::saveTransport = tables::saveRates = 0;
  tables::saveDistributions = 0;
  inverseRatesWanted = 0;
  tables::runCount = tables::MAX_RUNS;
  for (int i = 1; i <= tables::MAX_RUNS; ++i) {
    std::copy(std::begin(tables::runTable[1]), std::end(tables::runTable[1]), tables::runTable[i]);
    tables::runTable[i][tables::COL_ELECTRIC_FIELD_N] = i;
    tables::resultTable[i][tables::RQ_STATUS] = 0;
    tables::FormatRunListLine(i);
    tables::runSelection[i] = 1;
  }
  std::vector<std::string> heads;
  for (const std::string& r : Records(Save()))
    if (r.size() >= 2 && r[0] == 'R' && std::isdigit(static_cast<unsigned char>(r[1])))
      heads.push_back(r);
  ASSERT_EQ(heads.size(), std::size_t(tables::MAX_RUNS));
  EXPECT_EQ(heads[0], "R1  ");
  EXPECT_EQ(heads[998], "R999");
  EXPECT_EQ(std::vector<std::string>(heads.begin() + 999, heads.end()),
            (std::vector<std::string>{ "R1000", "R1001", "R1002", "R1003" }));
}

TEST(OutputFileTest, InverseRateTablesHoldEveryProcessBetweenTwoLevels)
{
  // Excitation C2, rotation C5 and vibration C6 have inverse rates, in every layout.
  for (const int format : { FORMAT_COMBINED_TABLES, FORMAT_TABLES_VS_FIELD }) {
    SCOPED_TRACE(format);
    LoadFixture();
    SaveEverything(format);
    tables::saveConditions = tables::saveTransport = tables::saveRates = 0;
    const std::vector<std::string> r = Records(Save());
    std::vector<std::string> heads;
    for (const std::string& record : r)
      if (record.size() >= 2 && record[0] == 'C' &&
          std::isdigit(static_cast<unsigned char>(record[1])))
        heads.push_back(record.substr(0, 3));
    EXPECT_EQ(heads, (std::vector<std::string>{ "C2 ", "C5 ", "C6 " }));
    if (format == FORMAT_COMBINED_TABLES) {
      EXPECT_EQ(Block(Save(), "Inverse rate coefficients (m3/s)")[3],
                "          R#\t    E/N (Td)\t Energy (eV)\t      C2    \t      C5    \t      C6    ");
    }
  }
}

TEST(OutputFileTest, RunsOfOtherFrequenciesOrMixturesAreNoRepetitions)
{
  // Argon at 100 Td in a DC and an AC field, then a mixture at two fractions: each run is
  // written with its own results, none merged into a standard-error test.
  const struct
  {
    const char* name;
    int column;
    double first, second;
  } cases[] = {
    { "DC and AC", tables::COL_ANGULAR_FREQUENCY_N, 0, 1e-12 },
    { "two mixtures", tables::MOLE_FRACTION_COLUMN + 1, 0.1, 0.9 },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadRepeatedRuns(2);
    SaveEverything(FORMAT_RUN_BY_RUN);
    tables::runTable[1][c.column] = c.first;
    tables::runTable[2][c.column] = c.second;
    tables::resultTable[1][tables::RQ_MEAN_ENERGY] = 6.8;
    tables::resultTable[2][tables::RQ_MEAN_ENERGY] = 2.39;
    const std::vector<std::string> r = Records(Save());
    EXPECT_TRUE(Contains(r, "R1  "));
    EXPECT_TRUE(Contains(r, "R2  "));
    const std::string mean_energy = Label40("Mean energy (eV)") + "\t";
    EXPECT_TRUE(Contains(r, mean_energy + "  6.8000    \t 0.18608E-02"));
    EXPECT_TRUE(Contains(r, mean_energy + "  2.3900    \t 0.18608E-02"));
    for (const std::string& record : r)
      EXPECT_EQ(record.find("Standard error"), std::string::npos) << record;
  }
}

TEST(OutputFileTest, BeamRunsNameTheirFirstConditionAsTheInjectionEnergy)
{
  const struct
  {
    int format;
    std::vector<std::string> starts; // beginnings of records that show the first condition
  } cases[] = {
    { FORMAT_RUN_BY_RUN, { Label40("Beam injection energy (eV)") + "\t  100.00    " } },
    { FORMAT_COMBINED_TABLES,
      { "A1     Beam injection energy (eV)" + std::string(38, ' '),
        "          R#\t E inj. (eV)\t      A1    ", // transport
        "          R#\t E inj. (eV)\t Energy (eV)\t      C1    " } },
    { FORMAT_TABLES_VS_FIELD,
      { "E inj. (eV) \tAngle between E & M fields", "E inj. (eV)\tMean energy (eV)" } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    LoadFixture();
    SaveEverything(c.format);
    tables::saveSelectedOnly = 0;
    EXPECT_NE(Save().find("(Td)"), std::string::npos) << "field runs are in Td";
    tables::collisions[3].collisionKind = tables::KIND_BEAM;
    const std::vector<std::string> r = Records(Save());
    for (const std::string& start : c.starts)
      EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const std::string& record) {
        return record.starts_with(start);
      })) << start;
    for (const std::string& record : r)
      EXPECT_EQ(record.find("(Td)"), std::string::npos) << record;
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
  // The relaxation time unit has no standard error (its error column holds the unit itself).
  EXPECT_EQ(Block(file, "E/N (Td)\tRelaxation time unit (s/m3)"),
            (std::vector<std::string>{
              "100.00\t0.16400E-03\t0.0000", "200.00\t0.17400E-03\t0.0000", "300.00\t0.19400E-03\t0.0000" }));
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
  std::vector<std::string> Names() const { return folder_.Names(); }

  //! Runs `save` in a child process, and there, when `unprivileged` and the test runs as the
  //! super-user (whom file permissions do not bind), as the user nobody. With a `size_limit`,
  //! the child first does what the programs do at start-up about the file-size limit, then
  //! takes that limit. True when the save succeeded; a child ended by a signal is a failure of
  //! the test.
  bool InChild(bool unprivileged, const std::function<bool()>& save, ::rlim_t size_limit = 0)
  {
    constexpr ::uid_t NOBODY = 65534;
    int reason_pipe[2];
    if (::pipe(reason_pipe) != 0)
      return false;
    const ::pid_t child = ::fork();
    if (child == 0) {
      ::close(reason_pipe[0]);
      bool ready = true;
      std::string reason;
      if (unprivileged && ::geteuid() == 0) {
        ready = ::setgid(NOBODY) == 0 && ::setuid(NOBODY) == 0;
        reason = "cannot run as nobody";
      }
      if (ready && size_limit > 0) {
        IgnoreFileSizeSignal();
        const struct rlimit limit = { size_limit, size_limit };
        ready = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        reason = "cannot set the file-size limit";
      }
      const bool saved = ready && save();
      if (ready)
        reason = reason_;
      const bool sent = ::write(reason_pipe[1], reason.data(), reason.size()) >= 0;
      ::_exit(saved && sent ? 0 : 1);
    }
    ::close(reason_pipe[1]);
    reason_.clear();
    char buffer[512];
    for (ssize_t n; (n = ::read(reason_pipe[0], buffer, sizeof buffer)) > 0;)
      reason_.append(buffer, static_cast<std::size_t>(n));
    ::close(reason_pipe[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
      return false;
    if (WIFSIGNALED(status))
      ADD_FAILURE() << "the save was ended by signal " << WTERMSIG(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  //! Runs `save` as a user whom file permissions bind.
  bool AsUnprivilegedUser(const std::function<bool()>& save)
  {
    return ::geteuid() == 0 ? InChild(true, save) : save();
  }
  //! Makes the folder readable but not writable for everyone.
  void RefuseNewFiles()
  {
    fs::permissions(folder_ / "",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  //! SaveTo under a file-size limit of `bytes` (as nobody when `unprivileged`), in a process
  //! that handles the limit as the programs do: the test itself does nothing about its signal.
  bool SaveWithSizeLimit(const fs::path& path, ::rlim_t bytes, bool unprivileged = false)
  {
    return InChild(
      unprivileged, [&] { return SaveTo(path); }, bytes);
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

TEST_F(OutputFileFailureTest, AnUnknownLayoutIsRefusedAndWritesNothing)
{
  const fs::path path = folder_ / "output.dat";
  for (const int format : { 0, 5, 7, -1 }) {
    SCOPED_TRACE(format);
    tables::outputFormat = format;
    EXPECT_FALSE(SaveTo(path));
    EXPECT_EQ(reason_, "Unknown layout " + std::to_string(format) + ": choose a Format from the list");
    EXPECT_TRUE(Names().empty());
  }
  // An old file stays as it was.
  WriteFile(path, "old results\r\n");
  EXPECT_FALSE(SaveTo(path));
  EXPECT_EQ(ReadFile(path), "old results\r\n");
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
    EXPECT_FALSE(SaveWithSizeLimit(path, 1000, true));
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
  // The file-size limit is reached after 10 kB: with the programs' handling of its signal,
  // further writes fail with EFBIG and the program goes on.
  EXPECT_FALSE(SaveWithSizeLimit(path, 10000));
  EXPECT_EQ(reason_, "File too large");
  EXPECT_EQ(ReadFile(path), "old results\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{ "output.dat" }));
}

// A save name that is a link writes the file the link names, as a shell's "> name" would,
// also when that file is not there yet; the link itself is never replaced.
TEST_F(OutputFileFailureTest, ALinkIsWrittenThroughAndNeverReplaced)
{
  ASSERT_TRUE(SaveTo(folder_ / "reference.dat")) << reason_;
  const std::string new_content = ReadFile(folder_ / "reference.dat");
  fs::create_symlink("target.dat", folder_ / "dangling.dat");
  fs::create_symlink("chain2.dat", folder_ / "chain1.dat");
  fs::create_symlink(folder_ / "far.dat", folder_ / "chain2.dat");
  fs::create_symlink("missing/x.dat", folder_ / "nowhere.dat");
  fs::create_symlink("loop2.dat", folder_ / "loop1.dat");
  fs::create_symlink("loop1.dat", folder_ / "loop2.dat");
  const struct
  {
    const char* link;
    const char* written; // the file the save writes; nullptr when refused
    const char* reason;
  } cases[] = {
    { "dangling.dat", "target.dat", "" },
    { "chain1.dat", "far.dat", "" },
    { "nowhere.dat", nullptr, "No such file or directory" },
    { "loop1.dat", nullptr, "Too many levels of symbolic links" },
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.link);
    EXPECT_EQ(SaveTo(folder_ / k.link), k.written != nullptr);
    EXPECT_EQ(reason_, k.reason);
    EXPECT_TRUE(fs::is_symlink(folder_ / k.link));
    if (k.written != nullptr) {
      EXPECT_TRUE(ReadFile(folder_ / k.written) == new_content);
    }
  }
  EXPECT_EQ(fs::read_symlink(folder_ / "loop1.dat"), "loop2.dat");
  EXPECT_EQ(Names(),
            (std::vector<std::string>{ "chain1.dat",
                                       "chain2.dat",
                                       "dangling.dat",
                                       "far.dat",
                                       "loop1.dat",
                                       "loop2.dat",
                                       "nowhere.dat",
                                       "reference.dat",
                                       "target.dat" }));
}

// In a folder with the sticky bit (as /tmp), only a file's owner may replace it, though others
// may be allowed to write it: the save then writes it in place.
TEST_F(OutputFileFailureTest, AnotherUsersFileInAStickyFolderIsWrittenInPlace)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs a second user: runs as the super-user only";
  ASSERT_TRUE(SaveTo(folder_ / "reference.dat")) << reason_;
  const std::string new_content = ReadFile(folder_ / "reference.dat");
  const fs::path shared = folder_ / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const fs::path path = shared / "output.dat";
  WriteFile(path, "old results\r\n");
  const fs::perms writable_by_all = fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::group_write |
                                    fs::perms::others_read | fs::perms::others_write;
  fs::permissions(path, writable_by_all);
  EXPECT_TRUE(AsUnprivilegedUser([&] { return SaveTo(path); })) << reason_;
  EXPECT_TRUE(ReadFile(path) == new_content);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u) << "still the owner's file";
  EXPECT_EQ(fs::status(path).permissions(), writable_by_all);
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1)
    << "no new file left beside it";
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
