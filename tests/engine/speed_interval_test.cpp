// Speed intervals from squared speeds against the formula int(sqrt(v2) / dv) + 1.
#include "engine/speed_interval.h"

#include <bit>
#include <cmath>
#include <limits>
#include <algorithm>
#include <memory>
#include <new>
#include <random>

#include <gtest/gtest.h>

namespace zolt::engine {
namespace {

// Every squared speed gets the formula's interval: random ones over the whole range and
// beyond it, each step's squared speed and its neighbouring doubles, 0, infinity and NaN.
TEST(SpeedIntervalTest, IndexGivesTheFormulasInterval)
{
  struct Case
  {
    double width;
    int count;
  };
  const double inf = std::numeric_limits<double>::infinity();
  auto x = std::make_unique<SpeedIntervalIndex>();
  std::mt19937_64 random(5);
  for (const Case c :
       { Case{ 9.377e4, 200 }, Case{ 1.0, 1000 }, Case{ 3.3e-3, 7 }, Case{ 1e6, 1 } }) {
    SCOPED_TRACE(c.width);
    BuildSpeedIntervalIndex(*x, c.width, c.count);
    ASSERT_TRUE(x->valid);
    auto check = [&](double v2) {
      ASSERT_EQ(SpeedInterval(*x, v2), SpeedIntervalByFormula(v2, c.width, c.count))
        << std::hexfloat << v2;
    };
    for (int j = 1; j < c.count; ++j)
      for (double v2 :
           { x->stepUp[j], std::nextafter(x->stepUp[j], 0.0), std::nextafter(x->stepUp[j], inf) })
        check(v2);
    const double top = (c.count * c.width) * (c.count * c.width);
    for (int n = 0; n < 20000; ++n) {
      check(std::uniform_real_distribution<double>(0.0, 1.2 * top)(random));
      check(top * std::pow(2.0, std::uniform_real_distribution<double>(-60.0, 10.0)(random)));
    }
    for (double v2 : { 0.0, 1e-300, 4.9e-324, 1e300, inf, std::nan("") })
      check(v2);
  }
  BuildSpeedIntervalIndex(*x, 0.0, 200); // no width: the formula serves
  EXPECT_FALSE(x->valid);
  EXPECT_EQ(SpeedInterval(*x, 4.0), SpeedIntervalByFormula(4.0, 0.0, 200));
}

// The build reads the index's width, count and bucket count to keep an index already built.
// A default-constructed index is built at its first use, even in memory that last held an
// index for the same width and count (its tables here damaged).
TEST(SpeedIntervalTest, ADefaultIndexIsBuiltAtItsFirstUse)
{
  const double width = 9.377e4;
  const int count = 200;
  auto memory = std::make_unique<unsigned char[]>(sizeof(SpeedIntervalIndex));
  auto* stale = new (memory.get()) SpeedIntervalIndex;
  BuildSpeedIntervalIndex(*stale, width, count);
  ASSERT_TRUE(stale->valid);
  std::fill(stale->stepUp, stale->stepUp + count, 0.0);
  stale->~SpeedIntervalIndex();
  auto* x = new (memory.get()) SpeedIntervalIndex; // default-initialised
  EXPECT_EQ(x->bucketCount, 0);
  BuildSpeedIntervalIndex(*x, width, count);
  ASSERT_TRUE(x->valid);
  for (double v2 : { 0.0, 1e9, 1e11, 1e12, 3e14 })
    EXPECT_EQ(SpeedInterval(*x, v2), SpeedIntervalByFormula(v2, width, count)) << v2;
  x->~SpeedIntervalIndex();
}

} // namespace
} // namespace zolt::engine
