//! \file The smallest values of the run conditions that make a meaningful run: the run dialog
//! refuses smaller ones, and the settings file's are replaced by the defaults.
#ifndef ZOLT_TABLES_CONDITION_BOUNDS_H
#define ZOLT_TABLES_CONDITION_BOUNDS_H

#include <optional>

#include "tables/run_tables.h"

namespace zolt::tables {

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
    case COL_ANGULAR_FREQUENCY_N: // a negative one gives a negative field period
    case COL_GAS_TEMPERATURE:
    case COL_EXCITATION_TEMPERATURE:
    case COL_MINIMUM_SIMULATED_TIME: // a negative one never lets the stopping criterion hold
    case COL_IONIZATION_DEGREE:      // a negative one would leave out the e-e collisions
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

//! [m-3] The plasma density of a run with electron-electron collisions (an ionization degree
//! above 0): it gives the Debye length, and without a positive one no e-e collision happens.
constexpr LowerBound PLASMA_DENSITY_BOUND = ABOVE_ZERO;

//! Whether a run with ionization degree `ionizationDegree` can have its electron-electron
//! collisions with plasma density `electronDensity` [m-3]; any density suits a run without them.
constexpr bool PlasmaDensityUsable(double ionizationDegree, double electronDensity)
{
  return !(ionizationDegree > 0.0) || PLASMA_DENSITY_BOUND.Admits(electronDensity);
}

//! [eV] Smallest magnitude of the screening energy A with which "Elastic Coulomb / Born"
//! elastic scattering is simulated (a negative A is the screening parameter x itself; the same
//! bound holds for it). The collision frequency is multiplied by the ratio of the total to the
//! momentum-transfer cross section, about 1 / (2 x ln(1/x)), while a collision turns the
//! velocity by 1 - cos chi of about x. With x = A / 8E at the top of the energy range
//! (1e4 eV) the bound keeps x a few times above the rounding of double precision near 1, so
//! the turns are not lost to rounding, and the ratio (at most about 1e13) finite in every
//! majorant; far below it the majorants overflow and every result is NaN.
constexpr double MIN_SCREENING_ENERGY_EV = 1e-10;

//! Whether "Elastic Coulomb / Born" elastic scattering can be simulated with screening energy
//! `screeningEnergy` [eV]: its magnitude is at least MIN_SCREENING_ENERGY_EV.
constexpr bool CoulombScreeningUsable(double screeningEnergy)
{
  return screeningEnergy >= MIN_SCREENING_ENERGY_EV || screeningEnergy <= -MIN_SCREENING_ENERGY_EV;
}

} // namespace zolt::tables

#endif
