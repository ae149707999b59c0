// Arctangent: atan x = atan c + atan((x - c) / (1 + x c)) with c the centre of x's cell (16
// cells per binade from 2^-5 to 2^6), the quotient carried in two doubles; below 2^-5 the
// polynomial alone, from 2^6 on pi/2 - atan(1/x).
#include <cmath>
#include <cstdint>
#include <limits>

#include "numerics/double_double.h"
#include "numerics/elementary.h"
#include "numerics/elementary_tables.h"

namespace zolt::numerics {

namespace {

using namespace detail;

constexpr double TINY = 0x1p-27; // atan x = x below it

//! atan(t + tl) - t for |t| <= 2^-5, tl the low part of t.
double AtanTail(double t, double tl)
{
  const double z = t * t;
  return tl + t * z * Polynomial(ATAN_A, z);
}

//! atan x for 0 <= x < infinity, x >= TINY.
double AtanPositive(double x)
{
  if (x < 0x1p-5)
    return x + AtanTail(x, 0.0);
  if (x >= 0x1p6) {
    if (x >= 0x1p54) // 1/x below half an ulp of pi/2
      return PIO2_HI + (PIO2_LO - 1.0 / x);
    // 1/x in two doubles, then pi/2 - atan(1/x).
    const double q = 1.0 / x;
    const DoubleDouble p = TwoProduct(q, x);
    const double ql = ((1.0 - p.hi) - p.lo) / x;
    const DoubleDouble s = FastTwoSum(PIO2_HI, -q);
    return s.hi + ((s.lo + PIO2_LO) - AtanTail(q, ql));
  }
  const std::uint64_t ix = Bits(x);
  constexpr int CELL_SHIFT = 52 - ATAN_CELL_BITS;
  const int cell = int(ix >> CELL_SHIFT) - ((1023 + ATAN_FIRST_EXPONENT) << ATAN_CELL_BITS);
  const double c = FromBits((ix & ~((std::uint64_t(1) << CELL_SHIFT) - 1)) |
                            (std::uint64_t(1) << (CELL_SHIFT - 1)));
  // t = (x - c) / (1 + x c): x - c is exact (same cell), x c exact in two products since c
  // has 6 significant bits.
  const double num = x - c;
  const DoubleDouble xs = Split(x);
  const DoubleDouble d = TwoSum(1.0, xs.hi * c);
  const DoubleDouble den = FastTwoSum(d.hi, d.lo + xs.lo * c);
  const double t = num / den.hi;
  const DoubleDouble p = TwoProduct(t, den.hi);
  const double tl = (((num - p.hi) - p.lo) - t * den.lo) / den.hi;
  const DoubleDouble s = FastTwoSum(ATAN_CELLS[cell][0], t);
  return s.hi + ((s.lo + ATAN_CELLS[cell][1]) + AtanTail(t, tl));
}

} // namespace

double Atan(double x)
{
  const double ax = std::fabs(x);
  if (!(ax >= TINY)) // tiny or NaN
    return x;
  double a;
  if (ax == std::numeric_limits<double>::infinity())
    a = PIO2_HI;
  else
    a = AtanPositive(ax);
  return x < 0.0 ? -a : a;
}

} // namespace zolt::numerics
