//! \file Refuses to build the engine and the elementary functions with -ffast-math.
//
// Their results are the same to the last bit on every target only when each operation rounds
// once, in the order written. -ffast-math lets the compiler reorder, contract and approximate
// (and sets __FAST_MATH__), so every translation unit of numerics/ and engine/ includes this
// header and does not build under it. A contraction of multiply-adds alone
// (-ffp-contract=fast) sets no macro: a test of tests/numerics catches that one.
#ifndef ZOLT_NUMERICS_STRICT_ARITHMETIC_H
#define ZOLT_NUMERICS_STRICT_ARITHMETIC_H

#ifdef __FAST_MATH__
#error "numerics/ and engine/ need strict IEEE arithmetic: build them without -ffast-math"
#endif

#endif
