//! \file The kit's presentation graphics: line and marker plots with their axes, error bars
//! and legend, drawn into the selected bitmap (kit/graphics/graphics.h).
//!
//! A plot is drawn by calls in this order: KitPlotScaleTypes, KitPlotNew, KitPlotArea,
//! KitPlotOptions, KitPlotClear, KitPlotUnits, KitPlotFrame, (KitPlotAxisLines,) the four
//! axes; per data set (KitPlotSetMarker,) KitPlotSetStyle and KitPlotLines or KitPlotMarkers,
//! with error bars where wanted; then KitPlotLegend. Arrays are single precision.
//!
//! Ranges the plot cannot show as given (ends that are not finite or equal, or not positive
//! on a logarithmic axis) are widened to a usable range; points that a logarithmic axis
//! cannot place (zero or negative) are left out, and lines and markers are clipped to the
//! plot area.
#ifndef ZOLT_KIT_PLOT_GRAPHICS_H
#define ZOLT_KIT_PLOT_GRAPHICS_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/plot_axes.h"

namespace zolt::kit {

// ---- Types -------------------------------------------------------------------------------

//! Plot types of KitPlotNew.
enum PlotType : int
{
  PlotTypeLines = 6,   //!< lines through the points (markers by style)
  PlotTypeMarkers = 7, //!< markers only
};

//! Marker numbers: 14 is a filled circle; every other number draws an open circle.
constexpr int MARKER_FILLED_CIRCLE = 14;
//! KitPlotSetStyle's second code that shows markers at the points of a line set.
constexpr int STYLE_MARKERS_SHOWN = 3;

//! The four axes of a plot.
enum class AxisSide
{
  Bottom,
  Top,
  Left,
  Right,
};

//! A number as an axis of the current plot draws it: the number, the value of its tick, and
//! its box in the selected bitmap [px].
struct PlacedAxisNumber
{
  AxisNumber number;
  double value = 0;
  double left = 0, top = 0, width = 0, height = 0;
};

// ---- Functions ---------------------------------------------------------------------------

//! Axis scale types, "LIN" or "LOG" (any other text is linear).
void KitPlotScaleTypes(std::string_view xType, std::string_view yType);
//! A new plot of `plotType` with `sets` data sets of `points` points each (a negative count is
//! none); KitPlotLines and KitPlotMarkers then draw sets 1, 2, ... in turn.
void KitPlotNew(int plotType, int sets, int points);
//! The plot area as fractions of the drawing area: left, bottom, right, top.
void KitPlotArea(float left, float bottom, float right, float top);
//! Options: "P" takes the plot area relative to the current drawing area (the kit's only
//! way).
void KitPlotOptions(std::string_view options);
//! Clears the drawing area to white.
void KitPlotClear();
//! The axis ranges: lower X, lower Y, upper X, upper Y.
void KitPlotUnits(float x1, float y1, float x2, float y2);
//! The frame around the plot area.
void KitPlotFrame();
//! Thin lines through (x, y) across the plot area, on the linear axes whose range holds them.
void KitPlotAxisLines(float x, float y);
//! The four axes; options "T" ticks, "N" numbers.
void KitPlotAxisBottom(std::string_view options);
void KitPlotAxisTop(std::string_view options);
void KitPlotAxisLeft(std::string_view options);
void KitPlotAxisRight(std::string_view options);
//! Marker of data set `set` (from 1) in a line plot with markers shown.
void KitPlotSetMarker(int set, int marker);
//! Style of data set `set`: `line` the line type in a line plot (0 solid, others dashed) or
//! the marker in a marker plot; `markers` STYLE_MARKERS_SHOWN for markers on a line set;
//! `fill` not used; `lineColour` and `markerColour` palette numbers.
void KitPlotSetStyle(int set, int line, int markers, int fill, int lineColour, int markerColour);
//! Draws the next data set through the points (x[k], y[k]) of the plot's point count.
void KitPlotLines(std::span<const float> x, std::span<const float> y);
//! Draws the next data set as markers at its points.
void KitPlotMarkers(std::span<const float> x, std::span<const float> y);
//! One line from (x1[k], y1[k]) to (x2[k], y2[k]) per point, in the current colour; an end at
//! zero or below on a logarithmic axis runs the line out of the plot at that axis's low end.
void KitPlotErrorBars(std::span<const float> x1,
                      std::span<const float> y1,
                      std::span<const float> x2,
                      std::span<const float> y2);
//! The legend: one entry per data set with the set's style and its name (blank names give no
//! entry); "H" the kit's default layout, a column beside the plot area.
void KitPlotLegend(std::span<const std::string> names, std::string_view options);
//! Size of the exponents of powers of ten in axis numbers, relative to the numbers.
void KitPlotExponentScale(float scale);

//! The numbers that the axis on `side` draws ("N") with the current plot's range, area and
//! fonts on the selected bitmap, in ascending value; none without a bitmap. For checks of the
//! axes' layout.
std::vector<PlacedAxisNumber> PlotAxisNumbers(AxisSide side);

} // namespace zolt::kit

#endif
