// The elementary functions against the C library's long double functions (64-bit
// significands: their own error is far below the double ulp measured here), and their bits
// pinned, so that every build (x86-64 and 32-bit) must give the same results.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/elementary.h"
#include "numerics/elementary_inline.h"

namespace {

using namespace zolt::numerics;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double TWO_PI = 6.283185307179586;

//! |got - exact| in units of the last place of the double binade of `exact`.
double UlpError(double got, long double exact)
{
  // Two NaNs agree. A NaN on one side only gives infinite error, which fails any bound.
  if (std::isnan(got) || std::isnan(exact))
    return std::isnan(got) && std::isnan(exact) ? 0.0 : INF;
  // An exact value that rounds to a double infinity has no finite binade. The result must be that
  // same infinity.
  if (std::isinf(double(exact)))
    return got == double(exact) ? 0.0 : INF;
  // A zero exact value has no binade to scale by, so any nonzero result counts as infinitely
  // wrong.
  if (exact == 0.0L)
    return got == 0.0 ? 0.0 : INF;
  // Clamping at -1022 gives subnormal results the fixed spacing 2^-1074 instead of an ever smaller
  // ulp. For exact = 3.0L, ilogb is 1 and the ulp is 2^(1-52) = 2^-51, so a result 2^-52 away
  // scores 0.5.
  const int e = std::max(std::ilogb(exact), -1022);
  // The subtraction is done in long double, so with its 64-bit significand it adds no error of the
  // size being measured.
  return double(std::fabs((long double)got - exact) / std::ldexp(1.0L, e - 52));
}

//! Inputs drawn from a fixed seed, the same on every build.
class Inputs
{
public:
  // Each test builds its own Inputs from a fixed seed, so a given range always sees the same
  // sequence of inputs.
  explicit Inputs(std::uint64_t seed)
    : engine_(seed)
  {
  }

  //! Uniform on [a, b).
  double Uniform(double a, double b) { return a + (b - a) * Unit(); }
  //! Uniform in the logarithm over [2^lo, 2^hi).
  double LogUniform(int lo, int hi)
  {
    // The biased exponent is 1023 + lo plus a draw in [0, hi - lo), so the binades are equally
    // likely. For LogUniform(-1, 1) the field is 1022 or 1023, which gives [0.5, 1) or [1, 2).
    const std::uint64_t exponent = std::uint64_t(1023 + lo) + engine_() % std::uint64_t(hi - lo);
    // The top 52 bits of a second draw fill the fraction. The sign bit stays clear, so the value
    // is positive.
    return std::bit_cast<double>((exponent << 52) | (engine_() >> 12));
  }
  //! [0, 1) on the 2^-53 grid, as a uniform random number of the engine.
  double Unit() { return double(engine_() >> 11) * 0x1p-53; }
  //! +1 or -1.
  double Sign() { return (engine_() >> 63) ? -1.0 : 1.0; }
  //! LogUniform with a random sign.
  double SignedLogUniform(int lo, int hi)
  {
    // The sign is drawn in its own statement. In a single product the order in which the two
    // operands are evaluated is unspecified, so the draws could come in another order on another
    // compiler.
    const double sign = Sign();
    return sign * LogUniform(lo, hi);
  }
  // Raw 64-bit draws, used for picking indices and bit offsets.
  std::uint64_t Bits() { return engine_(); }

private:
  std::mt19937_64 engine_;
};

// A label for failure messages, paired with the generator of one input range.
struct Range
{
  std::string name;
  std::function<double(Inputs&)> draw;
};

constexpr int SAMPLES = 100000;

//! The largest error of f against exact over the ranges; fails above one ulp.
void ExpectWithinOneUlp(const char* function,
                        const std::vector<Range>& ranges,
                        const std::function<double(double)>& f,
                        const std::function<long double(long double)>& exact)
{
  // Every range restarts from the same seed, so its inputs don't depend on the ranges tested
  // before it.
  for (const Range& range : ranges) {
    Inputs in(12345);
    double worst = 0.0;
    double worstAt = 0.0;
    for (int n = 0; n < SAMPLES; ++n) {
      const double x = range.draw(in);
      // Passing x to exact converts it to long double without rounding.
      const double e = UlpError(f(x), exact(x));
      if (e > worst) {
        worst = e;
        worstAt = x;
      }
    }
    // The worst input is printed in hex so the failing case can be reproduced exactly.
    EXPECT_LT(worst, 1.0) << function << " on " << range.name << ": " << worst << " ulp at "
                          << std::hexfloat << worstAt;
  }
}

TEST(ElementaryFunctionsTest, LogWithinOneUlp)
{
  // Adding 2^-54 to Unit() keeps it off zero. LogUniform(-1022, -1021) lies in [DBL_MIN, 2
  // DBL_MIN), so taking away DBL_MIN exactly leaves subnormals.
  ExpectWithinOneUlp(
    "Log",
    {
      { "uniform numbers (0, 1)", [](Inputs& in) { return in.Unit() + 0x1p-54; } },
      { "near 1", [](Inputs& in) { return in.Uniform(0.875, 1.125); } },
      { "all normal doubles", [](Inputs& in) { return in.LogUniform(-1022, 1024); } },
      { "subnormals", [](Inputs& in) { return in.LogUniform(-1022, -1021) - DBL_MIN; } },
    },
    [](double x) { return Log(x); },
    [](long double x) { return logl(x); });
}

TEST(ElementaryFunctionsTest, ExpWithinOneUlp)
{
  // 709.7 stays just below ln(DBL_MAX), which is about 709.78. The range -745.1 to -708.4 gives
  // results below DBL_MIN.
  ExpectWithinOneUlp(
    "Exp",
    {
      { "[-1, 1]", [](Inputs& in) { return in.Uniform(-1.0, 1.0); } },
      { "whole range", [](Inputs& in) { return in.Uniform(-745.0, 709.7); } },
      { "subnormal results", [](Inputs& in) { return in.Uniform(-745.1, -708.4); } },
      { "small", [](Inputs& in) { return in.SignedLogUniform(-60, -1); } },
    },
    [](double x) { return Exp(x); },
    [](long double x) { return expl(x); });
}

TEST(ElementaryFunctionsTest, PowWithinOneUlp)
{
  // Each range has separate generators for the base and the exponent.
  struct PowRange
  {
    const char* name;
    std::function<double(Inputs&)> x, y;
  };
  const PowRange ranges[] = {
    { "energy powers",
      [](Inputs& in) { return in.LogUniform(-14, 14); },
      [](Inputs& in) { return in.Uniform(-3.0, 3.0); } },
    { "ratio to a random power",
      [](Inputs& in) { return in.Unit(); },
      [](Inputs& in) { return 2.0 * in.Unit(); } },
    { "wide",
      [](Inputs& in) { return in.LogUniform(-300, 300); },
      [](Inputs& in) { return in.Uniform(-2.4, 2.4); } },
    { "near 1, large powers",
      [](Inputs& in) { return 1.0 + in.Uniform(-1e-6, 1e-6); },
      [](Inputs& in) { return in.Uniform(-7e8, 7e8); } },
    { "near overflow",
      [](Inputs& in) { return in.Uniform(1.5, 2.0); },
      [](Inputs& in) { return in.Uniform(1000.0, 1750.0); } },
    { "negative x, integer y",
      [](Inputs& in) { return -in.Uniform(0.5, 4.0); },
      [](Inputs& in) { return std::floor(in.Uniform(-40.0, 40.0)); } },
  };
  for (const PowRange& range : ranges) {
    // x is drawn before y, in separate statements, so the order of draws is fixed.
    Inputs in(777);
    double worst = 0.0;
    for (int n = 0; n < SAMPLES; ++n) {
      const double x = range.x(in);
      const double y = range.y(in);
      // Unlike ExpectWithinOneUlp, every sample is asserted on its own, and the message gives both
      // arguments.
      const double e = UlpError(Pow(x, y), powl(x, y));
      EXPECT_LT(e, 1.0) << range.name << ": Pow(" << std::hexfloat << x << ", " << y << ")";
      worst = std::max(worst, e);
      // The range stops at its first failure, so a broken range reports once rather than thousands
      // of times.
      if (e >= 1.0)
        break;
    }
  }
}

// The same angle ranges serve the accuracy test and the bitwise SinCos test.
std::vector<Range> AngleRanges()
{
  return {
    { "2 pi u", [](Inputs& in) { return TWO_PI * in.Unit(); } },
    { "[-pi/4, pi/4]", [](Inputs& in) { return in.Uniform(-0.7853981633974483, 0.78539816); } },
    { "|x| < 1e6", [](Inputs& in) { return in.Uniform(-1e6, 1e6); } },
    { "huge", [](Inputs& in) { return in.SignedLogUniform(20, 1024); } },
    { "near multiples of pi/2",
      [](Inputs& in) {
        // k is an integer in [1, 2e6). x is k times the double nearest pi/2.
        const double k = std::floor(in.Uniform(1.0, 2e6));
        // offset - 4 lies in [-4, 4].
        const std::uint64_t offset = in.Bits() % 9;
        const double x = k * 1.5707963267948966;
        // x is positive, so stepping its bit pattern moves it by whole doubles. The inputs fall up
        // to four doubles either side of k pi/2, where the reduced argument is tiny.
        return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) + offset - 4);
      } },
  };
}

TEST(ElementaryFunctionsTest, SineCosineTangentWithinOneUlp)
{
  const auto ranges = AngleRanges();
  // Sin, Cos and Tan are passed directly as double(double) functions.
  ExpectWithinOneUlp("Sin", ranges, Sin, [](long double x) { return sinl(x); });
  ExpectWithinOneUlp("Cos", ranges, Cos, [](long double x) { return cosl(x); });
  ExpectWithinOneUlp("Tan", ranges, Tan, [](long double x) { return tanl(x); });
}

TEST(ElementaryFunctionsTest, SinCosGivesTheBitsOfSinAndCos)
{
  for (const Range& range : AngleRanges()) {
    Inputs in(99);
    for (int n = 0; n < 10000; ++n) {
      const double x = range.draw(in);
      // SinCos must give the very bits of separate Sin and Cos calls, not merely results within an
      // ulp. ASSERT stops at the first mismatch.
      const SineCosine sc = SinCos(x);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(sc.sin), std::bit_cast<std::uint64_t>(Sin(x)))
        << range.name << std::hexfloat << " x = " << x;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(sc.cos), std::bit_cast<std::uint64_t>(Cos(x)))
        << range.name << std::hexfloat << " x = " << x;
    }
  }
}

// The two-at-once forms give each argument the bits of its own call, whichever of the pair
// leaves the common case: every range paired with every other, and with special values.
TEST(ElementaryFunctionsTest, PairFormsGiveTheBitsOfSingleCalls)
{
  // Values are compared by representation, so +0 and -0 differ.
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  // The special values include signed zeros, a subnormal, and values near 1 either side. They also
  // include the infinities, NaN, a negative, DBL_MIN, large values and the doubles nearest pi/2
  // and pi.
  const std::vector<double> special = { 0.0,
                                        -0.0,
                                        0x1p-30,
                                        -0x1p-1070,
                                        1.0,
                                        0.9375,
                                        1.0625,
                                        0.99,
                                        INF,
                                        -INF,
                                        NAN_VALUE,
                                        -1.0,
                                        0x1p-1030,
                                        DBL_MIN,
                                        1e300,
                                        0x1p20,
                                        1.5707963267948966,
                                        3.141592653589793 };
  std::vector<Range> angles = AngleRanges();
  std::vector<Range> logs = {
    { "u in (0, 1)", [](Inputs& in) { return in.Unit(); } },
    { "near 1", [](Inputs& in) { return in.Uniform(0.9, 1.1); } },
    { "any", [](Inputs& in) { return in.LogUniform(-1074, 1024); } },
  };
  // The pointer says which pool is in use, and the check at 254 chooses the pair form from it.
  for (auto* ranges : { &angles, &logs }) {
    // Each pool holds the special values plus 2000 draws per range from seed 7.
    std::vector<double> values = special;
    Inputs in(7);
    for (const Range& range : *ranges)
      for (int n = 0; n < 2000; ++n)
        values.push_back(range.draw(in));
    // A separate seed picks the pairs, so the choices don't depend on how many draws the pool
    // took.
    Inputs pick(8);
    for (int n = 0; n < 200000; ++n) {
      // Both indices are independent, so a pair may repeat a value or mix a special value with an
      // ordinary one.
      const double x0 = values[pick.Bits() % values.size()];
      const double x1 = values[pick.Bits() % values.size()];
      if (ranges == &angles) {
        SineCosine s0, s1;
        InlineSinCos2(x0, x1, s0, s1);
        const SineCosine e0 = SinCos(x0), e1 = SinCos(x1);
        ASSERT_TRUE(bits(s0.sin) == bits(e0.sin) && bits(s0.cos) == bits(e0.cos) &&
                    bits(s1.sin) == bits(e1.sin) && bits(s1.cos) == bits(e1.cos))
          << std::hexfloat << "SinCos of " << x0 << " and " << x1;
        // The inline single form is checked against SinCos as well.
        ASSERT_EQ(bits(InlineSin(x0)), bits(e0.sin)) << std::hexfloat << x0;
      } else {
        double l0, l1;
        InlineLog2(x0, x1, l0, l1);
        ASSERT_TRUE(bits(l0) == bits(Log(x0)) && bits(l1) == bits(Log(x1)))
          << std::hexfloat << "Log of " << x0 << " and " << x1;
      }
    }
  }
}

TEST(ElementaryFunctionsTest, AtanWithinOneUlp)
{
  ExpectWithinOneUlp("Atan",
                     {
                       { "[0, 2]", [](Inputs& in) { return in.Uniform(0.0, 2.0); } },
                       { "all doubles", [](Inputs& in) { return in.SignedLogUniform(-40, 80); } },
                     },
                     Atan,
                     [](long double x) { return atanl(x); });
}

TEST(ElementaryFunctionsTest, CubeRootWithinOneUlp)
{
  // The inputs are floats that span subnormals to the top binade, with random signs.
  Inputs in(5);
  for (int n = 0; n < SAMPLES; ++n) {
    const float x = float(in.SignedLogUniform(-149, 128));
    const long double exact = cbrtl((long double)x);
    const float got = CubeRoot(x);
    // The ulp is taken in the float binade: 23 fraction bits, clamped at -126 for subnormals. For
    // x = 8, exact is 2, ilogb is 1 and the ulp is 2^-22.
    const long double ulp = std::ldexp(1.0L, std::max(std::ilogb(exact), -126) - 23);
    ASSERT_LT(std::fabs((long double)got - exact) / ulp, 1.0L) << std::hexfloat << x;
  }
  // Exact cubes must give exact roots, not just results within an ulp.
  EXPECT_EQ(CubeRoot(-8.0f), -2.0f);
  EXPECT_EQ(CubeRoot(27.0f), 3.0f);
}

// Special values, as C's functions give them.
TEST(ElementaryFunctionsTest, SpecialValues)
{
  struct Case
  {
    const char* what;
    double got, expected;
  };
  // Each call is evaluated when the array is built, and the results are checked below.
  const Case cases[] = {
    { "Log(1)", Log(1.0), 0.0 },
    { "Log(+0)", Log(0.0), -INF },
    { "Log(-0)", Log(-0.0), -INF },
    { "Log(-1)", Log(-1.0), NAN_VALUE },
    { "Log(inf)", Log(INF), INF },
    { "Log(NaN)", Log(NAN_VALUE), NAN_VALUE },
    { "Exp(0)", Exp(0.0), 1.0 },
    { "Exp(-inf)", Exp(-INF), 0.0 },
    { "Exp(inf)", Exp(INF), INF },
    { "Exp(710)", Exp(710.0), INF },
    { "Exp(-746)", Exp(-746.0), 0.0 },
    { "Pow(NaN, 0)", Pow(NAN_VALUE, 0.0), 1.0 },
    { "Pow(1, NaN)", Pow(1.0, NAN_VALUE), 1.0 },
    { "Pow(2, NaN)", Pow(2.0, NAN_VALUE), NAN_VALUE },
    { "Pow(+0, -1)", Pow(0.0, -1.0), INF },
    { "Pow(-0, -1)", Pow(-0.0, -1.0), -INF },
    { "Pow(-0, -2)", Pow(-0.0, -2.0), INF },
    { "Pow(-0, 3)", Pow(-0.0, 3.0), -0.0 },
    { "Pow(0, 0.5)", Pow(0.0, 0.5), 0.0 },
    { "Pow(-2, 3)", Pow(-2.0, 3.0), -8.0 },
    { "Pow(-2, 0.5)", Pow(-2.0, 0.5), NAN_VALUE },
    { "Pow(-1, inf)", Pow(-1.0, INF), 1.0 },
    { "Pow(0.5, inf)", Pow(0.5, INF), 0.0 },
    { "Pow(0.5, -inf)", Pow(0.5, -INF), INF },
    { "Pow(2, -inf)", Pow(2.0, -INF), 0.0 },
    { "Pow(-inf, 3)", Pow(-INF, 3.0), -INF },
    { "Pow(-inf, -3)", Pow(-INF, -3.0), -0.0 },
    { "Pow(-inf, 2.5)", Pow(-INF, 2.5), INF },
    { "Pow(inf, -1)", Pow(INF, -1.0), 0.0 },
    { "Pow(2, 1024)", Pow(2.0, 1024.0), INF },
    { "Pow(2, -1074)", Pow(2.0, -1074.0), 0x1p-1074 },
    { "Pow(4, 0.5)", Pow(4.0, 0.5), 2.0 },
    { "Sin(-0)", Sin(-0.0), -0.0 },
    { "Sin(inf)", Sin(INF), NAN_VALUE },
    { "Cos(-0)", Cos(-0.0), 1.0 },
    { "Cos(NaN)", Cos(NAN_VALUE), NAN_VALUE },
    { "Tan(-0)", Tan(-0.0), -0.0 },
    { "Tan(-inf)", Tan(-INF), NAN_VALUE },
    { "Atan(inf)", Atan(INF), 1.5707963267948966 },
    { "Atan(-inf)", Atan(-INF), -1.5707963267948966 },
    { "Atan(-0)", Atan(-0.0), -0.0 },
    { "CubeRoot(-0)", double(CubeRoot(-0.0f)), -0.0 },
    { "CubeRoot(inf)", double(CubeRoot(std::numeric_limits<float>::infinity())), INF },
  };
  for (const Case& c : cases) {
    // NaN only has to be a NaN, since its sign and payload aren't pinned. Every other case
    // compares bits, which tells apart results such as Pow(-0, 3) = -0 from +0.
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(c.got)) << c.what << " = " << c.got;
    else
      EXPECT_EQ(std::bit_cast<std::uint64_t>(c.got), std::bit_cast<std::uint64_t>(c.expected))
        << c.what << " = " << c.got;
  }
}

// The bits of every function over fixed inputs, folded into one hash per function. Every build
// runs this test, so a build whose arithmetic differs in a single bit fails it. A deliberate
// change of a function changes its hash: update the value here together with the change.
std::uint64_t Fold(std::uint64_t hash, double value)
{
  // This is 64-bit FNV-1a: each byte, lowest first, is xored in and then multiplied by the FNV
  // prime.
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  for (int byte = 0; byte < 8; ++byte, bits >>= 8) {
    hash ^= bits & 0xFF;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

TEST(ElementaryFunctionsTest, BitsArePinned)
{
  struct Pinned
  {
    const char* function;
    std::function<double(Inputs&)> evaluate;
    std::uint64_t hash;
  };
  // Each entry draws its inputs and evaluates the function in one callable. The expected hash
  // covers all 20000 results.
  const Pinned pinned[] = {
    { "Log", [](Inputs& in) { return Log(in.LogUniform(-1022, 1024)); }, 0x87752de3657aef62ULL },
    { "Log near 1", [](Inputs& in) { return Log(in.Uniform(0.9, 1.1)); }, 0x311b86d6ff792834ULL },
    { "Exp", [](Inputs& in) { return Exp(in.Uniform(-745.0, 709.7)); }, 0xe74108f407b998b5ULL },
    { "Pow",
      [](Inputs& in) {
        // x is drawn in its own statement. The order in which function arguments are evaluated is
        // unspecified, so drawing both inside the call could change the hash between compilers.
        const double x = in.LogUniform(-14, 14);
        return Pow(x, in.Uniform(-3.0, 3.0));
      },
      0xe0da39c067819ae4ULL },
    { "Sin", [](Inputs& in) { return Sin(in.Uniform(-1e6, 1e6)); }, 0x3db5dc1d84090f0dULL },
    { "Cos", [](Inputs& in) { return Cos(TWO_PI * in.Unit()); }, 0x3ed219b125b35684ULL },
    { "Cos huge", [](Inputs& in) { return Cos(in.LogUniform(20, 1024)); }, 0xd4501b618380a22fULL },
    { "Tan", [](Inputs& in) { return Tan(in.Uniform(-4.0, 4.0)); }, 0x31d107285ba07e17ULL },
    { "Atan", [](Inputs& in) { return Atan(in.LogUniform(-30, 30)); }, 0x84636971a4442589ULL },
    { "CubeRoot",
      [](Inputs& in) { return double(CubeRoot(float(in.LogUniform(-120, 120)))); },
      0xeb1c91e33d43d6f9ULL },
  };
  for (const Pinned& p : pinned) {
    // Every function starts from seed 2024, so each hash depends only on that function's own
    // inputs.
    Inputs in(2024);
    // The FNV-1a 64-bit offset basis.
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (int n = 0; n < 20000; ++n)
      hash = Fold(hash, p.evaluate(in));
    // The computed hash is printed in hex, ready to replace the pinned value after a deliberate
    // change.
    EXPECT_EQ(hash, p.hash) << p.function << ": 0x" << std::hex << hash;
  }
}

} // namespace
