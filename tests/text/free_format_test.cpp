/*
 * Checks the free-format reader and writer. ParseReal and ParseInteger are tested on single
 * tokens, ReadRealsFromRecord on one record, and ListReader on sequences of records that the
 * Records helper feeds in through a callback. Table-driven cases cover blanks, commas, empty
 * values, repeat counts and slash ends. The ListReader tests check how a read spans records, which
 * records are dropped and what stays unchanged after a failure. WriteReal must round-trip through
 * ParseReal, ListDirectedRecord must keep its column layout, and a last test parses every table
 * row of the shared cross-section files when that directory exists.
 */
#include "text/free_format.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zolt::text {
namespace {

// Sentinel written into outputs before a call, so any slot still holding it afterwards was left
// untouched. It must differ from every value a case expects to be written.
constexpr double UNSET = -999.0;

// A reader over fixed records, as a file reader would give them (line ends included).
class Records
{
public:
  // The records are given out whole and in order, so line-end characters such as CR stay in a
  // record and reach the parser.
  explicit Records(std::vector<std::string> lines)
    : lines_(std::move(lines))
  {
  }
  // The callback captures this, so the Records object must outlive the reader. Each call copies
  // the next record into the argument and advances next_. Once every record is given it returns
  // false, which ListReader reports as end_of_data.
  ListReader Reader()
  {
    return ListReader([this](std::string& record) {
      if (next_ >= lines_.size())
        return false;
      record = lines_[next_++];
      return true;
    });
  }

private:
  std::vector<std::string> lines_;
  // Index of the next record to hand out. It belongs to the object, so a second Reader() continues
  // where the first one stopped.
  std::size_t next_ = 0;
};

struct RecordCase
{
  const char* name;
  const char* record;
  // Length of the span passed to ReadRealsFromRecord. Slots at or beyond it in the three-slot
  // array must stay UNSET.
  int wanted;
  // The count ReadRealsFromRecord returns, which is ItemsTaken. Empty values count as taken though
  // nothing is stored, so "1,,3" gives 3 and "2* 7" gives 3.
  int expected_count;
  std::array<double, 3> expected; // UNSET where the value must stay unchanged
};

// Hand-written cases after the list-directed input rules.
const RecordCase RECORD_CASES[] = {
  { "TAB and CR", "0.5\t1e-20\r", 2, 2, { 0.5, 1e-20, UNSET } },
  { "blanks, TAB and trailing blank", "6.10 \t0.012e-22 \r", 2, 2, { 6.10, 0.012e-22, UNSET } },
  { "comma separated", "15.76, 2.5", 2, 2, { 15.76, 2.5, UNSET } },
  { "comma with blanks", "1 ,  2 ,3", 3, 3, { 1, 2, 3 } },
  { "slash comment ends the read",
    "1.95921396189e-5 / mass ratio",
    2,
    1,
    { 1.95921396189e-5, UNSET, UNSET } },
  { "slash right after a number", "1.580e+1/threshold", 2, 1, { 15.8, UNSET, UNSET } },
  { "text after the needed numbers", "11.548 SPECIES: e / Ar", 1, 1, { 11.548, UNSET, UNSET } },
  { "text in place of a number", "1.0 abc 3", 3, 1, { 1.0, UNSET, UNSET } },
  { "no number at all", "PARAM.:  m/M = 0.0000195", 1, 0, { UNSET, UNSET, UNSET } },
  { "unit glued to the number", "11.548eV", 1, 0, { UNSET, UNSET, UNSET } },
  { "empty record", "", 2, 0, { UNSET, UNSET, UNSET } },
  { "blank record", " \t \r\n", 2, 0, { UNSET, UNSET, UNSET } },
  { "fewer numbers than wanted", "7", 3, 1, { 7, UNSET, UNSET } },
  { "empty value between commas", "1,,3", 3, 3, { 1, UNSET, 3 } },
  { "empty value between commas and blanks", "1, ,3", 3, 3, { 1, UNSET, 3 } },
  { "leading comma is an empty value", ",5", 2, 2, { UNSET, 5, UNSET } },
  { "trailing comma is no value", "4,", 2, 1, { 4, UNSET, UNSET } },
  { "repeat count", "3*2.5", 3, 3, { 2.5, 2.5, 2.5 } },
  { "repeat count beyond the list", "5*1 9", 2, 2, { 1, 1, UNSET } },
  { "repeated empty values", "2* 7", 3, 3, { UNSET, UNSET, 7 } },
  { "zero repeat count", "0*1", 1, 0, { UNSET, UNSET, UNSET } },
  { "star without a count", "*1", 1, 0, { UNSET, UNSET, UNSET } },
};

TEST(FreeFormatTest, ReadsRealsFromOneRecord)
{
  for (const RecordCase& c : RECORD_CASES) {
    // Each case starts from all-UNSET, so a slot the reader skips (empty value, slash, failure)
    // can be told apart from one it wrote.
    std::array<double, 3> values = { UNSET, UNSET, UNSET };
    // Only the first c.wanted slots are in the span; the others show that the reader never writes
    // past it. For example, "5*1 9" with wanted 2 stores two copies of 1 and leaves slot 2 UNSET.
    const int n = ReadRealsFromRecord(c.record, std::span(values.data(), c.wanted));
    EXPECT_EQ(n, c.expected_count) << c.name;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(values[i], c.expected[i]) << c.name << ", value " << i;
  }
}

TEST(FreeFormatTest, ParsesNumberForms)
{
  // D and Q exponent letters and a bare signed exponent such as "0.10000-119" are accepted as well
  // as E. Underflow reads as a zero of its sign, and so does a denormal result such as 1e-310,
  // while the smallest normal double is kept.
  const std::pair<const char*, double> good[] = {
    { "1.5e-20", 1.5e-20 },
    { "1.5E-20", 1.5e-20 },
    { "1.5D-20", 1.5e-20 },
    { "1.5d+2", 150.0 },
    { "1.5q2", 150.0 },
    { "-.5", -0.5 },
    { "+3", 3.0 },
    { "10.", 10.0 },
    { ".5e1", 5.0 },
    { "0.10000-119", 1e-120 },
    { "0.10000+07", 1e6 },
    { "1e-400", 0.0 },
    { "000123.4500", 123.45 },
    { "4.9406564584124654e-324", 0.0 },
    { "1e-310", 0.0 },
    { "2.2250738585072014e-308", 2.2250738585072014e-308 },
    // Rounded once to the nearest double on every target (a double rounding through x87
    // registers gives the neighbour of each).
    { "41029111437511e22", 4.1029111437511004e+35 },
    { "827309153817578e18", 8.2730915381757793e+32 },
    { "4.05325730016282e+27", 4.0532573001628203e+27 },
    { "Infinity", std::numeric_limits<double>::infinity() },
    { "-inf", -std::numeric_limits<double>::infinity() },
  };
  for (const auto& [text, expected] : good) {
    double v = UNSET;
    EXPECT_TRUE(ParseReal(text, v)) << text;
    EXPECT_EQ(v, expected) << text;
  }
  double v = UNSET;
  // -1e-999 is out of range; the magnitude check finds its leading power of ten below one and
  // stores -0.0. The bit_cast comparison is needed because EXPECT_EQ treats -0.0 and 0.0 as equal.
  EXPECT_TRUE(ParseReal("-1e-999", v));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(-0.0));
  // -1e-310 would be a denormal; ParseReal turns it into a zero of its sign as well.
  EXPECT_TRUE(ParseReal("-1e-310", v));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(-0.0));
  // NaN compares unequal to everything, so only isnan can check it.
  EXPECT_TRUE(ParseReal("NaN", v));
  EXPECT_TRUE(std::isnan(v));

  // Each token must fail: no digit, a lone exponent letter, trailing text, a second point or
  // exponent letter, and an overflow. In 1e400 the leading digit's power of ten plus the exponent
  // is 400, which is above zero, so it is rejected rather than read as infinity. Comma decimals,
  // hex, digit separators and quotes are refused too.
  for (const char* bad : { "",
                           ".",
                           "-",
                           "+",
                           "e5",
                           "1e",
                           "1e+",
                           "1.2.3",
                           "1.5e-20abc",
                           "abc",
                           "1e400",
                           "0.0001e+99999",
                           "1,5",
                           "0x10",
                           "1_000",
                           "'1'",
                           "1.5ee2" }) {
    double w = UNSET;
    EXPECT_FALSE(ParseReal(bad, w)) << bad;
    // A failing parse must not write its output; ParseReal stores only on success.
    EXPECT_EQ(w, UNSET) << bad;
  }
}

TEST(FreeFormatTest, ParsesIntegers)
{
  std::int32_t n = 0;
  EXPECT_TRUE(ParseInteger("42", n));
  EXPECT_EQ(n, 42);
  EXPECT_TRUE(ParseInteger("+3", n));
  EXPECT_EQ(n, 3);
  // INT32_MIN parses because the magnitude is accumulated in 64 bits before the signed range
  // check.
  EXPECT_TRUE(ParseInteger("-2147483648", n));
  EXPECT_EQ(n, INT32_MIN);
  // n is reset to 5 so the last check shows that no failing token wrote to it.
  // "99999999999999999999" is refused as soon as the running magnitude passes 2^32, before any
  // 64-bit overflow.
  n = 5;
  for (const char* bad : { "", "-", "1.0", "1e3", "2147483648", "99999999999999999999", "x" })
    EXPECT_FALSE(ParseInteger(bad, n)) << bad;
  EXPECT_EQ(n, 5);
}

TEST(ListReaderTest, ContinuesOverRecordsAndStartsEachReadOnANewRecord)
{
  // The first read takes 1 2 3 from record one and 4 from record two. The rest of record two is
  // dropped because each read starts on a new record. The empty and blank-only records are passed
  // over but still count in RecordsRead.
  Records records({ "1 2 3\r", "4 5 ignored", "", "  \t", "6,7 8" });
  ListReader reader = records.Reader();
  std::array<double, 4> a{};
  EXPECT_EQ(reader.ReadReals(a), ReadStatus::ok);
  EXPECT_EQ(a, (std::array<double, 4>{ 1, 2, 3, 4 }));
  EXPECT_EQ(reader.RecordsRead(), 2);
  // "5 ignored" is dropped; the blank records are passed over.
  std::array<double, 2> b{};
  EXPECT_EQ(reader.ReadReals(b), ReadStatus::ok);
  EXPECT_EQ(b, (std::array<double, 2>{ 6, 7 }));
  // RecordsRead is cumulative: 2 from the first read, plus records three, four and five.
  EXPECT_EQ(reader.RecordsRead(), 5);
  // No records remain, so the next read reports end_of_data.
  EXPECT_EQ(reader.ReadReals(b), ReadStatus::end_of_data);
}

TEST(ListReaderTest, KeepsValuesReadBeforeAFailure)
{
  {
    Records records({ "1 2" });
    ListReader reader = records.Reader();
    std::array<double, 3> v = { UNSET, UNSET, UNSET };
    // Running out of records mid-list returns end_of_data but keeps the two stored values, and
    // ItemsTaken reports 2.
    EXPECT_EQ(reader.ReadReals(v), ReadStatus::end_of_data);
    EXPECT_EQ(v, (std::array<double, 3>{ 1, 2, UNSET }));
    EXPECT_EQ(reader.ItemsTaken(), 2);
  }
  {
    Records records({ "0 1 1 1 1 1 0 1" }); // eight of nine integers, then the end
    ListReader reader = records.Reader();
    std::array<std::int32_t, 9> v{};
    v.fill(-1);
    // The eighth value is stored and the ninth slot keeps its -1 fill.
    EXPECT_EQ(reader.ReadIntegers(v), ReadStatus::end_of_data);
    EXPECT_EQ(v[7], 1);
    EXPECT_EQ(v[8], -1);
  }
  {
    Records records({ "1 x 3" });
    ListReader reader = records.Reader();
    std::array<double, 3> v = { UNSET, UNSET, UNSET };
    // "x" fails ParseReal, so the read stops with bad_value. Slot 2 stays UNSET even though "3"
    // follows.
    EXPECT_EQ(reader.ReadReals(v), ReadStatus::bad_value);
    EXPECT_EQ(v, (std::array<double, 3>{ 1, UNSET, UNSET }));
  }
  {
    Records records({ "4 1.5 2" }); // a real where an integer belongs
    ListReader reader = records.Reader();
    std::array<std::int32_t, 3> v = { -1, -1, -1 };
    // ParseInteger refuses 1.5 at its point, so only the first slot is written.
    EXPECT_EQ(reader.ReadIntegers(v), ReadStatus::bad_value);
    EXPECT_EQ(v, (std::array<std::int32_t, 3>{ 4, -1, -1 }));
  }
}

TEST(ListReaderTest, SlashEndsTheReadAndLeavesTheRestUnchanged)
{
  Records records({ "1 2 / 3 comment", "4" });
  ListReader reader = records.Reader();
  std::array<double, 3> v = { UNSET, UNSET, UNSET };
  // The slash ends the read with ok after two items. The third slot keeps UNSET, and "3 comment"
  // is discarded with the rest of the record.
  EXPECT_EQ(reader.ReadReals(v), ReadStatus::ok);
  EXPECT_EQ(v, (std::array<double, 3>{ 1, 2, UNSET }));
  EXPECT_EQ(reader.ItemsTaken(), 2);
  std::array<double, 1> w{};
  // The next read starts on the second record, and ItemsTaken is reset for each read.
  EXPECT_EQ(reader.ReadReals(w), ReadStatus::ok);
  EXPECT_EQ(w[0], 4);
  EXPECT_EQ(reader.ItemsTaken(), 1);
}

TEST(ListReaderTest, EmptyValuesAndRepeatCountsSpanRecords)
{
  // Record one gives 1 and then opens a comma. The record end counts as a blank, so the leading
  // comma of record two still finds that comma open and yields an empty slot 1. Then comes 3, and
  // "2*" is two empty values filling slots 3 and 4, so the third record is never read.
  Records records({ "1,", ",3 2*", "9" });
  ListReader reader = records.Reader();
  std::array<double, 5> v = { UNSET, UNSET, UNSET, UNSET, UNSET };
  EXPECT_EQ(reader.ReadReals(v), ReadStatus::ok);
  EXPECT_EQ(v, (std::array<double, 5>{ 1, UNSET, 3, UNSET, UNSET }));
  EXPECT_EQ(reader.RecordsRead(), 2);
}

TEST(ListReaderTest, ReadsWholeLines)
{
  // ReadLine keeps commas, slashes and backslashes; it trims only trailing blanks and line-end
  // characters.
  Records records({ "C:\\data\\my file, v2/ar.txt   \r\n", "", "1.5" });
  ListReader reader = records.Reader();
  std::string line = "x";
  EXPECT_EQ(reader.ReadLine(line), ReadStatus::ok);
  EXPECT_EQ(line, "C:\\data\\my file, v2/ar.txt");
  EXPECT_EQ(reader.ReadLine(line), ReadStatus::ok);
  // For ReadLine an empty record is a line of its own, whereas ReadReals passes over it.
  EXPECT_EQ(line, "");
  std::array<double, 1> v{};
  EXPECT_EQ(reader.ReadReals(v), ReadStatus::ok);
  EXPECT_EQ(v[0], 1.5);
  EXPECT_EQ(reader.ReadLine(line), ReadStatus::end_of_data);
  EXPECT_EQ(reader.RecordsRead(), 3);
}

TEST(ListReaderTest, EmptyListTakesOneRecord)
{
  Records records({ "skipped", "2" });
  ListReader reader = records.Reader();
  // A read of zero values still consumes one record, here "skipped", without parsing it.
  EXPECT_EQ(reader.ReadReals({}), ReadStatus::ok);
  std::array<double, 1> v{};
  EXPECT_EQ(reader.ReadReals(v), ReadStatus::ok);
  EXPECT_EQ(v[0], 2);
  // With no record left, even an empty read reports end_of_data.
  EXPECT_EQ(reader.ReadReals({}), ReadStatus::end_of_data);
}

TEST(FreeFormatTest, WritesShortestRealsThatReadBack)
{
  EXPECT_EQ(WriteReal(0.1), "0.1");
  EXPECT_EQ(WriteReal(100.0), "100");
  EXPECT_EQ(WriteReal(-2.5), "-2.5");
  // WriteReal gives to_chars' shortest form, so 1e-5 comes out in exponent notation with a
  // two-digit exponent.
  EXPECT_EQ(WriteReal(1e-5), "1e-05");
  EXPECT_EQ(WriteReal(-0.0), "-0");
  // Denormals are written as a zero of their sign, matching how ParseReal reads them.
  EXPECT_EQ(WriteReal(std::numeric_limits<double>::denorm_min()), "0");
  EXPECT_EQ(WriteReal(-1e-310), "-0");
  EXPECT_EQ(WriteReal(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(WriteReal(-std::numeric_limits<double>::infinity()), "-Infinity");

  // Each value must survive write-then-parse bit for bit, including -0.0 and infinity.
  // double(1e18f) is a float widened to double.
  const double specials[] = { 27.211386245988,
                              double(1e18f),
                              1.0 / 3.0,
                              9.109383701528e-31,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(),
                              -0.0,
                              std::numeric_limits<double>::infinity() };
  for (const double x : specials) {
    double back = UNSET;
    ASSERT_TRUE(ParseReal(WriteReal(x), back)) << WriteReal(x);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(x)) << WriteReal(x);
  }
  // The fixed seed keeps the random bit patterns repeatable. NaNs and denormals are skipped
  // because they do not come back bit for bit: WriteReal gives "NaN" and "0" for them. ASSERT
  // stops the loop at the first mismatch.
  std::mt19937_64 rng(2024);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::bit_cast<double>(rng());
    if (!std::isfinite(x) || std::fpclassify(x) == FP_SUBNORMAL)
      continue;
    double back = UNSET;
    ASSERT_TRUE(ParseReal(WriteReal(x), back)) << WriteReal(x);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(x)) << WriteReal(x);
  }
}

// A group of values written blank-separated over several lines reads back exactly.
TEST(ListReaderTest, GroupWrittenOverSeveralLinesReadsBack)
{
  std::vector<double> group = { 100,
                                0,
                                0,
                                90,
                                300,
                                0,
                                0,
                                double(1e18f),
                                27.211386245988,
                                15,
                                11,
                                1,
                                1,
                                400,
                                1,
                                20,
                                1000,
                                200,
                                4,
                                0,
                                0.1,
                                600,
                                1,
                                1,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0 };
  // Seven values per line, each preceded by a blank, so the read must continue across records:
  // thirty values give five lines.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (i > 0 && i % 7 == 0)
      lines.emplace_back();
    lines.back() += ' ' + WriteReal(group[i]);
  }
  Records records(lines);
  ListReader reader = records.Reader();
  std::vector<double> back(group.size(), UNSET);
  EXPECT_EQ(reader.ReadReals(back), ReadStatus::ok);
  EXPECT_EQ(back, group);
  // Every line is consumed, because the last value ends on the last record.
  EXPECT_EQ(reader.RecordsRead(), static_cast<int>(lines.size()));
}

TEST(FreeFormatTest, ListDirectedRecords)
{
  // Empty text with no integers gives an empty record, not a lone blank.
  EXPECT_EQ(ListDirectedRecord("", {}), "");
  // Otherwise the record starts with one blank, and each integer is right-aligned in 12 columns: 2
  // gets eleven blanks and -15 gets nine.
  EXPECT_EQ(ListDirectedRecord("Rate coefficients (m3/s)"), " Rate coefficients (m3/s)");
  const std::string conditions = "Conditions" + std::string(30, ' ');
  const std::int32_t runs[] = { 2, -15 };
  EXPECT_EQ(ListDirectedRecord(conditions, runs),
            " " + conditions + "           2" + "         -15");
}

// Every table row of the real cross-section files (CR LF line ends, TABs, trailing blanks)
// gives its energy and cross section, except rows commented out with "#".
TEST(FreeFormatTest, ReadsEveryTableRowOfTheSharedCrossSectionFiles)
{
  const std::filesystem::path dir = std::filesystem::path(ZOLT_SHARED_DATA_DIR) / "cross-sections";
  // The test skips rather than fails when the directory is absent.
  if (!std::filesystem::is_directory(dir))
    GTEST_SKIP() << "no shared cross-section data at " << dir;
  const char* keywords[] = { "ELASTIC",    "EFFECTIVE",  "MOMENTUM", "EXCITATION",
                             "IONIZATION", "ATTACHMENT", "ROTATION", "VIBRATION" };
  int rows = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt")
      continue;
    // Binary mode keeps the CR of CR LF line ends, so the rows are parsed exactly as stored.
    std::ifstream file(entry.path(), std::ios::binary);
    std::string line;
    // A line starting with a keyword moves outside to before_table, the first dashed line moves to
    // in_table, and the next dashed line returns to outside. Only lines between the two dashed
    // lines are parsed.
    enum
    {
      outside,
      before_table,
      in_table
    } state = outside;
    int line_number = 0;
    while (std::getline(file, line)) {
      ++line_number;
      const bool dashes = line.find("-----") != std::string::npos;
      if (state == outside) {
        for (const char* k : keywords)
          if (line.starts_with(k))
            state = before_table;
      } else if (state == before_table) {
        if (dashes)
          state = in_table;
      } else if (dashes) {
        state = outside;
      } else {
        std::array<double, 2> v{};
        if (line.starts_with('#')) {
          // A row commented out by hand ("#10.1<TAB>0.122e-22") holds no number.
          EXPECT_EQ(ReadRealsFromRecord(line, v), 0) << line;
          continue;
        }
        EXPECT_EQ(ReadRealsFromRecord(line, v), 2)
          << entry.path().filename() << " line " << line_number << ": " << line;
        ++rows;
      }
    }
  }
  // Guards against the state machine matching nothing and the test passing vacuously.
  EXPECT_GT(rows, 1000);
}

} // namespace
} // namespace zolt::text
