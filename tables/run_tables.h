//! \file Run conditions, results, rate coefficients, distribution functions and the run list.
#ifndef ZOLT_TABLES_RUN_TABLES_H
#define ZOLT_TABLES_RUN_TABLES_H

#include <algorithm>
#include <cstdint>

#include "tables/collision_tables.h"

namespace zolt::tables {

// ---- Capacities --------------------------------------------------------------------------
// Indexed from 1 like every shared table; element 0 is never used.

constexpr int MAX_RUNS = 1003;
constexpr int CONDITION_COUNT = 20;   //!< condition columns 1..20
constexpr int RUN_COLUMNS = 40;       //!< conditions, then mole fractions of species 1..20
constexpr int RESULT_QUANTITIES = 60; //!< ResultQuantity 1..60
constexpr int RESULT_COLUMNS = 120;   //!< value q, then standard error in q + 60
constexpr int EDF_BINS = 1000;
constexpr int VDF_BINS = 2000;
constexpr int EDF_COMPONENTS = 5;     //!< energy, F0, F1, F2, F3
constexpr int VDF_COMPONENTS = 4;     //!< velocity, L, T, X

//! Gas density N of the simulation: 1e23 m-3 as a single-precision constant.
constexpr double referenceDensity = double(1e23f); //!< [m-3]

// ---- Column numbers ----------------------------------------------------------------------

//! Columns of RunTable (1..20; mole fractions from MOLE_FRACTION_COLUMN + 1).
enum RunColumn : int
{
  COL_ELECTRIC_FIELD_N = 1,
  COL_ANGULAR_FREQUENCY_N,
  COL_MAGNETIC_FIELD_N,
  COL_FIELD_ANGLE,
  COL_GAS_TEMPERATURE,
  COL_EXCITATION_TEMPERATURE,
  COL_IONIZATION_DEGREE,
  COL_ELECTRON_DENSITY,
  COL_SCREENING_ENERGY,
  COL_SHARING_PARAMETER,
  COL_ANGULAR_SCATTERING_MODEL,
  COL_ENERGY_SHARING_MODEL,
  COL_GROWTH_MODEL,
  COL_PARTICLE_COUNT,
  COL_RELAXATION_MULTIPLIER,
  COL_MINIMUM_SIMULATED_TIME,
  COL_MAXIMUM_ENERGY,
  COL_VELOCITY_INTERVALS,
  COL_RANDOM_GENERATOR,
  COL_ALIGN_T_WITH_B,
  MOLE_FRACTION_COLUMN = 20, //!< species s is in column 20 + s
};

//! ResultQuantity: value columns of ResultTable; the standard error is in column q + 60.
enum ResultQuantity : int
{
  RQ_MEAN_ENERGY = 1,
  RQ_MEAN_VELOCITY_L = 2,
  RQ_TEMPERATURE_L = 5,
  RQ_MOBILITY_L = 11,
  RQ_IMAG_MOBILITY_L = 14,
  RQ_BULK_MOBILITY_L = 17,
  RQ_DIFFUSION_L = 20,
  RQ_BULK_DIFFUSION_L = 29,
  RQ_THIRD_ORDER_FLUX_L = 35,
  RQ_THIRD_ORDER_BULK_L = 36,
  RQ_ENERGY_MOBILITY_L = 37,
  RQ_ENERGY_DIFFUSION_L = 38,
  RQ_ENERGY_DIFFUSION_T = 39,
  RQ_COLLISION_FREQUENCY = 41,
  RQ_MOMENTUM_FREQUENCY = 42,
  RQ_IONIZATION_FREQUENCY = 43,
  RQ_ATTACHMENT_FREQUENCY = 44,
  RQ_TOWNSEND_IONIZATION = 45,
  RQ_TOWNSEND_ATTACHMENT = 46,
  RQ_POWER = 47,
  RQ_ELASTIC_POWER = 48,
  RQ_INELASTIC_POWER = 49,
  RQ_GROWTH_POWER = 50,
  RQ_POWER_RESIDUE = 51,
  RQ_DENSITY_2F = 52,
  RQ_ENERGY_2F = 53,
  RQ_RELAXATION_TIME_UNIT = 54,
  RQ_RELAXATION_TIME_COUNT = 55,
  RQ_NULL_COLLISION_PERCENT = 56,
  RQ_RUN_TIME = 57,
  RQ_RUNAWAY_FREQUENCY = 58,
  RQ_STATUS = 60,
  ERROR_OFFSET = 60, //!< standard error of q is in column q + ERROR_OFFSET
};

//! RunStatus codes, stored in column 60 as reals.
enum RunStatus : int
{
  STATUS_DATA_EXTRAPOLATED = -1,
  STATUS_OK = 0,
  STATUS_POWER_BALANCE = 1,
  STATUS_NOT_RELAXED = 2,
  STATUS_RUNAWAY = 3,
  STATUS_UNRELIABLE_ERRORS = 5,
};

// ---- Types -------------------------------------------------------------------------------

//! The 20 conditions of one run and its mole fractions, as the run dialog and the engine use
//! them (integer choices as integers).
struct RunConditions
{
  double electricFieldN;        //!< [Td] (beam injection energy [eV] with a beam process)
  double angularFrequencyN;     //!< [m3 rad/s] 0 = DC
  double magneticFieldN;        //!< [Hx] 0 = none
  double fieldAngle;            //!< [degrees]
  double gasTemperature;        //!< [K]
  double excitationTemperature; //!< [K] 0 = no superelastic collisions
  double ionizationDegree;
  double electronDensity;       //!< [m-3]
  double screeningEnergy;       //!< [eV]
  double sharingParameter;      //!< [eV]
  std::int32_t angularScatteringModel; //!< 10 x elastic model + inelastic model
  std::int32_t energySharingModel;     //!< 1..4
  std::int32_t growthModel;            //!< 1..3
  std::int32_t particleCount;
  double relaxationMultiplier;
  double minimumSimulatedTime;  //!< [relaxation times]
  double maximumEnergy;         //!< [eV]
  std::int32_t velocityIntervals;
  std::int32_t randomGenerator; //!< 1..14
  std::int32_t alignTWithB;     //!< 0 or 1
  double moleFraction[tables::MAX_SPECIES + 1]; //!< [species 1..20]
};

using RunTable = double[MAX_RUNS + 1][RUN_COLUMNS + 1];
using ResultTable = double[MAX_RUNS + 1][RESULT_COLUMNS + 1];
//! [run][process][1 value, 2 standard error]
using RateCoefficientTable = double[MAX_RUNS + 1][tables::MAX_PROCESSES + 1][3];
using InverseRateTable = RateCoefficientTable;
//! [run][species][1 value, 2 standard error]
using EnergyLossTable = double[MAX_RUNS + 1][tables::MAX_SPECIES + 1][3];
//! [run][bin][1 energy eV, 2..5 F0..F3 eV-3/2]
using EdfTable = double[MAX_RUNS + 1][EDF_BINS + 1][EDF_COMPONENTS + 1];
//! [run][bin][1 velocity m/s, 2..4 L, T, X s/m]
using VdfTable = double[MAX_RUNS + 1][VDF_BINS + 1][VDF_COMPONENTS + 1];

//! Everything the per-run tables hold for one slot, as whole rows of every table (large:
//! allocate it, do not put it on the stack).
struct RunSlotRecord
{
  double conditions[RUN_COLUMNS + 1];
  double results[RESULT_COLUMNS + 1];
  double rates[tables::MAX_PROCESSES + 1][3];
  double inverseRates[tables::MAX_PROCESSES + 1][3];
  double energyLoss[tables::MAX_SPECIES + 1][3];
  double edf[EDF_BINS + 1][EDF_COMPONENTS + 1];
  double vdf[VDF_BINS + 1][VDF_COMPONENTS + 1];
};

// ---- Shared state ------------------------------------------------------------------------
// Static, zero at start; written by app/ (conditions, list) and engine/ (results).

extern RunTable runTable;                  //!< [run][column]
extern ResultTable resultTable;            //!< [run][column]
extern RateCoefficientTable rateCoefficients; //!< [run][process][component]
extern InverseRateTable inverseRates;      //!< [run][process][component]
extern EnergyLossTable energyLoss;         //!< [run][species][component]
extern EdfTable edfTable;                  //!< [run][bin][component]
extern VdfTable vdfTable;                  //!< [run][bin][component]
extern tables::Label runListLines[MAX_RUNS + 1]; //!< [run] item of the run list
extern std::int32_t runSelection[MAX_RUNS + 1];  //!< [run] 0/1
extern std::int32_t runCount;              //!< runs in the list, 0..1003
extern tables::Label parameterLabels[CONDITION_COUNT + 1];  //!< [column 1..20]
extern tables::Label resultLabels[RESULT_QUANTITIES + 1];   //!< [quantity 1..60]

//! The runs in the list, clamped to the capacity of the run tables.
inline int LoadedRunCount()
{
  return std::clamp(runCount, 0, MAX_RUNS);
}

// ---- Functions ---------------------------------------------------------------------------

//! Stores conditions and the mole fractions of species 1..speciesCount into slot i; integer
//! choices pass through single precision.
void PutRunConditions(int i, const RunConditions& c);
//! Reads slot i back (integer columns truncated toward zero).
void GetRunConditions(int i, RunConditions& c);
//! Rebuilds runListLines[i] from the conditions, mean energy and status of slot i.
void FormatRunListLine(int i);
//! Opens slot i (1 <= i <= runCount) for a new run. Returns false and changes nothing when
//! the table is full (or i is outside 1..runCount).
bool InsertRunSlot(int i);
//! Removes slot i (1 <= i <= runCount); nothing happens for any other i.
void DeleteRunSlot(int i);
//! Copies every table's row of slot i (1..MAX_RUNS) out, or back in.
void SaveRunSlot(int i, RunSlotRecord& record);
void RestoreRunSlot(int i, const RunSlotRecord& record);
//! Result quantity q (1..60) has a label and is non-zero in at least one selected run: the
//! quantities that the results window and the output file show.
bool QuantityPresent(int q);
void InitParameterLabels();
void InitResultLabels();

} // namespace zolt::tables

#endif
