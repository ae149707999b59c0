/*
 * Checks descriptor-driven formatting. FormatReal, FormatInteger and FormatText take a
 * Fortran-style edit descriptor such as "(G12.5)" and must give exactly the texts in the case
 * tables, blanks included. Further tests cover IntegerToString, IDoubleToString, FormatRealToFit
 * and TrimBlanks, run-list line pieces, denormal output with and without flushing, and fixed-form
 * digits compared with snprintf.
 */
#include "text/number_format.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace zolt::text {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

struct RealCase
{
  const char* name;
  double value;
  const char* descriptor;
  // The whole field, including leading and trailing blanks, so width and padding are checked as
  // well as digits.
  const char* expected;
};

// Expected texts: the G examples and label, run-list and dialog formats of the program's
// documentation, and hand computation from the Fortran edit rules (round to nearest, ties to
// even on the exact binary value).
const RealCase REAL_CASES[] = {
  // Gw.d: zero, fixed and exponent forms, three-digit exponents
  { "G12.5 zero", 0.0, "(G12.5)", "  0.0000    " },
  { "G12.5 negative zero", -0.0, "(G12.5)", "  0.0000    " },
  { "G12.5 half", 0.5, "(G12.5)", " 0.50000    " },
  { "G12.5 hundred", 100.0, "(G12.5)", "  100.00    " },
  { "G12.5 five digits", 98765.4, "(G12.5)", "  98765.    " },
  { "G12.5 million", 1e6, "(G12.5)", " 0.10000E+07" },
  { "G12.5 hundredth", 0.01, "(G12.5)", " 0.10000E-01" },
  { "G12.5 three-digit exponent", 1e-120, "(G12.5)", " 0.10000-119" },
  { "G12.5 large three-digit exponent", 1e300, "(G12.5)", " 0.10000+301" },
  { "G12.5 negative three-digit exponent", -1e-120, "(G12.5)", "-0.10000-119" },
  { "G12.5 negative fixed", -0.5, "(G12.5)", "-0.50000    " },
  { "G12.5 negative exponent form", -1.5e6, "(G12.5)", "-0.15000E+07" },
  { "G12.5 rounds up to 10^d", 99999.6, "(G12.5)", " 0.10000E+06" },
  { "G12.5 rounds up into 0.1", 0.0999996, "(G12.5)", " 0.10000    " },
  { "G12.5 stays below 0.1", 0.09999949, "(G12.5)", " 0.99999E-01" },
  { "G12.5 rounds up a digit", 9.999996, "(G12.5)", "  10.000    " },
  { "G12.5 many digits", 123456789.0, "(G12.5)", " 0.12346E+09" },
  { "G12.5 pi", 3.14159265, "(G12.5)", "  3.1416    " },
  { "G12.5 NaN", NAN_VALUE, "(G12.5)", "         NaN" },
  { "G12.5 infinity", INF, "(G12.5)", "    Infinity" },
  { "G12.5 minus infinity", -INF, "(G12.5)", "   -Infinity" },
  { "G12.4 ion mass", 4.0, "(G12.4)", "   4.000    " },
  { "G15.3 tiny E/N", 0.0005, "(G15.3)", "      0.500E-03" },
  { "G15.6 field", 0.25, "(G15.6)", "   0.250000    " },
  { "G5.2 fixed too wide", 10.0, "(G5.2)", "*****" },
  { "g lower case", 0.5, "g12.5", " 0.50000    " },
  { "descriptor with blanks and BN", 0.5, " ( BN, G12.5 ) ", " 0.50000    " },
  // Fw.d: leading zero, sign, rounding, overflow
  { "F6.2 threshold", 11.55, "(F6.2)", " 11.55" },
  { "F6.2 overflow", 1000.0, "(F6.2)", "******" },
  { "F6.2 rounds into overflow", 999.996, "(F6.2)", "******" },
  { "F6.2 just fits", 999.99, "(F6.2)", "999.99" },
  { "F6.3 small threshold", 0.05, "(F6.3)", " 0.050" },
  { "F7.4 smaller threshold", 0.005, "(F7.4)", " 0.0050" },
  { "F15.0 keeps its point", 150.0, "(F15.0)", "           150." },
  { "F15.0 of a fraction", 0.4, "(F15.0)", "             0." },
  { "F15.0 of a negative fraction", -0.4, "(F15.0)", "            -0." },
  { "F15.2 mean energy", 6.7, "(F15.2)", "           6.70" },
  { "F10.4 negative", -1.23456, "(F10.4)", "   -1.2346" },
  { "F10.4 huge", 1e20, "(F10.4)", "**********" },
  { "F5.3 keeps the zero", 0.5, "(F5.3)", "0.500" },
  { "F4.3 drops the zero", 0.5, "(F4.3)", ".500" },
  { "F5.3 negative drops the zero", -0.5, "(F5.3)", "-.500" },
  { "F4.3 negative overflow", -0.5, "(F4.3)", "****" },
  { "F2.0 keeps its only digit", 0.2, "(F2.0)", "0." },
  { "F1.0 overflow", 0.2, "(F1.0)", "*" },
  { "F5.2 negative rounding to zero", -0.001, "(F5.2)", "-0.00" },
  { "F5.2 negative zero", -0.0, "(F5.2)", " 0.00" },
  { "F4.1 tie to even", 0.25, "(F4.1)", " 0.2" },
  { "F4.1 binary below the tie", 0.35, "(F4.1)", " 0.3" },
  { "F2.0 tie to even down", 2.5, "(F2.0)", "2." },
  { "F2.0 tie to even up", 3.5, "(F2.0)", "4." },
  { "f12.3 lower case", 12.3456, "(f12.3)", "      12.346" },
  { "F12.1 time", 600.0, "(F12.1)", "       600.0" },
  { "F8.3 infinity", INF, "(F8.3)", "Infinity" },
  { "F5.1 infinity short", INF, "(F5.1)", "  Inf" },
  { "F4.1 minus infinity short", -INF, "(F4.1)", "-Inf" },
  { "F3.1 minus infinity overflow", -INF, "(F3.1)", "***" },
  { "F2.1 NaN overflow", NAN_VALUE, "(F2.1)", "**" },
  // F7.3 weight ratios of the output labels
  { "F7.3 ratio 1.5", 1.5, "(F7.3)", "  1.500" },
  { "F7.3 ratio one third", 0.333333, "(F7.3)", "  0.333" },
  { "F7.3 ratio 3", 3.0, "(F7.3)", "  3.000" },
  { "F7.3 ratio 12.25", 12.25, "(F7.3)", " 12.250" },
  // ESw.d and Ew.d
  { "ES15.5", 12345.678, "(ES15.5)", "    1.23457E+04" },
  { "ES15.5 zero", 0.0, "(ES15.5)", "    0.00000E+00" },
  { "ES15.5 negative", -0.000123456, "(ES15.5)", "   -1.23456E-04" },
  { "ES15.5 rounds to the next power", 9.999996, "(ES15.5)", "    1.00000E+01" },
  { "ES15.5 three-digit exponent", 1e-150, "(ES15.5)", "    1.00000-150" },
  { "es lower case", 1e18, "(es15.5)", "    1.00000E+18" },
  { "ES8.5 overflow", 1.0, "(ES8.5)", "********" },
  { "E12.4", 123.456, "(E12.4)", "  0.1235E+03" },
  { "E9.4 drops the zero", 123.456, "(E9.4)", ".1235E+03" },
  { "E12.4 zero", 0.0, "(E12.4)", "  0.0000E+00" },
  // A real under I is rounded to the nearest integer
  { "I3 of a real", 2.5, "(I3)", "  3" },
  { "I3 of a negative real", -2.5, "(I3)", " -3" },
  { "I3 of a real that does not fit", 1000.0, "(I3)", "***" },
  { "I3 of NaN", NAN_VALUE, "(I3)", "***" },
};

TEST(NumberFormatTest, RendersRealsByDescriptor)
{
  // The case name is streamed into the failure message to identify the failing row.
  for (const RealCase& c : REAL_CASES)
    EXPECT_EQ(FormatReal(c.value, c.descriptor), c.expected) << c.name;
}

struct IntegerCase
{
  const char* name;
  std::int64_t value;
  const char* descriptor;
  const char* expected;
};

const IntegerCase INTEGER_CASES[] = {
  { "I3 run number", 7, "(I3)", "  7" },
  { "I3 three digits", 999, "(I3)", "999" },
  { "I3 four digits overflow", 1000, "(I3)", "***" },
  { "I3 negative", -12, "(I3)", "-12" },
  { "I3 negative overflow", -123, "(I3)", "***" },
  { "I12 run number", 5, "(I12)", "           5" },
  { "I12 largest 64-bit", INT64_MIN, "(I12)", "************" },
  { "i lower case", 42, "i4", "  42" },
  { "I4.3 minimum digits", 7, "(I4.3)", " 007" },
  { "G12.5 of an integer is I12", 42, "(G12.5)", "          42" },
  { "F10.4 of an integer", 3, "(F10.4)", "    3.0000" },
};

TEST(NumberFormatTest, RendersIntegersByDescriptor)
{
  for (const IntegerCase& c : INTEGER_CASES)
    EXPECT_EQ(FormatInteger(c.value, c.descriptor), c.expected) << c.name;
}

TEST(NumberFormatTest, RendersTexts)
{
  // A without a width gives the text unchanged. Aw right-aligns a shorter text and keeps the first
  // w characters of a longer one, and a G descriptor on text behaves like A of its width.
  EXPECT_EQ(FormatText("abc  ", "(A)"), "abc  ");
  EXPECT_EQ(FormatText("", "(A)"), "");
  EXPECT_EQ(FormatText("abc", "(A5)"), "  abc");
  EXPECT_EQ(FormatText("abcdef", "(A4)"), "abcd");
  EXPECT_EQ(FormatText("abcd", "(A4)"), "abcd");
  EXPECT_EQ(FormatText("xy", "(G12.5)"), "          xy");
  EXPECT_EQ(FormatText("xy", "a3"), " xy");
  const std::string label = "Mole fraction " + std::string("Argon") + std::string(45, ' ');
  // The 64-character label is cut to its first 40 characters, trailing blanks included.
  EXPECT_EQ(FormatText(label, "(A40)"), label.substr(0, 40));
}

TEST(NumberFormatTest, BadDescriptorsRenderNothing)
{
  // Malformed descriptors, a list of two descriptors and a lone A0 all give an empty string.
  for (const char* d : { "", "()", "(X12)", "(F10)", "(F.2)", "(I)", "(G12.5,F6.2)", "(A0)" })
    EXPECT_EQ(FormatReal(1.0, d), "") << d;
  // Type mismatches give an empty string too: A for a real, F for text, and BN with no edit
  // descriptor.
  EXPECT_EQ(FormatReal(1.0, "(A10)"), "");
  EXPECT_EQ(FormatText("x", "(F6.2)"), "");
  EXPECT_EQ(FormatReal(1.0, "(BN)"), "");
}

TEST(NumberFormatTest, KitOperationsGiveTenAsterisksOnOverflow)
{
  // Any overflow comes back as ten asterisks whatever the width, while a fitting value is
  // formatted as FormatInteger or FormatReal would format it.
  EXPECT_EQ(IntegerToString(1000, "(I3)"), "**********");
  EXPECT_EQ(IntegerToString(12, "(I3)"), " 12");
  EXPECT_EQ(IDoubleToString(1000.0, "(F6.2)"), "**********");
  EXPECT_EQ(IDoubleToString(11.548, "(F6.2)"), " 11.55");
  EXPECT_EQ(IDoubleToString(1e-120, "(G12.5)"), " 0.10000-119");
  EXPECT_EQ(IDoubleToString(1e20, "(F15.4)"), "**********");
}

// A value too wide for its descriptor keeps to the width: F with fewer decimals, then ES with
// as many digits as fit; a width too narrow even for ES gives the value in full.
TEST(NumberFormatTest, ValuesTooWideKeepToTheWidth)
{
  const struct
  {
    double value;
    const char* descriptor;
    const char* expected;
  } cases[] = {
    { 11.548, "(F6.2)", "11.55" },  // fits: as FormatRealTrimmed
    { 1000.0, "(F6.2)", "1000.0" }, // F6.1
    { -1e20, "(F12.1)", "-1.00000E+20" }, { 2.5e-120, "(E7.3)", "2.5-120" }, // ES7.1
    { 1e10, "(F5.1)", "10000000000.0" },  { std::nan(""), "(F6.2)", "NaN" },
  };
  // The expected texts are trimmed: 11.548 fits F6.2 and comes back as "11.55" without its leading
  // blank.
  for (const auto& c : cases)
    EXPECT_EQ(FormatRealToFit(c.value, c.descriptor), c.expected) << c.value << ' ' << c.descriptor;
}

TEST(NumberFormatTest, TrimBlanks)
{
  EXPECT_EQ(TrimBlanks("   150.    "), "150.");
  EXPECT_EQ(TrimBlanks("    "), "");
  // Trailing NULs count as blanks. The length is passed explicitly because the literal holds NULs,
  // which would otherwise end it.
  EXPECT_EQ(TrimBlanks(std::string_view("a b\0\0", 5)), "a b");
}

// The pieces of the run-list lines: run number in I3, E/N and mean energy in the descriptor
// their value selects, each trimmed.
TEST(NumberFormatTest, RunListLinePieces)
{
  EXPECT_EQ(TrimBlanks(FormatInteger(3, "(I3)")), "3");
  // An overflowing run number stays three asterisks after trimming.
  EXPECT_EQ(TrimBlanks(FormatInteger(1003, "(I3)")), "***");
  EXPECT_EQ(TrimBlanks(FormatReal(150.0, "(F15.0)")), "150.");
  EXPECT_EQ(TrimBlanks(FormatReal(100.0, "(F15.0)")), "100.");
  EXPECT_EQ(TrimBlanks(FormatReal(0.0005, "(G15.3)")), "0.500E-03");
  EXPECT_EQ(TrimBlanks(FormatReal(0.05, "(F15.4)")), "0.0500");
  EXPECT_EQ(TrimBlanks(FormatReal(6.7, "(F15.2)")), "6.70");
  EXPECT_EQ(TrimBlanks(FormatReal(0.005, "(F15.5)")), "0.00500");
  // The line is built from trimmed pieces with fixed spacing and unit texts.
  const std::string line = "R" + std::string(TrimBlanks(FormatInteger(3, "(I3)"))) + "    " +
                           std::string(TrimBlanks(FormatReal(150.0, "(F15.0)"))) + " Td    " +
                           std::string(TrimBlanks(FormatReal(6.7, "(F15.2)"))) + " eV";
  EXPECT_EQ(line, "R3    150. Td    6.70 eV");
}

// A denormal renders as zero, both in the program's floating-point mode (flush-to-zero and
// denormals-are-zero, under which the conversions print denormals as 0) and without it.
TEST(NumberFormatTest, DenormalsRenderAsZeroInEveryMode)
{
  const double tiny = std::numeric_limits<double>::denorm_min();
  // Both passes format the same values. The flushed pass is skipped where SSE control is
  // unavailable.
  for (const bool flush : { false, true }) {
#if defined(__SSE2__)
    // The control register is saved, and restored before any EXPECT, so later tests never run in
    // the flushed mode.
    const unsigned saved = _mm_getcsr();
    if (flush)
      _mm_setcsr(saved | 0x8040);
#else
    if (flush)
      continue;
#endif
    // Results are captured while the mode is set and compared only after it is restored.
    const std::string general = FormatReal(-tiny, "(G12.5)");
    const std::string scientific = FormatReal(-1e-310, "(ES12.2)");
    const std::string exponent = FormatReal(tiny, "(E12.4)");
    const std::string fixed = FormatReal(-tiny, "(F6.2)");
    // The smallest normal double is not denormal, so it must keep its sign and digits in both
    // modes: -0.22251 with a three-digit exponent and no E.
    const std::string smallest = FormatReal(-2.2250738585072014e-308, "(G12.5)");
#if defined(__SSE2__)
    _mm_setcsr(saved);
#endif
    EXPECT_EQ(general, "  0.0000    ") << flush;
    EXPECT_EQ(scientific, "    0.00E+00") << flush;
    EXPECT_EQ(exponent, "  0.0000E+00") << flush;
    EXPECT_EQ(fixed, "  0.00") << flush;
    EXPECT_EQ(smallest, "-0.22251-307") << flush;
  }
}

// Fixed-form digits agree with the C library's correctly rounded conversion over many
// magnitudes.
TEST(NumberFormatTest, FixedDigitsMatchPrintf)
{
  // Fixed seeds make the 5000 samples repeatable. The mantissa range times 10^-8 to 10^8 gives
  // magnitudes up to about 1e9.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-8, 8);
  char expected[64];
  for (int i = 0; i < 5000; ++i) {
    const double x = mantissa(rng) * std::pow(10.0, exponent(rng));
    // %20.6f has the same width and decimals as F20.6, so both texts must match character for
    // character, leading blanks included.
    std::snprintf(expected, sizeof expected, "%20.6f", x);
    EXPECT_EQ(FormatReal(x, "(F20.6)"), expected) << x;
  }
}

} // namespace
} // namespace zolt::text
