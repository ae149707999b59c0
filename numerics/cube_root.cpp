// Single-precision cube root: a first guess from the exponent bits, three Halley steps in
// double precision (each triples the correct digits), then one rounding to single.
#include <cstdint>
#include <limits>

#include "numerics/double_double.h"
#include "numerics/elementary.h"

namespace zolt::numerics {

float CubeRoot(float x)
{
  if (x == 0.0f || !(x - x == 0.0f)) // zeros keep their sign; infinities and NaN pass
    return x + x;
  const double a = x < 0.0f ? -double(x) : double(x);
  // Dividing the exponent by 3: bits(a) / 3 plus two thirds of the bias, about 3% off.
  double y = detail::FromBits(detail::Bits(a) / 3 + 0x2A9F7893782DA1CEULL);
  for (int step = 0; step < 3; ++step) {
    const double y3 = y * y * y;
    y = y * ((y3 + (a + a)) / ((y3 + y3) + a));
  }
  const float root = float(y);
  return x < 0.0f ? -root : root;
}

} // namespace zolt::numerics
