// The distribution plot of a real argon run drawn offscreen: the curve lies inside the plot
// area, and nothing of its colour strays outside it but the legend's sample.
#include <algorithm>

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "kit/graphics.h"
#include "kit/kit_script.h"
#include "output/plot_distributions.h"
#include "output/plot_frame.h"
#include "plot_support.h"
#include "tables/run_tables.h"

namespace zolt::output {
namespace {

namespace script = kit::script;

//! Pixels of palette colour 40, (163, 0, 0), the first set's colour, also where antialiasing
//! blends it with the white background (more than about a third of it).
bool FirstSetColour(QRgb p)
{
  return qRed(p) - std::max(qGreen(p), qBlue(p)) > 60;
}

class PlotRenderTest : public testing::PlotWindowTest
{};

TEST_F(PlotRenderTest, ArgonEdfIsDrawnInsideThePlotArea)
{
  if (!testing::LoadArgon())
    GTEST_SKIP() << "argon cross sections not found";
  testing::SimulateRun(1, 100.0, 1);
  testing::MakeRuns(0);
  tables::runCount = 1;
  testing::SelectRuns({ 1 });
  script::Check([] {
    const QImage* image = kit::PictureImage(DISTRIBUTION_PLOT_DIALOG, ID_PLOT_PICTURE);
    ASSERT_NE(image, nullptr);
    // The plot area of the fractions 0.2, 0.15, 0.8, 0.9 (from the bottom left corner).
    const int left = int(0.2 * image->width()), right = int(0.8 * image->width());
    const int top = int(0.1 * image->height()), bottom = int(0.85 * image->height());
    int inside = 0, stray = 0, legend = 0;
    for (int y = 0; y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x) {
        if (!FirstSetColour(image->pixel(x, y)))
          continue;
        // The edges of the area may take a blended pixel of a clipped line.
        if (x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1)
          ++inside;
        else if (x > right + 2 && y >= top)
          ++legend;
        else
          ++stray;
      }
    // A curve across the area: at least a pixel per column over most of its width.
    EXPECT_GT(inside, (right - left) / 2);
    EXPECT_GT(legend, 0);
    EXPECT_EQ(stray, 0);
    // Log Y from the smallest positive F0 to the largest; energies from 0 on a linear axis.
    const output::PlotRange r = testing::LastUnits();
    EXPECT_EQ(r.x1, 0.0f);
    EXPECT_GT(r.x2, 10.0f);
    EXPECT_GT(r.y1, 0.0f);
    EXPECT_GT(r.y2, 0.01f);
  });
  script::Click(DISTRIBUTION_PLOT_DIALOG, ID_PLOT_OK);
  EXPECT_TRUE(script::Run([] { PlotDistributions(); }));
}

} // namespace
} // namespace zolt::output
