//! \file Exact sums and products of doubles (error-free transformations) and bit access, for
//! the elementary functions. Every step is one IEEE operation, so results are the same on
//! every target as long as nothing is contracted into a fused multiply-add.
#ifndef ZOLT_NUMERICS_DOUBLE_DOUBLE_H
#define ZOLT_NUMERICS_DOUBLE_DOUBLE_H

#include <bit>
#include <cstdint>
#include <type_traits>

namespace zolt::numerics::detail {

//! An unevaluated sum hi + lo with |lo| <= ulp(hi) / 2 (or close to it). T is double, or a
//! vector of doubles (Pair) that carries several such sums side by side.
template<class T>
struct DoubleOf
{
  T hi;
  T lo;
};
using DoubleDouble = DoubleOf<double>;

//! Two doubles in one SSE2 register: every operation on it is the operation on each element,
//! so an element gets exactly the bits of the same steps done on doubles.
typedef double Pair __attribute__((vector_size(16)));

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
template<class T>
inline DoubleOf<T> TwoSum(T a, T b)
{
  const T s = a + b;
  const T bb = s - a;
  return { s, (a - (s - bb)) + (b - bb) };
}

//! a + b = hi + lo exactly when |a| >= |b| or a is 0.
template<class T>
inline DoubleOf<T> FastTwoSum(T a, T b)
{
  const T s = a + b;
  return { s, b - (s - a) };
}

//! a = hi + lo with both halves of at most 26 significant bits (|a| < 2^996).
template<class T>
inline DoubleOf<T> Split(T a)
{
  const T t = 134217729.0 * a; // 2^27 + 1
  const T hi = t - (t - a);
  return { hi, a - hi };
}

//! a b = hi + lo exactly (no overflow, no underflow).
template<class T>
inline DoubleOf<T> TwoProduct(T a, T b)
{
  const T p = a * b;
  const DoubleOf<T> x = Split(a);
  const DoubleOf<T> y = Split(b);
  return { p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo };
}

//! c in every element of a T (c itself for a double).
template<class T>
inline T Broadcast(double c)
{
  if constexpr (std::is_same_v<T, double>) {
    return c;
  } else {
    T r{};
    for (unsigned i = 0; i < sizeof(T) / sizeof(double); ++i)
      r[i] = c;
    return r;
  }
}

//! x^M for M a power of two, by squaring.
template<int M, class T>
inline T PowerOf(T x)
{
  if constexpr (M == 1)
    return x;
  else
    return PowerOf<M / 2>(x) * PowerOf<M / 2>(x);
}

//! c[0] + c[1] x + ... + c[N-1] x^(N-1) by Estrin's scheme (pairs, then pairs of pairs): the
//! chain of dependent operations grows with log N, not N as with Horner's rule.
template<int N, class T>
inline T Polynomial(const double* c, T x)
{
  if constexpr (N == 1) {
    return Broadcast<T>(c[0]);
  } else if constexpr (N == 2) {
    return c[0] + c[1] * x;
  } else {
    constexpr int M = int(std::bit_floor(unsigned(N - 1)));
    return Polynomial<M>(c, x) + PowerOf<M>(x) * Polynomial<N - M>(c + M, x);
  }
}

template<int N, class T>
inline T Polynomial(const double (&c)[N], T x)
{
  return Polynomial<N>(&c[0], x);
}

//! x rounded to the nearest integer (ties to even), as a double; |x| < 2^51.
template<class T>
inline T RoundToInteger(T x)
{
  constexpr double SHIFT = 0x1.8p52;
  return (x + SHIFT) - SHIFT;
}

} // namespace zolt::numerics::detail

#endif
