// The cross-section plot window: dialog 109 without its kind combo, log-log with lines and
// dots, the cross-section zoom column, and the collision list it follows.
#include "output/plot_cross_sections.h"

#include <cmath>

#include <gtest/gtest.h>

#include "kit/graphics.h"
#include "kit/kit.h"
#include "kit/kit_script.h"
#include "output/plot_distributions.h"
#include "output/plot_frame.h"
#include "plot_support.h"
#include "tables/collision_tables.h"

namespace zolt::output {
namespace {

namespace script = kit::script;
using testing::LastDrawing;
using testing::LastUnits;
using testing::Named;
using Strings = std::vector<std::string>;

constexpr int DIALOG = DISTRIBUTION_PLOT_DIALOG;

//! Process p with a table of `n` points at 1, 2, ... eV and cross sections 1e-20 times energy.
void WriteTable(int p, int n)
{
  tables::CollisionRecord& c = tables::collisions[p];
  c.tablePointCount = n;
  for (int j = 1; j <= n; ++j) {
    c.tableEnergy[j] = j;
    c.tableCrossSection[j] = 1e-20 * j;
  }
}

class CrossSectionWindowTest : public testing::PlotWindowTest
{
protected:
  void SetUp() override
  {
    PlotWindowTest::SetUp();
    ResetCrossSectionChoices();
  }
};

TEST_F(CrossSectionWindowTest, TablesAndAnalyticFormOnLogarithmicAxes)
{
  testing::MakeProcesses(3);
  WriteTable(1, 5);
  WriteTable(3, 2);
  tables::CollisionRecord& analytic = tables::collisions[3];
  analytic.analyticFlag = 1;
  analytic.analyticCoefficients[0] = 1e-20;
  analytic.analyticCoefficients[1] = 0;
  analytic.analyticCoefficients[2] = 1e-17;
  testing::SelectProcesses({ 1, 3 });
  script::Check([] {
    EXPECT_EQ(script::WindowTitleOf(1), "Plot Cross section (m2) vs Energy (eV)");
    EXPECT_EQ(script::DialogCaption(DIALOG), "Cross section (m2)  vs  Energy (eV)");
    EXPECT_TRUE(script::Hidden(DIALOG, ID_DISTRIBUTION_KIND));
    EXPECT_EQ(script::Option(DIALOG, ID_PLOT_STYLE), 3);
    EXPECT_EQ(script::Checked(DIALOG, ID_LOG_X), 1);
    EXPECT_EQ(script::Checked(DIALOG, ID_LOG_Y), 1);
    const std::vector<kit::GraphicsCall> d = LastDrawing();
    EXPECT_EQ(d[0].texts, (Strings{ "LOG", "LOG" }));
    EXPECT_TRUE(Named(d, "KitPlotAxisLines").empty());
    EXPECT_EQ(Named(d, "KitPlotNew").at(0).numbers, (std::vector<double>{ 6, 2, 1000 }));
    EXPECT_EQ(Named(d, "KitPlotSetMarker").size(), 2u);
    EXPECT_EQ(Named(d, "KitPlotLegend").at(0).texts, (Strings{ "H", "C1", "C3" }));
    // From 0.0001 eV (the analytic form) to 10000 eV; cross sections down to the smallest
    // positive value.
    EXPECT_EQ(LastUnits(), (output::PlotRange{ 1e-4f, 1e-20f, 10000, 5e-20f }));
    const std::vector<kit::GraphicsCall> lines = Named(d, "KitPlotLines");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].arrays[0][5], 20000.0f); // filler points at twice the upper end
    EXPECT_EQ(lines[1].arrays[0][0], 1e-4f);
  });
  // "X-" on the logarithmic X axis cannot pass the analytic form's 0.0001 eV; "Y+" moves the
  // lower end by the cube root.
  script::Click(DIALOG, ID_ZOOM_X_OUT);
  script::Click(DIALOG, ID_ZOOM_Y_IN);
  script::Check([] {
    EXPECT_EQ(LastUnits().x1, 1e-4f);
    EXPECT_EQ(LastUnits().y1, 1e-20f * std::cbrt(5e-20f / 1e-20f));
    EXPECT_EQ(LastUnits().y2, 5e-20f);
  });
  // Linear axes start at 0.
  script::Tick(DIALOG, ID_LOG_X, 0);
  script::Tick(DIALOG, ID_LOG_Y, 0);
  script::Check([] {
    EXPECT_EQ(LastUnits().x1, 0.0f);
    EXPECT_EQ(LastUnits().y1, 0.0f);
  });
  script::Click(DIALOG, ID_PLOT_OK);
  EXPECT_TRUE(script::Run([] { PlotCrossSections(); }));
}

TEST_F(CrossSectionWindowTest, FollowsTheCollisionList)
{
  testing::MakeProcesses(3);
  WriteTable(1, 5);
  WriteTable(2, 8);
  WriteTable(3, 3);
  script::Check([] {
    EXPECT_TRUE(Named(LastDrawing(), "KitPlotLines").empty());
    EXPECT_EQ(Named(LastDrawing(), "KitPlotLegend").at(0).texts, (Strings{ "H" }));
  });
  script::Select(MAIN_DIALOG, MAIN_COLLISION_LIST, { 2, 3 });
  script::Check([] {
    EXPECT_EQ(tables::collisions[2].collisionSelected, 1);
    EXPECT_EQ(Named(LastDrawing(), "KitPlotLegend").at(0).texts, (Strings{ "H", "C2", "C3" }));
    EXPECT_EQ(Named(LastDrawing(), "KitPlotNew").at(0).numbers[2], 8);
  });
  script::Click(DIALOG, ID_PLOT_OK);
  EXPECT_TRUE(script::Run([] { PlotCrossSections(); }));
}

TEST_F(CrossSectionWindowTest, ExampleGasesShowCurvesOnLogarithmicAxes)
{
  // As a new user opens them: read by the program's reader, every process selected, the
  // window's first log-log drawing. A curve needs two points or more that the axes can show.
  const struct
  {
    const char* file;
    const char* species;
  } gases[] = { { "ramp_model.txt", "Ramp" }, { "constant_frequency_model.txt", "Maxwell" } };
  for (const auto& gas : gases) {
    SCOPED_TRACE(gas.file);
    ASSERT_TRUE(testing::LoadGas(testing::ExamplePath(gas.file), gas.species));
    std::vector<int> all;
    for (int p = 1; p <= tables::collisionCount; ++p)
      all.push_back(p);
    testing::SelectProcesses(all);
    script::Check([] {
      const output::PlotRange r = LastUnits();
      const std::vector<kit::GraphicsCall> lines = Named(LastDrawing(), "KitPlotLines");
      ASSERT_EQ(lines.size(), std::size_t(tables::collisionCount));
      for (const kit::GraphicsCall& set : lines) {
        int shown = 0;
        for (std::size_t k = 0; k < set.arrays[0].size(); ++k) {
          const float x = set.arrays[0][k], y = set.arrays[1][k];
          shown += x > 0 && y > 0 && x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
        }
        EXPECT_GT(shown, 1);
      }
    });
    script::Click(DIALOG, ID_PLOT_OK);
    EXPECT_TRUE(script::Run([] { PlotCrossSections(); }));
  }
}

} // namespace
} // namespace zolt::output
