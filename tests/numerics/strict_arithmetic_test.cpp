// Identical results on every target rest on each multiplication and addition rounding once:
// a build that contracts a * b + c into one fused multiply-add gives other bits.
#include "numerics/strict_arithmetic.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(StrictArithmeticTest, AMultiplyAddRoundsTwice)
{
  // a b = 1 + 2^-29 + 2^-60 exactly; rounded to a double it is 1 + 2^-29, so a b + c is 0,
  // where a fused multiply-add keeps the 2^-60. The operands are read at run time, so the
  // compiler cannot work the result out beforehand.
  volatile double va = 1.0 + 0x1p-30;
  volatile double vb = 1.0 + 0x1p-30;
  volatile double vc = -(1.0 + 0x1p-29);
  const double a = va, b = vb, c = vc;
  EXPECT_EQ(a * b + c, 0.0);
  EXPECT_EQ(std::fma(a, b, c), 0x1p-60); // what a contracting build would give
}

} // namespace
