//! \file Saturating conversion of a real to a 32-bit integer.
#ifndef ZOLT_TABLES_TRUNCATION_H
#define ZOLT_TABLES_TRUNCATION_H

#include <cmath>
#include <cstdint>
#include <limits>

namespace zolt::tables {

//! Truncation toward zero that saturates at the 32-bit range instead of overflowing (the
//! conversion of an out-of-range double is undefined); NaN gives 0.
inline std::int32_t TruncateToInt32(double x)
{
  if (std::isnan(x))
    return 0;
  if (x >= double(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (x <= double(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

} // namespace zolt::tables

#endif
