/*
 * Runs a plot window as a child of the main window: Run opens the window and its off-screen
 * bitmap, lets the subclass set up its controls and data, draws, then handles kit events until
 * HandleEvent returns false. Every drawing goes through DrawPlot, which takes range rules, sets
 * and names from the subclass and copies the finished bitmap into the picture field. range_ and
 * the shared choices persist across events.
 */
#include "output/plot_frame.h"

#include "kit/graphics.h"
#include "kit/kit.h"
#include "kit/plot_graphics.h"
#include "output/plot_data/plot_sets.h"

namespace zolt::output {

namespace {

using namespace zolt::kit;

//! Text font 102 with characters 0.015 wide and 0.04 high of the drawing area; exponents of
//! axis numbers at 0.9 of their size.
constexpr int PLOT_FONT = 102;
constexpr float PLOT_FONT_WIDTH = 0.015f;
constexpr float PLOT_FONT_HEIGHT = 0.04f;
constexpr float PLOT_EXPONENT_SCALE = 0.9f;
//! The plot area: left, bottom, right, top, as fractions of the drawing area.
constexpr float PLOT_AREA[4] = { 0.2f, 0.15f, 0.8f, 0.9f };

} // namespace

PlotWindow::PlotWindow(const PlotFrameSpec& spec, PlotChoices& choices)
  : spec_(spec)
  , choices_(choices)
{
}

void PlotWindow::Run()
{
  // The window and its dialog must exist before Open, which fills the dialog's controls and makes
  // the first recompute that DrawPlot relies on.
  OpenPlotWindow();
  Open();
  DrawPlot();
  for (;;) {
    int type = EventNone;
    KitEvent event;
    KitWaitEvent(type, event);
    if (!HandleEvent(type, event.windowNumber, event.value1, event.value2))
      break;
  }
  ClosePlotWindow();
}

void PlotWindow::OpenPlotWindow()
{
  // Window 0 is selected to read its geometry; the child opens two thirds of the way across it,
  // level with its top, so left 100 and width 900 place it at x 700.
  KitSelectWindow(0);
  const int width = KitWindowInfo(InfoWidth);
  const int left = KitWindowInfo(InfoLeft);
  const int top = KitWindowInfo(InfoTop);
  window_ =
    WindowOpenChild(PLOT_WINDOW_FLAGS, left + (2 * width) / 3, top, spec_.dialogId, spec_.openTitle);
  KitSelectWindow(window_);
  const int w = KitWindowInfo(InfoWidth);
  const int h = KitWindowInfo(InfoHeight);
  // The bitmap takes the child's full width and a fraction of its height, e.g. 600 pixels with
  // factor 0.85 gives 510.
  NewBitmap(w, static_cast<int>(float(h) * spec_.heightFactor));
  WGrTextFont(PLOT_FONT, PLOT_FONT_WIDTH, PLOT_FONT_HEIGHT);
  KitPlotExponentScale(PLOT_EXPONENT_SCALE);
  KitEnableEvent(EventFieldChanged, 1);
  KitEnableEvent(EventFrameMouseDown, 1);
  WDialogLoad(spec_.dialogId);
}

void PlotWindow::ClosePlotWindow()
{
  KitEnableEvent(EventFieldChanged, 0);
  KitEnableEvent(EventFrameMouseDown, 0);
  WDialogUnload();
  WBitmapDestroy(bitmap_);
  WindowCloseChild(window_);
  WDialogSelect(MAIN_DIALOG);
}

void PlotWindow::NewBitmap(int width, int height)
{
  WBitmapCreate(bitmap_, width, height);
  IGrSelect(TargetBitmap, bitmap_);
}

void PlotWindow::PutFrameChoices()
{
  WDialogPutCheckBox(ID_LOG_Y, choices_.logY);
  WDialogPutCheckBox(ID_LOG_X, choices_.logX);
  WDialogPutOption(ID_PLOT_STYLE, choices_.style);
}

void PlotWindow::DrawPlot()
{
  // Scale types are set before the range rules and units, so a changed "Log" box takes effect on
  // this drawing.
  KitPlotScaleTypes(choices_.logX ? "LOG" : "LIN", choices_.logY ? "LOG" : "LIN");
  ApplyRangeRules();
  const int sets = SetCount();
  KitPlotNew(output::PlotTypeOf(choices_.style), sets, PointCount());
  KitPlotArea(PLOT_AREA[0], PLOT_AREA[1], PLOT_AREA[2], PLOT_AREA[3]);
  KitPlotOptions("P");
  KitPlotClear();
  KitPlotUnits(range_.x1, range_.y1, range_.x2, range_.y2);
  KitPlotFrame();
  if (spec_.axisLines)
    KitPlotAxisLines(0, 0);
  KitPlotAxisBottom("TN");
  KitPlotAxisTop("T");
  KitPlotAxisLeft("TN");
  KitPlotAxisRight("T");
  for (int n = 1; n <= sets; ++n) {
    FillSet(n, x_, y_);
    const output::SetStyleCalls style = output::StyleCallsOf(choices_.style, n);
    if (style.setMarker)
      KitPlotSetMarker(n, style.marker);
    KitPlotSetStyle(n,
                    style.codes[0],
                    style.codes[1],
                    style.codes[2],
                    style.lineColour,
                    style.markerColour);
    if (style.markersOnly)
      KitPlotMarkers(x_, y_);
    else
      KitPlotLines(x_, y_);
    DrawSetExtras(n);
  }
  const std::vector<std::string> names = SetNames();
  KitPlotLegend(names, "H");
  // The picture field receives the finished bitmap, then the bitmap is selected again so the next
  // drawing goes into it.
  IGrSelect(TargetPictureField, ID_PLOT_PICTURE);
  WBitmapPut(bitmap_, 0, 0);
  IGrSelect(TargetBitmap, bitmap_);
}

bool PlotWindow::RereadMainList(bool (*readList)())
{
  WDialogSelect(MAIN_DIALOG);
  const bool changed = readList();
  // The plot dialog is selected again so the frame's later dialog calls reach its own controls.
  WDialogSelect(spec_.dialogId);
  return changed;
}

void PlotWindow::Zoom(int button)
{
  const struct
  {
    int button;
    output::ZoomStep step;
    bool x;
  } buttons[] = {
    { ID_ZOOM_Y_IN, output::ZoomStep::NarrowY, false },
    { ID_ZOOM_Y_OUT, output::ZoomStep::WidenY, false },
    { ID_ZOOM_X_IN, output::ZoomStep::NarrowX, true },
    { ID_ZOOM_X_OUT, output::ZoomStep::WidenX, true },
  };
  // Buttons outside the table, such as Copy, leave range_ unchanged; the log flag of the zoomed
  // axis goes with the step.
  for (const auto& b : buttons)
    if (b.button == button)
      output::ZoomPlotRange(range_, spec_.zoom, b.step, (b.x ? choices_.logX : choices_.logY) != 0);
}

bool PlotWindow::HandleEvent(int type, int window, int value1, int value2)
{
  switch (type) {
    case EventPushButton:
      // OK ends the loop; Copy puts the bitmap on the clipboard and still passes through Zoom and
      // a redraw.
      if (value1 == ID_PLOT_OK)
        return false;
      if (value1 == ID_PLOT_COPY)
        WClipboardPutBitmap(bitmap_);
      Zoom(value1);
      DrawPlot();
      return true;
    case EventCloseRequest:
      // Only a close request for this window ends it; those of other windows at most redraw.
      if (window == window_)
        return false;
      if (!spec_.quiet)
        DrawPlot();
      return true;
    case EventResize:
      // The replacement bitmap takes the size in value1 and value2 as it stands, without the
      // height factor applied at opening.
      WBitmapDestroy(bitmap_);
      NewBitmap(value1, value2);
      DrawPlot();
      return true;
    case EventFieldChanged:
      if (value1 == ID_LOG_Y || value1 == ID_LOG_X) {
        choices_.logY = WDialogGetCheckBox(ID_LOG_Y);
        choices_.logX = WDialogGetCheckBox(ID_LOG_X);
        DrawPlot();
      } else if (value1 == ID_PLOT_STYLE) {
        choices_.style = WDialogGetMenu(ID_PLOT_STYLE);
        DrawPlot();
      } else if (!HandleOwnField(value1)) {
        // Any other field is treated as one of the main dialog's lists; the data is recomputed
        // only when a selection flag changed.
        if (RereadMainSelection()) {
          FullRecompute();
          DrawPlot();
        } else if (!spec_.quiet) {
          DrawPlot();
        }
      }
      return true;
    case EventExpose:
      DrawPlot();
      return true;
    default:
      // Frame clicks and every other event.
      if (!spec_.quiet)
        DrawPlot();
      return true;
  }
}

} // namespace zolt::output
