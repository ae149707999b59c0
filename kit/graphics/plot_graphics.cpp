#include "kit/graphics/plot_graphics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include "kit/graphics/graphics_state.h"
#include "kit/graphics/plot_axes.h"
#include "kit/qt/qt_latin1.h"

namespace zolt::kit {

using namespace detail;

namespace {

// ---- Sizes, fonts and the plot area ---------------------------------------------------------

//! What every drawing of a plot derives from the target's size.
struct Surface
{
  QImage* image = nullptr;
  double width = 0, height = 0;
  QRectF area;          //!< the plot area [px]
  double fontPx = 0;    //!< pixel size of the text font
  double lineWidth = 1; //!< data lines
  double majorTick = 4; //!< tick lengths [px]
  double minorTick = 2;
  double markerRadius = 2;
};

Surface CurrentSurface()
{
  Surface s;
  s.image = SelectedBitmap();
  if (s.image == nullptr)
    return s;
  const GraphicsState& g = Graphics();
  const PlotState& p = g.plot;
  s.width = s.image->width();
  s.height = s.image->height();
  // Fractions count from the bottom left corner, pixels from the top left.
  const double left = p.area[0] * s.width, right = p.area[2] * s.width;
  const double top = (1.0 - p.area[3]) * s.height, bottom = (1.0 - p.area[1]) * s.height;
  s.area = QRectF(QPointF(std::min(left, right), std::min(top, bottom)),
                  QPointF(std::max(left, right), std::max(top, bottom)));
  // A character cell of the font's height fraction, the glyphs about 4/5 of it; narrow
  // targets make it smaller by the width fraction (an average glyph is about 0.55 em wide).
  const double byHeight = 0.8 * g.fontHeight * s.height;
  const double byWidth = g.fontWidth * s.width / 0.55;
  s.fontPx = std::max(7.0, std::min(byHeight, byWidth));
  const double shortSide = std::min(s.width, s.height);
  s.lineWidth = std::clamp(shortSide / 300.0, 1.0, 2.5);
  s.majorTick = std::max(4.0, 0.02 * shortSide);
  s.minorTick = 0.55 * s.majorTick;
  s.markerRadius = std::clamp(0.005 * shortSide, 1.8, 4.0);
  return s;
}

QFont TextFont(double pixelSize)
{
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  return font;
}

void BeginPainter(QPainter& painter, QImage* image)
{
  painter.begin(image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
}

// ---- Axis ranges and the mapping to pixels --------------------------------------------------

//! The range an axis can show: finite, not empty, ascending, and positive when logarithmic.
AxisRange UsableRange(double lo, double hi, bool log)
{
  auto ok = [log](double v) { return std::isfinite(v) && (!log || v > 0); };
  if (ok(lo) && ok(hi) && lo > hi)
    std::swap(lo, hi);
  if (log) {
    if (!ok(lo) && !ok(hi)) {
      lo = 1;
      hi = 10;
    } else if (!ok(hi)) {
      hi = lo * 1e3;
    } else if (!ok(lo)) {
      lo = hi * 1e-3;
    }
    if (!(lo < hi) || !std::isfinite(hi)) {
      lo = lo / std::sqrt(10.0);
      hi = lo * 10.0;
    }
  } else {
    if (!ok(lo) && !ok(hi)) {
      lo = 0;
      hi = 1;
    } else if (!ok(hi)) {
      hi = lo + std::max(1.0, std::fabs(lo));
    } else if (!ok(lo)) {
      lo = hi - std::max(1.0, std::fabs(hi));
    }
    if (!(lo < hi)) {
      const double d = lo == 0 ? 1.0 : 0.1 * std::fabs(lo);
      lo -= d;
      hi += d;
    }
  }
  return { lo, hi, log };
}

//! Fraction 0..1 of the way from the axis's lower to its upper end; NaN where a logarithmic
//! axis cannot place the value.
double AxisFraction(const AxisRange& a, double v)
{
  if (a.log) {
    if (!(v > 0) || !std::isfinite(v))
      return std::nan("");
    return (std::log10(v) - std::log10(a.lo)) / (std::log10(a.hi) - std::log10(a.lo));
  }
  if (!std::isfinite(v))
    return std::nan("");
  return (v - a.lo) / (a.hi - a.lo);
}

double ToPxX(const Surface& s, double v)
{
  return s.area.left() + AxisFraction(Graphics().plot.x, v) * s.area.width();
}

double ToPxY(const Surface& s, double v)
{
  return s.area.bottom() - AxisFraction(Graphics().plot.y, v) * s.area.height();
}

//! The points of a set in pixels; points that cannot be placed are NaN.
std::vector<QPointF> ToPixels(const Surface& s, std::span<const float> x, std::span<const float> y)
{
  const std::size_t n = std::min({ x.size(), y.size(), std::size_t(Graphics().plot.points) });
  std::vector<QPointF> points(n);
  for (std::size_t k = 0; k < n; ++k)
    points[k] = QPointF(ToPxX(s, x[k]), ToPxY(s, y[k]));
  return points;
}

//! Ends of error bars in pixels: as ToPixels, but an end at zero or below on a logarithmic
//! axis lies far beyond the axis's lower edge, so that its bar runs out of the plot there.
std::vector<QPointF> ErrorBarEnds(const Surface& s,
                                  std::span<const float> x,
                                  std::span<const float> y)
{
  const PlotState& p = Graphics().plot;
  std::vector<QPointF> points = ToPixels(s, x, y);
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (p.x.log && x[k] <= 0)
      points[k].setX(s.area.left() - 10 * s.area.width());
    if (p.y.log && y[k] <= 0)
      points[k].setY(s.area.bottom() + 10 * s.area.height());
  }
  return points;
}

bool Placed(const QPointF& p)
{
  return std::isfinite(p.x()) && std::isfinite(p.y());
}

//! Liang-Barsky: cuts the segment a-b to `r`; false when nothing of it lies inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  double t0 = 0, t1 = 1;
  const double p[4] = { -dx, dx, -dy, dy };
  const double q[4] = { a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y() };
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0)
        return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1)
      return false;
  }
  const QPointF start = a;
  a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

//! Lines through consecutive points, clipped to the plot area; a point that cannot be placed
//! breaks the line.
void DrawClippedPolyline(QPainter& painter, const std::vector<QPointF>& points, const QRectF& r)
{
  QPolygonF run;
  auto flush = [&] {
    if (run.size() >= 2)
      painter.drawPolyline(run);
    run.clear();
  };
  for (std::size_t k = 1; k < points.size(); ++k) {
    QPointF a = points[k - 1], b = points[k];
    if (!Placed(a) || !Placed(b)) {
      flush();
      continue;
    }
    const QPointF original_b = b;
    if (!ClipSegment(a, b, r)) {
      flush();
      continue;
    }
    if (run.isEmpty() || run.back() != a) {
      flush();
      run << a;
    }
    run << b;
    if (b != original_b)
      flush();
  }
  flush();
}

void DrawMarker(QPainter& painter, const QPointF& centre, double radius, int marker, QColor colour)
{
  painter.setPen(QPen(colour, std::max(1.0, 0.35 * radius)));
  painter.setBrush(marker == MARKER_FILLED_CIRCLE ? QBrush(colour) : Qt::NoBrush);
  painter.drawEllipse(centre, radius, radius);
}

void DrawMarkers(QPainter& painter,
                 const Surface& s,
                 const std::vector<QPointF>& points,
                 int marker,
                 QColor colour)
{
  painter.save();
  painter.setClipRect(s.area);
  for (const QPointF& p : points)
    if (Placed(p) && s.area.adjusted(-1, -1, 1, 1).contains(p))
      DrawMarker(painter, p, s.markerRadius, marker, colour);
  painter.restore();
}

QPen LinePen(QColor colour, double width, int lineType)
{
  QPen pen(colour, width, lineType == 0 ? Qt::SolidLine : Qt::DashLine);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// ---- Axis numbers --------------------------------------------------------------------------

//! A number ready to draw: the text on the base line and the raised exponent.
struct NumberText
{
  QString base;
  QString exponent;
};

QString WithMinusSigns(const std::string& s)
{
  QString q = Latin1ToQt(s);
  q.replace('-', QChar(0x2212));
  return q;
}

NumberText ToNumberText(const AxisNumber& n)
{
  if (!n.power)
    return { WithMinusSigns(n.mantissa), {} };
  const QString ten =
    n.mantissa.empty() ? QStringLiteral("10") : WithMinusSigns(n.mantissa) + QChar(0x00D7) + "10";
  return { ten, WithMinusSigns(std::to_string(n.exponent)) };
}

//! Measures and draws axis numbers in the text font, exponents at the exponent scale.
class NumberPainter
{
public:
  explicit NumberPainter(double fontPx)
    : base_(TextFont(fontPx))
    , exponent_(TextFont(fontPx * std::clamp<double>(Graphics().plot.exponentScale, 0.3, 1.5)))
    , base_metrics_(base_)
    , exponent_metrics_(exponent_)
  {
  }

  double Width(const NumberText& t) const
  {
    double w = base_metrics_.horizontalAdvance(t.base);
    if (!t.exponent.isEmpty())
      w += 0.08 * base_metrics_.height() + exponent_metrics_.horizontalAdvance(t.exponent);
    return w;
  }
  //! Height above the base line.
  double Above(const NumberText& t) const
  {
    if (t.exponent.isEmpty())
      return base_metrics_.ascent();
    return std::max(base_metrics_.ascent(), Raise() + exponent_metrics_.ascent());
  }
  double Below() const { return base_metrics_.descent(); }
  double Height(const NumberText& t) const { return Above(t) + Below(); }

  //! Draws `t` in the box whose top left corner is `topLeft`.
  void Draw(QPainter& painter, const NumberText& t, QPointF topLeft) const
  {
    const double baseline = topLeft.y() + Above(t);
    painter.setFont(base_);
    painter.drawText(QPointF(topLeft.x(), baseline), t.base);
    if (!t.exponent.isEmpty()) {
      painter.setFont(exponent_);
      painter.drawText(QPointF(topLeft.x() + base_metrics_.horizontalAdvance(t.base) +
                                 0.08 * base_metrics_.height(),
                               baseline - Raise()),
                       t.exponent);
    }
  }

private:
  double Raise() const { return 0.45 * base_metrics_.ascent(); }

  QFont base_, exponent_;
  QFontMetricsF base_metrics_, exponent_metrics_;
};

bool Horizontal(AxisSide side)
{
  return side == AxisSide::Bottom || side == AxisSide::Top;
}

//! The ticks of the axis on `side` for the current plot on surface `s`.
std::vector<AxisTick> AxisTicksOf(AxisSide side, const Surface& s, const NumberPainter& numbers)
{
  const bool horizontal = Horizontal(side);
  const AxisRange& range = horizontal ? Graphics().plot.x : Graphics().plot.y;
  AxisLayout layout;
  layout.lengthPx = horizontal ? s.area.width() : s.area.height();
  layout.gapPx = horizontal ? 0.6 * s.fontPx : 0.4 * s.fontPx;
  layout.minSpacingPx = horizontal ? 4.0 * s.fontPx : 2.5 * s.fontPx;
  layout.extent = [&](const AxisNumber& n) {
    const NumberText t = ToNumberText(n);
    return horizontal ? numbers.Width(t) : numbers.Height(t);
  };
  return range.log ? LogAxisTicks(range.lo, range.hi, layout)
                   : LinearAxisTicks(range.lo, range.hi, layout);
}

//! Gap between the plot area's edge and the numbers of its axes [px].
double NumberGap(const Surface& s)
{
  return 0.35 * s.fontPx;
}

//! Room for the numbers beside a vertical axis: from the plot area's edge to the bitmap's.
double NumberRoom(AxisSide side, const Surface& s)
{
  const double gap = NumberGap(s);
  return side == AxisSide::Left ? s.area.left() - gap : s.width - s.area.right() - gap;
}

//! The ticks of the axis on `side` with the painter of their numbers: the text font, or a
//! smaller one where the numbers are wider than the room beside a vertical axis, or too wide
//! for three of them along a horizontal one.
struct AxisPlan
{
  NumberPainter numbers;
  std::vector<AxisTick> ticks;
};

AxisPlan PlanAxis(AxisSide side, const Surface& s)
{
  //! Numbers shrink to this fraction of the text font at most.
  constexpr double SMALLEST_NUMBERS = 0.6;
  AxisPlan plan{ NumberPainter(s.fontPx), {} };
  double scale = 1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    plan.ticks = AxisTicksOf(side, s, plan.numbers);
    if (scale <= SMALLEST_NUMBERS)
      break;
    int count = 0;
    double widest = 0;
    for (const AxisTick& t : plan.ticks)
      if (t.labelled) {
        ++count;
        widest = std::max(widest, plan.numbers.Width(ToNumberText(t.number)));
      }
    if (Horizontal(side)) {
      // Numbers of many digits that leave fewer than three on the axis: a smaller size.
      if (count >= MIN_AXIS_NUMBERS)
        break;
      scale = std::max(SMALLEST_NUMBERS, scale * 0.8);
    } else {
      const double room = NumberRoom(side, s);
      if (widest <= room || room <= 0)
        break;
      scale = std::max(SMALLEST_NUMBERS, scale * room / widest);
    }
    plan.numbers = NumberPainter(s.fontPx * scale);
  }
  return plan;
}

//! Where the axis on `side` draws tick `t`: its fraction of the way along the axis, or NaN
//! when the tick lies outside. A tick that the rounding of the range's ends puts a hair
//! outside is drawn at the end.
double TickFraction(AxisSide side, const AxisTick& t)
{
  const double f = AxisFraction(Horizontal(side) ? Graphics().plot.x : Graphics().plot.y, t.value);
  return f >= -1e-3 && f <= 1 + 1e-3 ? std::clamp(f, 0.0, 1.0) : std::nan("");
}

//! The box of the number of tick `t` at fraction `f` of the axis on `side`: beside the plot
//! area's edge, centred on the tick.
QRectF NumberBox(AxisSide side,
                 const Surface& s,
                 const NumberPainter& numbers,
                 const AxisTick& t,
                 double f)
{
  const NumberText text = ToNumberText(t.number);
  const double w = numbers.Width(text), h = numbers.Height(text);
  const double gap = NumberGap(s);
  switch (side) {
    case AxisSide::Bottom:
      return { s.area.left() + f * s.area.width() - 0.5 * w, s.area.bottom() + gap, w, h };
    case AxisSide::Top:
      return { s.area.left() + f * s.area.width() - 0.5 * w, s.area.top() - gap - h, w, h };
    case AxisSide::Left:
      return { s.area.left() - gap - w, s.area.bottom() - f * s.area.height() - 0.5 * h, w, h };
    case AxisSide::Right:
      break;
  }
  return { s.area.right() + gap, s.area.bottom() - f * s.area.height() - 0.5 * h, w, h };
}

void DrawAxis(AxisSide side, std::string_view options, const char* name)
{
  if (Recording())
    Record({ name, {}, { std::string(options) } });
  const Surface s = CurrentSurface();
  if (s.image == nullptr)
    return;
  const bool ticks =
    options.find('T') != std::string_view::npos || options.find('t') != std::string_view::npos;
  const bool numbers =
    options.find('N') != std::string_view::npos || options.find('n') != std::string_view::npos;
  const AxisPlan plan = PlanAxis(side, s);

  QPainter painter;
  BeginPainter(painter, s.image);
  painter.setPen(QPen(Qt::black, std::max(1.0, 0.75 * s.lineWidth)));
  for (const AxisTick& t : plan.ticks) {
    const double f = TickFraction(side, t);
    if (std::isnan(f))
      continue;
    // Ticks point into the plot area from its edge.
    const double length = t.major ? s.majorTick : s.minorTick;
    if (ticks) {
      const QRectF& a = s.area;
      const double x = a.left() + f * a.width(), y = a.bottom() - f * a.height();
      switch (side) {
        case AxisSide::Bottom:
          painter.drawLine(QPointF(x, a.bottom()), QPointF(x, a.bottom() - length));
          break;
        case AxisSide::Top:
          painter.drawLine(QPointF(x, a.top()), QPointF(x, a.top() + length));
          break;
        case AxisSide::Left:
          painter.drawLine(QPointF(a.left(), y), QPointF(a.left() + length, y));
          break;
        case AxisSide::Right:
          painter.drawLine(QPointF(a.right(), y), QPointF(a.right() - length, y));
          break;
      }
    }
    if (numbers && t.labelled)
      plan.numbers.Draw(
        painter, ToNumberText(t.number), NumberBox(side, s, plan.numbers, t, f).topLeft());
  }
}

// ---- Data sets -----------------------------------------------------------------------------

SetStyle StyleOf(int set)
{
  const PlotState& p = Graphics().plot;
  const auto it = p.styles.find(set);
  return it == p.styles.end() ? SetStyle{} : it->second;
}

//! The marker of a set drawn as markers only: its line code where it has one, else its marker.
int MarkerOnlyMarker(const SetStyle& style)
{
  return style.line != 0 ? style.line : style.marker;
}

//! The set that the next KitPlotLines or KitPlotMarkers draws, counted on; 0 past the last.
int TakeNextSet()
{
  PlotState& p = Graphics().plot;
  const int set = p.nextSet++;
  return set <= p.sets ? set : 0;
}

void RecordArrays(const char* name, std::initializer_list<std::span<const float>> arrays)
{
  GraphicsCall call{ name, {}, {}, {} };
  const std::size_t n = static_cast<std::size_t>(std::max(0, Graphics().plot.points));
  for (const auto& a : arrays)
    call.arrays.emplace_back(a.begin(), a.begin() + std::min(n, a.size()));
  Record(std::move(call));
}

//! Records a set's call and takes the next set with the surface to draw it on; false when
//! there is nothing to draw (no set left, no bitmap selected).
bool TakeSetToDraw(const char* name,
                   std::span<const float> x,
                   std::span<const float> y,
                   int& set,
                   Surface& s)
{
  if (Recording())
    RecordArrays(name, { x, y });
  set = TakeNextSet();
  s = CurrentSurface();
  return set != 0 && s.image != nullptr;
}

// ---- Legend --------------------------------------------------------------------------------

void DrawLegendSample(QPainter& painter,
                      const SetStyle& style,
                      bool markerPlot,
                      QPointF from,
                      double length,
                      const Surface& s)
{
  const QPointF to(from.x() + length, from.y());
  if (!markerPlot) {
    painter.setPen(LinePen(PaletteColour(style.lineColour), s.lineWidth, style.line));
    painter.drawLine(from, to);
  }
  if (markerPlot || style.markers == STYLE_MARKERS_SHOWN)
    DrawMarker(painter,
               0.5 * (from + to),
               s.markerRadius,
               markerPlot ? MarkerOnlyMarker(style) : style.marker,
               PaletteColour(style.markerColour));
}

} // namespace

void KitPlotScaleTypes(std::string_view xType, std::string_view yType)
{
  auto isLog = [](std::string_view t) {
    return t.size() >= 3 && (t[0] == 'L' || t[0] == 'l') && (t[1] == 'O' || t[1] == 'o') &&
           (t[2] == 'G' || t[2] == 'g');
  };
  PlotState& p = Graphics().plot;
  p.logX = isLog(xType);
  p.logY = isLog(yType);
  if (Recording())
    Record({ "KitPlotScaleTypes", {}, { std::string(xType), std::string(yType) } });
}

void KitPlotNew(int plotType, int sets, int points)
{
  PlotState& p = Graphics().plot;
  p.type = plotType;
  p.sets = std::max(0, sets);
  p.points = std::max(0, points);
  p.nextSet = 1;
  p.styles.clear();
  if (Recording())
    Record({ "KitPlotNew", { double(plotType), double(sets), double(points) } });
}

void KitPlotArea(float left, float bottom, float right, float top)
{
  PlotState& p = Graphics().plot;
  p.area[0] = left;
  p.area[1] = bottom;
  p.area[2] = right;
  p.area[3] = top;
  if (Recording())
    Record({ "KitPlotArea", { double(left), double(bottom), double(right), double(top) } });
}

void KitPlotOptions(std::string_view options)
{
  if (Recording())
    Record({ "KitPlotOptions", {}, { std::string(options) } });
}

void KitPlotClear()
{
  if (Recording())
    Record({ "KitPlotClear" });
  if (QImage* image = SelectedBitmap())
    image->fill(Qt::white);
}

void KitPlotUnits(float x1, float y1, float x2, float y2)
{
  PlotState& p = Graphics().plot;
  p.x = UsableRange(x1, x2, p.logX);
  p.y = UsableRange(y1, y2, p.logY);
  if (Recording())
    Record({ "KitPlotUnits", { double(x1), double(y1), double(x2), double(y2) } });
}

void KitPlotFrame()
{
  if (Recording())
    Record({ "KitPlotFrame" });
  const Surface s = CurrentSurface();
  if (s.image == nullptr)
    return;
  QPainter painter;
  BeginPainter(painter, s.image);
  painter.setPen(QPen(Qt::black, std::max(1.0, 0.75 * s.lineWidth)));
  painter.drawRect(s.area);
}

void KitPlotAxisLines(float x, float y)
{
  if (Recording())
    Record({ "KitPlotAxisLines", { double(x), double(y) } });
  const Surface s = CurrentSurface();
  if (s.image == nullptr)
    return;
  const PlotState& p = Graphics().plot;
  QPainter painter;
  BeginPainter(painter, s.image);
  painter.setPen(QPen(QColor(150, 150, 150), 1.0));
  if (!p.x.log && x > p.x.lo && x < p.x.hi) {
    const double px = ToPxX(s, x);
    painter.drawLine(QPointF(px, s.area.top()), QPointF(px, s.area.bottom()));
  }
  if (!p.y.log && y > p.y.lo && y < p.y.hi) {
    const double py = ToPxY(s, y);
    painter.drawLine(QPointF(s.area.left(), py), QPointF(s.area.right(), py));
  }
}

void KitPlotAxisBottom(std::string_view options)
{
  DrawAxis(AxisSide::Bottom, options, "KitPlotAxisBottom");
}

void KitPlotAxisTop(std::string_view options)
{
  DrawAxis(AxisSide::Top, options, "KitPlotAxisTop");
}

void KitPlotAxisLeft(std::string_view options)
{
  DrawAxis(AxisSide::Left, options, "KitPlotAxisLeft");
}

void KitPlotAxisRight(std::string_view options)
{
  DrawAxis(AxisSide::Right, options, "KitPlotAxisRight");
}

void KitPlotSetMarker(int set, int marker)
{
  Graphics().plot.styles[set].marker = marker;
  if (Recording())
    Record({ "KitPlotSetMarker", { double(set), double(marker) } });
}

void KitPlotSetStyle(int set, int line, int markers, int fill, int lineColour, int markerColour)
{
  SetStyle& style = Graphics().plot.styles[set];
  style.line = line;
  style.markers = markers;
  style.fill = fill;
  style.lineColour = lineColour;
  style.markerColour = markerColour;
  if (Recording())
    Record({ "KitPlotSetStyle",
             { double(set),
               double(line),
               double(markers),
               double(fill),
               double(lineColour),
               double(markerColour) } });
}

void KitPlotLines(std::span<const float> x, std::span<const float> y)
{
  int set = 0;
  Surface s;
  if (!TakeSetToDraw("KitPlotLines", x, y, set, s))
    return;
  const SetStyle style = StyleOf(set);
  const std::vector<QPointF> points = ToPixels(s, x, y);
  QPainter painter;
  BeginPainter(painter, s.image);
  painter.setPen(LinePen(PaletteColour(style.lineColour), s.lineWidth, style.line));
  DrawClippedPolyline(painter, points, s.area);
  if (style.markers == STYLE_MARKERS_SHOWN)
    DrawMarkers(painter, s, points, style.marker, PaletteColour(style.markerColour));
}

void KitPlotMarkers(std::span<const float> x, std::span<const float> y)
{
  int set = 0;
  Surface s;
  if (!TakeSetToDraw("KitPlotMarkers", x, y, set, s))
    return;
  const SetStyle style = StyleOf(set);
  QPainter painter;
  BeginPainter(painter, s.image);
  DrawMarkers(
    painter, s, ToPixels(s, x, y), MarkerOnlyMarker(style), PaletteColour(style.markerColour));
}

void KitPlotErrorBars(std::span<const float> x1,
                      std::span<const float> y1,
                      std::span<const float> x2,
                      std::span<const float> y2)
{
  if (Recording())
    RecordArrays("KitPlotErrorBars", { x1, y1, x2, y2 });
  const Surface s = CurrentSurface();
  if (s.image == nullptr)
    return;
  const std::vector<QPointF> from = ErrorBarEnds(s, x1, y1);
  const std::vector<QPointF> to = ErrorBarEnds(s, x2, y2);
  QPainter painter;
  BeginPainter(painter, s.image);
  QPen pen(PaletteColour(Graphics().colour), std::max(1.0, 0.8 * s.lineWidth));
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  for (std::size_t k = 0; k < std::min(from.size(), to.size()); ++k) {
    QPointF a = from[k], b = to[k];
    if (Placed(a) && Placed(b) && ClipSegment(a, b, s.area) && a != b)
      painter.drawLine(a, b);
  }
}

void KitPlotLegend(std::span<const std::string> names, std::string_view options)
{
  if (Recording()) {
    // The options first, then the names.
    GraphicsCall call{ "KitPlotLegend", {}, { std::string(options) }, {} };
    call.texts.insert(call.texts.end(), names.begin(), names.end());
    Record(std::move(call));
  }
  const Surface s = CurrentSurface();
  if (s.image == nullptr)
    return;
  const PlotState& p = Graphics().plot;
  std::vector<std::pair<int, QString>> entries;
  for (int set = 1; set <= p.sets && set <= static_cast<int>(names.size()); ++set) {
    const QString name = Latin1ToQt(names[set - 1]).trimmed();
    if (!name.isEmpty())
      entries.emplace_back(set, name);
  }
  if (entries.empty())
    return;

  // A column (or several) right of the plot area, from its top down to the bottom of the
  // drawing; a smaller font where the entries or their names would not fit, and the last
  // entries left out or the names cut ("...") where even that does not help.
  const double left = s.area.right() + 0.03 * s.width;
  const double availableWidth = s.width - left - 0.01 * s.width;
  const double availableHeight = s.height - s.area.top() - 0.02 * s.height;
  struct Layout
  {
    double fontPx = 0, rowHeight = 0, sample = 0, columnWidth = 0, textWidth = 0, widest = 0;
    int rows = 1, shown = 0;
    bool Fits(std::size_t entries) const
    {
      return shown == static_cast<int>(entries) && widest <= textWidth + 0.5;
    }
  };
  auto layoutFor = [&](double fontPx) {
    const QFontMetricsF metrics(TextFont(fontPx));
    Layout l;
    l.fontPx = fontPx;
    l.rowHeight = 1.35 * metrics.height();
    l.sample = 2.2 * fontPx;
    for (const auto& entry : entries)
      l.widest = std::max(l.widest, metrics.horizontalAdvance(entry.second));
    l.columnWidth = std::min(availableWidth, l.sample + 1.5 * fontPx + l.widest);
    l.textWidth = l.columnWidth - l.sample - 1.5 * fontPx;
    l.rows = std::max(1, static_cast<int>(availableHeight / l.rowHeight));
    const int columns =
      std::max(1, static_cast<int>(availableWidth / std::max(1.0, l.columnWidth)));
    l.shown = std::min(static_cast<int>(entries.size()), l.rows * columns);
    return l;
  };
  Layout l = layoutFor(s.fontPx);
  for (int attempt = 1; attempt < 6 && !l.Fits(entries.size()); ++attempt)
    l = layoutFor(l.fontPx * 0.88);
  const bool cut = l.shown < static_cast<int>(entries.size());
  const int shown = cut ? std::max(0, l.shown - 1) : l.shown;
  const double fontPx = l.fontPx, rowHeight = l.rowHeight, sample = l.sample;
  const double columnWidth = l.columnWidth, textWidth = l.textWidth;
  const int rows = l.rows;

  QPainter painter;
  BeginPainter(painter, s.image);
  const QFont font = TextFont(fontPx);
  const QFontMetricsF metrics(font);
  auto place = [&](int index) {
    return QPointF(left + (index / rows) * columnWidth, s.area.top() + (index % rows) * rowHeight);
  };
  for (int i = 0; i < shown; ++i) {
    const auto& [set, name] = entries[i];
    const QPointF top = place(i);
    const double middle = top.y() + 0.5 * rowHeight;
    DrawLegendSample(
      painter, StyleOf(set), p.type == PlotTypeMarkers, QPointF(top.x(), middle), sample, s);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Names are cut ("...") only where a column is narrower than they are.
    const QString shownName =
      metrics.horizontalAdvance(name) <= textWidth + 0.5
        ? name
        : metrics.elidedText(name, Qt::ElideRight, std::max(0.0, textWidth));
    painter.drawText(QPointF(top.x() + sample + 0.5 * fontPx,
                             middle + 0.5 * (metrics.ascent() - metrics.descent())),
                     shownName);
  }
  if (cut) {
    const QPointF top = place(shown);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(top.x(), top.y() + 0.5 * rowHeight + 0.5 * metrics.ascent()),
                     QString(QChar(0x2026)));
  }
}

void KitPlotExponentScale(float scale)
{
  Graphics().plot.exponentScale = scale;
  if (Recording())
    Record({ "KitPlotExponentScale", { double(scale) } });
}

std::vector<PlacedAxisNumber> PlotAxisNumbers(AxisSide side)
{
  const Surface s = CurrentSurface();
  if (s.image == nullptr)
    return {};
  const AxisPlan plan = PlanAxis(side, s);
  std::vector<PlacedAxisNumber> placed;
  for (const AxisTick& t : plan.ticks) {
    const double f = TickFraction(side, t);
    if (!t.labelled || std::isnan(f))
      continue;
    const QRectF box = NumberBox(side, s, plan.numbers, t, f);
    placed.push_back({ t.number, t.value, box.left(), box.top(), box.width(), box.height() });
  }
  return placed;
}

} // namespace zolt::kit
