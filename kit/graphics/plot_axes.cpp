#include "kit/graphics/plot_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <utility>

namespace zolt::kit {

namespace {

//! Relative slack of the tick arithmetic, so that a tick at an end of the axis is not lost to
//! rounding.
constexpr double SLACK = 1e-9;
//! The plot's ranges come in single precision, whose rounding may move an end past a tick
//! that the range was meant to end at: a tick this close (relative) still counts.
constexpr double SINGLE_ROUNDING = std::numeric_limits<float>::epsilon();
//! Minor ticks closer than this are left out [px]; on a logarithmic axis the closest pair
//! (9 and 10 times a decade) may come nearer.
constexpr double MIN_MINOR_SPACING_PX = 4.0;
constexpr double MIN_LOG_MINOR_SPACING_PX = 2.0;
//! Numbers switch to powers of ten outside [1e-3, 1e5).
constexpr double PLAIN_LOWER = 1e-3;
constexpr double PLAIN_UPPER = 1e5;

//! A step of 1, 2 or 5 times 10^exponent.
struct Step
{
  int mantissa = 1;
  int exponent = 0;
  double Value() const { return mantissa * std::pow(10.0, exponent); }
  Step Next() const
  {
    if (mantissa == 1)
      return { 2, exponent };
    if (mantissa == 2)
      return { 5, exponent };
    return { 1, exponent + 1 };
  }
  //! Subdivisions of the step by minor ticks.
  int Subdivisions() const { return mantissa == 2 ? 4 : 5; }
};

//! The smallest step not below `raw` (> 0).
Step StepAtOrAbove(double raw)
{
  Step s{ 1, static_cast<int>(std::floor(std::log10(raw))) };
  while (s.Value() < raw * (1 - SLACK))
    s = s.Next();
  return s;
}

std::string Printed(double v, int decimals)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 20), v);
  std::string s(buffer);
  // No "-0" or "-0.00": a rounded zero is a zero.
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
    s.erase(0, 1);
  return s;
}

std::string WithoutTrailingZeros(std::string s)
{
  if (s.find('.') == std::string::npos)
    return s;
  while (s.back() == '0')
    s.pop_back();
  if (s.back() == '.')
    s.pop_back();
  return s;
}

//! `v` as mantissa x 10^exponent with the digits that a step of 10^stepExponent needs.
AxisNumber PowerNumber(double v, int stepExponent)
{
  if (v == 0)
    return { "0", 0, false };
  int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  std::string mantissa;
  for (int attempt = 0; attempt < 2; ++attempt) {
    mantissa = Printed(v / std::pow(10.0, e), std::max(0, e - stepExponent));
    if (std::fabs(std::stod(mantissa)) < 10)
      break;
    ++e; // 9.99... rounded up to 10
  }
  return { WithoutTrailingZeros(mantissa), e, true };
}

//! Pixel position of a value along the axis.
using AxisPosition = std::function<double(double)>;

//! True when neighbouring numbered ticks are too close: nearer than the layout's spacing, or
//! with `overlapOnly` nearer than their own size and the gap between them.
bool Crowded(const std::vector<AxisTick>& ticks,
             const AxisPosition& pos,
             const AxisLayout& layout,
             bool overlapOnly = false)
{
  const AxisTick* previous = nullptr;
  for (const AxisTick& t : ticks) {
    if (!t.labelled)
      continue;
    if (previous != nullptr) {
      const double apart =
        0.5 * (layout.extent(previous->number) + layout.extent(t.number)) + layout.gapPx;
      const double need = overlapOnly ? apart : std::max(layout.minSpacingPx, apart);
      if (pos(t.value) - pos(previous->value) < need)
        return true;
    }
    previous = &t;
  }
  return false;
}

int LabelledCount(const std::vector<AxisTick>& ticks)
{
  return static_cast<int>(
    std::count_if(ticks.begin(), ticks.end(), [](const AxisTick& t) { return t.labelled; }));
}

void SortByValue(std::vector<AxisTick>& ticks)
{
  std::sort(ticks.begin(), ticks.end(), [](const AxisTick& a, const AxisTick& b) {
    return a.value < b.value;
  });
}

//! The first and last multiple of `size` from `lo` to `hi`, counted in steps of `size`; the
//! ends' single-precision rounding taken up to a thousandth of a step.
std::pair<double, double> MultiplesWithin(double lo, double hi, double size)
{
  const double rounding = SINGLE_ROUNDING * std::max(std::fabs(lo), std::fabs(hi)) / size;
  const double slack = std::min(1e-3, std::max(SLACK, rounding));
  return { std::ceil(lo / size - slack), std::floor(hi / size + slack) };
}

//! The major ticks of one linear step with their numbers: plain when the largest of them lies
//! in the plain range, else powers of ten.
std::vector<AxisTick> LinearMajors(double lo, double hi, Step step)
{
  const double size = step.Value();
  const auto [first, last] = MultiplesWithin(lo, hi, size);
  const int decimals = std::max(0, -step.exponent);
  std::vector<AxisTick> ticks;
  double largest = 0;
  for (double i = first; i <= last; ++i) {
    double v = i * size;
    if (std::fabs(v) < size * SLACK)
      v = 0;
    AxisTick t;
    t.value = v;
    t.major = t.labelled = true;
    ticks.push_back(t);
    largest = std::max(largest, std::fabs(v));
  }
  const bool power = largest >= PLAIN_UPPER || (largest > 0 && largest < PLAIN_LOWER);
  for (AxisTick& t : ticks)
    t.number = power ? PowerNumber(t.value, step.exponent)
                     : AxisNumber{ Printed(t.value, decimals), 0, false };
  return ticks;
}

//! `ticks` with only every `every`-th labelled tick numbered, from the `phase`-th on; the
//! others stay major ticks without a number.
std::vector<AxisTick> EveryNthNumbered(std::vector<AxisTick> ticks, int every, int phase)
{
  int k = 0;
  for (AxisTick& t : ticks)
    if (t.labelled)
      t.labelled = k++ % every == phase;
  return ticks;
}

//! Smallest distance between neighbouring numbers [px].
double NumberSpacing(const std::vector<AxisTick>& ticks, const AxisPosition& pos)
{
  double spacing = std::numeric_limits<double>::infinity(), previous = 0;
  bool first = true;
  for (const AxisTick& t : ticks)
    if (t.labelled) {
      if (!first)
        spacing = std::min(spacing, pos(t.value) - previous);
      previous = pos(t.value);
      first = false;
    }
  return spacing;
}

//! Major ticks of a linear step placed by `pos`, with the step: the finest 1, 2 or 5 times a
//! power of ten that keeps the layout's spacing and gives at least three numbers; failing
//! that, the coarsest whose three or more numbers do not overlap. Numbers too wide for that
//! (many digits on a short axis) are put on every 2nd to 5th tick only. Failing all, the
//! finest step that keeps the spacing (fewer numbers), or at last the coarsest tried.
std::pair<std::vector<AxisTick>, Step> LinearMajorsPlaced(double lo,
                                                          double hi,
                                                          const AxisLayout& layout,
                                                          const AxisPosition& pos)
{
  //! Thinning out the numbers pays on steps with this many numbers at most.
  constexpr int MAX_THINNED_NUMBERS = 25;
  constexpr int MAX_EVERY = 5;

  // From a tick every 2 px up to a step that leaves one number.
  Step step = StepAtOrAbove((hi - lo) / std::max(1.0, 0.5 * layout.lengthPx));
  std::vector<std::pair<std::vector<AxisTick>, Step>> steps;
  std::vector<AxisTick> apart, spaced;
  Step apart_step, spaced_step;
  for (int guard = 0; guard < 64; ++guard, step = step.Next()) {
    std::vector<AxisTick> ticks = LinearMajors(lo, hi, step);
    const int n = LabelledCount(ticks);
    if (spaced.empty() && !Crowded(ticks, pos, layout)) {
      if (n >= MIN_AXIS_NUMBERS)
        return { ticks, step };
      spaced = ticks;
      spaced_step = step;
    }
    if (n >= MIN_AXIS_NUMBERS && !Crowded(ticks, pos, layout, true)) {
      apart = ticks;
      apart_step = step;
    }
    steps.emplace_back(std::move(ticks), step);
    if (n <= 1)
      break;
  }
  if (!apart.empty())
    return { apart, apart_step };

  // Numbers on every few ticks: the first that keeps the spacing, else the widest apart.
  double widest = 0;
  for (const auto& [ticks, s] : steps) {
    if (LabelledCount(ticks) > MAX_THINNED_NUMBERS)
      continue;
    for (int every = 2; every <= MAX_EVERY; ++every)
      for (int phase = 0; phase < every; ++phase) {
        std::vector<AxisTick> thinned = EveryNthNumbered(ticks, every, phase);
        if (LabelledCount(thinned) < MIN_AXIS_NUMBERS || Crowded(thinned, pos, layout, true))
          continue;
        if (!Crowded(thinned, pos, layout))
          return { thinned, s };
        if (const double spacing = NumberSpacing(thinned, pos); spacing > widest) {
          widest = spacing;
          apart = std::move(thinned);
          apart_step = s;
        }
      }
  }
  if (!apart.empty())
    return { apart, apart_step };
  if (!spaced.empty())
    return { spaced, spaced_step };
  return steps.back();
}

void AddLinearMinors(std::vector<AxisTick>& ticks,
                     double lo,
                     double hi,
                     Step step,
                     double pxPerUnit)
{
  const int sub = step.Subdivisions();
  const double size = step.Value() / sub;
  if (size * pxPerUnit < MIN_MINOR_SPACING_PX)
    return;
  const auto [first, last] = MultiplesWithin(lo, hi, size);
  for (double i = first; i <= last; ++i) {
    const long long k = static_cast<long long>(i);
    if (k % sub != 0)
      ticks.push_back({ i * size, false, false, {} });
  }
  SortByValue(ticks);
}

//! Decades of a logarithmic axis numbered every `every` decades (every one at 1).
std::vector<AxisTick> DecadeTicks(int d0, int d1, int every)
{
  std::vector<AxisTick> ticks;
  for (int d = d0; d <= d1; ++d) {
    AxisTick t;
    t.value = std::pow(10.0, d);
    t.major = true;
    t.labelled = ((d % every) + every) % every == 0;
    if (t.labelled)
      t.number = { "", d, true };
    ticks.push_back(t);
  }
  return ticks;
}

//! Ticks at `mantissas` times each power of ten from `from` to `to`, numbered; the other
//! mantissas 2 to 9 as minor ticks when `minors`. The numbers are plain ("20", "0.5") when
//! all of them lie in the plain range, else powers of ten ("2×10¹", "10²").
std::vector<AxisTick> MantissaTicks(double from,
                                    double to,
                                    const std::vector<int>& mantissas,
                                    bool minors)
{
  const int d0 = static_cast<int>(std::floor(std::log10(from)));
  const int d1 = static_cast<int>(std::floor(std::log10(to)));
  std::vector<AxisTick> ticks;
  bool plain = true;
  for (int d = d0; d <= d1; ++d)
    for (int m = 1; m <= 9; ++m) {
      const double v = m * std::pow(10.0, d);
      if (v < from || v > to)
        continue;
      const bool numbered = std::find(mantissas.begin(), mantissas.end(), m) != mantissas.end();
      if (m != 1 && !numbered && !minors)
        continue;
      AxisTick t;
      t.value = v;
      t.major = m == 1 || numbered;
      t.labelled = numbered;
      if (numbered) {
        t.number = { m == 1 ? "" : std::to_string(m), d, true };
        plain = plain && v >= PLAIN_LOWER * (1 - SLACK) && v < PLAIN_UPPER;
      }
      ticks.push_back(t);
    }
  if (plain)
    for (AxisTick& t : ticks)
      if (t.labelled)
        t.number = { Printed(t.value, std::max(0, -t.number.exponent)), 0, false };
  return ticks;
}

void AddLogMinors(std::vector<AxisTick>& ticks, double from, double to)
{
  const int d0 = static_cast<int>(std::floor(std::log10(from)));
  const int d1 = static_cast<int>(std::floor(std::log10(to)));
  for (int d = d0; d <= d1; ++d)
    for (int m = 2; m <= 9; ++m) {
      const double v = m * std::pow(10.0, d);
      if (v >= from && v <= to)
        ticks.push_back({ v, false, false, {} });
    }
  SortByValue(ticks);
}

} // namespace

std::vector<AxisTick> LinearAxisTicks(double lo, double hi, const AxisLayout& layout)
{
  if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi) || !(layout.lengthPx >= 1))
    return {};
  const double pxPerUnit = layout.lengthPx / (hi - lo);
  auto [ticks, step] =
    LinearMajorsPlaced(lo, hi, layout, [&](double v) { return (v - lo) * pxPerUnit; });
  AddLinearMinors(ticks, lo, hi, step, pxPerUnit);
  return ticks;
}

std::vector<AxisTick> LogAxisTicks(double lo, double hi, const AxisLayout& layout)
{
  if (!(lo > 0) || !(lo < hi) || !std::isfinite(hi) || !(layout.lengthPx >= 1))
    return {};
  const double la = std::log10(lo);
  const double pxPerDecade = layout.lengthPx / (std::log10(hi) - la);
  const AxisPosition pos = [&](double v) { return (std::log10(v) - la) * pxPerDecade; };
  // Ticks from a little below the lower end to a little above the upper one.
  const double from = lo * (1 - SINGLE_ROUNDING) * (1 - SLACK);
  const double to = hi * (1 + SINGLE_ROUNDING) * (1 + SLACK);
  const int d0 = static_cast<int>(std::ceil(std::log10(from)));
  const int d1 = static_cast<int>(std::floor(std::log10(to)));
  const bool minors = pxPerDecade * std::log10(10.0 / 9.0) >= MIN_LOG_MINOR_SPACING_PX;
  // The numbering with the most numbers that do not crowd, in case none has three.
  std::vector<AxisTick> fallback;
  auto fits = [&](const std::vector<AxisTick>& ticks) {
    if (Crowded(ticks, pos, layout))
      return false;
    if (LabelledCount(ticks) > LabelledCount(fallback))
      fallback = ticks;
    return LabelledCount(ticks) >= MIN_AXIS_NUMBERS;
  };

  // Many decades: every decade, or every 2nd, 3rd, 5th, ... where they would crowd.
  for (const int every : { 1, 2, 3, 5, 10, 20, 30, 50, 100, 200, 500, 1000 }) {
    std::vector<AxisTick> ticks = DecadeTicks(d0, d1, every);
    const bool enough = fits(ticks);
    if (LabelledCount(ticks) < MIN_AXIS_NUMBERS)
      break;
    if (enough) {
      if (minors)
        AddLogMinors(ticks, from, to);
      return ticks;
    }
  }

  // Few decades: 1, 2 and 5 times each, or every mantissa, or where these crowd 1 and 3 times
  // each.
  std::vector<AxisTick> mantissa_ticks;
  for (const auto& mantissas :
       { std::vector<int>{ 1, 2, 5 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 1, 3 } }) {
    std::vector<AxisTick> ticks = MantissaTicks(from, to, mantissas, minors);
    if (fits(ticks)) {
      mantissa_ticks = std::move(ticks);
      break;
    }
  }
  if (!mantissa_ticks.empty() && to >= 10 * from)
    return mantissa_ticks;

  // Within about a decade: the ticks of a linear axis, at their logarithmic places, where they
  // number more than the mantissas; also where fewer numbers fit, unless another numbering
  // fits more.
  auto [linear, step] = LinearMajorsPlaced(lo, hi, layout, pos);
  const bool every_tick_numbered = std::all_of(
    linear.begin(), linear.end(), [](const AxisTick& t) { return t.labelled == t.major; });
  if (!mantissa_ticks.empty() && (!every_tick_numbered || Crowded(linear, pos, layout) ||
                                  LabelledCount(linear) <= LabelledCount(mantissa_ticks)))
    return mantissa_ticks;
  const bool linear_fits = !Crowded(linear, pos, layout, true);
  if (linear_fits && LabelledCount(linear) >= LabelledCount(fallback)) {
    AddLinearMinors(linear, lo, hi, step, layout.lengthPx / (hi - lo));
    return linear;
  }
  if (!fallback.empty())
    return fallback;
  return DecadeTicks(d0, d1, 1);
}

std::string AxisNumberText(const AxisNumber& n)
{
  if (!n.power)
    return n.mantissa;
  const std::string power = "10^" + std::to_string(n.exponent);
  return n.mantissa.empty() ? power : n.mantissa + "x" + power;
}

} // namespace zolt::kit
