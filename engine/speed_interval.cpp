//! \file Speed intervals from squared speeds.
#include "engine/speed_interval.h"

#include <cmath>
#include <limits>

namespace zolt::engine {

namespace {

constexpr double INFINITE = std::numeric_limits<double>::infinity();
//! Neighbouring doubles tried around (j dv)^2 for a step; rounding puts it within a few.
constexpr int STEP_SEARCH_LIMIT = 64;

} // namespace

int SpeedIntervalByFormula(double v2, double width, int count)
{
  const double q = std::sqrt(v2) / width;
  return q < double(count) ? int(q) + 1 : count;
}

void BuildSpeedIntervalIndex(SpeedIntervalIndex& x, double width, int count)
{
  if (x.width == width && x.count == count && x.bucketCount > 0)
    return;
  x.width = width;
  x.count = count;
  x.bucketCount = 0;
  x.valid = width > 0.0 && width < INFINITE && count >= 1 && count <= MAX_TABLE_INTERVALS;
  if (!x.valid)
    return;
  // The least squared speed of interval j + 1, from (j dv)^2 by single steps between
  // neighbouring doubles: J of the formula never falls as the squared speed grows.
  for (int j = 1; j < count; ++j) {
    const double guess = (j * width) * (j * width);
    double v2 = guess;
    int steps = 0;
    while (v2 > 0.0 && SpeedIntervalByFormula(v2, width, count) > j && ++steps < STEP_SEARCH_LIMIT)
      v2 = std::nextafter(v2, 0.0);
    while (SpeedIntervalByFormula(v2, width, count) <= j && ++steps < 2 * STEP_SEARCH_LIMIT)
      v2 = std::nextafter(v2, INFINITE);
    if (steps >= STEP_SEARCH_LIMIT || SpeedIntervalByFormula(v2, width, count) <= j ||
        (v2 > 0.0 && SpeedIntervalByFormula(std::nextafter(v2, 0.0), width, count) > j)) {
      x.valid = false; // no such step within reach: the formula then serves every flight
      return;
    }
    x.stepUp[j] = v2;
  }
  // Buckets from the octave below the first step to the octave above the last one.
  const double lowest = count > 1 ? x.stepUp[1] : width * width;
  const double highest = count > 1 ? x.stepUp[count - 1] : lowest;
  const std::uint64_t octave = std::uint64_t(1) << SPEED_BUCKET_BITS;
  std::uint64_t first =
    (std::bit_cast<std::uint64_t>(lowest) >> SPEED_BUCKET_SHIFT) & ~(octave - 1);
  first = first > octave ? first - octave : 0;
  const std::uint64_t last = (std::bit_cast<std::uint64_t>(highest) >> SPEED_BUCKET_SHIFT) + octave;
  if (last - first + 2 > std::uint64_t(MAX_SPEED_BUCKETS)) {
    x.valid = false;
    return;
  }
  x.firstKey = first;
  x.bucketCount = int(last - first + 2);
  x.start[0] = std::int16_t(SpeedIntervalByFormula(0.0, width, count));
  for (int b = 1; b < x.bucketCount; ++b) {
    const double low = std::bit_cast<double>((first + std::uint64_t(b - 1)) << SPEED_BUCKET_SHIFT);
    x.start[b] = std::int16_t(SpeedIntervalByFormula(low, width, count));
  }
}

} // namespace zolt::engine
