//! \file The smallest values of the run conditions that make a meaningful run: the run dialog
//! refuses smaller ones, and the settings file's are replaced by the defaults.
#ifndef ZOLT_TABLES_CONDITION_BOUNDS_H
#define ZOLT_TABLES_CONDITION_BOUNDS_H

#include <optional>

#include "tables/run_tables.h"

namespace zolt::run {

// ---- Types -------------------------------------------------------------------------------

//! The smallest value a quantity may take, itself allowed or not. NaN is never within it.
struct LowerBound
{
  double minimum;
  bool inclusive; //!< the minimum itself is allowed

  constexpr bool Admits(double value) const
  {
    return inclusive ? value >= minimum : value > minimum;
  }
};

constexpr LowerBound AT_LEAST_ZERO{ 0.0, true };
constexpr LowerBound ABOVE_ZERO{ 0.0, false };
constexpr LowerBound AT_LEAST_ONE{ 1.0, true };

// ---- Bounds ------------------------------------------------------------------------------
// Large finite values, 0 K and fractions that do not add up to 1 may be meant: none is bound.

//! The number of runs of an E/N series.
constexpr LowerBound SERIES_RUN_COUNT_BOUND = AT_LEAST_ONE;
//! The E/N column while a beam process is loaded: the beam injection energy [eV].
constexpr LowerBound BEAM_ENERGY_BOUND = ABOVE_ZERO;

//! The bound of RunTable column `column` (conditions and mole fractions); none for a column
//! that any finite value suits.
constexpr std::optional<LowerBound> ColumnBound(int column)
{
  switch (column) {
    case COL_GAS_TEMPERATURE:
    case COL_EXCITATION_TEMPERATURE:
      return AT_LEAST_ZERO;
    case COL_PARTICLE_COUNT:
      return AT_LEAST_ONE;
    case COL_RELAXATION_MULTIPLIER: // scales the relaxation time and with it the sampling step
      return ABOVE_ZERO;
    default:
      if (column > MOLE_FRACTION_COLUMN && column <= RUN_COLUMNS)
        return AT_LEAST_ZERO;
      return std::nullopt;
  }
}

} // namespace zolt::run

#endif
