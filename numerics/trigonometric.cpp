// Sine, cosine and tangent.
//
// The argument is reduced to x = k pi/2 + r, |r| <= pi/4, with r carried in two doubles:
// below 2^20 by subtracting k pi/2 in four pieces (152 bits of pi/2, so even the doubles
// closest to a multiple of pi/2 keep their full precision), above by multiplying with the
// bits of 2/pi in integer arithmetic. Polynomials give sin r and cos r; the tangent is their
// quotient, each carried in two doubles.
#include <cmath>
#include <cstdint>

#include "numerics/double_double.h"
#include "numerics/elementary.h"
#include "numerics/elementary_inline.h"
#include "numerics/elementary_tables.h"

namespace zolt::numerics {

namespace {

using namespace detail;

} // namespace

[[gnu::noinline]] Reduced detail::ReduceLarge(double x)
{
  const std::uint64_t ix = Bits(x) & ~(std::uint64_t(1) << 63);
  const int e = int(ix >> 52) - 1075; // |x| = m 2^e, e >= -32
  const std::uint64_t m = (ix & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);

  // Bits of 2/pi from bit index e - 1 on (bit i weighs 2^-i): the earlier ones add multiples
  // of 4 to |x| 2/pi. Table bit j holds bit index j - 63 (two leading words of zeros).
  const int first = e + 62;
  const int word = first / 32;
  const int shift = first % 32;
  std::uint32_t window[6]; // least significant first
  for (int q = 0; q < 6; ++q) {
    const std::uint32_t a = TWO_OVER_PI_WORDS[word + 5 - q];
    const std::uint32_t b = TWO_OVER_PI_WORDS[word + 6 - q];
    window[q] = shift == 0 ? a : (a << shift) | (b >> (32 - shift));
  }

  // product = m window (245 bits), and |x| 2/pi = product 2^-190 modulo 4.
  std::uint32_t product[8];
  const std::uint64_t mLow = m & 0xFFFFFFFFu;
  const std::uint64_t mHigh = m >> 32;
  std::uint64_t carry = 0;
  for (int q = 0; q < 6; ++q) {
    const std::uint64_t t = mLow * window[q] + carry;
    product[q] = std::uint32_t(t);
    carry = t >> 32;
  }
  product[6] = std::uint32_t(carry);
  carry = 0;
  for (int q = 0; q < 6; ++q) {
    const std::uint64_t t = mHigh * window[q] + product[q + 1] + carry;
    product[q + 1] = std::uint32_t(t);
    carry = t >> 32;
  }
  product[7] = std::uint32_t(carry);

  const std::uint64_t high = (std::uint64_t(product[5]) << 32) | product[4]; // bits 191..128
  const std::uint64_t middle = (std::uint64_t(product[3]) << 32) | product[2];
  const std::uint64_t low = (std::uint64_t(product[1]) << 32) | product[0];
  int quadrant = int(high >> 62);
  // The fraction's first 128 bits (bits 189..62).
  std::uint64_t f1 = (high << 2) | (middle >> 62);
  std::uint64_t f2 = (middle << 2) | (low >> 62);
  bool negated = false;
  if (f1 >> 63) { // fraction >= 1/2: take fraction - 1
    ++quadrant;
    negated = true;
    f2 = ~f2 + 1;
    f1 = ~f1 + (f2 == 0 ? 1 : 0);
  }
  int scale = 0; // the fraction is (f1 2^64 + f2) 2^-(128 + scale)
  if (f1 == 0) {
    f1 = f2;
    f2 = 0;
    scale = 64;
    if (f1 == 0) // a multiple of pi/2: no finite double is one
      return { x < 0.0 ? -quadrant : quadrant, 0.0, 0.0 };
  }
  const int lead = __builtin_clzll(f1);
  if (lead > 0) {
    f1 = (f1 << lead) | (f2 >> (64 - lead));
    f2 <<= lead;
    scale += lead;
  }
  const double fh = double(f1 >> 11) * PowerOfTwo(-53 - scale);
  const double fl = double(((f1 & 0x7FF) << 42) | (f2 >> 22)) * PowerOfTwo(-106 - scale);

  // r = fraction pi/2.
  DoubleDouble r = TwoProduct(fh, PIO2_HI);
  r = FastTwoSum(r.hi, r.lo + (fh * PIO2_LO + fl * PIO2_HI));
  if (negated != (x < 0.0)) {
    r.hi = -r.hi;
    r.lo = -r.lo;
  }
  return { x < 0.0 ? -quadrant : quadrant, r.hi, r.lo };
}

namespace {

//! (a.hi + a.lo) / (b.hi + b.lo), rounded once more at the end.
double Quotient(DoubleDouble a, DoubleDouble b)
{
  const double q = a.hi / b.hi;
  const DoubleDouble p = TwoProduct(q, b.hi);
  const double remainder = (((a.hi - p.hi) - p.lo) + a.lo) - q * b.lo;
  return q + remainder / b.hi;
}

} // namespace

double Sin(double x)
{
  return InlineSin(x);
}

double Cos(double x)
{
  return InlineCos(x);
}

SineCosine SinCos(double x)
{
  return InlineSinCos(x);
}

double Tan(double x)
{
  const double ax = std::fabs(x);
  if (IsTinyOrNotFinite(ax))
    return ax < TRIG_TINY ? x : NAN_VALUE;
  const Reduced r = Reduce(x, ax);
  const double sinTail = SinTail(r.hi, r.lo);
  const DoubleDouble s = FastTwoSum(r.hi, sinTail);
  const DoubleDouble cosParts = CosParts(r.hi, r.lo);
  const DoubleDouble c = FastTwoSum(cosParts.hi, cosParts.lo);
  if (r.quadrant & 1)
    return -Quotient(c, s);
  return Quotient(s, c);
}

} // namespace zolt::numerics
