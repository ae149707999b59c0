//! \file The range a plot window shows, its zoom steps, and the clamps of the range rules.
//!
//! Plot ranges are single precision, as the kit's plot calls take them; the data extents they
//! are clamped to are double precision.
#ifndef ZOLT_OUTPUT_PLOT_DATA_PLOT_RANGE_H
#define ZOLT_OUTPUT_PLOT_DATA_PLOT_RANGE_H

namespace zolt::output {

// ---- Types -------------------------------------------------------------------------------

//! Lower X, lower Y, upper X, upper Y, in the units of the plotted data.
struct PlotRange
{
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  bool operator==(const PlotRange&) const = default;
};

//! The three windows zoom each in their own way.
enum class ZoomColumn
{
  Distribution,
  Trends,
  CrossSections,
};

//! The four zoom buttons: "X-" and "Y-" widen the shown range, "X+" and "Y+" narrow it.
enum class ZoomStep
{
  WidenX,
  NarrowX,
  WidenY,
  NarrowY,
};

// ---- Constants ---------------------------------------------------------------------------

//! f = 0.2 as a single-precision constant, F = 1 + f and g = f / (1 + f), all as doubles: a
//! logarithmic span grows by F decades-fold with f and shrinks back with g.
constexpr double ZOOM_FRACTION = double(0.2f);
constexpr double ZOOM_FACTOR = 1.0 + ZOOM_FRACTION;
constexpr double ZOOM_BACK_FRACTION = ZOOM_FRACTION / (1.0 + ZOOM_FRACTION);
//! The cross-section window's factor (single precision).
constexpr float CROSS_SECTION_ZOOM = 1.5f;

// ---- Functions ---------------------------------------------------------------------------

//! One press of a zoom button on `range`, by the window's column of the zoom table; `log` is
//! the state of the zoomed axis. A linear axis moves its upper end (the distribution window's
//! X axis both ends), a logarithmic axis its lower end only.
void ZoomPlotRange(PlotRange& range, ZoomColumn column, ZoomStep step, bool log);

//! end := max(end, extent): the single-precision end compared widened to double, an extent
//! that replaces it rounded to single. An end that is not a number takes the extent.
void RaiseToExtent(float& end, double extent);
//! end := min(end, extent), likewise.
void LowerToExtent(float& end, double extent);

//! The range rule that the cross-section and trends windows share for one axis: a logarithmic
//! axis ends at `max` and starts no lower than `min`; a linear one starts at `linearStart` and
//! ends no higher than `max`.
void ApplyAxisRule(float& lower, float& upper, bool log, float linearStart, double min, double max);

} // namespace zolt::output

#endif
