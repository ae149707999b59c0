//! \file The frame shared by the three plot windows: the child window beside the main window
//! with its off-screen bitmap, the drawing sequence, the event loop with the "Log" check
//! boxes, the style combo, the zoom buttons, "Copy" and "OK", and the live link to the main
//! dialog's lists.
#ifndef ZOLT_OUTPUT_PLOT_FRAME_H
#define ZOLT_OUTPUT_PLOT_FRAME_H

#include <string>
#include <vector>

#include "output/main_lists.h"
#include "output/plot_data/plot_range.h"

namespace zolt::output {

// ---- Identifiers -------------------------------------------------------------------------

constexpr int PLOT_WINDOW_FLAGS = 519; //!< system menu, minimise, maximise, always on top

//! Controls that the plot dialogs 108 and 109 share.
enum PlotControl : int
{
  ID_PLOT_OK = 1,
  ID_PLOT_PICTURE = 1057, //!< shows the bitmap
  ID_ZOOM_Y_IN = 1077,    //!< "Y+"
  ID_ZOOM_Y_OUT = 1088,   //!< "Y-"
  ID_LOG_Y = 1060,
  ID_ZOOM_X_IN = 1089,    //!< "X+"
  ID_ZOOM_X_OUT = 1091,   //!< "X-"
  ID_LOG_X = 1066,
  ID_PLOT_STYLE = 1046,
  ID_PLOT_COPY = 1029,
};

// ---- Types -------------------------------------------------------------------------------

//! The choices that every plot window keeps for the life of the process.
struct PlotChoices
{
  int style = 0; //!< output::PlotStyle
  int logX = 0;
  int logY = 0;
};

//! What a plot window is, beside its data.
struct PlotFrameSpec
{
  int dialogId = 0;
  const char* openTitle = "";
  float heightFactor = 1.0f; //!< bitmap height / client height at opening
  bool axisLines = false;    //!< lines through (0, 0)
  output::ZoomColumn zoom = output::ZoomColumn::Distribution;
  //! The trends window takes close requests of other windows, frame clicks, other events and
  //! an unchanged main selection without drawing again.
  bool quiet = false;
};

//! One plot window: the frame's steps, with the data of the window supplied by a subclass.
class PlotWindow
{
public:
  PlotWindow(const PlotFrameSpec& spec, PlotChoices& choices);
  virtual ~PlotWindow() = default;
  PlotWindow(const PlotWindow&) = delete;
  PlotWindow& operator=(const PlotWindow&) = delete;

  //! Opens the window, runs the window's opening, draws, and handles events until the window
  //! is closed; dialog 101 is the current dialog on return.
  void Run();

protected:
  // ---- What each window supplies ---------------------------------------------------------

  //! After the frame's opening: the window's own controls and its first recompute.
  virtual void Open() = 0;
  //! Reads the shared tables, rebuilds sets, names and extents, and resets range_.
  virtual void FullRecompute() = 0;
  //! The window's range rules on range_, before every drawing.
  virtual void ApplyRangeRules() = 0;
  virtual int SetCount() const = 0;
  virtual int PointCount() const = 0;
  //! The points of data set `set` (from 1).
  virtual void FillSet(int set, std::vector<float>& x, std::vector<float>& y) = 0;
  //! Drawn after the curve of a set (the trends window's error bars).
  virtual void DrawSetExtras(int /*set*/) {}
  virtual std::vector<std::string> SetNames() const = 0;
  //! A field-changed event of a control of the window's own (kind, group, axis, error-bar
  //! factor); false for any other field.
  virtual bool HandleOwnField(int /*field*/) { return false; }
  //! Re-reads the main list(s) the window follows; true when a flag changed.
  virtual bool RereadMainSelection() = 0;

  // ---- Frame services --------------------------------------------------------------------

  //! The whole drawing sequence into the bitmap, then the bitmap into the picture field.
  void DrawPlot();
  //! Puts the "Log" check boxes and the style into their controls.
  void PutFrameChoices();
  //! Selects dialog 101, reads one of its lists with `readList` (ReadRunListSelection or
  //! ReadCollisionListSelection), selects the plot dialog again and returns whether a flag
  //! changed.
  bool RereadMainList(bool (*readList)());

  const PlotFrameSpec spec_;
  PlotChoices& choices_;
  output::PlotRange range_;
  int window_ = 0;

private:
  void OpenPlotWindow();
  void ClosePlotWindow();
  void NewBitmap(int width, int height);
  void Zoom(int button);
  //! Handles one event; false when the window closes.
  bool HandleEvent(int type, int window, int value1, int value2);

  int bitmap_ = 0;
  std::vector<float> x_, y_;
};

} // namespace zolt::output

#endif
