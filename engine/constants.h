//! \file Physical constants, unit factors and capacities of the Monte Carlo engine.
//
// Values: the elementary charge is the exact SI value (2019); the Boltzmann constant is the
// CODATA 2014 value the engine has always used. Some constants are single-precision numbers
// widened to double (written double(x.f)): results depend on their exact single values.
#ifndef ZOLT_ENGINE_CONSTANTS_H
#define ZOLT_ENGINE_CONSTANTS_H

#include <cstdint>

#include "numerics/strict_arithmetic.h"
#include "tables/condition_bounds.h"
#include "tables/run_tables.h"

namespace zolt::engine {

// ---- Math and physical constants ---------------------------------------------------------

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 2.0 * PI;
static_assert(TWO_PI == 6.283185307179586);
constexpr double SQRT_2 = 1.4142135623730951;
constexpr double ELEMENTARY_CHARGE_C = tables::ELEMENTARY_CHARGE_C; //!< [C] volts to joules
static_assert(ELEMENTARY_CHARGE_C == 1.602176634e-19);
constexpr double BOLTZMANN_J_PER_K = 1.3806485279e-23;  //!< [J/K] kT = T k / e in eV
constexpr double TWO_E_C = 2.0 * ELEMENTARY_CHARGE_C;   //!< [C] v = sqrt(2 e E / m)
static_assert(TWO_E_C == 3.204353268e-19);
//! Gas density of the simulation (1e23 in single precision).
constexpr double N_REF = tables::referenceDensity; //!< [m-3]
//! e x N x 1e-21: acceleration factor of one Td, folded into one constant.
constexpr double ACCELERATION_PER_TD = ELEMENTARY_CHARGE_C * (N_REF * 1e-21); //!< [C m-1 per Td]
static_assert(ACCELERATION_PER_TD == 1.6021765984631304e-17);
//! e x 1e-27: cyclotron factor of one Hx.
constexpr double CYCLOTRON_PER_HX = ELEMENTARY_CHARGE_C * 1e-27; //!< [C T m3 per Hx]
static_assert(CYCLOTRON_PER_HX == 1.6021766339999999e-46);
//! Peak-factor divisor 3 sqrt(3) / 2.
constexpr double PEAK_FACTOR_DIVISOR = 2.598076211353316;

// ---- Thresholds --------------------------------------------------------------------------

constexpr double FLAG_THRESHOLD = 1e-30; //!< a field or cosine counts above it in magnitude
constexpr double COSINE_CUT = 1e-12;     //!< smaller cosines of the field angle become 0
constexpr double FRACTION_FLOOR = 1e-16; //!< smallest simulated mole fraction
constexpr double ENERGY_CAP_EV = 1e4;    //!< [eV] top of every table and of the speed range
constexpr double GRID_MERGE_EV = 1e-10;  //!< [eV] grid energies closer than this merge
constexpr double MAJORANT_SHARE = 0.05;  //!< five-percent floor of groups and intervals
//! Relaxation-time multiplier of a run whose own multiplier is not positive.
constexpr double DEFAULT_RELAXATION_MULTIPLIER = 1.0;

// ---- Growth models -----------------------------------------------------------------------

//! Growth models as the engine runs them: the run's growthModel as it is, with 3 ("Growth
//! not included") as GROWTH_NONE. A value outside 1..3 changes no population either.
enum GrowthMode : std::int32_t
{
  GROWTH_NONE = 0,
  GROWTH_TEMPORAL = 1, //!< PT
  GROWTH_SPATIAL = 2,  //!< SST
};

//! Temporal or spatial growth: ionization, attachment and runaways change the population.
inline bool ChangesPopulation(std::int32_t growthMode)
{
  return growthMode == GROWTH_TEMPORAL || growthMode == GROWTH_SPATIAL;
}

// ---- Capacities --------------------------------------------------------------------------

constexpr int MAX_PARTICLES = 10000;          //!< simulated particles
constexpr int MAX_RECORDS = 10000;            //!< particle records
//! With an AC field (records Np+1..2Np used too).
constexpr int MAX_AC_PARTICLES = MAX_RECORDS / 2;
static_assert(MAX_AC_PARTICLES == 5000);
constexpr int MAX_VELOCITY_INTERVALS = 10000; //!< clamp of the interval count as decoded
//! Intervals of the majorant table and of a run's EdfTable slot; every use of a run's
//! interval count is clamped to it so that neither table is overrun.
constexpr int MAX_TABLE_INTERVALS = tables::EDF_BINS;
constexpr int MAX_GROUPS = tables::MAX_SPECIES; //!< target groups
constexpr int STORE_ENTRIES = 100000;           //!< ParticleStore ring entries
constexpr int STORE_WORDS = 20;                 //!< words of one ParticleStore entry
constexpr int FINE_EDF_BINS = 10000;            //!< fine speed histogram bins
//! Fine velocity histogram bins per component: FINE_EDF_BINS for each sign of the velocity.
constexpr int FINE_VDF_BINS = 2 * FINE_EDF_BINS;
static_assert(FINE_VDF_BINS == 20000);
constexpr int STORE_COUNT_LIMIT = 10000;        //!< beam mode's usable store entries

} // namespace zolt::engine

#endif
