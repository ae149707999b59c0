// Axis ticks and numbers: the steps and numbers a reader expects, and numbers that never
// crowd, whatever the length of the axis.
#include "kit/graphics/plot_axes.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zolt::kit {
namespace {

//! A font of 7 px per character and 12 px per line.
AxisLayout Layout(double lengthPx, bool horizontal = true)
{
  AxisLayout layout;
  layout.lengthPx = lengthPx;
  layout.gapPx = horizontal ? 10 : 4;
  layout.minSpacingPx = horizontal ? 50 : 30;
  layout.extent = [horizontal](const AxisNumber& n) {
    return horizontal ? 7.0 * AxisNumberText(n).size() : 12.0;
  };
  return layout;
}

std::vector<std::string> Numbers(const std::vector<AxisTick>& ticks)
{
  std::vector<std::string> texts;
  for (const AxisTick& t : ticks)
    if (t.labelled)
      texts.push_back(AxisNumberText(t.number));
  return texts;
}

using Strings = std::vector<std::string>;

TEST(PlotAxes, LinearStepsAndNumbers)
{
  // Hand-picked: the step is the finest 1, 2 or 5 x 10^k that keeps 50 px between numbers.
  struct Case
  {
    const char* name;
    double lo, hi, length;
    Strings numbers;
  };
  const Case cases[] = {
    { "energy axis", 0, 100, 400, { "0", "20", "40", "60", "80", "100" } },
    { "tenths without rounding noise", 0.25, 0.75, 300, { "0.3", "0.4", "0.5", "0.6", "0.7" } },
    { "negative to positive", -2e6, 2e6, 300, { "-2x10^6", "-1x10^6", "0", "1x10^6", "2x10^6" } },
    { "small values as powers", 0, 3e-14, 200, { "0", "1x10^-14", "2x10^-14", "3x10^-14" } },
    { "mantissa digits follow the step", 1.5e6, 2.5e6, 300, { "1.5x10^6", "2x10^6", "2.5x10^6" } },
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Numbers(LinearAxisTicks(c.lo, c.hi, Layout(c.length))), c.numbers) << c.name;
  }
}

TEST(PlotAxes, NumbersNeverOverlapAndStepsStayRound)
{
  const double ranges[][2] = { { 0, 1 },       { 0, 7.3 },      { -13, 977 },  { 0, 1.23e24 },
                               { 1e-3, 2e-3 }, { -5e-7, 5e-7 }, { 99, 100.1 }, { 0, 3e5 } };
  for (const auto& r : ranges)
    for (const double length : { 60.0, 150.0, 400.0, 1500.0 })
      for (const bool horizontal : { true, false }) {
        const AxisLayout layout = Layout(length, horizontal);
        const std::vector<AxisTick> ticks = LinearAxisTicks(r[0], r[1], layout);
        const std::string where = std::to_string(r[0]) + ".." + std::to_string(r[1]) + " on " +
                                  std::to_string(length) + " px";
        const double px = length / (r[1] - r[0]);
        std::vector<const AxisTick*> majors, numbered;
        for (const AxisTick& t : ticks) {
          if (t.major)
            majors.push_back(&t);
          if (t.labelled)
            numbered.push_back(&t);
          EXPECT_TRUE(!t.labelled || t.major) << where;
          EXPECT_TRUE(t.value >= r[0] - 1e-9 * std::fabs(r[1] - r[0]) &&
                      t.value <= r[1] + 1e-9 * std::fabs(r[1] - r[0]))
            << where;
        }
        // Major ticks at a step of 1, 2 or 5 times a power of ten (a short axis may have room
        // for one number only).
        ASSERT_FALSE(numbered.empty()) << where;
        if (majors.size() >= 2) {
          const double step = majors[1]->value - majors[0]->value;
          const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
          EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                      std::fabs(mantissa - 5) < 1e-6)
            << where << ": step " << step;
        }
        // Numbers clear of each other; three wherever the axis has room for them.
        for (std::size_t i = 1; i < numbered.size(); ++i) {
          const double apart = (numbered[i]->value - numbered[i - 1]->value) * px;
          EXPECT_GE(
            apart + 1e-6,
            0.5 * (layout.extent(numbered[i]->number) + layout.extent(numbered[i - 1]->number)) +
              layout.gapPx)
            << where;
        }
        if (length >= 150) {
          EXPECT_GE(numbered.size(), 3u) << where;
        }
      }
}

TEST(PlotAxes, LogarithmicAxisTicksEveryDecade)
{
  const std::vector<AxisTick> ticks = LogAxisTicks(1e-3, 1e3, Layout(300, false));
  std::vector<double> majors;
  for (const AxisTick& t : ticks)
    if (t.major)
      majors.push_back(t.value);
  ASSERT_EQ(majors.size(), 7u);
  for (int d = -3; d <= 3; ++d)
    EXPECT_NEAR(majors[d + 3], std::pow(10.0, d), 1e-12 * std::pow(10.0, d));
  EXPECT_EQ(Numbers(ticks), (Strings{ "10^-3", "10^-2", "10^-1", "10^0", "10^1", "10^2", "10^3" }));
  // 50 px per decade leave room for the minor ticks 2 to 9.
  EXPECT_EQ(ticks.size(), 7u + 6u * 8u);
}

TEST(PlotAxes, CrowdedDecadesAreNumberedEveryFewDecades)
{
  // 60 decades on 200 px: every decade ticked, numbers every 10th decade (20 px apart would
  // crowd at 30 px minimum spacing; every 10th gives 33 px), 10^0 among them.
  const std::vector<AxisTick> ticks = LogAxisTicks(1e-30, 1e30, Layout(200, false));
  int majors = 0;
  for (const AxisTick& t : ticks)
    majors += t.major;
  EXPECT_EQ(majors, 61);
  EXPECT_EQ(Numbers(ticks),
            (Strings{ "10^-30", "10^-20", "10^-10", "10^0", "10^10", "10^20", "10^30" }));
}

TEST(PlotAxes, ShortLogarithmicSpansNumberMantissas)
{
  // Numbers within decades are plain where their magnitudes allow, else powers of ten.
  EXPECT_EQ(Numbers(LogAxisTicks(0.15, 3, Layout(300))), (Strings{ "0.2", "0.5", "1", "2" }));
  EXPECT_EQ(Numbers(LogAxisTicks(10, 300, Layout(300))),
            (Strings{ "10", "20", "50", "100", "200" }));
  EXPECT_EQ(Numbers(LogAxisTicks(3.1, 8.7, Layout(300, false))),
            (Strings{ "4", "5", "6", "7", "8" }));
  EXPECT_EQ(Numbers(LogAxisTicks(1.5e-20, 3e-19, Layout(300, false))),
            (Strings{ "2x10^-20", "5x10^-20", "10^-19", "2x10^-19" }));
  // Where 1, 2 and 5 crowd: 1 and 3.
  EXPECT_EQ(Numbers(LogAxisTicks(1.2e-5, 3.3e-3, Layout(300))),
            (Strings{ "3x10^-5", "10^-4", "3x10^-4", "10^-3", "3x10^-3" }));
  // Within one mantissa step: round linear values.
  EXPECT_EQ(Numbers(LogAxisTicks(2.1, 2.9, Layout(300))), (Strings{ "2.2", "2.4", "2.6", "2.8" }));
}

TEST(PlotAxes, EndsRoundedToSinglePrecisionKeepTheirTicks)
{
  // Plot ranges are single precision: 1e-3f lies above 10^-3 and 0.9f below 0.9, yet the axis
  // was meant to end at them.
  EXPECT_EQ(Numbers(LogAxisTicks(double(1e-3f), 3, Layout(300, false))),
            (Strings{ "10^-3", "10^-2", "10^-1", "10^0" }));
  EXPECT_EQ(Numbers(LinearAxisTicks(0, double(0.9f), Layout(500))),
            (Strings{ "0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9" }));
}

} // namespace
} // namespace zolt::kit
