// The numbers of plot axes as a plot window draws them at its default size: at least three
// distinct numbers on every axis, none overlapping another or leaving the bitmap, each the
// value of its tick, in plain figures where they fit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/graphics/graphics.h"
#include "kit/kit.h"
#include "kit/graphics/plot_graphics.h"

namespace zolt::kit {
namespace {

//! The bitmap of a plot window as it opens: its dialog (380 x 220 dialog units) in pixels, the
//! height times the window's factor 0.93; without a view (6 x 13 pixels per 4 x 8 dialog
//! units) and on the Qt view with the fonts of a Debian desktop.
struct BitmapSize
{
  int width, height;
};
constexpr BitmapSize DEFAULT_SIZES[] = { { 570, 332 }, { 665, 332 } };

struct AxisRangeCase
{
  const char* name;
  double lo, hi;
  bool log;
};

//! The numbers of the bottom (X) or left (Y) axis of a plot set up as the plot windows set it
//! up, with `range` on that axis.
std::vector<PlacedAxisNumber> AxisNumbers(const AxisRangeCase& range, bool xAxis, BitmapSize size)
{
  int bitmap = 0;
  WBitmapCreate(bitmap, size.width, size.height);
  IGrSelect(TargetBitmap, bitmap);
  WGrTextFont(102, 0.015f, 0.04f);
  KitPlotExponentScale(0.9f);
  const char* type = range.log ? "LOG" : "LIN";
  KitPlotScaleTypes(xAxis ? type : "LIN", xAxis ? "LIN" : type);
  KitPlotNew(PlotTypeLines, 0, 0);
  KitPlotArea(0.2f, 0.15f, 0.8f, 0.9f);
  KitPlotOptions("P");
  const float lo = float(range.lo), hi = float(range.hi);
  if (xAxis)
    KitPlotUnits(lo, 0, hi, 1);
  else
    KitPlotUnits(0, lo, 1, hi);
  std::vector<PlacedAxisNumber> numbers =
    PlotAxisNumbers(xAxis ? AxisSide::Bottom : AxisSide::Left);
  WBitmapDestroy(bitmap);
  return numbers;
}

//! The value a reader takes from an axis number: "2.5", "2x10^-5", "10^6".
double ReadBack(const AxisNumber& n)
{
  if (!n.power)
    return std::strtod(n.mantissa.c_str(), nullptr);
  return (n.mantissa.empty() ? 1.0 : std::strtod(n.mantissa.c_str(), nullptr)) *
         std::pow(10.0, n.exponent);
}

//! Checks the numbers of one axis.
void ExpectReadableAxis(const AxisRangeCase& c, bool xAxis, BitmapSize size)
{
  SCOPED_TRACE(std::string(c.name) + (xAxis ? " on X, " : " on Y, ") + std::to_string(size.width) +
               " px wide");
  const std::vector<PlacedAxisNumber> numbers = AxisNumbers(c, xAxis, size);
  std::set<std::string> texts;
  for (const PlacedAxisNumber& n : numbers)
    texts.insert(AxisNumberText(n.number));
  EXPECT_GE(texts.size(), 3u);

  bool mantissas = false, all_plain_range = true;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const PlacedAxisNumber& n = numbers[i];
    const std::string text = AxisNumberText(n.number);
    // The number is its tick's value, to the digits shown.
    const double shown = ReadBack(n.number);
    EXPECT_NEAR(shown, n.value, 1e-9 * std::max(std::fabs(c.lo), std::fabs(c.hi))) << text;
    // Inside the bitmap, and clear of its neighbour.
    EXPECT_TRUE(n.left >= 0 && n.top >= 0 && n.left + n.width <= size.width &&
                n.top + n.height <= size.height)
      << text;
    if (i > 0) {
      const PlacedAxisNumber& p = numbers[i - 1];
      const bool clear = xAxis ? p.left + p.width <= n.left : n.top + n.height <= p.top;
      EXPECT_TRUE(clear) << AxisNumberText(p.number) << " and " << text;
    }
    if (c.log) {
      // Across a decade or more: whole mantissas (1, 2, 5, ...) times powers of ten.
      const double m = n.value / std::pow(10.0, std::floor(std::log10(n.value) + 1e-9));
      if (c.hi >= 10 * c.lo) {
        EXPECT_NEAR(m, std::round(m), 1e-9) << text;
      }
      mantissas = mantissas || std::fabs(m - 1) > 1e-9;
      all_plain_range = all_plain_range && n.value >= 1e-3 && n.value < 1e5;
    }
  }
  // Numbers within decades are plain figures where the magnitudes allow.
  if (c.log && mantissas && all_plain_range) {
    for (const PlacedAxisNumber& n : numbers)
      EXPECT_FALSE(n.number.power) << AxisNumberText(n.number);
  }
}

class PlotAxisNumbersTest : public ::testing::Test
{
protected:
  void SetUp() override { KitInitialise(); }
  void TearDown() override { KitInitialise(); }
};

TEST_F(PlotAxisNumbersTest, EveryRangeShowsThreeNumbersThatDoNotOverlap)
{
  // Ranges the plots produce, from their data and by zooming in and out.
  const AxisRangeCase cases[] = {
    // Logarithmic: short, sub-decade, 1 to 2 decades, many decades, tiny and huge magnitudes.
    { "power residue", 26.55, 35.47, true },
    { "15 to 24", 15, 24, true },
    { "a hair of a decade", 1.001, 1.002, true },
    { "one mantissa step", 2.1, 2.9, true },
    { "across a decade", 7, 13, true },
    { "under a decade", 3.1, 8.7, true },
    { "one decade", 1, 10, true },
    { "E/N series", 10, 300, true },
    { "two decades less a little", 1.5, 140, true },
    { "EDF energies", 0.01, 40, true },
    { "cross-section energies", 1e-4, 1e4, true },
    { "EDF values", 1e-12, 0.3, true },
    { "single precision's whole span", 1e-37, 1e37, true },
    { "rate coefficients", 3e-17, 4e-14, true },
    { "mobility", 3.1e24, 8.7e24, true },
    { "mobility across a decade", 7.2e23, 1.35e24, true },
    { "tiny within a decade", 2.2e-21, 2.6e-21, true },
    { "cross sections", 1e-22, 6e-20, true },
    { "huge, three decades", 1e22, 1e25, true },
    { "huge, two and a half decades", 1.26e17, 4.06e19, true },
    { "few float steps of a tiny value", 3.14814508e-31, 3.14814823e-31, true },
    // Linear.
    { "from zero", 0, 35.47, false },
    { "power residue", 26.55, 35.47, false },
    { "E/N series", 10, 300, false },
    { "zoomed to a float's step", 100, 100.00002, false },
    { "negative residue", -3.2, 0.8, false },
    { "velocities", -2.3e6, 2.3e6, false },
    { "tiny", 0, 3.3e-14, false },
    { "huge, short", 1.23e24, 1.31e24, false },
    { "mean energy", 0.95, 1.04, false },
    { "almost nothing to a bit", 1e-30, 1e-29, false },
    { "few float steps of a tiny value", -1.77054597e-12, -1.77054275e-12, false },
  };
  for (const BitmapSize size : DEFAULT_SIZES)
    for (const AxisRangeCase& c : cases)
      for (const bool xAxis : { true, false })
        ExpectReadableAxis(c, xAxis, size);
}

} // namespace
} // namespace zolt::kit
