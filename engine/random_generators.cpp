//! \file The fourteen selectable uniform random generators.
#include "engine/random_generators.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tables/truncation.h"

namespace zolt::engine {

RandomState programRandom;

namespace {

using std::int32_t;
using std::uint32_t;

// The word arithmetic, the congruential generator and the stream steps live in the header
// (detail), where the inline path of NextUniform uses them.
using namespace detail;

constexpr int32_t Abs(int32_t a)
{
  return a < 0 ? S(0u - U(a)) : a;
}
constexpr int32_t ParkMillerStep(int32_t x)
{
  return SchrageStep(x, 16807, 127773, 2836, 2147483647);
}

// ---- Classic single-precision generators (Numerical Recipes, 2nd edition) ------------------

//! Park-Miller minimal standard with the published XOR mask; in (0, 1).
inline float NrClassicRan0(int32_t& idum)
{
  constexpr int32_t MASK = 123459876;
  idum ^= MASK;
  idum = ParkMillerStep(idum);
  const float r = 4.656612873077393e-10f * static_cast<float>(idum);
  idum ^= MASK;
  return r;
}

//! Park-Miller with a Bays-Durham shuffle of 32 entries; in (0, 1 - 1.2e-7].
inline float NrClassicRan1(RandomState& g, int32_t& idum)
{
  constexpr int32_t NTAB = 32;
  constexpr int32_t NDIV = 67108864;
  if (idum <= 0 || g.classic1Iy == 0) {
    idum = std::max(Sub(0, idum), 1);
    for (int32_t j = NTAB + 8; j >= 1; --j) {
      idum = ParkMillerStep(idum);
      if (j <= NTAB)
        g.classic1Table[j] = idum;
    }
    g.classic1Iy = g.classic1Table[1];
  }
  idum = ParkMillerStep(idum);
  const int32_t j = 1 + g.classic1Iy / NDIV;
  g.classic1Iy = g.classic1Table[j];
  g.classic1Table[j] = idum;
  return std::min(4.656612873077393e-10f * static_cast<float>(g.classic1Iy), 0.9999998807907104f);
}

//! L'Ecuyer's two generators with a shuffle of 32 entries; in (0, 1 - 1.2e-7]. Unlike the
//! published form the second word starts at 0, not 123456789, until the first
//! re-initialisation.
inline float NrClassicRan2(RandomState& g, int32_t& idum)
{
  constexpr int32_t NTAB = 32;
  constexpr int32_t NDIV = 67108862;
  constexpr int32_t IMM1 = 2147483562;
  if (idum <= 0) {
    idum = std::max(Sub(0, idum), 1);
    g.classic2Idum2 = idum;
    for (int32_t j = NTAB + 8; j >= 1; --j) {
      idum = SchrageStep(idum, 40014, 53668, 12211, 2147483563);
      if (j <= NTAB)
        g.classic2Table[j] = idum;
    }
    g.classic2Iy = g.classic2Table[1];
  }
  idum = SchrageStep(idum, 40014, 53668, 12211, 2147483563);
  g.classic2Idum2 = SchrageStep(g.classic2Idum2, 40692, 52774, 3791, 2147483399);
  const int32_t j = 1 + g.classic2Iy / NDIV;
  g.classic2Iy = Sub(g.classic2Table[j], g.classic2Idum2);
  g.classic2Table[j] = idum;
  if (g.classic2Iy < 1)
    g.classic2Iy = Add(g.classic2Iy, IMM1);
  return std::min(4.656613428188905e-10f * static_cast<float>(g.classic2Iy), 0.9999998807907104f);
}

//! Knuth's subtractive generator; nominally in [0, 1). Unlike the published form the first
//! word is (161803398 - |idum|) rem 1e9 with the dividend's sign, so for |idum| > 161803398
//! the table starts negative and outputs may leave [0, 1); choice 12 clamps them.
inline float NrClassicRan3(RandomState& g, int32_t& idum)
{
  constexpr int32_t MBIG = 1000000000;
  constexpr int32_t MSEED = 161803398;
  int32_t* ma = g.classic3Table;
  if (idum < 0 || !g.classic3Started) {
    g.classic3Started = true;
    int32_t mj = Sub(MSEED, Abs(idum)) % MBIG;
    ma[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i <= 54; ++i) {
      const int32_t ii = (21 * i) % 55;
      ma[ii] = mk;
      mk = Sub(mj, mk);
      if (mk < 0)
        mk = Add(mk, MBIG);
      mj = ma[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
      for (int32_t i = 1; i <= 55; ++i) {
        ma[i] = Sub(ma[i], ma[1 + (i + 30) % 55]);
        if (ma[i] < 0)
          ma[i] = Add(ma[i], MBIG);
      }
    }
    g.classic3Next = 0;
    g.classic3NextP = 31;
    idum = 1;
  }
  if (++g.classic3Next == 56)
    g.classic3Next = 1;
  if (++g.classic3NextP == 56)
    g.classic3NextP = 1;
  int32_t mj = Sub(ma[g.classic3Next], ma[g.classic3NextP]);
  if (mj < 0)
    mj = Add(mj, MBIG);
  ma[g.classic3Next] = mj;
  return 9.999999717180685e-10f * static_cast<float>(mj);
}

// ---- Random-state family (Numerical Recipes in Fortran 90) ------------------------------

//! Four-round pseudo-DES hash of the random-state module.
constexpr void RanHash(int32_t& left, int32_t& right)
{
  for (int round = 0; round < 4; ++round) {
    const int32_t t = right;
    int32_t x = right;
    x = Add(x ^ ShiftLeft(x, 5), 1422217823);
    x = Add(x ^ ShiftRight(x, 16), 1842055030);
    x = Add(x ^ ShiftLeft(x, 9), 80567781);
    right = left ^ x;
    left = t;
  }
}

void RanInitState(StreamState& s, int32_t seed)
{
  int32_t w[6] = { 0, seed, seed, seed, seed, seed };
  for (int p = 1; p <= 4; ++p)
    RanHash(w[p], w[p + 1]);
  s.i = w[1] < 0 ? ~w[1] : w[1];
  s.j = w[2] < 0 ? ~w[2] : w[2];
  s.k = w[3] < 0 ? ~w[3] : w[3];
  s.m = w[4] == 0 ? 1 : w[4];
  s.n = w[5] == 0 ? 1 : w[5];
  s.scale = -4.6566125955216364e-10f;
}

//! Stream 1 gives the coarse digits in steps of 2e-7, stream 2 the fine ones.
inline double CombineTwo(float u1, float u2)
{
  return (static_cast<int32_t>(static_cast<double>(u1) * 5e6) + static_cast<double>(u2)) * 2e-7;
}

template<const StreamVariant& V1, const StreamVariant& V2>
inline double TwoStreamUniform(StreamState (&streams)[2], bool& started, double seedValue)
{
  if (!started) {
    started = true;
    const int32_t seed = tables::TruncateToInt32(seedValue);
    RanInitState(streams[0], seed);
    RanInitState(streams[1], Sub(2147483579, seed));
  }
  const float u1 = StreamStep<V1>(streams[0]);
  const float u2 = StreamStep<V2>(streams[1]);
  return CombineTwo(u1, u2);
}

template<const StreamVariant& V>
inline float SingleStreamUniform(StreamState& stream, bool& started, float seedSlot)
{
  if (!started) {
    started = true;
    RanInitState(stream, static_cast<int32_t>(seedSlot));
  }
  return StreamStep<V>(stream);
}

//! The program's own pair of xorshift and Park-Miller streams, in double precision.
inline double DoubleRan(RandomState& g)
{
  if (g.generatorSeed <= 0 || g.doubleY1 < 0) {
    const int32_t a = Abs(g.generatorSeed);
    const int32_t b = Abs(g.generatorSeed < 0 ? Add(g.generatorSeed, 2147483647) : g.secondSeed);
    g.doubleY1 = (a ^ 888889999) | 1;
    g.doubleX1 = a ^ 777755555;
    g.doubleY2 = (b ^ 888889999) | 1;
    g.doubleX2 = b ^ 777755555;
    g.generatorSeed = Add(a, 1);
    g.secondSeed = Add(b, 1);
    g.doubleScale = 4.6566125955216364e-10f;
  }
  g.doubleX1 = XorShift(g.doubleX1, 13, 17, 5);
  g.doubleY1 = ParkMillerStep(g.doubleY1);
  g.doubleX2 = XorShift(g.doubleX2, 5, 13, 6);
  g.doubleY2 = ParkMillerStep(g.doubleY2);
  const float u1 = g.doubleScale * static_cast<float>(((g.doubleX1 ^ g.doubleY1) & 2147483647) | 1);
  const float u2 = g.doubleScale * static_cast<float>(((g.doubleX2 ^ g.doubleY2) & 2147483647) | 1);
  return CombineTwo(u1, u2);
}

//! Bounds of choice 12. The upper bound is 1 - 1e-8 rounded through single precision's 1e-8,
//! one double above 1.0 - 1e-8.
constexpr double CLAMP_LOW = 1e-8;
constexpr double CLAMP_HIGH = 0.9999999900000001;

const auto processStart = std::chrono::steady_clock::now();

} // namespace

// ---- Public functions --------------------------------------------------------------------

void SeedStandardUniform(RandomState& rng, std::int32_t s1, std::int32_t s2)
{
  rng.s1 = s1;
  rng.s2 = s2;
}

void SeedStandardUniformFromValue(RandomState& rng, std::uint32_t v)
{
  const int32_t w = S(v);
  const int32_t s1 = ShiftLeft(w, 16) | (w >> 16); // arithmetic right shifts
  const int32_t s2 = ShiftLeft(s1, 4) | (s1 >> 28);
  // Bring a word into [1, limit]: 0 -> limit; above limit -> minus limit, or + add on wrap.
  const auto inRange = [](uint32_t s, uint32_t limit, uint32_t add) -> int32_t {
    if (s == 0)
      return S(limit);
    if (s > limit)
      return S(s - limit <= limit ? s - limit : s + add);
    return S(s);
  };
  rng.s1 = inRange(U(s1), 2147483562u, 172u);
  rng.s2 = inRange(U(s2), 2147483398u, 500u);
}

void SeedStandardUniformFromClock(RandomState& rng)
{
  using namespace std::chrono;
  const auto seconds = duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch());
  const auto milliseconds =
    duration_cast<std::chrono::milliseconds>(steady_clock::now() - processStart);
  const auto sum =
    static_cast<std::uint64_t>(seconds.count()) + static_cast<std::uint64_t>(milliseconds.count());
  SeedStandardUniformFromValue(rng, static_cast<std::uint32_t>(sum));
}

namespace {

//! count steps of stream variant V from `stream`, the numbers into out (or dropped).
template<const StreamVariant& V>
void StepStream(StreamState& stream, int count, double* out)
{
  StreamState x = stream;
  for (int i = 0; i < count; ++i) {
    const double r = StreamStep<V>(x);
    if (out)
      out[i] = r;
  }
  stream = x;
}

void StepStream(std::int32_t choice, StreamState& stream, int count, double* out)
{
  switch (choice) {
    case 2:
      return StepStream<RAN0_STREAM1>(stream, count, out);
    case 3:
      return StepStream<RAN1_STREAM1>(stream, count, out);
    default:
      return StepStream<RAN2_STREAM1>(stream, count, out);
  }
}

} // namespace

bool StartUniformBlocks(RandomState& rng, std::int32_t choice, UniformBlock& block)
{
  block.stream = nullptr;
  block.next = block.count = 0;
  block.nextAtOtherDraw = -1;
  if (!rng.seeded)
    return false;
  if (choice == 2 && rng.ran0Started)
    block.stream = &rng.ran0;
  else if (choice == 3 && rng.ran1Started)
    block.stream = &rng.ran1;
  else if (choice == 4 && rng.ran2Started)
    block.stream = &rng.ran2;
  block.choice = choice;
  return block.stream != nullptr;
}

double RefillUniformBlock(UniformBlock& block)
{
  block.start = *block.stream;
  StepStream(block.choice, *block.stream, UniformBlock::SIZE, block.value);
  block.count = UniformBlock::SIZE;
  block.next = 1;
  block.nextAtOtherDraw = -1;
  return block.value[0];
}

void SettleUniformBlock(UniformBlock& block, double& lastValue)
{
  if (block.next > 0 && block.next > block.nextAtOtherDraw)
    lastValue = block.value[block.next - 1];
  if (block.stream && block.count > 0) {
    *block.stream = block.start;
    StepStream(block.choice, *block.stream, block.next, nullptr);
  }
  block.stream = nullptr;
  block.next = block.count = 0;
}

void NextUniformOutOfLine(RandomState& rng, std::int32_t choice, double& value)
{
  if (!rng.seeded) {
    rng.seeded = true;
    const double r = StandardUniform(rng);
    rng.generatorSeed = -static_cast<int32_t>(r * 2147483646.0) - 1;
    value = rng.generatorSeed;
    rng.seedSlot = static_cast<float>(rng.generatorSeed);
  }
  // Choices 2..12 step here. Any other choice goes to the inline NextUniform, which handles
  // it without calling back once the state is seeded.
  switch (choice) {
    case 2:
      value = SingleStreamUniform<RAN0_STREAM1>(rng.ran0, rng.ran0Started, rng.seedSlot);
      return;
    case 3:
      value = SingleStreamUniform<RAN1_STREAM1>(rng.ran1, rng.ran1Started, rng.seedSlot);
      return;
    case 4:
      value = SingleStreamUniform<RAN2_STREAM1>(rng.ran2, rng.ran2Started, rng.seedSlot);
      return;
    case 5:
      value = DoubleRan(rng);
      return;
    case 6:
      value =
        TwoStreamUniform<RAN0_STREAM1, RAN0_STREAM2>(rng.doubleRan0, rng.doubleRan0Started, value);
      return;
    case 7:
      value =
        TwoStreamUniform<RAN1_STREAM1, RAN1_STREAM2>(rng.doubleRan1, rng.doubleRan1Started, value);
      return;
    case 8:
      value =
        TwoStreamUniform<RAN2_STREAM1, RAN2_STREAM2>(rng.doubleRan2, rng.doubleRan2Started, value);
      return;
    case 9:
      value = NrClassicRan0(rng.generatorSeed);
      return;
    case 10:
      value = NrClassicRan1(rng, rng.generatorSeed);
      return;
    case 11:
      value = NrClassicRan2(rng, rng.generatorSeed);
      return;
    case 12:
      value =
        std::max(std::min(static_cast<double>(NrClassicRan3(rng, rng.generatorSeed)), CLAMP_HIGH),
                 CLAMP_LOW);
      return;
    default:
      NextUniform(rng, choice, value);
      return;
  }
}

} // namespace zolt::engine
