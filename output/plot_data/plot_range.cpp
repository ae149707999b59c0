#include "output/plot_data/plot_range.h"

#include <cmath>

#include "numerics/elementary.h"

namespace zolt::output {

namespace {

//! The lower end moved by the power `exponent` of the ratio `ratio` (formed in single
//! precision); power and product in double precision, the result rounded to single.
float LogStep(float lower, float ratio, double exponent)
{
  return float(double(lower) * numerics::Pow(double(ratio), exponent));
}

//! What a linear step of F changes.
enum class LinearZoom
{
  UpperEnd,      //!< y2 := y2 F
  BothEnds,      //!< x1 := x1 F; x2 := x2 F
  SpanFromLower, //!< x2 := x1 + (x2 - x1) F, the span single precision
};

double ByF(double v, bool widen)
{
  return widen ? v * ZOOM_FACTOR : v / ZOOM_FACTOR;
}

//! The distribution and trends windows: f and g on logarithmic axes, F on linear ones.
void ZoomByF(float& lower, float& upper, bool widen, bool log, LinearZoom linear)
{
  if (log) {
    lower = widen ? LogStep(lower, lower / upper, ZOOM_FRACTION)
                  : LogStep(lower, upper / lower, ZOOM_BACK_FRACTION);
    return;
  }
  switch (linear) {
    case LinearZoom::UpperEnd:
      upper = float(ByF(upper, widen));
      break;
    case LinearZoom::BothEnds:
      lower = float(ByF(lower, widen));
      upper = float(ByF(upper, widen));
      break;
    case LinearZoom::SpanFromLower: {
      const float span = upper - lower;
      upper = float(double(lower) + ByF(span, widen));
      break;
    }
  }
}

//! The cross-section window: everything in single precision.
void ZoomCrossSections(float& lower, float& upper, bool widen, bool log)
{
  if (log)
    lower = widen ? lower * std::sqrt(lower / upper) : lower * numerics::CubeRoot(upper / lower);
  else
    upper = widen ? CROSS_SECTION_ZOOM * upper : upper / CROSS_SECTION_ZOOM;
}

} // namespace

void ZoomPlotRange(PlotRange& r, ZoomColumn column, ZoomStep step, bool log)
{
  const bool x = step == ZoomStep::WidenX || step == ZoomStep::NarrowX;
  const bool widen = step == ZoomStep::WidenX || step == ZoomStep::WidenY;
  float& lower = x ? r.x1 : r.y1;
  float& upper = x ? r.x2 : r.y2;
  switch (column) {
    case ZoomColumn::Distribution:
      ZoomByF(lower, upper, widen, log, x ? LinearZoom::BothEnds : LinearZoom::UpperEnd);
      break;
    case ZoomColumn::Trends:
      ZoomByF(lower, upper, widen, log, x ? LinearZoom::SpanFromLower : LinearZoom::UpperEnd);
      break;
    case ZoomColumn::CrossSections:
      ZoomCrossSections(lower, upper, widen, log);
      break;
  }
}

void RaiseToExtent(float& end, double extent)
{
  if (!(double(end) >= extent))
    end = float(extent);
}

void LowerToExtent(float& end, double extent)
{
  if (!(double(end) <= extent))
    end = float(extent);
}

void ApplyAxisRule(float& lower, float& upper, bool log, float linearStart, double min, double max)
{
  if (log) {
    upper = float(max);
    RaiseToExtent(lower, min);
  } else {
    lower = linearStart;
    LowerToExtent(upper, max);
  }
}

} // namespace zolt::output
