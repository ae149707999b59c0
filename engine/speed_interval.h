//! \file The speed interval of a flight, J = int(|v| / dv) + 1 limited to 1..count, found from
//! the squared speed with neither a square root nor a division: the squared speeds at which J
//! steps up are worked out once for dv and count, to the last bit of that formula, and the
//! high bits of the squared speed point to where to start among them.
#ifndef ZOLT_ENGINE_SPEED_INTERVAL_H
#define ZOLT_ENGINE_SPEED_INTERVAL_H

#include <bit>
#include <cstdint>

#include "engine/constants.h"

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

//! Buckets of squared speed per octave in the index, and the index's largest size.
constexpr int SPEED_BUCKET_BITS = 8;
constexpr int MAX_SPEED_BUCKETS = 64 << SPEED_BUCKET_BITS;
//! A bucket's key: the squared speed's bits shifted right by SPEED_BUCKET_SHIFT.
constexpr int SPEED_BUCKET_SHIFT = 52 - SPEED_BUCKET_BITS;

struct SpeedIntervalIndex
{
  // Every field has a value from the start: BuildSpeedIntervalIndex reads width, count and
  // bucketCount before it writes anything, to keep an index already built.
  bool valid = false; //!< built for a positive finite width; else SpeedInterval computes J itself
  double width = 0.0; //!< [m/s] dv it was built for
  int count = 0;      //!< intervals it was built for
  //! [j] for j = 1..count-1: the least squared speed [m2/s2] whose interval is above j.
  double stepUp[MAX_TABLE_INTERVALS + 1] = {};
  std::uint64_t firstKey = 0; //!< high bits of the lowest squared speed of bucket 1
  int bucketCount = 0;
  //! [bucket] the interval of the bucket's lowest squared speed (bucket 0: of 0).
  std::int16_t start[MAX_SPEED_BUCKETS] = {};
};

// ---- Functions ---------------------------------------------------------------------------

//! J = int(sqrt(v2) / width) + 1, limited to count (q >= count, infinite or not a number);
//! the formula the index reproduces.
int SpeedIntervalByFormula(double v2, double width, int count);

//! Builds the index for width dv [m/s] and `count` intervals (1..MAX_TABLE_INTERVALS), unless
//! it is built for them already.
void BuildSpeedIntervalIndex(SpeedIntervalIndex& x, double width, int count);

//! The interval of squared speed v2 [m2/s2]: SpeedIntervalByFormula(v2, width, count).
inline int SpeedInterval(const SpeedIntervalIndex& x, double v2)
{
  if (!x.valid || !(v2 == v2))
    return SpeedIntervalByFormula(v2, x.width, x.count);
  const std::uint64_t key = std::bit_cast<std::uint64_t>(v2) >> SPEED_BUCKET_SHIFT;
  const std::uint64_t b = key < x.firstKey ? 0 : key - x.firstKey + 1;
  int J = x.start[b < std::uint64_t(x.bucketCount) ? int(b) : x.bucketCount - 1];
  while (J < x.count && v2 >= x.stepUp[J])
    ++J;
  return J;
}

} // namespace zolt::engine

#endif
