#include "engine/random_generators.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

namespace zolt::engine {
namespace {

// Expected values come from tests/engine/random_reference.py, a separate plain model of the
// generators (Python integers wrapped to 32 bits, single precision through struct.pack('f')).
// Regenerate with `python3 tests/engine/random_reference.py` after a deliberate change.

constexpr std::int32_t SEED_S1 = 1234567;
constexpr std::int32_t SEED_S2 = 7654321;
constexpr std::int32_t ONE_TIME_SEED = -2070788355; // drawn from (SEED_S1, SEED_S2)

RandomState FixedState()
{
  RandomState rng;
  SeedStandardUniform(rng, SEED_S1, SEED_S2);
  return rng;
}

struct FirstOutputs
{
  std::int32_t choice;
  double outputs[5];
  std::int32_t seedAfter; //!< generatorSeed after the five draws
};

// Per choice: a fresh state seeded (SEED_S1, SEED_S2), caller variable starting at 0.
const FirstOutputs kFirstOutputs[] = {
  { 1,
    { 0.13387006521224976,
      0.26905763149261475,
      0.54021483659744263,
      0.096619188785552979,
      0.39034819602966309 },
    -1676532730 },
  { 2,
    { 0.069611348211765289,
      0.59220635890960693,
      0.47863179445266724,
      0.59345299005508423,
      0.16791324317455292 },
    -2070788355 },
  { 3,
    { 0.39728912711143494,
      0.83126604557037354,
      0.821006178855896,
      0.96167296171188354,
      0.071530669927597046 },
    -2070788355 },
  { 4,
    { 0.19267317652702332,
      0.058473106473684311,
      0.31223273277282715,
      0.0081435246393084526,
      0.53929758071899414 },
    -2070788355 },
  { 5,
    { 0.031464514573299886,
      0.25064312854948045,
      0.33504550196113586,
      0.54674294667280909,
      0.50939485499108428 },
    2070788356 },
  { 6,
    { 0.45467890704494712,
      0.077419419679784773,
      0.38021640617482066,
      0.64167375285055639,
      0.69291246495125292 },
    -2070788355 },
  { 7,
    { 0.44059688877919911,
      0.46133237971850632,
      0.94366337640165088,
      0.051981734862244125,
      0.42086244927785693 },
    -2070788355 },
  { 8,
    { 0.19577752428002357,
      0.24699652933610677,
      0.143264570997715,
      0.70401500718467458,
      0.44822566121698615 },
    -2070788355 },
  { 9,
    { 0.32901379466056824,
      0.73504507541656494,
      0.90290135145187378,
      0.062715686857700348,
      0.06259647011756897 },
    257486876 },
  { 10,
    { 0.79981052875518799,
      0.28946271538734436,
      0.091913163661956787,
      0.90809386968612671,
      0.18430860340595245 },
    1429907356 },
  { 11,
    { 0.0063574369996786118,
      0.48205199837684631,
      0.51453202962875366,
      0.28005585074424744,
      0.014743166044354439 },
    745049170 },
  { 12,
    { 0.87808966636657715,
      0.039808373898267746,
      0.45933675765991211,
      0.0071465219371020794,
      0.066470824182033539 },
    1 },
  { 13,
    { 0.24879227678633409,
      0.79269225587082948,
      0.48469544211361115,
      0.77397453588798282,
      0.28959033014959507 },
    -2070788355 },
  { 14,
    { 0.24879227792692254,
      0.48469544773974538,
      0.28959033868840595,
      0.20089744310693686,
      0.38457266747901381 },
    -2070788355 },
};

TEST(RandomGeneratorsTest, FirstOutputsOfEveryChoiceFromFixedSeed)
{
  for (const FirstOutputs& row : kFirstOutputs) {
    SCOPED_TRACE(row.choice);
    RandomState rng = FixedState();
    double value = 0.0;
    for (int n = 0; n < 5; ++n) {
      NextUniform(rng, row.choice, value);
      EXPECT_EQ(value, row.outputs[n]) << "draw " << n + 1;
    }
    EXPECT_EQ(rng.generatorSeed, row.seedAfter);
  }
}

TEST(RandomGeneratorsTest, FirstCallDrawsOneTimeSeed)
{
  RandomState rng = FixedState();
  double value = 0.0;
  NextUniform(rng, 13, value);
  EXPECT_TRUE(rng.seeded);
  EXPECT_EQ(rng.generatorSeed, ONE_TIME_SEED);
  EXPECT_EQ(rng.seedSlot, static_cast<float>(ONE_TIME_SEED));

  // These words draw 0.50000000023282964 first, which gives -int(r x 2147483646) - 1.
  RandomState half;
  SeedStandardUniform(half, 1079965462, 492934605);
  NextUniform(half, 13, value);
  EXPECT_EQ(half.generatorSeed, -1073741824);

  // No second seeding: the seed word now moves only with the generators that use it.
  const std::int32_t seed = half.generatorSeed;
  NextUniform(half, 13, value);
  EXPECT_EQ(half.generatorSeed, seed);
}

struct SequenceStep
{
  std::int32_t choice;
  double value;
  std::int32_t seedAfter;
};

// One state and one caller variable while the generator choice changes between calls: the
// classic generators and choices 1 and 5 share generatorSeed, choice 11 first used with a
// positive seed keeps its second word at 0 (near-1 outputs), choice 10 re-seeds with 1,
// choice 2 takes the one-time seed, choice 6 takes int(previous number) = 0.
const SequenceStep kSequence[] = {
  { 13, 0.24879227678633409, -2070788355 },
  { 9, 0.32901379466056824, 759613181 },
  { 9, 0.73504507541656494, 1498295308 },
  { 11, 0.99999988079071045, 1489826041 },
  { 11, 0.99999988079071045, 1902979257 },
  { 10, 0.41599935293197632, 530511967 },
  { 10, 0.091964893043041229, 2110010672 },
  { 5, 0.39379231697907446, 2110010673 },
  { 5, 0.69361744746422471, 2110010673 },
  { 12, 0.7251579761505127, 1 },
  { 12, 0.4669344425201416, 1 },
  { 2, 0.069611348211765289, 1 },
  { 2, 0.59220635890960693, 1 },
  { 6, 0.33848518883408307, 1 },
  { 6, 0.14921749845095872, 1 },
  { 3, 0.39728912711143494, 1 },
  { 7, 0.054159057484704252, 1 },
  { 4, 0.19267317652702332, 1 },
  { 8, 0.72607743564073435, 1 },
  { 1, 0.99998396635055542, 69070 },
  { 1, 0.88925915956497192, 475628535 },
  { 14, 0.79269225484695449, 475628535 },
  { 0, 0.77397453588798282, 475628535 },
  { 15, 0.28959033014959507, 475628535 },
};

TEST(RandomGeneratorsTest, SwitchingChoicesContinuesSharedAndOwnStreams)
{
  RandomState rng = FixedState();
  double value = 0.0;
  int n = 0;
  for (const SequenceStep& step : kSequence) {
    SCOPED_TRACE(testing::Message() << "call " << ++n << ", choice " << step.choice);
    NextUniform(rng, step.choice, value);
    EXPECT_EQ(value, step.value);
    EXPECT_EQ(rng.generatorSeed, step.seedAfter);
  }
}

struct SetSeedOutputs
{
  std::int32_t choice;
  std::int32_t seed;
  double outputs[5];
  std::int32_t seedAfter;
};

// From a set generatorSeed after the one-time seeding: choice 12 with |idum| < 161803398
// (table starts positive), choice 11 re-initialised from a negative seed, choice 10 from a
// positive one (re-seeded with 1), choice 5 from a positive one (second word -1 -> 1).
const SetSeedOutputs kSetSeed[] = {
  { 12,
    -1000,
    { 0.83742177486419678,
      0.43337377905845642,
      0.31823298335075378,
      0.59335249662399292,
      0.31509557366371155 },
    1 },
  { 11,
    -1000,
    { 0.57406967878341675,
      0.98742496967315674,
      0.11459043622016907,
      0.86858606338500977,
      0.99464988708496094 },
    673255399 },
  { 10,
    5,
    { 0.41599935293197632,
      0.091964893043041229,
      0.75641047954559326,
      0.52970021963119507,
      0.93043649196624756 },
    1399125485 },
  { 5,
    7,
    { 0.22496711697907446,
      0.6614288474642247,
      0.87850646356181494,
      0.19254150545228718,
      0.69537007910957926 },
    8 },
};

TEST(RandomGeneratorsTest, ClassicGeneratorsFromSetSeed)
{
  for (const SetSeedOutputs& row : kSetSeed) {
    SCOPED_TRACE(testing::Message() << "choice " << row.choice << ", seed " << row.seed);
    RandomState rng = FixedState();
    rng.seeded = true;
    rng.seedSlot = static_cast<float>(row.seed);
    rng.generatorSeed = row.seed;
    double value = 0.0;
    for (int n = 0; n < 5; ++n) {
      NextUniform(rng, row.choice, value);
      EXPECT_EQ(value, row.outputs[n]) << "draw " << n + 1;
    }
    EXPECT_EQ(rng.generatorSeed, row.seedAfter);
  }
}

TEST(RandomGeneratorsTest, DefaultStateIsProgramStart)
{
  const RandomState rng;
  EXPECT_FALSE(rng.seeded);
  EXPECT_EQ(rng.generatorSeed, -1);
  EXPECT_EQ(rng.secondSeed, -1);
  EXPECT_EQ(rng.s1, 2147483562);
  EXPECT_EQ(rng.s2, 2147483398);
  EXPECT_EQ(rng.doubleY1, -1);
  EXPECT_EQ(rng.classic2Idum2, 0);
  EXPECT_FALSE(rng.ran0Started || rng.ran1Started || rng.ran2Started);
  EXPECT_FALSE(rng.doubleRan0Started || rng.doubleRan1Started || rng.doubleRan2Started);
  EXPECT_FALSE(rng.classic3Started);
}

TEST(RandomGeneratorsTest, LateFirstUseOfSingleStreamTakesOneTimeSeed)
{
  for (const std::int32_t choice : { 2, 3, 4 }) {
    SCOPED_TRACE(choice);
    RandomState first = FixedState();
    RandomState late = FixedState();
    double a = 0.0;
    double b = 0.0;
    NextUniform(late, 13, b);
    NextUniform(late, 9, b);
    for (int n = 0; n < 3; ++n) {
      NextUniform(first, choice, a);
      NextUniform(late, choice, b);
      EXPECT_EQ(a, b);
    }
  }
}

TEST(RandomGeneratorsTest, LateFirstUseOfTwoStreamTakesCallersVariable)
{
  for (const std::int32_t choice : { 6, 7, 8 }) {
    SCOPED_TRACE(choice);
    // Both first uses truncate the caller's variable to the seed 0.
    RandomState a = FixedState();
    RandomState b = FixedState();
    double va = 0.0;
    double vb = 0.0;
    NextUniform(a, 13, va);
    NextUniform(b, 9, vb);
    va = 0.75;
    vb = -0.25;
    NextUniform(a, choice, va);
    NextUniform(b, choice, vb);
    EXPECT_EQ(va, vb);

    // The seed matters: the one-time seed (first call) gives another stream than 0.
    RandomState c = FixedState();
    double vc = 0.0;
    NextUniform(c, choice, vc);
    EXPECT_NE(va, vc);

    // A caller's variable outside the 32-bit range or NaN still seeds (saturated or 0).
    for (const double odd : { 1e300, -1e300, std::numeric_limits<double>::quiet_NaN() }) {
      RandomState d = FixedState();
      double vd = 0.0;
      NextUniform(d, 13, vd);
      vd = odd;
      NextUniform(d, choice, vd);
      EXPECT_GT(vd, 0.0);
      EXPECT_LT(vd, 1.0);
    }
  }
}

TEST(RandomGeneratorsTest, ChoiceOneFromSeedZeroStoresOne)
{
  RandomState rng = FixedState();
  rng.seeded = true;
  rng.generatorSeed = 0;
  double value = 0.0;
  NextUniform(rng, 1, value);
  EXPECT_EQ(rng.generatorSeed, 1);
  EXPECT_EQ(value, 1.0);
}

TEST(RandomGeneratorsTest, ChoiceTwelveClampsRawZeroAndOne)
{
  RandomState rng = FixedState();
  rng.seeded = true;
  rng.generatorSeed = 1;
  rng.classic3Started = true;
  rng.classic3Next = 0;
  rng.classic3NextP = 31;
  // Next draw: table[1] - table[32]; the one after: table[2] - table[33].
  rng.classic3Table[1] = 5;
  rng.classic3Table[32] = 5;
  rng.classic3Table[2] = 1000000000;
  rng.classic3Table[33] = 0;
  double value = 0.0;
  NextUniform(rng, 12, value);
  EXPECT_EQ(value, 1e-8);
  NextUniform(rng, 12, value);
  EXPECT_EQ(value, 0.9999999900000001);
  EXPECT_LT(value, 1.0);
}

TEST(RandomGeneratorsTest, ChoicesOutsideRangeActAsIntrinsic)
{
  for (const std::int32_t choice : { 0, 15, -1, 1000, std::numeric_limits<std::int32_t>::min() }) {
    SCOPED_TRACE(choice);
    RandomState odd = FixedState();
    RandomState intrinsic = FixedState();
    double a = 0.0;
    double b = 0.0;
    for (int n = 0; n < 3; ++n) {
      NextUniform(odd, choice, a);
      NextUniform(intrinsic, 13, b);
      EXPECT_EQ(a, b);
    }
  }
}

struct ClockSeedCase
{
  std::uint32_t v;
  std::int32_t s1;
  std::int32_t s2;
};

// Rotation by 16 and the shift by 4 use arithmetic right shifts, then each word is brought
// into [1, 2147483562] or [1, 2147483398].
const ClockSeedCase kClockSeeds[] = {
  { 0x00000000u, 2147483562, 2147483398 }, { 0x00000001u, 65536, 1048576 },
  { 0x12345678u, 1450709556, 1736516421 }, { 0x7FFFFFFFu, 2147450965, 499 },
  { 0x80000000u, 2147450966, 499 },        { 0xFFFFFFFFu, 171, 499 },
  { 0x8000FFFFu, 2147450966, 499 },        { 0x6553F100u, 1895851433, 499 },
};

// Numbers taken from blocks drawn ahead are those of single draws, and settling after any
// count (within a block, at its end, over several blocks) leaves every stream word where the
// single draws leave it. Other choices, and streams not yet started, get no blocks.
TEST(RandomGeneratorsTest, BlocksGiveTheNumbersAndStateOfSingleDraws)
{
  for (std::int32_t choice : { 2, 3, 4 })
    for (int taken : { 0, 1, 63, 64, 65, 200 }) {
      SCOPED_TRACE(testing::Message() << "choice " << choice << ", " << taken << " numbers");
      RandomState single = FixedState();
      double value = 0.0;
      NextUniform(single, choice, value); // the first use starts the stream
      RandomState blocked = single;
      UniformBlock block;
      ASSERT_TRUE(StartUniformBlocks(blocked, choice, block));
      for (int i = 0; i < taken; ++i) {
        NextUniform(single, choice, value);
        const double fromBlock =
          block.next < block.count ? block.value[block.next++] : RefillUniformBlock(block);
        ASSERT_EQ(fromBlock, value) << "number " << i;
      }
      double last = -1.0;
      SettleUniformBlock(block, last);
      EXPECT_EQ(last, taken > 0 ? value : -1.0) << "the last number taken";
      EXPECT_EQ(block.stream, nullptr);
      for (const auto& [a, b] : { std::pair{ &single.ran0, &blocked.ran0 },
                                  std::pair{ &single.ran1, &blocked.ran1 },
                                  std::pair{ &single.ran2, &blocked.ran2 } }) {
        EXPECT_EQ(a->i, b->i);
        EXPECT_EQ(a->j, b->j);
        EXPECT_EQ(a->k, b->k);
        EXPECT_EQ(a->n, b->n);
        EXPECT_EQ(a->m, b->m);
      }
    }
  for (std::int32_t choice : { 1, 5, 8, 13, 14 }) {
    RandomState rng = FixedState();
    double value = 0.0;
    NextUniform(rng, choice, value);
    UniformBlock block;
    EXPECT_FALSE(StartUniformBlocks(rng, choice, block)) << choice;
  }
  // A number drawn from another generator after the block's last one stays the last number.
  RandomState rng = FixedState();
  double value = 0.0;
  NextUniform(rng, 4, value);
  UniformBlock other;
  ASSERT_TRUE(StartUniformBlocks(rng, 4, other));
  RefillUniformBlock(other);
  other.nextAtOtherDraw = other.next;
  value = 0.125;
  SettleUniformBlock(other, value);
  EXPECT_EQ(value, 0.125);

  RandomState fresh = FixedState();
  NextUniform(fresh, 2, value); // seeded, but stream 4 not started yet
  UniformBlock block;
  EXPECT_FALSE(StartUniformBlocks(fresh, 4, block));
}

TEST(RandomGeneratorsTest, ClockValueSeedsBothWordsInRange)
{
  for (const ClockSeedCase& c : kClockSeeds) {
    SCOPED_TRACE(c.v);
    RandomState rng;
    SeedStandardUniformFromValue(rng, c.v);
    EXPECT_EQ(rng.s1, c.s1);
    EXPECT_EQ(rng.s2, c.s2);
  }

  RandomState rng;
  SeedStandardUniformFromClock(rng);
  EXPECT_GE(rng.s1, 1);
  EXPECT_LE(rng.s1, 2147483562);
  EXPECT_GE(rng.s2, 1);
  EXPECT_LE(rng.s2, 2147483398);
}

} // namespace
} // namespace zolt::engine
