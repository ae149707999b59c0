//! \file Exact sums and products of doubles (error-free transformations) and bit access, for
//! the elementary functions. Every step is one IEEE operation, so results are the same on
//! every target as long as nothing is contracted into a fused multiply-add.
#ifndef ZOLT_NUMERICS_DOUBLE_DOUBLE_H
#define ZOLT_NUMERICS_DOUBLE_DOUBLE_H

#include <bit>
#include <cstdint>

namespace zolt::numerics::detail {

//! An unevaluated sum hi + lo with |lo| <= ulp(hi) / 2 (or close to it).
struct DoubleDouble
{
  double hi;
  double lo;
};

inline std::uint64_t Bits(double x)
{
  return std::bit_cast<std::uint64_t>(x);
}

inline double FromBits(std::uint64_t b)
{
  return std::bit_cast<double>(b);
}

//! 2^e for -1022 <= e <= 1023.
inline double PowerOfTwo(int e)
{
  return FromBits(std::uint64_t(1023 + e) << 52);
}

//! a + b = hi + lo exactly, whatever the magnitudes.
inline DoubleDouble TwoSum(double a, double b)
{
  const double s = a + b;
  const double bb = s - a;
  return { s, (a - (s - bb)) + (b - bb) };
}

//! a + b = hi + lo exactly when |a| >= |b| or a is 0.
inline DoubleDouble FastTwoSum(double a, double b)
{
  const double s = a + b;
  return { s, b - (s - a) };
}

//! a = hi + lo with both halves of at most 26 significant bits (|a| < 2^996).
inline DoubleDouble Split(double a)
{
  const double t = 134217729.0 * a; // 2^27 + 1
  const double hi = t - (t - a);
  return { hi, a - hi };
}

//! a b = hi + lo exactly (no overflow, no underflow).
inline DoubleDouble TwoProduct(double a, double b)
{
  const double p = a * b;
  const DoubleDouble x = Split(a);
  const DoubleDouble y = Split(b);
  return { p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo };
}

//! x^M for M a power of two, by squaring.
template<int M>
inline double PowerOf(double x)
{
  if constexpr (M == 1)
    return x;
  else
    return PowerOf<M / 2>(x) * PowerOf<M / 2>(x);
}

//! c[0] + c[1] x + ... + c[N-1] x^(N-1) by Estrin's scheme (pairs, then pairs of pairs): the
//! chain of dependent operations grows with log N, not N as with Horner's rule.
template<int N>
inline double Polynomial(const double* c, double x)
{
  if constexpr (N == 1) {
    return c[0];
  } else if constexpr (N == 2) {
    return c[0] + c[1] * x;
  } else {
    constexpr int M = int(std::bit_floor(unsigned(N - 1)));
    return Polynomial<M>(c, x) + PowerOf<M>(x) * Polynomial<N - M>(c + M, x);
  }
}

template<int N>
inline double Polynomial(const double (&c)[N], double x)
{
  return Polynomial<N>(&c[0], x);
}

//! x rounded to the nearest integer (ties to even), as a double; |x| < 2^51.
inline double RoundToInteger(double x)
{
  constexpr double SHIFT = 0x1.8p52;
  return (x + SHIFT) - SHIFT;
}

} // namespace zolt::numerics::detail

#endif
