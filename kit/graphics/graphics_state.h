//! \file The state that the kit's graphics share between their files: bitmaps, the drawing
//! target, font and colour, the plot being drawn, and the record of calls for tests. Only the
//! kit includes it.
#ifndef ZOLT_KIT_GRAPHICS_STATE_H
#define ZOLT_KIT_GRAPHICS_STATE_H

#include <map>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "kit/graphics/graphics.h"
#include "kit/graphics/plot_graphics.h"

namespace zolt::kit::detail {

// ---- Types -------------------------------------------------------------------------------

struct SetStyle
{
  int marker = MARKER_FILLED_CIRCLE; //!< KitPlotSetMarker
  int line = 0;
  int markers = 0;
  int fill = 0;
  int lineColour = PALETTE_BLACK;
  int markerColour = PALETTE_BLACK;
};

//! One axis as the plot shows it.
struct AxisRange
{
  double lo = 0, hi = 1;
  bool log = false;
};

//! The plot being drawn, from KitPlotNew on.
struct PlotState
{
  bool logX = false, logY = false; //!< from KitPlotScaleTypes
  int type = PlotTypeLines;
  int sets = 0;
  int points = 0;
  int nextSet = 1; //!< the set that the next KitPlotLines or KitPlotMarkers draws
  float area[4] = { 0.2f, 0.15f, 0.8f, 0.9f }; //!< left, bottom, right, top
  AxisRange x, y;
  std::map<int, SetStyle> styles;
  float exponentScale = 0.9f;
};

struct GraphicsState
{
  std::map<int, QImage> bitmaps;
  int nextHandle = 1;
  int targetType = 0;
  int targetId = 0;
  int targetDialog = 0; //!< the dialog of a selected picture field
  int colour = PALETTE_BLACK;
  int font = 102;
  float fontWidth = 0.015f;  //!< of the target's width
  float fontHeight = 0.04f;  //!< of the target's height
  PlotState plot;
  bool recording = false;
  std::vector<GraphicsCall> record;
};

// ---- Functions ---------------------------------------------------------------------------

GraphicsState& Graphics();
//! The selected bitmap's image, or nullptr when no live bitmap is selected.
QImage* SelectedBitmap();
QColor PaletteColour(int colour);

inline bool Recording()
{
  return Graphics().recording;
}
//! Appends a call to the record (callers check Recording() first, to spare the copies).
void Record(GraphicsCall call);

} // namespace zolt::kit::detail

#endif
