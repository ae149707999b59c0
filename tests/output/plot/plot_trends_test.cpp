// The trends plot window: its controls at opening, the error bars of every set, the events it
// takes without drawing, the flags kept from the opening, and the error-bar factor.
#include "output/plot_trends.h"

#include <gtest/gtest.h>

#include "kit/graphics.h"
#include "kit/kit.h"
#include "kit/kit_model.h"
#include "kit/kit_script.h"
#include "output/plot_frame.h"
#include "plot_support.h"
#include "tables/run_tables.h"

namespace zolt::output {
namespace {

namespace script = kit::script;
using testing::Drawings;
using testing::LastDrawing;
using testing::LastUnits;
using testing::Named;
using testing::Names;
using Strings = std::vector<std::string>;

constexpr int DIALOG = TRENDS_PLOT_DIALOG;

//! Runs 1..n at 10, 20, ... Td, mean energy i eV +- 0.1 eV, temperatures and mobilities of
//! run i, temporal growth with bulk results.
void MakeTrendRuns(int n)
{
  testing::MakeRuns(n);
  for (int i = 1; i <= n; ++i) {
    double* c = tables::runTable[i];
    for (int col = 1; col <= tables::CONDITION_COUNT; ++col)
      c[col] = 0;
    c[tables::COL_ELECTRIC_FIELD_N] = 10.0 * i;
    c[tables::COL_GROWTH_MODEL] = 1;
    double* r = tables::resultTable[i];
    for (int q = 1; q <= tables::RESULT_COLUMNS; ++q)
      r[q] = 0;
    r[1] = i;
    r[61] = 0.1;
    for (const int q : { 5, 6, 7 })
      r[q] = 0.5 * i;
    r[11] = r[17] = 1e24 * i;
    r[29] = 1e23;
  }
}

void RunWindow()
{
  EXPECT_TRUE(script::Run([] { PlotTrends(); }));
}

class TrendsWindowTest : public testing::PlotWindowTest
{
protected:
  void SetUp() override
  {
    PlotWindowTest::SetUp();
    ResetTrendChoices();
  }
};

TEST_F(TrendsWindowTest, OpensWithItsChoicesAndDrawsEachSetWithErrorBars)
{
  MakeTrendRuns(3);
  testing::SelectRuns({ 1, 2, 3 });
  script::Check([] {
    EXPECT_EQ(script::WindowTitleOf(1), "Plot trends");
    EXPECT_EQ(script::Option(DIALOG, ID_TREND_GROUP), 1);
    EXPECT_EQ(script::Option(DIALOG, ID_TREND_AXIS), 1);
    EXPECT_EQ(script::Option(DIALOG, ID_PLOT_STYLE), 3);
    EXPECT_EQ(script::Checked(DIALOG, ID_LOG_X), 0);
    EXPECT_EQ(script::Checked(DIALOG, ID_LOG_Y), 0);
    EXPECT_EQ(script::Text(DIALOG, ID_ERROR_BAR_FACTOR), "3");
    const kit::Window& w = kit::TheModel().windows.at(1);
    EXPECT_EQ(testing::Calls("WBitmapCreate").at(0).numbers[2],
              static_cast<int>(float(w.height) * 0.85f));

    const std::vector<kit::GraphicsCall> d = LastDrawing();
    EXPECT_TRUE(Named(d, "KitPlotAxisLines").empty());
    EXPECT_EQ(Named(d, "KitPlotNew").at(0).numbers, (std::vector<double>{ 6, 3, 3 }));
    const Strings names = Names(d);
    const auto first = std::find(names.begin(), names.end(), "KitPlotSetMarker");
    ASSERT_NE(first, names.end());
    EXPECT_EQ(Strings(first, first + 6),
              (Strings{ "KitPlotSetMarker", "KitPlotSetStyle", "KitPlotLines", "IGrColourN",
                        "KitPlotErrorBars", "IGrColourN" }));
    const std::vector<kit::GraphicsCall> colours = Named(d, "IGrColourN");
    EXPECT_EQ(colours[2].numbers[0], 110); // set 2
    EXPECT_EQ(colours[3].numbers[0], 223);
    const kit::GraphicsCall bars = Named(d, "KitPlotErrorBars").at(0);
    EXPECT_EQ(bars.arrays[0], (std::vector<float>{ 10, 20, 30 })); // vertical bars
    EXPECT_EQ(bars.arrays[2], bars.arrays[0]);
    EXPECT_FLOAT_EQ(bars.arrays[1][1], 2.0f - 0.3f);
    EXPECT_FLOAT_EQ(bars.arrays[3][1], 2.0f + 0.3f);
    EXPECT_EQ(Named(d, "KitPlotLegend").at(0).texts, (Strings{ "H", "Total", "kT L", "kT T" }));
    // Linear axes: X from the smallest E/N, Y from 0 to the highest bar end.
    EXPECT_EQ(LastUnits(), (output::PlotRange{ 10, 0, 30, 3.3f }));
  });
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();
  EXPECT_FALSE(script::WindowIsOpen(1));
  EXPECT_EQ(script::CurrentDialog(), MAIN_DIALOG);
}

TEST_F(TrendsWindowTest, QuietEventsAndFlagsKeptFromTheOpening)
{
  MakeTrendRuns(3);
  tables::runTable[3][tables::COL_ANGULAR_FREQUENCY_N] = 1e-15; // an AC run, not selected yet
  testing::SelectRuns({ 1, 2 });
  script::Choose(DIALOG, ID_TREND_GROUP, 2); // mobility
  int drawings = 0;
  script::Check([&] {
    EXPECT_EQ(Named(LastDrawing(), "KitPlotLegend").at(0).texts, (Strings{ "H", "Flux", "Bulk" }));
    drawings = Drawings();
  });
  script::Close(0);
  script::FrameMouseDown(1);
  script::Post({ kit::EventMenuSelect, 1, 5, 0 });
  script::Select(MAIN_DIALOG, MAIN_RUN_LIST, { 1, 2 }); // the same runs
  script::Check([&] { EXPECT_EQ(Drawings(), drawings); });
  script::Post({ kit::EventExpose, 1, 0, 0 });
  script::Check([&] { EXPECT_EQ(Drawings(), drawings + 1); });
  // Selecting the AC run recomputes the points, still with the DC sets.
  script::Select(MAIN_DIALOG, MAIN_RUN_LIST, { 1, 2, 3 });
  script::Check([&] {
    EXPECT_EQ(Drawings(), drawings + 2);
    const std::vector<kit::GraphicsCall> d = LastDrawing();
    EXPECT_EQ(Named(d, "KitPlotLegend").at(0).texts, (Strings{ "H", "Flux", "Bulk" }));
    EXPECT_EQ(Named(d, "KitPlotNew").at(0).numbers[2], 3);
  });
  script::Close(1);
  RunWindow();
}

TEST_F(TrendsWindowTest, ErrorBarFactorDrawsWithoutNewExtents)
{
  MakeTrendRuns(2);
  testing::SelectRuns({ 1, 2 });
  script::Choose(DIALOG, ID_TREND_AXIS, 2); // mean energy: slanted bars
  output::PlotRange before;
  script::Check([&] {
    before = LastUnits();
    EXPECT_FLOAT_EQ(before.x1, 1.0f - 0.3f);
  });
  script::Type(DIALOG, ID_ERROR_BAR_FACTOR, "0");
  script::Check([&] {
    EXPECT_EQ(LastUnits(), before); // the extents of the factor 3
    const kit::GraphicsCall bars = Named(LastDrawing(), "KitPlotErrorBars").at(0);
    EXPECT_EQ(bars.arrays[0], bars.arrays[2]);
    EXPECT_EQ(bars.arrays[1], bars.arrays[3]);
  });
  // An emptied field keeps the factor; a new group recomputes with it.
  script::Type(DIALOG, ID_ERROR_BAR_FACTOR, "");
  script::Choose(DIALOG, ID_TREND_AXIS, 3); // run number
  script::Check([] {
    EXPECT_EQ(LastUnits().x1, 1.0f);
    EXPECT_EQ(LastUnits().y2, 2.0f);
    const kit::GraphicsCall bars = Named(LastDrawing(), "KitPlotErrorBars").at(0);
    EXPECT_EQ(bars.arrays[1], bars.arrays[3]);
    EXPECT_EQ(Named(LastDrawing(), "KitPlotLines").at(0).arrays[0], (std::vector<float>{ 1, 2 }));
  });
  script::Click(DIALOG, ID_PLOT_OK);
  RunWindow();
}

} // namespace
} // namespace zolt::output
