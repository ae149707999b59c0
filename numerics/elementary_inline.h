//! \file The logarithm, sine and cosine as inline functions, for the loops that call them
//! millions of times (the engine's events). Log, Sin, Cos and SinCos of numerics/elementary.h
//! are these functions, so a caller gets the same bits either way, only without the call.
#ifndef ZOLT_NUMERICS_ELEMENTARY_INLINE_H
#define ZOLT_NUMERICS_ELEMENTARY_INLINE_H

#include <cmath>
#include <cstdint>
#include <limits>

#include "numerics/double_double.h"
#include "numerics/elementary.h"
#include "numerics/elementary_tables.h"

namespace zolt::numerics {

namespace detail {

// ---- Logarithm ---------------------------------------------------------------------------

inline constexpr double INFINITE_VALUE = std::numeric_limits<double>::infinity();
inline constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
inline constexpr std::uint64_t ONE_BITS = 0x3FF0000000000000ULL;
inline constexpr int CELL_SHIFT = 52 - LOG_TABLE_BITS;
inline constexpr std::uint64_t CELL_LOW_BITS = (std::uint64_t(1) << CELL_SHIFT) - 1;
//! Bits of [0.9375, 1.0625), where the logarithm is log1p(x - 1) with x - 1 exact.
inline constexpr std::uint64_t NEAR_ONE_LOW = 0x3FEE000000000000ULL;
inline constexpr std::uint64_t NEAR_ONE_HIGH = 0x3FF1000000000000ULL;

//! A positive finite x as 2^k z, z in [0.6875, 1.375), with z's cell and the cell's centre.
struct LogArgument
{
  int k;
  double z;
  double c;
  const LogCell* cell;
};

//! x positive and finite (subnormals included, unless the control register treats them as 0:
//! then `ok` is false).
inline LogArgument SplitArgument(double x, bool& ok)
{
  std::uint64_t ix = Bits(x);
  int k = 0;
  if ((ix >> 52) == 0) { // subnormal
    ix = Bits(x * 0x1p52);
    k = -52;
  }
  ok = ix != 0;
  const std::uint64_t t = ix - LOG_OFFSET;
  const int i = int((t >> CELL_SHIFT) & ((1u << LOG_TABLE_BITS) - 1));
  k += int(std::int64_t(t) >> 52);
  const std::uint64_t iz = ix - (t & (std::uint64_t(0xFFF) << 52));
  const double c = FromBits((iz & ~CELL_LOW_BITS) | (std::uint64_t(1) << (CELL_SHIFT - 1)));
  return { k, FromBits(iz), c, &LOG_CELLS[i] };
}

// ---- Sine and cosine ---------------------------------------------------------------------

inline constexpr double TRIG_TINY = 0x1p-27; // sin x = tan x = x, cos x = 1 below it

//! x = quadrant pi/2 + (hi + lo), only quadrant mod 4 meaningful.
struct Reduced
{
  int quadrant;
  double hi;
  double lo;
};

//! Reduction of |x| >= 2^20 (finite), out of line: frac(|x| 2/pi) from the bits of 2/pi.
Reduced ReduceLarge(double x);

//! x finite, ax = |x|; below pi/4 k is 0 and r = x exactly.
[[gnu::always_inline]] inline Reduced Reduce(double x, double ax)
{
  if (!(ax < 0x1p20))
    return ReduceLarge(x);
  const double kd = RoundToInteger(x * TWO_OVER_PI);
  const double a = x - kd * PIO2_PART1; // exact: k < 2^20, PART1 has 33 bits
  // With the rest of pi/2 in one double, r is off by at most about k 2^-86: enough unless
  // x lies close to a multiple of pi/2, where the rest comes in three pieces instead.
  const double w = kd * PIO2_REST1;
  const double rh = a - w;
  if (std::fabs(rh) >= std::fabs(kd) * 0x1p-24) {
    return { int(kd), rh, (a - rh) - w };
  }
  const DoubleDouble s1 = TwoSum(a, -(kd * PIO2_PART2));
  const DoubleDouble s2 = TwoSum(s1.hi, -(kd * PIO2_PART3));
  const DoubleDouble r = FastTwoSum(s2.hi, (s1.lo + s2.lo) - kd * PIO2_PART4);
  return { int(kd), r.hi, r.lo };
}

//! sin(x + y) - x for |x| <= pi/4, |y| <= ulp(x), small against x.
template<class T>
[[gnu::always_inline]] inline T SinTail(T x, T y)
{
  const T z = x * x;
  const T v = z * x;
  // sin(x + y) = x + v S(z) + y (1 - z/2), with S(z) = S0 + z T(z).
  const T t = Polynomial<5>(&SIN_S[1], z);
  return v * SIN_S[0] - (z * (0.5 * y - v * t) - y);
}

//! cos(x + y) for |x| <= pi/4: w + lo with w = 1 - x^2/2 rounded and lo small against w.
template<class T>
[[gnu::always_inline]] inline DoubleOf<T> CosParts(T x, T y)
{
  const DoubleOf<T> z = TwoProduct(x, x);
  const T hz = 0.5 * z.hi;
  const T w = 1.0 - hz;
  // cos(x + y) = 1 - x^2/2 + x^4 C(x^2) - x y
  const T lo = ((1.0 - w) - hz) + (z.hi * z.hi * Polynomial(COS_C, z.hi) - (x * y + 0.5 * z.lo));
  return { w, lo };
}

template<class T>
[[gnu::always_inline]] inline T SinOf(T x, T y)
{
  return x + SinTail(x, y);
}

template<class T>
[[gnu::always_inline]] inline T CosOf(T x, T y)
{
  const DoubleOf<T> c = CosParts(x, y);
  return c.hi + c.lo;
}

inline bool IsTinyOrNotFinite(double ax)
{
  return !(ax >= TRIG_TINY && ax < std::numeric_limits<double>::infinity());
}

//! sin x and cos x from sin r and cos r, x = quadrant pi/2 + r; selections, no branches.
[[gnu::always_inline]] inline SineCosine Rotate(int quadrant, double s, double c)
{
  static constexpr double SIGN[2] = { 1.0, -1.0 };
  const double pair[2] = { s, c };
  const int odd = quadrant & 1;
  return { SIGN[(quadrant >> 1) & 1] * pair[odd], SIGN[((quadrant + 1) >> 1) & 1] * pair[1 - odd] };
}

[[gnu::always_inline]] inline SineCosine SinCosFinite(double x, double ax)
{
  const Reduced r = Reduce(x, ax);
  return Rotate(r.quadrant, SinOf(r.hi, r.lo), CosOf(r.hi, r.lo));
}

//! The sign that takes sin r or cos r to the function of x = quadrant pi/2 + r: Rotate's factor.
[[gnu::always_inline]] inline double QuadrantSign(int halfTurns)
{
  return (halfTurns & 1) ? -1.0 : 1.0;
}

} // namespace detail

//! Log(x) inline.
[[gnu::always_inline]] inline double InlineLog(double x)
{
  using namespace detail;
  const std::uint64_t ix = Bits(x);
  // Near 1: [0.9375, 1.0625), log1p(x - 1) with x - 1 exact.
  if (ix - NEAR_ONE_LOW < NEAR_ONE_HIGH - NEAR_ONE_LOW) {
    if (ix == ONE_BITS)
      return 0.0;
    const double r = x - 1.0;
    return r + r * r * Polynomial(LOG_Q, r);
  }
  const std::uint64_t top = ix >> 52;
  if (top - 0x001 >= 0x7FF - 0x001) { // 0, subnormal, negative, infinite or NaN
    if ((ix << 1) == 0)
      return -INFINITE_VALUE;
    if (x != x)
      return x + x;
    if (ix >> 63)
      return NAN_VALUE;
    if (top == 0x7FF)
      return x; // +inf
  }
  bool ok;
  const LogArgument a = SplitArgument(x, ok);
  if (!ok)
    return -INFINITE_VALUE;
  const double r = (a.z - a.c) * a.cell->invc;
  const double kd = double(a.k);
  const double hi = kd * LN2_HI + a.cell->logcHi; // exact: both multiples of 2^-42
  const double lo = kd * LN2_LO + a.cell->logcLo;
  const DoubleDouble w = FastTwoSum(hi, r);
  return w.hi + (w.lo + lo + r * r * Polynomial(LOG_P, r));
}

//! SinCos(x) inline.
[[gnu::always_inline]] inline SineCosine InlineSinCos(double x)
{
  using namespace detail;
  const double ax = std::fabs(x);
  if (IsTinyOrNotFinite(ax)) {
    if (ax < TRIG_TINY)
      return { x, 1.0 };
    return { NAN_VALUE, NAN_VALUE };
  }
  return SinCosFinite(x, ax);
}

//! Sin(x) inline: Rotate's sine, with only the one of sin r and cos r that it takes.
[[gnu::always_inline]] inline double InlineSin(double x)
{
  using namespace detail;
  const double ax = std::fabs(x);
  if (IsTinyOrNotFinite(ax))
    return ax < TRIG_TINY ? x : NAN_VALUE;
  const Reduced r = Reduce(x, ax);
  const double s = (r.quadrant & 1) ? CosOf(r.hi, r.lo) : SinOf(r.hi, r.lo);
  return QuadrantSign(r.quadrant >> 1) * s;
}

//! Cos(x) inline: Rotate's cosine, with only the one of sin r and cos r that it takes.
[[gnu::always_inline]] inline double InlineCos(double x)
{
  using namespace detail;
  const double ax = std::fabs(x);
  if (IsTinyOrNotFinite(ax))
    return ax < TRIG_TINY ? 1.0 : NAN_VALUE;
  const Reduced r = Reduce(x, ax);
  const double c = (r.quadrant & 1) ? SinOf(r.hi, r.lo) : CosOf(r.hi, r.lo);
  return QuadrantSign((r.quadrant + 1) >> 1) * c;
}

//! InlineSinCos of two arguments at once, each result with the bits of its own call: the
//! reduction and both polynomials of the two arguments go side by side in one Pair. An
//! argument outside the common case (tiny, not finite, beyond 2^20, or close to a multiple of
//! pi/2) sends both through InlineSinCos.
[[gnu::always_inline]] inline void InlineSinCos2(double x0,
                                                 double x1,
                                                 SineCosine& out0,
                                                 SineCosine& out1)
{
  using namespace detail;
  const double a0 = std::fabs(x0);
  const double a1 = std::fabs(x1);
  if (IsTinyOrNotFinite(a0) || IsTinyOrNotFinite(a1) || !(a0 < 0x1p20) || !(a1 < 0x1p20)) {
    out0 = InlineSinCos(x0);
    out1 = InlineSinCos(x1);
    return;
  }
  // Reduce's common case, element by element.
  const Pair x = { x0, x1 };
  const Pair kd = RoundToInteger(x * TWO_OVER_PI);
  const Pair a = x - kd * PIO2_PART1;
  const Pair w = kd * PIO2_REST1;
  const Pair rh = a - w;
  if (!(std::fabs(rh[0]) >= std::fabs(kd[0]) * 0x1p-24) ||
      !(std::fabs(rh[1]) >= std::fabs(kd[1]) * 0x1p-24)) {
    out0 = InlineSinCos(x0);
    out1 = InlineSinCos(x1);
    return;
  }
  const Pair rl = (a - rh) - w;
  const Pair s = SinOf(rh, rl);
  const Pair c = CosOf(rh, rl);
  out0 = Rotate(int(kd[0]), s[0], c[0]);
  out1 = Rotate(int(kd[1]), s[1], c[1]);
}

//! InlineLog of two arguments at once, each result with the bits of its own call: the
//! arithmetic after the table look-up goes side by side in one Pair. An argument outside the
//! common case (near 1, not a positive normal number) sends both through InlineLog.
[[gnu::always_inline]] inline void InlineLog2(double x0, double x1, double& out0, double& out1)
{
  using namespace detail;
  const std::uint64_t i0 = Bits(x0);
  const std::uint64_t i1 = Bits(x1);
  // InlineLog's main path: not in [0.9375, 1.0625), and positive, normal and finite.
  const auto common = [](std::uint64_t ix) {
    return ix - NEAR_ONE_LOW >= NEAR_ONE_HIGH - NEAR_ONE_LOW && (ix >> 52) - 0x001 < 0x7FF - 0x001;
  };
  if (!common(i0) || !common(i1)) {
    out0 = InlineLog(x0);
    out1 = InlineLog(x1);
    return;
  }
  bool ok;
  const LogArgument a0 = SplitArgument(x0, ok);
  const LogArgument a1 = SplitArgument(x1, ok);
  const Pair z = { a0.z, a1.z };
  const Pair c = { a0.c, a1.c };
  const Pair invc = { a0.cell->invc, a1.cell->invc };
  const Pair logcHi = { a0.cell->logcHi, a1.cell->logcHi };
  const Pair logcLo = { a0.cell->logcLo, a1.cell->logcLo };
  const Pair kd = { double(a0.k), double(a1.k) };
  const Pair r = (z - c) * invc;
  const Pair hi = kd * LN2_HI + logcHi;
  const Pair lo = kd * LN2_LO + logcLo;
  const DoubleOf<Pair> w = FastTwoSum(hi, r);
  const Pair log = w.hi + (w.lo + lo + r * r * Polynomial(LOG_P, r));
  out0 = log[0];
  out1 = log[1];
}

} // namespace zolt::numerics

#endif
