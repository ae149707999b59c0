//! \file Constants and tables of the elementary functions, written by
//! numerics/generate_tables.py (exact hexadecimal doubles; do not edit by hand).
// clang-format off
#ifndef ZOLT_NUMERICS_ELEMENTARY_TABLES_H
#define ZOLT_NUMERICS_ELEMENTARY_TABLES_H

#include <cstdint>

#include "numerics/strict_arithmetic.h"

namespace zolt::numerics::detail {

// ---- Logarithm ----
inline constexpr int LOG_TABLE_BITS = 7;
inline constexpr std::uint64_t LOG_OFFSET = 0x3fe6000000000000ULL; // 0.6875
inline constexpr double LN2_HI = 0x1.62e42fefa3800p-1; // ln 2 to 42 bits: k LN2_HI is exact
inline constexpr double LN2_LO = 0x1.ef35793c76730p-45; // ln 2 - LN2_HI
//! log1p(r) = r + r^2 P(r) in a cell, |r| < 0.0039.
inline constexpr double LOG_P[5] = {
  -0x1.0000000000001p-1, 0x1.5555555509b8cp-2, -0x1.fffffffea1d42p-3,
  0x1.999b4e024f3bfp-3, -0x1.555773e2c1bd4p-3,
};
//! log1p(r) = r + r^2 Q(r) near 1, |r| < 1/16.
inline constexpr double LOG_Q[11] = {
  -0x1.0000000000000p-1, 0x1.5555555555574p-2, -0x1.000000000005bp-2,
  0x1.9999999962af0p-3, -0x1.55555554e57dap-3, 0x1.24924a22a348ap-3,
  -0x1.0000018b12e4ep-3, 0x1.c7187295f8c1bp-4, -0x1.99948cde2a47bp-4,
  0x1.780249eb8ee25p-4, -0x1.593a604d0bd43p-4,
};
//! log1p(r) = r - r^2 / 2 + r^3 R(r) in a cell, for pow.
inline constexpr double POW_R[7] = {
  0x1.5555555555555p-2, -0x1.0000000000001p-2, 0x1.99999999da1b8p-3,
  -0x1.5555555481d08p-3, 0x1.2491da2f8044ep-3, -0x1.00017e2fae18fp-3,
  0x1.1d2bb7e71ae85p-3,
};
//! Per cell of centre c: 1/c rounded, log c as a multiple of 2^-42 plus the rest, 1/c to
//! 26 bits and 1/c minus that.
struct LogCell
{
  double invc, logcHi, logcLo, invcShort, invcShortRest;
};
extern const LogCell LOG_CELLS[128];

// ---- Exponential ----
inline constexpr int EXP_TABLE_BITS = 7;
inline constexpr double EXP_STEPS_PER_UNIT = 0x1.71547652b82fep+7; // 128 / ln 2
inline constexpr double EXP_STEP_HI = 0x1.62e42fefc0000p-8; // ln 2 / 128 to 35 bits: k EXP_STEP_HI is exact
inline constexpr double EXP_STEP_LO = -0x1.c610ca86c3899p-44; // ln 2 / 128 - EXP_STEP_HI
//! expm1(r) = r + r^2 E(r), |r| <= ln 2 / 256.
inline constexpr double EXP_E[5] = {
  0x1.0000000000000p-1, 0x1.555555555547fp-3, 0x1.55555555554cfp-5,
  0x1.111115e820fc3p-7, 0x1.6c16c6ba2051cp-10,
};
//! 2^(j/128) as a rounded double and its remainder.
extern const double EXP_TABLE[128][2];

// ---- Sine, cosine ----
inline constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1; // 2 / pi
inline constexpr double PIO2_PART1 = 0x1.921fb54400000p+0; // pi/2 in 33-bit pieces, the last one rounded
inline constexpr double PIO2_PART2 = 0x1.0b4611a600000p-34; // pi/2 in 33-bit pieces, the last one rounded
inline constexpr double PIO2_PART3 = 0x1.3198a2e000000p-69; // pi/2 in 33-bit pieces, the last one rounded
inline constexpr double PIO2_PART4 = 0x1.b839a252049c1p-104; // pi/2 in 33-bit pieces, the last one rounded
inline constexpr double PIO2_REST1 = 0x1.0b4611a626331p-34; // pi/2 - PIO2_PART1 rounded
inline constexpr double PIO2_HI = 0x1.921fb54442d18p+0; // pi / 2 rounded
inline constexpr double PIO2_LO = 0x1.1a62633145c07p-54; // pi / 2 - PIO2_HI
//! sin x = x + x^3 S(x^2), |x| <= pi/4.
inline constexpr double SIN_S[6] = {
  -0x1.5555555555549p-3, 0x1.111111110f8a5p-7, -0x1.a01a019c15deap-13,
  0x1.71de357ad4f91p-19, -0x1.ae5e685a79c5dp-26, 0x1.5d938d566e211p-33,
};
//! cos x = 1 - x^2/2 + x^4 C(x^2), |x| <= pi/4.
inline constexpr double COS_C[6] = {
  0x1.555555555554cp-5, -0x1.6c16c16c1521ep-10, 0x1.a01a019cbf34cp-16,
  -0x1.27e4f81288613p-22, 0x1.1ee9f12b8a1e8p-29, -0x1.8fb1193397e52p-37,
};
//! Bits of 2/pi after the point, 32 per word, after two words of zeros.
extern const std::uint32_t TWO_OVER_PI_WORDS[42];

// ---- Arctangent ----
inline constexpr int ATAN_FIRST_EXPONENT = -5;
inline constexpr int ATAN_BINADES = 11;
inline constexpr int ATAN_CELL_BITS = 4;
//! atan t = t + t^3 A(t^2), |t| <= 2^-5.
inline constexpr double ATAN_A[6] = {
  -0x1.5555555555555p-2, 0x1.99999999973d7p-3, -0x1.249248f92629dp-3,
  0x1.c719b855b6914p-4, -0x1.6a6e42f4d3362p-4, -0x1.87ca81a6452d9p-1,
};
//! atan of each cell's centre, rounded and its remainder.
extern const double ATAN_CELLS[176][2];

} // namespace zolt::numerics::detail

#endif
