/*
 * Maps a set number and a style value to the palette colour, kit plot type and style-call record
 * that the plot windows use, and builds numbered set names.
 */
#include "output/plot_data/plot_sets.h"

#include "text/number_format.h"

namespace zolt::output {

int SetColour(int set)
{
  // Adding 10 before the second modulo keeps the index in 0..9 for a negative set: set -3 gives
  // index 7, colour 30.
  return PLOT_COLOUR_TABLE[((set % 10) + 10) % 10];
}

int PlotTypeOf(int style)
{
  return style == STYLE_DOTS ? MARKER_PLOT : LINE_PLOT;
}

SetStyleCalls StyleCallsOf(int style, int set)
{
  const int c = SetColour(set);
  SetStyleCalls calls;
  switch (style) {
    case STYLE_DOTS:
      calls.codes[0] = FILLED_CIRCLE_MARKER;
      calls.codes[1] = 3;
      calls.lineColour = 0;
      calls.markerColour = c;
      calls.markersOnly = true;
      break;
    case STYLE_LINE:
      calls.lineColour = calls.markerColour = c;
      break;
    default:
      calls.setMarker = true;
      calls.marker = FILLED_CIRCLE_MARKER;
      calls.codes[1] = 3;
      calls.lineColour = calls.markerColour = c;
      break;
  }
  return calls;
}

std::string NumberedSetName(char prefix, int number)
{
  return prefix + std::string(text::TrimBlanks(text::FormatInteger(number, "(I3)")));
}

} // namespace zolt::output
