//! \file Two doubles in one SSE2 register, for the long per-process and tally rows of the hot
//! loop. Arithmetic on pairs is element-wise, so every element gets exactly the scalar result;
//! the pairs only halve the instructions.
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

inline DoublePair AbsPair(DoublePair v)
{
  const DoublePairBits mask = { 0x7fffffffffffffffLL, 0x7fffffffffffffffLL };
  return DoublePair(DoublePairBits(v) & mask);
}

} // namespace zolt::engine

#endif
