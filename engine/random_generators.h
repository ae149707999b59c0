//! \file The fourteen selectable uniform random generators and their shared state.
#ifndef ZOLT_ENGINE_RANDOM_GENERATORS_H
#define ZOLT_ENGINE_RANDOM_GENERATORS_H

#include <cstdint>

#include "numerics/strict_arithmetic.h"

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

//! One stream of the random-state family (lagged subtraction, xorshift, optional auxiliary
//! word), as in the random-state module of Numerical Recipes in Fortran 90.
struct StreamState
{
  std::int32_t i = 0; //!< lag words
  std::int32_t j = 0;
  std::int32_t k = 0;
  std::int32_t n = 0; //!< xorshift word
  std::int32_t m = 0; //!< auxiliary word (ran1: xorshift, ran2: congruential)
  float scale = 0.0f; //!< negative: -(1 - 2^-24) / 2^31
};

//! All generator words of the program (fourteen choices, the seed words, StandardUniform's
//! two words, first-use flags). Data only; a default-constructed state is the state at
//! program start.
struct RandomState
{
  // NextUniform's one-time seeding.
  bool seeded = false;             //!< set by the first NextUniform call
  std::int32_t generatorSeed = -1; //!< idum of choices 1, 5, 9, 10, 11, 12
  std::int32_t secondSeed = -1;    //!< second seed word of choice 5
  float seedSlot = 0.0f;           //!< one-time seed in single precision (choices 2..4)

  // StandardUniform (choices 13, 14), L'Ecuyer 1988.
  std::int32_t s1 = 2147483562;
  std::int32_t s2 = 2147483398;

  // Choices 2, 3, 4: one stream each.
  StreamState ran0;
  StreamState ran1;
  StreamState ran2;
  bool ran0Started = false;
  bool ran1Started = false;
  bool ran2Started = false;

  // Choice 5: pair of xorshift (x) and Park-Miller (y) streams.
  std::int32_t doubleX1 = -1;
  std::int32_t doubleY1 = -1;
  std::int32_t doubleX2 = -1;
  std::int32_t doubleY2 = -1;
  float doubleScale = 0.0f;

  // Choices 6, 7, 8: two streams each (index 0 = stream 1, 1 = stream 2).
  StreamState doubleRan0[2];
  StreamState doubleRan1[2];
  StreamState doubleRan2[2];
  bool doubleRan0Started = false;
  bool doubleRan1Started = false;
  bool doubleRan2Started = false;

  // Choice 10: Bays-Durham shuffle table (index 1..32; 0 unused).
  std::int32_t classic1Iy = 0;
  std::int32_t classic1Table[33] = {};

  // Choice 11: second L'Ecuyer word and shuffle table (index 1..32; 0 unused).
  std::int32_t classic2Idum2 = 0;
  std::int32_t classic2Iy = 0;
  std::int32_t classic2Table[33] = {};

  // Choice 12: subtractive table (index 1..55; 0 unused) and its two pointers.
  bool classic3Started = false;
  std::int32_t classic3Next = 0;
  std::int32_t classic3NextP = 0;
  std::int32_t classic3Table[56] = {};
};

// ---- Shared state ------------------------------------------------------------------------

//! The one instance the program uses for its whole life (runs continue each other's streams).
extern RandomState programRandom;

// ---- Inline hot path ---------------------------------------------------------------------
// Every gas event draws several numbers, so the common generators are stepped inline at the
// call site; the table-driven choices and every first use go through NextUniformOutOfLine.
// The 32-bit generator words wrap around: the arithmetic runs on uint32_t, where overflow is
// defined, and the results are bit-exact.

namespace detail {

constexpr std::uint32_t U(std::int32_t a)
{
  return static_cast<std::uint32_t>(a);
}
constexpr std::int32_t S(std::uint32_t a)
{
  return static_cast<std::int32_t>(a);
}
constexpr std::int32_t Add(std::int32_t a, std::int32_t b)
{
  return S(U(a) + U(b));
}
constexpr std::int32_t Sub(std::int32_t a, std::int32_t b)
{
  return S(U(a) - U(b));
}
constexpr std::int32_t Mul(std::int32_t a, std::int32_t b)
{
  return S(U(a) * U(b));
}
constexpr std::int32_t ShiftLeft(std::int32_t a, int s)
{
  return S(U(a) << s);
}
//! Logical (unsigned) right shift.
constexpr std::int32_t ShiftRight(std::int32_t a, int s)
{
  return S(U(a) >> s);
}
//! Marsaglia's xorshift with the triple (a, b, c): left, unsigned right, left.
constexpr std::int32_t XorShift(std::int32_t x, int a, int b, int c)
{
  x ^= ShiftLeft(x, a);
  x ^= ShiftRight(x, b);
  x ^= ShiftLeft(x, c);
  return x;
}
//! x' = a x mod m by Schrage's method (m = a q + r), with the published wrap-around forms.
constexpr std::int32_t SchrageStep(std::int32_t x,
                                   std::int32_t a,
                                   std::int32_t q,
                                   std::int32_t r,
                                   std::int32_t m)
{
  const std::int32_t k = x / q;
  const std::int32_t y = Sub(Mul(a, Sub(x, Mul(k, q))), Mul(k, r));
  return y < 0 ? Add(y, m) : y;
}

//! 69069 congruential generator on `seed`, in [0, 1) (single precision, exact).
inline float CongruentialUniform(std::int32_t& seed)
{
  seed = Add(Mul(69069, seed), 1);
  return static_cast<float>(U(seed) >> 8) * 0x1p-24f;
}

//! How one stream of the random-state family updates its shift word n and auxiliary word m.
struct StreamVariant
{
  int a, b, c;            //!< xorshift triple of n
  std::int32_t nOneValue; //!< replaces n = 1 (0: no replacement)
  int mKind;              //!< 0 none, 1 xorshift (ma, mb, mc), 2 congruential
  int ma, mb, mc;
};

inline constexpr StreamVariant RAN0_STREAM1{ 13, 17, 5, 0, 0, 0, 0, 0 };
inline constexpr StreamVariant RAN1_STREAM1{ 13, 17, 5, 270369, 1, 5, 13, 6 };
inline constexpr StreamVariant RAN2_STREAM1{ 13, 17, 5, 0, 2, 0, 0, 0 };
inline constexpr StreamVariant RAN0_STREAM2{ 5, 13, 6, 0, 0, 0, 0, 0 };
inline constexpr StreamVariant RAN1_STREAM2{ 5, 9, 7, 4257, 1, 13, 17, 15 };
inline constexpr StreamVariant RAN2_STREAM2{ 5, 13, 6, 0, 2, 0, 0, 0 };

//! One step of a stream; in (0, 1), single precision.
template<const StreamVariant& V>
inline float StreamStep(StreamState& s)
{
  std::int32_t x = Sub(s.i, s.k);
  if (x < 0)
    x = Add(x, 2147483579);
  s.i = s.j;
  s.j = s.k;
  s.k = x;
  s.n = XorShift(s.n, V.a, V.b, V.c);
  if (V.nOneValue != 0 && s.n == 1)
    s.n = V.nOneValue;
  std::int32_t t = s.k ^ s.n;
  if constexpr (V.mKind == 1) {
    s.m = XorShift(s.m, V.ma, V.mb, V.mc);
    t = Add(t, s.m);
  } else if constexpr (V.mKind == 2) {
    s.m = Add(Mul(69069, s.m), 820265819);
    t = Add(t, s.m);
  }
  return s.scale * static_cast<float>(t < 0 ? t : ~t);
}

} // namespace detail

// ---- Functions ---------------------------------------------------------------------------

//! L'Ecuyer's combined generator, in (0, 1).
inline double StandardUniform(RandomState& rng)
{
  using namespace detail;
  // Words set out of their range wrap around instead of overflowing.
  rng.s1 = SchrageStep(rng.s1, 40014, 53668, 12211, 2147483563);
  rng.s2 = SchrageStep(rng.s2, 40692, 52774, 3791, 2147483399);
  std::int32_t z = Sub(rng.s1, rng.s2);
  if (z < 1)
    z = Add(z, 2147483562);
  return z * 4.65661305739176e-10;
}

//! NextUniform for the choices and first uses the inline path leaves out.
void NextUniformOutOfLine(RandomState& rng, std::int32_t choice, double& value);

//! Draws one uniform number of generator `choice` (1..14; anything else acts as 13) into
//! `value`; `value` is also the seed input of choices 6..8 at their first use.
inline void NextUniform(RandomState& rng, std::int32_t choice, double& value)
{
  using namespace detail;
  if (rng.seeded) {
    switch (choice) {
      case 1:
        value = 1.0 - CongruentialUniform(rng.generatorSeed);
        return;
      case 2:
        if (rng.ran0Started) {
          value = StreamStep<RAN0_STREAM1>(rng.ran0);
          return;
        }
        break;
      case 3:
        if (rng.ran1Started) {
          value = StreamStep<RAN1_STREAM1>(rng.ran1);
          return;
        }
        break;
      case 4:
        if (rng.ran2Started) {
          value = StreamStep<RAN2_STREAM1>(rng.ran2);
          return;
        }
        break;
      case 5:
      case 6:
      case 7:
      case 8:
      case 9:
      case 10:
      case 11:
      case 12:
        break;
      case 14: {
        const double r1 = StandardUniform(rng);
        const double r2 = StandardUniform(rng);
        value = (static_cast<std::int32_t>(r1 * 1e8) + r2) * 1e-8;
        return;
      }
      default:
        value = StandardUniform(rng);
        return;
    }
  }
  NextUniformOutOfLine(rng, choice, value);
}

//! Numbers of a stream generator (choices 2, 3 and 4) drawn ahead in blocks, for a loop that
//! takes them one by one: a block is filled by one tight loop instead of a NextUniform call per
//! number. The stream runs ahead of the numbers taken until SettleUniformBlock puts it where
//! NextUniform would have left it, so nothing else may draw from it in between.
struct UniformBlock
{
  static constexpr int SIZE = 64;
  int next = 0; //!< value[next..count) are still to be taken
  int count = 0;
  //! `next` when a number was last drawn past the block (another generator); -1: not since
  //! the block was filled. Tells SettleUniformBlock which number was drawn last.
  int nextAtOtherDraw = -1;
  std::int32_t choice = 0;       //!< 2, 3 or 4
  StreamState* stream = nullptr; //!< the generator's stream; null: no block drawing
  StreamState start;             //!< the stream before the current block
  double value[SIZE];
};

//! Prepares block drawing for generator `choice` when it is a stream generator that has
//! started (seeded) and returns true; otherwise leaves the block off and returns false.
bool StartUniformBlocks(RandomState& rng, std::int32_t choice, UniformBlock& block);
//! Fills the next block and takes its first number (block.stream not null).
double RefillUniformBlock(UniformBlock& block);
//! Puts the stream back to its state after the numbers taken, drops the rest of the block and
//! switches block drawing off. When the last number drawn was one of the block's, lastValue
//! (the caller's NextUniform variable) becomes that number.
void SettleUniformBlock(UniformBlock& block, double& lastValue);

//! Seeds StandardUniform from the clock (seconds since 1970 + milliseconds since process start).
void SeedStandardUniformFromClock(RandomState& rng);

//! Seeds StandardUniform from a 32-bit clock value `v` (the clock seeding without the clock):
//! rotates and scrambles `v` into the two words and brings each into its range.
void SeedStandardUniformFromValue(RandomState& rng, std::uint32_t v);

//! Seeds StandardUniform's two words directly (tests, benchmarks).
void SeedStandardUniform(RandomState& rng, std::int32_t s1, std::int32_t s2);

} // namespace zolt::engine

#endif
