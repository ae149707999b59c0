//! \file Rendering of numbers and texts by Fortran-style format descriptors.
#ifndef ZOLT_TEXT_NUMBER_FORMAT_H
#define ZOLT_TEXT_NUMBER_FORMAT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace zolt::text {

// ---- Functions ---------------------------------------------------------------------------
// A descriptor is written with or without its brackets ("(G12.5)" or "G12.5"); letters may be
// lower case. Reals take F, E, ES, G and I forms, integers I, F and G, texts A, Aw and Gw.d.
// A value that does not fit its field gives w asterisks.
// Digits are the exact binary value rounded to nearest, ties to even. The zero before the
// point of a magnitude below 1 is left out when only it does not fit (".500" in F4.3). A
// negative value keeps its sign even when it rounds to zero ("-0.00"); negative zero and
// denormals (zero for this program) are written as zero. A real under I is rounded to the
// nearest integer, halves away from zero. A descriptor that cannot be parsed, or does not
// apply to the value, gives an empty text.

//! `value` rendered by `descriptor`, e.g. FormatReal(0.5, "(G12.5)") == " 0.50000    ".
std::string FormatReal(double value, std::string_view descriptor);
//! FormatReal without leading and trailing blanks.
std::string FormatRealTrimmed(double value, std::string_view descriptor);
//! FormatRealTrimmed, but a value too wide for the descriptor's width w is written in w
//! characters all the same, in place of asterisks: under F with fewer decimals when that
//! fits, else under ESw.d with as many digits as fit (1e300 under F12.1 gives "1.000000+300");
//! only a width too narrow even for that gives the value in full.
std::string FormatRealToFit(double value, std::string_view descriptor);
//! `value` rendered by an integer descriptor such as "(I3)".
std::string FormatInteger(std::int64_t value, std::string_view descriptor);
//! `s` rendered by A (full length), Aw or Gw.d (as Aw).
std::string FormatText(std::string_view s, std::string_view descriptor);

//! The kit's number-to-text operations: as FormatReal/FormatInteger, but a result that holds
//! asterisks becomes ten asterisks.
std::string IDoubleToString(double value, std::string_view descriptor);
std::string IntegerToString(std::int64_t value, std::string_view descriptor);

//! Appends `value` rendered by Gw.d to `out`: the text of FormatReal(value, "(Gw.d)"), without
//! parsing a descriptor, for writers that render many numbers.
void AppendGeneral(std::string& out, double value, int w, int d);

//! `s` without leading and trailing blanks.
std::string_view TrimBlanks(std::string_view s);

} // namespace zolt::text

#endif
