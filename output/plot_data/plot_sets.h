//! \file What every plot window shares about its data sets: the styles, the colour of each
//! set, the kit calls of a set's style, and the names of numbered sets.
#ifndef ZOLT_OUTPUT_PLOT_DATA_PLOT_SETS_H
#define ZOLT_OUTPUT_PLOT_DATA_PLOT_SETS_H

#include <string>

namespace zolt::output {

// ---- Types -------------------------------------------------------------------------------

//! The style combo 1046.
enum PlotStyle : int
{
  STYLE_DOTS = 1,          //!< markers only
  STYLE_LINE = 2,          //!< solid lines
  STYLE_LINE_AND_DOTS = 3, //!< lines with a marker at every point
};

//! How one data set is drawn: KitPlotSetMarker (when `setMarker`), KitPlotSetStyle with the
//! three codes and two colours, then KitPlotMarkers (when `markersOnly`) or KitPlotLines.
struct SetStyleCalls
{
  bool setMarker = false;
  int marker = 0;
  int codes[3] = { 0, 0, 0 };
  int lineColour = 0;
  int markerColour = 0;
  bool markersOnly = false;
};

// ---- Constants ---------------------------------------------------------------------------

constexpr int SET_NAME_LENGTH = 32;
constexpr int FILLED_CIRCLE_MARKER = 14;
//! The kit's plot types of a marker plot and a line plot.
constexpr int MARKER_PLOT = 7;
constexpr int LINE_PLOT = 6;
//! Palette colours of the sets, by set number modulo 10.
constexpr int PLOT_COLOUR_TABLE[10] = { 220, 40, 110, 170, 200, 140, 70, 30, 90, 150 };

// ---- Functions ---------------------------------------------------------------------------

//! Palette colour of data set `set` (from 1): set 1 gets 40, set 10 gets 220, set 11 40 again.
int SetColour(int set);
//! The kit's plot type for `style`: a marker plot for "Dots", else a line plot.
int PlotTypeOf(int style);
//! The calls that give data set `set` its style.
SetStyleCalls StyleCallsOf(int style, int set);
//! `prefix` followed by `number` written with "(I3)" without blanks: "R7", "C27", "R***".
std::string NumberedSetName(char prefix, int number);

} // namespace zolt::output

#endif
