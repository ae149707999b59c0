// Zoom steps of the three plot windows with their precisions, and the shared set styles,
// colours and names.
#include "output/plot_data/plot_range.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "output/plot_data/plot_sets.h"

namespace zolt::output {
namespace {

// The constants are compared exactly with the double nearest float(0.2), with 1 plus that, and
// with that divided by the factor, about 1/6. A plain double 0.2 or any other rounding fails here.
TEST(PlotZoom, FactorsAreTheSinglePrecisionFifthAsDoubles)
{
  EXPECT_EQ(ZOOM_FRACTION, 0.20000000298023224);
  EXPECT_EQ(ZOOM_FACTOR, 1.2000000029802322);
  EXPECT_EQ(ZOOM_BACK_FRACTION, 0.1666666687362724);
}

// Each case applies one step to a copy of its starting range and compares all four ends within a
// few float ulps.
TEST(PlotZoom, EachColumnMovesItsEnds)
{
  // Expected values by hand from the zoom table: F = 1.2, f = 0.2, g = 1/6, and the
  // cross-section window's 1.5 with square and cube roots.
  struct Case
  {
    const char* name;
    ZoomColumn column;
    ZoomStep step;
    bool log;
    PlotRange before, after;
  };
  // The range is symmetric about 0, so a linear X- on the distribution window scales both ends by
  // 1.2, from ±2e6 to ±2.4e6.
  const PlotRange vdf{ -2e6f, 0, 2e6f, 1e-6f };
  // With 8 decades in X, a log X- lowers x1 by 0.2 × 8 = 1.6 decades, from 10^-4 to 10^-5.6, and
  // keeps x2; a log Y+ raises y1 by one sixth of 6 decades, from 1e-8 to 1e-7.
  const PlotRange decades{ 1e-4f, 1e-8f, 1e4f, 1e-2f }; // 8 decades in X, 6 in Y
  // On this range a trends X- adds 1.2 times the span of 100 to x1, giving 130, while the
  // cross-section window multiplies x2 itself by 1.5, giving 165.
  const PlotRange trend{ 10, 0, 110, 5 };
  const float decadesWidened = float(std::pow(10.0, -5.6));
  // Cross-section log steps work on ratios: X- gives x1 × sqrt(x1 / x2) = 1e-4 × 1e-4 = 1e-8, and
  // X+ gives x1 times the cube root of x2 / x1, that is 1e-4 × (1e8)^(1/3).
  const Case cases[] = {
    { "distribution X- lin: both ends", ZoomColumn::Distribution, ZoomStep::WidenX, false, vdf,
      { -2.4e6f, 0, 2.4e6f, 1e-6f } },
    { "distribution X+ lin: both ends", ZoomColumn::Distribution, ZoomStep::NarrowX, false, vdf,
      { -2e6f / 1.2f, 0, 2e6f / 1.2f, 1e-6f } },
    { "distribution Y- lin: upper end", ZoomColumn::Distribution, ZoomStep::WidenY, false, vdf,
      { -2e6f, 0, 2e6f, 1.2e-6f } },
    { "distribution X- log: 8 decades become 9.6", ZoomColumn::Distribution, ZoomStep::WidenX,
      true, decades, { decadesWidened, 1e-8f, 1e4f, 1e-2f } },
    { "distribution Y+ log: 6 decades become 5", ZoomColumn::Distribution, ZoomStep::NarrowY,
      true, decades, { 1e-4f, 1e-7f, 1e4f, 1e-2f } },
    { "trends X- lin: the span from the lower end", ZoomColumn::Trends, ZoomStep::WidenX, false,
      trend, { 10, 0, 130, 5 } },
    { "trends X+ lin", ZoomColumn::Trends, ZoomStep::NarrowX, false, trend,
      { 10, 0, 10 + 100 / 1.2f, 5 } },
    { "trends Y- lin", ZoomColumn::Trends, ZoomStep::WidenY, false, trend, { 10, 0, 110, 6 } },
    { "trends X- log", ZoomColumn::Trends, ZoomStep::WidenX, true, decades,
      { decadesWidened, 1e-8f, 1e4f, 1e-2f } },
    { "cross sections X- lin", ZoomColumn::CrossSections, ZoomStep::WidenX, false, trend,
      { 10, 0, 165, 5 } },
    { "cross sections Y+ lin", ZoomColumn::CrossSections, ZoomStep::NarrowY, false, trend,
      { 10, 0, 110, 5 / 1.5f } },
    { "cross sections X- log: square root", ZoomColumn::CrossSections, ZoomStep::WidenX, true,
      decades, { 1e-8f, 1e-8f, 1e4f, 1e-2f } },
    { "cross sections X+ log: cube root", ZoomColumn::CrossSections, ZoomStep::NarrowX, true,
      decades, { 1e-4f * 464.15888f, 1e-8f, 1e4f, 1e-2f } },
  };
  // r is a fresh copy for each case, so one failing case never feeds the next, and the case name
  // goes with every failure message.
  for (const Case& c : cases) {
    PlotRange r = c.before;
    ZoomPlotRange(r, c.column, c.step, c.log);
    EXPECT_FLOAT_EQ(r.x1, c.after.x1) << c.name;
    EXPECT_FLOAT_EQ(r.y1, c.after.y1) << c.name;
    EXPECT_FLOAT_EQ(r.x2, c.after.x2) << c.name;
    EXPECT_FLOAT_EQ(r.y2, c.after.y2) << c.name;
  }
}

TEST(PlotZoom, PrecisionOfEachColumn)
{
  // Distribution: the linear end widened to double, multiplied by F, rounded once.
  PlotRange r{ 0, 0, 0.1f, 0.1f };
  // Unlike the table above, exact equality here pins where each window widens to double and where
  // it rounds back to float.
  ZoomPlotRange(r, ZoomColumn::Distribution, ZoomStep::WidenY, false);
  EXPECT_EQ(r.y2, float(double(0.1f) * 1.2000000029802322));
  // Trends: the single-precision span, widened, times F, plus x1 in double.
  r = { 0.1f, 0, 0.7f, 1 };
  ZoomPlotRange(r, ZoomColumn::Trends, ZoomStep::WidenX, false);
  EXPECT_EQ(r.x2, float(double(0.1f) + double(0.7f - 0.1f) * 1.2000000029802322));
  // Logarithmic: the ratio in single precision, the power in double.
  r = { 3e-3f, 0, 7.0f, 1 };
  ZoomPlotRange(r, ZoomColumn::Distribution, ZoomStep::NarrowX, true);
  // 7.0f / 3e-3f is divided in float before widening, and the narrowing uses the one-sixth
  // fraction of the log span.
  EXPECT_EQ(r.x1, float(double(3e-3f) * std::pow(double(7.0f / 3e-3f), 0.1666666687362724)));
  // Cross sections: all single precision.
  r = { 3e-3f, 0, 7.0f, 1 };
  ZoomPlotRange(r, ZoomColumn::CrossSections, ZoomStep::WidenX, true);
  // The square root and the product both stay in float, so the expected value must not widen to
  // double either.
  EXPECT_EQ(r.x1, 3e-3f * std::sqrt(3e-3f / 7.0f));
}

// Y+ raises y1 by the back fraction g of the log span, and Y- lowers it by f of the new span.
// Since (1 - g)(1 + f) = 1, y1 returns to within a relative 1e-6, and neither step moves y2.
TEST(PlotZoom, NarrowThenWidenLogarithmicReturnsTheLowerEnd)
{
  for (const ZoomColumn column : { ZoomColumn::Distribution, ZoomColumn::Trends }) {
    PlotRange r{ 1, 2.5e-9f, 100, 4.2e-3f };
    ZoomPlotRange(r, column, ZoomStep::NarrowY, true);
    EXPECT_GT(r.y1, 2.5e-9f);
    ZoomPlotRange(r, column, ZoomStep::WidenY, true);
    EXPECT_NEAR(r.y1, 2.5e-9f, 1e-6 * 2.5e-9);
    EXPECT_EQ(r.y2, 4.2e-3f);
  }
}

TEST(PlotZoom, ExtentClampsCompareWidenedAndRoundOnce)
{
  // The float end is compared with the double extent and rounded only once when stored:
  // 1.0000000001 rounds to 1.0f, 0.9 is stored as 0.9f, and a NaN end takes the extent.
  float end = 1.0f;
  RaiseToExtent(end, 1.0000000001); // above the float, below the next float
  EXPECT_EQ(end, 1.0f);
  end = 1.0f;
  LowerToExtent(end, 0.9);
  EXPECT_EQ(end, 0.9f);
  end = std::numeric_limits<float>::quiet_NaN();
  RaiseToExtent(end, 2.0);
  EXPECT_EQ(end, 2.0f);
}

// Colours repeat every ten sets, so set 11 takes the colour of set 1.
TEST(PlotSets, ColoursWrapAtTenSets)
{
  EXPECT_EQ(SetColour(1), 40);
  EXPECT_EQ(SetColour(2), 110);
  EXPECT_EQ(SetColour(9), 150);
  EXPECT_EQ(SetColour(10), 220);
  EXPECT_EQ(SetColour(11), 40);
}

// Dots draw markers only, with no line colour; a plain line sets no marker codes and uses the set
// colour for both line and marker; line-and-dots sets an explicit marker. The colours follow
// SetColour of the set index.
TEST(PlotSets, StyleCallsByStyle)
{
  const SetStyleCalls dots = StyleCallsOf(STYLE_DOTS, 2);
  EXPECT_FALSE(dots.setMarker);
  EXPECT_EQ(dots.codes[0], 14);
  EXPECT_EQ(dots.codes[1], 3);
  EXPECT_EQ(dots.codes[2], 0);
  EXPECT_EQ(dots.lineColour, 0);
  EXPECT_EQ(dots.markerColour, 110);
  EXPECT_TRUE(dots.markersOnly);
  EXPECT_EQ(PlotTypeOf(STYLE_DOTS), 7);

  const SetStyleCalls line = StyleCallsOf(STYLE_LINE, 1);
  EXPECT_FALSE(line.setMarker);
  EXPECT_EQ(line.codes[0] + line.codes[1] + line.codes[2], 0);
  EXPECT_EQ(line.lineColour, 40);
  EXPECT_EQ(line.markerColour, 40);
  EXPECT_FALSE(line.markersOnly);
  EXPECT_EQ(PlotTypeOf(STYLE_LINE), 6);

  const SetStyleCalls both = StyleCallsOf(STYLE_LINE_AND_DOTS, 10);
  EXPECT_TRUE(both.setMarker);
  EXPECT_EQ(both.marker, 14);
  EXPECT_EQ(both.codes[0], 0);
  EXPECT_EQ(both.codes[1], 3);
  EXPECT_EQ(both.lineColour, 220);
  EXPECT_EQ(both.markerColour, 220);
  EXPECT_FALSE(both.markersOnly);
}

// The number part holds at most three digits, so 1000 shows asterisks instead, as four-digit runs
// do in the run-list line.
TEST(PlotSets, NumberedNames)
{
  EXPECT_EQ(NumberedSetName('R', 7), "R7");
  EXPECT_EQ(NumberedSetName('R', 12), "R12");
  EXPECT_EQ(NumberedSetName('C', 999), "C999");
  EXPECT_EQ(NumberedSetName('R', 1000), "R***");
}

} // namespace
} // namespace zolt::output
