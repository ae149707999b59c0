//! \file Two doubles in one SSE2 register, for the long per-process and tally rows of the hot
//! loop, and the row operations built on them. Arithmetic on pairs is element-wise, so every
//! element gets exactly the scalar result; the pairs only halve the instructions.
#ifndef ZOLT_ENGINE_DOUBLE_PAIR_H
#define ZOLT_ENGINE_DOUBLE_PAIR_H

#include <cstring>

namespace zolt::engine {

typedef double DoublePair __attribute__((vector_size(16)));
typedef long long DoublePairBits __attribute__((vector_size(16)));

inline DoublePair LoadPair(const double* p)
{
  DoublePair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StorePair(double* p, DoublePair v)
{
  std::memcpy(p, &v, sizeof v);
}

//! p[0] += v[0], p[1] += v[1].
inline void AddPair(double* p, DoublePair v)
{
  StorePair(p, LoadPair(p) + v);
}

inline DoublePair AbsPair(DoublePair v)
{
  const DoublePairBits mask = { 0x7fffffffffffffffLL, 0x7fffffffffffffffLL };
  return DoublePair(DoublePairBits(v) & mask);
}

// dst[j] += src[j] for j = from..to (dst and src apart); with CLEAR also src[j] = 0 after.
template<bool CLEAR, class Source>
inline void AddRangeOf(double* dst, Source* src, int from, int to)
{
  int j = from;
  for (; j + 3 <= to; j += 4) {
    const DoublePair a = LoadPair(dst + j) + LoadPair(src + j);
    const DoublePair b = LoadPair(dst + j + 2) + LoadPair(src + j + 2);
    StorePair(dst + j, a);
    StorePair(dst + j + 2, b);
    if constexpr (CLEAR) {
      StorePair(src + j, DoublePair{ 0.0, 0.0 });
      StorePair(src + j + 2, DoublePair{ 0.0, 0.0 });
    }
  }
  for (; j <= to; ++j) {
    dst[j] += src[j];
    if constexpr (CLEAR)
      src[j] = 0.0;
  }
}

// dst[j] += src[j] for j = from..to (dst and src apart).
inline void AddRange(double* dst, const double* src, int from, int to)
{
  AddRangeOf<false>(dst, src, from, to);
}

// dst[j] += src[j], then src[j] = 0, for j = from..to (dst and src apart).
inline void AddRangeAndClear(double* dst, double* src, int from, int to)
{
  AddRangeOf<true>(dst, src, from, to);
}

// dst[j] += src[j] / divisor for j = from..to (dst and src apart).
inline void AddQuotientRange(double* dst, const double* src, double divisor, int from, int to)
{
  const DoublePair d = { divisor, divisor };
  int j = from;
  for (; j + 3 <= to; j += 4) {
    const DoublePair a = LoadPair(dst + j) + LoadPair(src + j) / d;
    const DoublePair b = LoadPair(dst + j + 2) + LoadPair(src + j + 2) / d;
    StorePair(dst + j, a);
    StorePair(dst + j + 2, b);
  }
  for (; j <= to; ++j)
    dst[j] += src[j] / divisor;
}

} // namespace zolt::engine

#endif
