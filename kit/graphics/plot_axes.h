//! \file Ticks and numbers of plot axes: sensible linear steps, decades or 1, 2 and 5 times
//! them on logarithmic axes, at least three numbers on every axis, and no two numbers closer
//! than their own size allows. The ends of a range are taken as the single-precision rounding
//! of the values meant: a tick that close beyond one counts.
#ifndef ZOLT_KIT_PLOT_AXES_H
#define ZOLT_KIT_PLOT_AXES_H

#include <functional>
#include <string>
#include <vector>

namespace zolt::kit {

// ---- Constants ---------------------------------------------------------------------------

//! An axis shows at least this many numbers wherever its length allows, so that a reader can
//! tell its scale.
constexpr int MIN_AXIS_NUMBERS = 3;

// ---- Types -------------------------------------------------------------------------------

//! A number as an axis shows it: plain ("150", "0.25"), a mantissa times a power of ten
//! ("2×10⁻⁵"), or a power of ten alone ("10⁶", mantissa empty).
struct AxisNumber
{
  std::string mantissa; //!< plain text, or the mantissa of a power form (ASCII '-')
  int exponent = 0;
  bool power = false;

  bool operator==(const AxisNumber&) const = default;
};

struct AxisTick
{
  double value = 0; //!< in the axis's own units (not its logarithm)
  bool major = false;
  bool labelled = false; //!< labelled ticks are major
  AxisNumber number;     //!< the shown number of a labelled tick
};

//! Size of a number along the axis [px]: its width on a horizontal axis, its height on a
//! vertical one.
using NumberExtent = std::function<double(const AxisNumber&)>;

//! What an axis needs to place its numbers.
struct AxisLayout
{
  double lengthPx = 0;     //!< length of the axis
  double gapPx = 0;        //!< free space between two neighbouring numbers
  double minSpacingPx = 0; //!< labelled ticks are at least this far apart
  NumberExtent extent;
};

// ---- Functions ---------------------------------------------------------------------------

//! Ticks of a linear axis from `lo` to `hi` (lo < hi, both finite): labelled major ticks at a
//! step of 1, 2 or 5 times a power of ten, the finest step whose numbers do not crowd, and
//! minor ticks between them where there is room. At least three numbers wherever they fit
//! side by side, even closer than the layout's spacing or on every few ticks only. Ascending
//! values.
std::vector<AxisTick> LinearAxisTicks(double lo, double hi, const AxisLayout& layout);

//! Ticks of a logarithmic axis from `lo` to `hi` (0 < lo < hi): a major tick at every decade,
//! numbered every decade or every 2nd, 3rd, 5th, ... when they would crowd; minor ticks at
//! 2 to 9 times each decade where there is room. A span with fewer than three decades to
//! number gets numbers at 1, 2 and 5 (or every mantissa, or where these crowd 1 and 3) times
//! its decades instead, written plainly ("20", "0.5") within [0.001, 100000), and one within
//! a decade's mantissa steps the ticks of a linear axis. At least three numbers wherever they
//! fit. Ascending values.
std::vector<AxisTick> LogAxisTicks(double lo, double hi, const AxisLayout& layout);

//! The number as plain text, for messages and tests: "150", "2x10^-5", "10^6".
std::string AxisNumberText(const AxisNumber& number);

} // namespace zolt::kit

#endif
