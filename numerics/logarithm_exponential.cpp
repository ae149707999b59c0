// Logarithm, exponential and power.
//
// Log: x = 2^k z with z in [0.6875, 1.375); z lies in one of 128 cells with centre c, and
// log x = k ln 2 + log c + log1p((z - c) / c), the last term by a short polynomial. Near 1,
// where that sum would cancel, log1p(x - 1) directly with a longer polynomial.
// Exp: x = (k / 128) ln 2 + r, exp x = 2^(k/128) e^r with 2^(j/128) from a table.
// Pow: exp(y log x) with log x carried in two doubles, so that the product is exact enough.
#include <cmath>
#include <cstdint>

#include "numerics/double_double.h"
#include "numerics/elementary.h"
#include "numerics/elementary_inline.h"
#include "numerics/elementary_tables.h"

namespace zolt::numerics {

namespace {

using namespace detail;

//! Scales y in [0.5, 4) by 2^e, rounding once when the result is subnormal.
double ScaleByPowerOfTwo(double y, int e)
{
  if (e > 1023)
    return y * 0x1p1023 * PowerOfTwo(e - 1023);
  if (e < -1022)
    return y * PowerOfTwo(e + 1000) * 0x1p-1000;
  return y * PowerOfTwo(e);
}

//! e^(x + tail), |tail| tiny against 1 and against |x| unless x is tiny.
double ExpWithTail(double x, double tail)
{
  const std::uint64_t top = (Bits(x) >> 52) & 0x7FF;
  if (top - 0x3C9 >= 0x408 - 0x3C9) { // |x| < 2^-54, |x| >= 512, or not finite
    if (top < 0x3C9)
      return 1.0 + (x + tail);
    if (x != x)
      return x + x;
    // Beyond these the result is certainly infinite or 0; closer in, the scaling rounds.
    if (x > 709.8)
      return INFINITE_VALUE;
    if (x < -745.2)
      return 0.0;
  }
  const double kd = RoundToInteger(x * EXP_STEPS_PER_UNIT);
  const int k = int(kd);
  const double r = ((x - kd * EXP_STEP_HI) - kd * EXP_STEP_LO) + tail;
  const double* t = EXP_TABLE[k & ((1 << EXP_TABLE_BITS) - 1)];
  const double p = r + r * r * Polynomial(EXP_E, r);
  const double y = t[0] + (t[1] + t[0] * p);
  return ScaleByPowerOfTwo(y, k >> EXP_TABLE_BITS);
}

//! log x in two doubles, relative error about 2^-70; x positive and finite.
DoubleDouble LogDoubleDouble(double x)
{
  double head = 0.0;  // k ln 2 + log c, high part: exact
  double extra = 0.0; // its low part
  double rh;
  double rl;
  const double d = x - 1.0;
  if (d > -0.0039 && d < 0.0039) {
    rh = d; // exact
    rl = 0.0;
  } else {
    bool ok;
    const LogArgument a = SplitArgument(x, ok);
    if (!ok)
      return { -INFINITE_VALUE, 0.0 };
    const double kd = double(a.k);
    head = kd * LN2_HI + a.cell->logcHi;
    extra = kd * LN2_LO + a.cell->logcLo;
    const double f = a.z - a.c; // exact
    // r = f / c = f s + f (1/c - s) with s = 1/c to 26 bits: f s is exact in two products.
    const DoubleDouble fs = Split(f);
    const double s = a.cell->invcShort;
    const DoubleDouble r = FastTwoSum(fs.hi * s, fs.lo * s + f * a.cell->invcShortRest);
    rh = r.hi;
    rl = r.lo;
  }
  // log1p(r) = r - r^2 / 2 + r^3 R(r); r^2 / 2 in two doubles.
  const DoubleDouble square = TwoProduct(rh, rh);
  const DoubleDouble s1 = TwoSum(head, rh);
  const DoubleDouble s2 = TwoSum(s1.hi, -0.5 * square.hi);
  const double cubic = rh * rh * rh * Polynomial(POW_R, rh);
  const double tail = s1.lo + s2.lo + (-0.5 * square.lo + (rl - rh * rl) + extra + cubic);
  return FastTwoSum(s2.hi, tail);
}

//! 0 for a non-integer y, 1 for an odd integer, 2 for an even one (y finite).
int IntegerKind(double y)
{
  const std::uint64_t iy = Bits(y) & ~(std::uint64_t(1) << 63);
  const int e = int(iy >> 52) - 1023;
  if (e < 0)
    return iy == 0 ? 2 : 0;
  if (e > 52)
    return 2;
  const std::uint64_t fraction = (std::uint64_t(1) << (52 - e)) - 1; // bits below 1
  if (iy & fraction)
    return 0;
  const std::uint64_t units = (iy | (std::uint64_t(1) << 52)) >> (52 - e);
  return (units & 1) ? 1 : 2;
}

} // namespace

double Log(double x)
{
  return InlineLog(x);
}

double Exp(double x)
{
  return ExpWithTail(x, 0.0);
}

double Pow(double x, double y)
{
  if (y == 0.0 || x == 1.0)
    return 1.0;
  if (x != x || y != y)
    return x + y;
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  if (ay == INFINITE_VALUE) {
    if (ax == 1.0)
      return 1.0;
    return (ax < 1.0) == (y < 0.0) ? INFINITE_VALUE : 0.0;
  }
  // The sign of the result: negative only for a negative x (or -0) and an odd integer y.
  bool negative = false;
  if (Bits(x) >> 63) {
    const int kind = IntegerKind(y);
    if (kind == 0 && ax != 0.0 && ax != INFINITE_VALUE)
      return NAN_VALUE;
    negative = kind == 1;
  }
  double magnitude;
  if (ax == 0.0) {
    magnitude = y < 0.0 ? INFINITE_VALUE : 0.0;
  } else if (ax == INFINITE_VALUE) {
    magnitude = y < 0.0 ? 0.0 : INFINITE_VALUE;
  } else {
    const DoubleDouble l = LogDoubleDouble(ax);
    const double e = y * l.hi;
    if (e > 1000.0 || e < -1000.0 || l.hi == -INFINITE_VALUE) {
      magnitude = (e > 0.0) ? INFINITE_VALUE : 0.0;
    } else {
      const DoubleDouble p = TwoProduct(y, l.hi);
      magnitude = ExpWithTail(p.hi, p.lo + y * l.lo);
    }
  }
  return negative ? -magnitude : magnitude;
}

} // namespace zolt::numerics
