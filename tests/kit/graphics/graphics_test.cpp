// The kit's bitmaps and plots: a bitmap reaches a picture field (model and widget), lines stay
// inside the plot area, and ranges no axis can show still give a drawing.
#include "kit/graphics/graphics.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/graphics/plot_graphics.h"
#include "kit/qt/qt_view.h"
#include "kit/resources.h"

namespace zolt::kit {
namespace {

const char* kPictureDialog = R"rc(
600 DIALOGEX 0, 0, 200, 120
BEGIN
    CONTROL         "", 6001, "Static", SS_BITMAP | SS_CENTERIMAGE, 0, 0, 200, 100
    PUSHBUTTON      "OK", 1, 150, 102, 40, 14
END
)rc";

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

//! Pixels of `image` whose red exceeds their green and blue by 60: the colour of palette
//! entry 30 (251, 0, 0), blends with white included.
int RedPixels(const QImage& image, const QRect& where)
{
  int n = 0;
  for (int y = where.top(); y <= where.bottom(); ++y)
    for (int x = where.left(); x <= where.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      n += qRed(p) - std::max(qGreen(p), qBlue(p)) > 60;
    }
  return n;
}

//! A plot of one red line set through `x`, `y` on a 200 x 150 bitmap; area 0.2..0.8 across,
//! 0.15..0.9 up, so the area spans pixels 40..160 and 15..127.
QImage DrawLine(const char* xType,
                const char* yType,
                float units[4],
                std::vector<float> x,
                std::vector<float> y)
{
  int bitmap = 0;
  WBitmapCreate(bitmap, 200, 150);
  IGrSelect(TargetBitmap, bitmap);
  KitPlotScaleTypes(xType, yType);
  KitPlotNew(PlotTypeLines, 1, static_cast<int>(x.size()));
  KitPlotArea(0.2f, 0.15f, 0.8f, 0.9f);
  KitPlotOptions("P");
  KitPlotClear();
  KitPlotUnits(units[0], units[1], units[2], units[3]);
  KitPlotFrame();
  KitPlotAxisBottom("TN");
  KitPlotAxisLeft("TN");
  KitPlotSetStyle(1, 0, STYLE_MARKERS_SHOWN, 0, 30, 30);
  KitPlotLines(x, y);
  const QImage image = *BitmapImage(bitmap);
  WBitmapDestroy(bitmap);
  return image;
}

class GraphicsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(RegisterDialogTemplates(kPictureDialog, "", error)) << error;
    KitInitialise();
  }
  void TearDown() override
  {
    StopGraphicsRecord();
    KitInitialise();
  }
};

TEST_F(GraphicsTest, BitmapReachesThePictureFieldAsACopy)
{
  WindowOpen(SysMenuOn, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, KIT_DEFAULT, 600, "Picture");
  WDialogShow();
  StartGraphicsRecord();
  int bitmap = 0;
  WBitmapCreate(bitmap, 40, 30);
  ASSERT_NE(BitmapImage(bitmap), nullptr);
  EXPECT_EQ(BitmapImage(bitmap)->pixel(5, 5), qRgb(255, 255, 255));
  IGrSelect(TargetPictureField, 6001);
  WBitmapPut(bitmap, 0, 0);
  IGrSelect(TargetBitmap, bitmap);
  KitPlotClear();
  WBitmapDestroy(bitmap);
  EXPECT_EQ(BitmapImage(bitmap), nullptr);

  const QImage* picture = PictureImage(600, 6001);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->size(), QSize(40, 30));
  const auto* label = dynamic_cast<QLabel*>(WidgetOf(600, 6001));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->pixmap().size(), QSize(40, 30));
  EXPECT_EQ(GraphicsCallNames(),
            (std::vector<std::string>{ "WBitmapCreate", "IGrSelect", "WBitmapPut", "IGrSelect",
                                       "KitPlotClear", "WBitmapDestroy" }));
  EXPECT_EQ(GraphicsRecord()[2].numbers, (std::vector<double>{ double(bitmap), 0, 0, 0 }));
}

TEST_F(GraphicsTest, LinesAndMarkersStayInsideThePlotArea)
{
  const QRect area(40, 15, 121, 113);
  // From the middle to far outside on both axes, and a point a logarithmic axis cannot place.
  float lin[4] = { 0, 0, 1, 1 };
  const QImage a = DrawLine("LIN", "LIN", lin, { 0.5f, 100.0f, -1e30f }, { 0.5f, -1e30f, 3e30f });
  EXPECT_GT(RedPixels(a, area), 20);
  EXPECT_EQ(RedPixels(a, a.rect()), RedPixels(a, area.adjusted(-1, -1, 1, 1)));

  float log[4] = { 1, 1e-3f, 100, 1 };
  const QImage b = DrawLine("LOG", "LOG", log, { 2, 10, 50, 0 }, { 0.5f, 0.0f, 1e-2f, 0.1f });
  EXPECT_EQ(RedPixels(b, b.rect()), RedPixels(b, area.adjusted(-1, -1, 1, 1)));
  // The line 2 -> 10 ends at the zero value, 10 -> 50 starts there: only markers at 2 and 50.
  EXPECT_GT(RedPixels(b, QRect(40, 15, 30, 113)), 0);
}

TEST_F(GraphicsTest, RangesNoAxisCanShowStillDraw)
{
  // Frame, numbers and no crash for every such range; nothing red outside the area.
  const QRect area(40, 15, 121, 113);
  float cases[][4] = {
    { NaN, NaN, NaN, NaN }, { 0, 0, 0, 0 },   { INF, 1, -INF, 1 },
    { 3, 0, 3, -5 },        { 1e30f, 1e-30f, 0, 1e30f },
  };
  for (auto& units : cases)
    for (const char* type : { "LIN", "LOG" }) {
      const QImage image = DrawLine(type, type, units, { 1, 2, 3 }, { 1, 2, 3 });
      // The antialiased frame line at x = 40 darkens the pixels beside it.
      EXPECT_LT(std::min(qGray(image.pixel(39, 65)), qGray(image.pixel(40, 65))), 160) << type;
      EXPECT_EQ(RedPixels(image, image.rect()), RedPixels(image, area.adjusted(-1, -1, 1, 1)))
        << type;
    }
}

} // namespace
} // namespace zolt::kit
