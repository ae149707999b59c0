//! \file The fourteen selectable uniform random generators and their shared state.
#ifndef ZOLT_ENGINE_RANDOM_GENERATORS_H
#define ZOLT_ENGINE_RANDOM_GENERATORS_H

#include <cstdint>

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

// ---- Functions ---------------------------------------------------------------------------

//! Draws one uniform number of generator `choice` (1..14; anything else acts as 13) into
//! `value`; `value` is also the seed input of choices 6..8 at their first use.
void NextUniform(RandomState& rng, std::int32_t choice, double& value);

//! L'Ecuyer's combined generator, in (0, 1).
double StandardUniform(RandomState& rng);

//! Seeds StandardUniform from the clock (seconds since 1970 + milliseconds since process start).
void SeedStandardUniformFromClock(RandomState& rng);

//! Seeds StandardUniform from a 32-bit clock value `v` (the clock seeding without the clock):
//! rotates and scrambles `v` into the two words and brings each into its range.
void SeedStandardUniformFromValue(RandomState& rng, std::uint32_t v);

//! Seeds StandardUniform's two words directly (tests, benchmarks).
void SeedStandardUniform(RandomState& rng, std::int32_t s1, std::int32_t s2);

} // namespace zolt::engine

#endif
