// The distribution plot window through the frame's event loop: what each event draws, and what
// the window leaves behind.
#include "output/plot_distributions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "kit/graphics.h"
#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/kit_script.h"
#include "output/plot_data/plot_range.h"
#include "output/plot_frame.h"
#include "plot_support.h"
#include "tables/run_tables.h"

namespace zolt::output {
namespace {

namespace script = kit::script;
using testing::Calls;
using testing::LastDrawing;
using testing::LastUnits;
using testing::MakeRuns;
using testing::Named;
using testing::Names;
using testing::SelectRuns;
using Strings = std::vector<std::string>;

// Every script step and check in this file targets the distribution plot dialog.
constexpr int DIALOG = DISTRIBUTION_PLOT_DIALOG;

//! Run i's EDF bin j at 0.1 j eV with F0 = i / j (F1..F3 smaller), and its VDF bin j at
//! (j - n) 1000 m/s with L = T = X = i, for n intervals.
void WriteDistributions(int i, int n)
{
  // Bins are 1-based and column 1 holds the energy, columns 2..5 F0..F3. With n = 10 and runs 1
  // and 3, the first test expects energies up to 0.9 and F0 from 1/9 (run 1, bin 9) to 3 (run 3,
  // bin 1), so bin 10 never enters the range.
  for (int j = 1; j <= n; ++j) {
    tables::edfTable[i][j][1] = 0.1 * j;
    for (int c = 2; c <= 5; ++c)
      tables::edfTable[i][j][c] = double(i) / j / (c - 1);
  }
  // The VDF has twice as many bins, centred on zero velocity: n = 10 gives -9000 to 10000 m/s. Its
  // L, T and X columns all hold i, so a point of value 1.0 belongs to run 1.
  for (int j = 1; j <= 2 * n; ++j) {
    tables::vdfTable[i][j][1] = (j - n) * 1000.0;
    for (int c = 2; c <= 4; ++c)
      tables::vdfTable[i][j][c] = i;
  }
}

void RunWindow()
{
  // Queued clicks and Check lambdas run inside this call, while the window is open. That is why
  // each test queues its steps first and calls RunWindow last.
  EXPECT_TRUE(script::Run([] { PlotDistributions(); }));
}

// The base fixture already opens the root window, starts recording and resets the remembered kind
// and style.
class DistributionWindowTest : public testing::PlotWindowTest
{};

TEST_F(DistributionWindowTest, OpensBesideTheMainWindowDrawsAndClosesClean)
{
  // Run 2 keeps its zeroed tables and stays unselected, so only runs 1 and 3 give sets.
  MakeRuns(3, 10);
  WriteDistributions(1, 10);
  WriteDistributions(3, 10);
  SelectRuns({ 1, 3 });
  // The bitmap id is read inside the check so it can be tested again after the window has closed
  // and freed it.
  int bitmap = 0;
  script::Check([&] {
    const kit::Window& w = kit::TheModel().windows.at(1);
    EXPECT_EQ(w.x, 100 + (2 * kit::HeadlessPixelsX(270)) / 3);
    EXPECT_EQ(w.y, 100);
    EXPECT_EQ(w.flags, PLOT_WINDOW_FLAGS);
    EXPECT_EQ(script::WindowTitleOf(1), "Plot EDF (eV-3/2)  vs  Energy (eV)");
    const kit::GraphicsCall create = Calls("WBitmapCreate").at(0);
    bitmap = static_cast<int>(create.numbers[0]);
    EXPECT_EQ(create.numbers[1], w.width);
    // The bitmap is as wide as the window and takes 93% of its height, truncated to an int.
    EXPECT_EQ(create.numbers[2], static_cast<int>(float(w.height) * 0.93f));
    EXPECT_EQ(Calls("WGrTextFont").at(0).numbers, (std::vector<double>{ 102, 0.015f, 0.04f }));
    EXPECT_EQ(Calls("KitPlotExponentScale").at(0).numbers, (std::vector<double>{ 0.9f }));
    EXPECT_TRUE(script::EventEnabled(kit::EventFieldChanged));
    EXPECT_TRUE(script::EventEnabled(kit::EventFrameMouseDown));
    EXPECT_EQ(script::Option(DIALOG, ID_DISTRIBUTION_KIND), 1);
    EXPECT_EQ(script::Option(DIALOG, ID_PLOT_STYLE), 2);
    EXPECT_EQ(script::Checked(DIALOG, ID_LOG_Y), 1);
    EXPECT_EQ(script::Checked(DIALOG, ID_LOG_X), 0);

    // LastDrawing starts at the last KitPlotScaleTypes, so d holds exactly one full redraw.
    const std::vector<kit::GraphicsCall> d = LastDrawing();
    // There is one KitPlotSetStyle/KitPlotLines pair per selected run, then the legend. The bitmap
    // is then put into the picture field, and the bitmap is selected again as the target.
    EXPECT_EQ(Names(d),
              (Strings{ "KitPlotScaleTypes", "KitPlotNew",        "KitPlotArea",
                        "KitPlotOptions",    "KitPlotClear",      "KitPlotUnits",
                        "KitPlotFrame",      "KitPlotAxisLines",  "KitPlotAxisBottom",
                        "KitPlotAxisTop",    "KitPlotAxisLeft",   "KitPlotAxisRight",
                        "KitPlotSetStyle",   "KitPlotLines",      "KitPlotSetStyle",
                        "KitPlotLines",      "KitPlotLegend",     "IGrSelect",
                        "WBitmapPut",        "IGrSelect" }));
    EXPECT_EQ(d[0].texts, (Strings{ "LIN", "LOG" }));
    // Two sets of nine points each, one for every counted bin.
    EXPECT_EQ(d[1].numbers, (std::vector<double>{ 6, 2, 9 }));
    EXPECT_EQ(d[2].numbers, (std::vector<double>{ 0.2f, 0.15f, 0.8f, 0.9f }));
    EXPECT_EQ(d[3].texts, (Strings{ "P" }));
    // EDF: energy from 0 (linear), F0 from its smallest counted value to its largest (log).
    EXPECT_EQ(LastUnits(), (output::PlotRange{ 0, float(1.0 / 9), float(0.9), 3 }));
    EXPECT_EQ(d[7].numbers, (std::vector<double>{ 0, 0 }));
    EXPECT_EQ(d[8].texts, (Strings{ "TN" }));
    EXPECT_EQ(d[9].texts, (Strings{ "T" }));
    // numbers[4] and [5] give the set's colour: 40 for the first set and 110 for the second.
    EXPECT_EQ(d[12].numbers, (std::vector<double>{ 1, 0, 0, 0, 40, 40 }));
    EXPECT_EQ(d[14].numbers, (std::vector<double>{ 2, 0, 0, 0, 110, 110 }));
    // arrays[1] holds the Y values, and run 3's F0 at bin 1 is 3 / 1.
    EXPECT_EQ(d[15].arrays.at(1).at(0), 3.0f); // run 3's F0 at bin 1
    EXPECT_EQ(d[16].texts, (Strings{ "H", "R1", "R3" }));
    EXPECT_EQ(d[17].numbers, (std::vector<double>{ kit::TargetPictureField, ID_PLOT_PICTURE }));
    EXPECT_EQ(d[18].numbers, (std::vector<double>{ double(bitmap), 0, 0, 0 }));
    EXPECT_EQ(d[19].numbers, (std::vector<double>{ kit::TargetBitmap, double(bitmap) }));
    // The picture field shows the drawing.
    const QImage* picture = kit::PictureImage(DIALOG, ID_PLOT_PICTURE);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(*picture, *kit::BitmapImage(bitmap));
  });
  // OK is queued before the loop runs, so the check above sees the open window first.
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();
  // Closing undoes the opening: the window, dialog and bitmap are gone, both events are disabled,
  // and the main dialog is current again.
  EXPECT_FALSE(script::WindowIsOpen(1));
  EXPECT_FALSE(script::DialogLoaded(DIALOG));
  EXPECT_EQ(kit::BitmapImage(bitmap), nullptr);
  EXPECT_FALSE(script::EventEnabled(kit::EventFieldChanged));
  EXPECT_FALSE(script::EventEnabled(kit::EventFrameMouseDown));
  EXPECT_EQ(script::CurrentDialog(), MAIN_DIALOG);
}

TEST_F(DistributionWindowTest, WithoutSelectedRunsShowsFrameAndAxesOnly)
{
  MakeRuns(2, 10);
  WriteDistributions(1, 10);
  script::Check([] {
    const std::vector<kit::GraphicsCall> d = LastDrawing();
    // No selection means zero sets and zero points, though the frame and axes are still drawn. The
    // legend keeps only its "H" entry.
    EXPECT_EQ(Named(d, "KitPlotNew").at(0).numbers, (std::vector<double>{ 6, 0, 0 }));
    EXPECT_TRUE(Named(d, "KitPlotLines").empty());
    EXPECT_EQ(Named(d, "KitPlotAxisLeft").size(), 1u);
    EXPECT_EQ(Named(d, "KitPlotLegend").at(0).texts, (Strings{ "H" }));
  });
  // A close request on window 1 ends the loop just as OK does.
  script::Close(1);
  RunWindow();
}

TEST_F(DistributionWindowTest, ZoomStopsAtTheDataAndLogarithmicYEndsAtItsMaximum)
{
  MakeRuns(1, 10);
  WriteDistributions(1, 10);
  SelectRuns({ 1 });
  // Log Y off first, so the zoom presses act on a linear axis.
  script::Tick(DIALOG, ID_LOG_Y, 0);
  for (int press = 0; press < 3; ++press)
    script::Click(DIALOG, ID_ZOOM_Y_OUT);
  // Three zoom-outs cannot lift y2 past the data: run 1's F0 peaks at 1 / 1.
  script::Check([] { EXPECT_EQ(LastUnits().y2, 1.0f); }); // F0 max of run 1
  script::Click(DIALOG, ID_ZOOM_Y_IN);
  script::Check([] {
    EXPECT_EQ(LastUnits().y1, 0.0f);
    // One zoom-in divides y2 by the zoom factor written here and drops y1 to 0.
    EXPECT_EQ(LastUnits().y2, float(1.0 / 1.2000000029802322));
    EXPECT_EQ(LastDrawing()[0].texts, (Strings{ "LIN", "LIN" }));
  });
  // Back on log Y, a zoom-in keeps y2 at the maximum and raises y1 above the smallest F0, 1/9.
  script::Tick(DIALOG, ID_LOG_Y, 1);
  script::Click(DIALOG, ID_ZOOM_Y_IN);
  script::Check([] {
    EXPECT_EQ(LastUnits().y2, 1.0f);
    EXPECT_GT(LastUnits().y1, float(1.0 / 9));
  });
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();
}

TEST_F(DistributionWindowTest, KindAndStyleChangesAreKeptForTheNextOpening)
{
  MakeRuns(2, 10);
  WriteDistributions(1, 10);
  WriteDistributions(2, 10);
  // The selection is given as 2, 1, yet run 1 is drawn first, so sets follow run order.
  SelectRuns({ 2, 1 });
  script::Choose(DIALOG, ID_DISTRIBUTION_KIND, 6); // "VDF - LTX"
  script::Check([] {
    EXPECT_EQ(script::WindowTitleOf(1), "Plot VDF (s/m)  vs  Velocity (m/s)");
    const std::vector<kit::GraphicsCall> d = LastDrawing();
    EXPECT_EQ(Named(d, "KitPlotLegend").at(0).texts, (Strings{ "H", "L", "T", "X" }));
    // This kind draws three sets (L, T, X) of 18 points each out of 20 bins, and their values of
    // 1.0 show they are run 1's.
    EXPECT_EQ(Named(d, "KitPlotNew").at(0).numbers, (std::vector<double>{ 6, 3, 18 }));
    EXPECT_EQ(LastUnits().x1, -9000.0f);
    EXPECT_EQ(LastUnits().x2, 9000.0f);
    EXPECT_EQ(Named(d, "KitPlotLines").at(0).arrays.at(1).at(0), 1.0f); // run 1, the first
  });
  script::Choose(DIALOG, ID_PLOT_STYLE, 1); // "Dots"
  script::Check([] {
    const std::vector<kit::GraphicsCall> d = LastDrawing();
    // The first KitPlotNew number follows the style: 6 for lines and 7 for dots.
    EXPECT_EQ(Named(d, "KitPlotNew").at(0).numbers[0], 7);
    EXPECT_EQ(Named(d, "KitPlotSetStyle").at(2).numbers,
              (std::vector<double>{ 3, 14, 3, 0, 0, 170 }));
    EXPECT_EQ(Named(d, "KitPlotMarkers").size(), 3u);
    EXPECT_TRUE(Named(d, "KitPlotLines").empty());
  });
  script::Choose(DIALOG, ID_PLOT_STYLE, 3); // "Line & dots"
  script::Check([] {
    const std::vector<kit::GraphicsCall> d = LastDrawing();
    // With line and dots, a KitPlotSetMarker comes before the first set's KitPlotSetStyle.
    EXPECT_EQ(Names(d)[12], "KitPlotSetMarker");
    EXPECT_EQ(Named(d, "KitPlotSetMarker").at(0).numbers, (std::vector<double>{ 1, 14 }));
    EXPECT_EQ(Named(d, "KitPlotSetStyle").at(0).numbers,
              (std::vector<double>{ 1, 0, 3, 0, 40, 40 }));
  });
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();

  // Reopening shows the kind and style chosen before closing, since the reset runs only in the
  // fixture's SetUp.
  script::Check([] {
    EXPECT_EQ(script::WindowTitleOf(1), "Plot VDF (s/m)  vs  Velocity (m/s)");
    EXPECT_EQ(script::Option(DIALOG, ID_DISTRIBUTION_KIND), 6);
    EXPECT_EQ(script::Option(DIALOG, ID_PLOT_STYLE), 3);
  });
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();
}

TEST_F(DistributionWindowTest, ColoursWrapAfterTenSets)
{
  // Eleven runs give eleven sets, one more than the colour cycle.
  MakeRuns(11, 10);
  std::vector<int> all;
  for (int i = 1; i <= 11; ++i) {
    WriteDistributions(i, 10);
    all.push_back(i);
  }
  SelectRuns(all);
  script::Check([] {
    const std::vector<kit::GraphicsCall> styles = Named(LastDrawing(), "KitPlotSetStyle");
    ASSERT_EQ(styles.size(), 11u);
    // Sets 1 and 10 get colours 40 and 220, and set 11 wraps back to 40.
    EXPECT_EQ(styles[0].numbers[4], 40);
    EXPECT_EQ(styles[9].numbers[4], 220);
    EXPECT_EQ(styles[10].numbers[4], 40);
  });
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();
}

TEST_F(DistributionWindowTest, ResizeMakesABitmapOfTheNewClientSize)
{
  MakeRuns(1, 10);
  WriteDistributions(1, 10);
  SelectRuns({ 1 });
  // A resize creates a second bitmap of the new client size and destroys the first.
  script::Resize(1, 800, 500);
  script::Check([] {
    const std::vector<kit::GraphicsCall> created = Calls("WBitmapCreate");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1].numbers[1], 800);
    EXPECT_EQ(created[1].numbers[2], 500);
    EXPECT_EQ(Calls("WBitmapDestroy").at(0).numbers[0], created[0].numbers[0]);
    const QImage* picture = kit::PictureImage(DIALOG, ID_PLOT_PICTURE);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(800, 500));
  });
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();
}

TEST_F(DistributionWindowTest, CopyPutsTheBitmapOnTheClipboardThenDraws)
{
  MakeRuns(1, 10);
  WriteDistributions(1, 10);
  SelectRuns({ 1 });
  int drawings = 0;
  script::Check([&] { drawings = testing::Drawings(); });
  // Copy puts the existing bitmap on the clipboard and causes exactly one more drawing.
  script::Click(DIALOG, ID_PLOT_COPY);
  script::Check([&] {
    const std::vector<kit::GraphicsCall> copies = Calls("WClipboardPutBitmap");
    ASSERT_EQ(copies.size(), 1u);
    const int bitmap = static_cast<int>(copies[0].numbers[0]);
    EXPECT_EQ(bitmap, static_cast<int>(Calls("WBitmapCreate").at(0).numbers[0]));
    EXPECT_EQ(testing::Drawings(), drawings + 1);
    const QImage copied = QGuiApplication::clipboard()->image();
    // The system clipboard receives an image of the bitmap's size.
    EXPECT_EQ(copied.size(), kit::BitmapImage(bitmap)->size());
  });
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();
}

TEST_F(DistributionWindowTest, FollowsTheMainRunList)
{
  MakeRuns(3, 10);
  for (int i = 1; i <= 3; ++i)
    WriteDistributions(i, 10);
  SelectRuns({ 1 });
  // The zoom sets a range that reselecting the same run must keep.
  script::Click(DIALOG, ID_ZOOM_X_IN);
  output::PlotRange zoomed;
  script::Check([&] { zoomed = LastUnits(); });
  // The same run clicked again: drawn again with the zoomed range.
  script::Select(MAIN_DIALOG, MAIN_RUN_LIST, { 1 });
  script::Check([&] {
    EXPECT_EQ(LastUnits(), zoomed);
    EXPECT_EQ(Named(LastDrawing(), "KitPlotLegend").at(0).texts, (Strings{ "H", "R1" }));
    // A click in the main run list leaves the plot dialog current.
    EXPECT_EQ(script::CurrentDialog(), DIALOG);
  });
  // Other runs: recomputed, with the range of the new data.
  script::Select(MAIN_DIALOG, MAIN_RUN_LIST, { 2, 3 });
  script::Check([&] {
    EXPECT_EQ(Named(LastDrawing(), "KitPlotLegend").at(0).texts, (Strings{ "H", "R2", "R3" }));
    // The new data sets the range again: energies to 0.9 and F0 up to run 3's 3.0 at bin 1.
    EXPECT_EQ(LastUnits().x2, float(0.9));
    EXPECT_EQ(LastUnits().y2, 3.0f);
    // The window writes the list's new selection back into runSelection.
    EXPECT_EQ(tables::runSelection[1], 0);
    EXPECT_EQ(tables::runSelection[3], 1);
  });
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();
}

TEST_F(DistributionWindowTest, OtherEventsDrawAgainAndOnlyItsOwnCloseRequestCloses)
{
  MakeRuns(1, 10);
  WriteDistributions(1, 10);
  SelectRuns({ 1 });
  int drawings = 0;
  script::Check([&] { drawings = testing::Drawings(); });
  // Each of the four events (main close request, frame click, expose, menu select) causes one
  // redraw, and none of them closes window 1.
  script::Close(0);           // the main window's close request is consumed
  script::FrameMouseDown(1);
  script::Post({ kit::EventExpose, 1, 0, 0 });
  script::Post({ kit::EventMenuSelect, 1, 5, 0 });
  script::Check([&] {
    EXPECT_EQ(testing::Drawings(), drawings + 4);
    EXPECT_TRUE(script::WindowIsOpen(1));
  });
  script::Close(1);
  RunWindow();
  EXPECT_FALSE(script::WindowIsOpen(1));
  // Closing the plot window leaves the root window open.
  EXPECT_TRUE(script::WindowIsOpen(0));
}

} // namespace
} // namespace zolt::output
