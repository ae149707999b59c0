//! \file Elementary functions that give the same bits on every target the program is built
//! for (x86-64 and 32-bit x86 with SSE2 arithmetic), within 1 ulp of the correctly rounded
//! value. Every result of the program is computed with these, never with the C library's
//! functions, whose results differ between targets. The square root needs no replacement:
//! IEEE arithmetic rounds it correctly everywhere.
#ifndef ZOLT_NUMERICS_ELEMENTARY_H
#define ZOLT_NUMERICS_ELEMENTARY_H

#include "numerics/strict_arithmetic.h"

namespace zolt::numerics {

//! Natural logarithm: -inf at 0, NaN below 0.
double Log(double x);

//! e^x: +inf above about 709.78, 0 below about -745.13.
double Exp(double x);

//! x^y with the special cases of C's pow (pow(x, 0) = 1, pow(1, y) = 1, negative x only with
//! an integer y, ...).
double Pow(double x, double y);

//! Sine, cosine and tangent of x in radians, any finite x (NaN for infinities and NaN).
double Sin(double x);
double Cos(double x);
double Tan(double x);

struct SineCosine
{
  double sin;
  double cos;
};

//! Sine and cosine of x together, each the same as Sin(x) and Cos(x).
SineCosine SinCos(double x);

//! Arctangent in [-pi/2, pi/2].
double Atan(double x);

//! Single-precision cube root (within 1 ulp of the correctly rounded value).
float CubeRoot(float x);

} // namespace zolt::numerics

#endif
