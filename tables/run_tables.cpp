/*
 * Keeps every per-run table (conditions, results, rate and inverse rate coefficients, energy loss,
 * both distribution functions) in static storage indexed from 1, and keeps slot numbers consistent
 * across them. PutRunConditions and GetRunConditions convert between a RunConditions and a
 * runTable row, storing integer choices as reals. InsertRunSlot and DeleteRunSlot shift every
 * table through MoveRunRecords and adjust runCount, while SaveRunSlot and RestoreRunSlot copy
 * whole rows out and back. How far rows are moved or filled depends on the loaded species and
 * process counts, so those counts must be set before any slot is written or moved. QuantityPresent
 * reads resultLabels, so InitResultLabels must run before it.
 */
#include "tables/run_tables.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tables/truncation.h"
#include "text/number_format.h"

namespace zolt::tables {

// Every table has static storage and starts zeroed, so the pages of runs never written cost
// no resident memory.
RunTable runTable;
ResultTable resultTable;
RateCoefficientTable rateCoefficients;
InverseRateTable inverseRates;
EnergyLossTable energyLoss;
EdfTable edfTable;
VdfTable vdfTable;
tables::Label runListLines[MAX_RUNS + 1];
// QuantityPresent treats a run as selected only when its entry is exactly 1.
std::int32_t runSelection[MAX_RUNS + 1];
// InsertRunSlot and DeleteRunSlot keep this equal to the number of occupied slots 1..runCount.
std::int32_t runCount = 0;
tables::Label parameterLabels[CONDITION_COUNT + 1];
tables::Label resultLabels[RESULT_QUANTITIES + 1];

namespace {

// Integer choices are kept as reals after a pass through single precision (exact up to
// 16777216).
double StoreInteger(std::int32_t value)
{
  // For example, 16777217 is stored as 16777216.
  return double(float(value));
}

// Back from the stored real by truncation toward zero; a value outside the 32-bit range (only
// reachable through an edited settings file) saturates instead of overflowing.
std::int32_t LoadInteger(double value)
{
  // For example, a stored 3.9 reads back as 3 and -2.5 as -2.
  return tables::TruncateToInt32(value);
}

// Moves the whole records of slots first..last to first + shift..last + shift (shift is +1
// or -1): the conditions and mole fractions of the loaded species, all result columns, the
// rate and inverse rate coefficients of the loaded processes, the energy-loss coefficients of
// the loaded species and all bins of both distribution tables. The slot left behind keeps
// its contents.
void MoveRunRecords(int first, int last, int shift)
{
  // This empty range is the normal case when deleting the last run, where first = runCount + 1 and
  // last = runCount.
  if (last < first)
    return;
  // Only the columns of loaded species and processes are moved; columns beyond them keep whatever
  // the target slot held.
  const int species = tables::LoadedSpeciesCount();
  const int processes = tables::LoadedProcessCount();
  const int to_first = first + shift;

  // Slots with their columns partly moved go one by one, in an order that never overwrites a
  // slot before it has been moved.
  auto move_slot = [&](int k) {
    const int to = k + shift;
    // Conditions and mole fractions are contiguous (species s sits in column 20 + s), so a single
    // move of CONDITION_COUNT + species doubles covers both.
    std::memmove(&runTable[to][1], &runTable[k][1], sizeof(double) * (CONDITION_COUNT + species));
    // One element of rateCoefficients[0] is a process's three components, so this moves processes
    // 1..processes with all their components.
    std::memmove(&rateCoefficients[to][1][0],
                 &rateCoefficients[k][1][0],
                 sizeof(rateCoefficients[0][0]) * processes);
    std::memmove(
      &inverseRates[to][1][0], &inverseRates[k][1][0], sizeof(inverseRates[0][0]) * processes);
    std::memmove(&energyLoss[to][1][0], &energyLoss[k][1][0], sizeof(energyLoss[0][0]) * species);
  };
  // Walking away from the direction of the shift moves each slot before it is overwritten;
  // inserting at 3 with runCount 5 moves 5 to 6, then 4 to 5, then 3 to 4.
  if (shift > 0) {
    for (int k = last; k >= first; --k)
      move_slot(k);
  } else {
    for (int k = first; k <= last; ++k)
      move_slot(k);
  }

  // Whole slots move as one block.
  const std::size_t slots = last - first + 1;
  // These tables move every column, so each slot range is contiguous and memmove, which allows
  // overlap, can move it in one call.
  std::memmove(&resultTable[to_first], &resultTable[first], sizeof(resultTable[0]) * slots);
  std::memmove(&edfTable[to_first], &edfTable[first], sizeof(edfTable[0]) * slots);
  std::memmove(&vdfTable[to_first], &vdfTable[first], sizeof(vdfTable[0]) * slots);
}

// Fewer decimals are shown as the field grows: 50 gives (F15.1) and 250 gives (F15.0). Zero and
// negative values fall into the first branch.
const char* ElectricFieldDescriptor(double v)
{
  if (v < double(0.001f)) // single-precision threshold
    return "(G15.3)";
  if (v < double(0.1f))
    return "(F15.4)";
  if (v < 1.0)
    return "(F15.3)";
  if (v < 10.0)
    return "(F15.2)";
  if (v < 100.0)
    return "(F15.1)";
  return "(F15.0)";
}

// For example, a mean energy of 5.3 eV gives (F15.2) and 0.05 eV gives (F15.4).
const char* MeanEnergyDescriptor(double e)
{
  if (e < double(0.01f)) // single-precision thresholds
    return "(F15.5)";
  if (e < double(0.1f))
    return "(F15.4)";
  if (e < 1.0)
    return "(F15.3)";
  if (e < 10.0)
    return "(F15.2)";
  if (e < 100.0)
    return "(F15.1)";
  return "(F15.0)";
}

// Text put from 1-based character `column` on, after blank-padding the line up to it.
void PutAt(std::string& line, std::size_t column, const std::string& text)
{
  // A shorter line is blank-padded up to column - 1; a longer line loses everything from column
  // on.
  if (line.size() < column - 1)
    line.resize(column - 1, ' ');
  line.replace(column - 1, std::string::npos, text);
}

} // namespace

void PutRunConditions(int i, const RunConditions& c)
{
  double* row = runTable[i];
  row[COL_ELECTRIC_FIELD_N] = c.electricFieldN;
  row[COL_ANGULAR_FREQUENCY_N] = c.angularFrequencyN;
  row[COL_MAGNETIC_FIELD_N] = c.magneticFieldN;
  row[COL_FIELD_ANGLE] = c.fieldAngle;
  row[COL_GAS_TEMPERATURE] = c.gasTemperature;
  row[COL_EXCITATION_TEMPERATURE] = c.excitationTemperature;
  row[COL_IONIZATION_DEGREE] = c.ionizationDegree;
  row[COL_ELECTRON_DENSITY] = c.electronDensity;
  row[COL_SCREENING_ENERGY] = c.screeningEnergy;
  row[COL_SHARING_PARAMETER] = c.sharingParameter;
  row[COL_ANGULAR_SCATTERING_MODEL] = StoreInteger(c.angularScatteringModel);
  row[COL_ENERGY_SHARING_MODEL] = StoreInteger(c.energySharingModel);
  row[COL_GROWTH_MODEL] = StoreInteger(c.growthModel);
  row[COL_PARTICLE_COUNT] = StoreInteger(c.particleCount);
  row[COL_RELAXATION_MULTIPLIER] = c.relaxationMultiplier;
  row[COL_MINIMUM_SIMULATED_TIME] = c.minimumSimulatedTime;
  row[COL_MAXIMUM_ENERGY] = c.maximumEnergy;
  row[COL_VELOCITY_INTERVALS] = StoreInteger(c.velocityIntervals);
  row[COL_RANDOM_GENERATOR] = StoreInteger(c.randomGenerator);
  row[COL_ALIGN_T_WITH_B] = StoreInteger(c.alignTWithB);
  // Mole fraction columns beyond the loaded species are left untouched.
  for (int s = 1; s <= tables::LoadedSpeciesCount(); ++s)
    row[MOLE_FRACTION_COLUMN + s] = c.moleFraction[s];
}

void GetRunConditions(int i, RunConditions& c)
{
  const double* row = runTable[i];
  c.electricFieldN = row[COL_ELECTRIC_FIELD_N];
  c.angularFrequencyN = row[COL_ANGULAR_FREQUENCY_N];
  c.magneticFieldN = row[COL_MAGNETIC_FIELD_N];
  c.fieldAngle = row[COL_FIELD_ANGLE];
  c.gasTemperature = row[COL_GAS_TEMPERATURE];
  c.excitationTemperature = row[COL_EXCITATION_TEMPERATURE];
  c.ionizationDegree = row[COL_IONIZATION_DEGREE];
  c.electronDensity = row[COL_ELECTRON_DENSITY];
  c.screeningEnergy = row[COL_SCREENING_ENERGY];
  c.sharingParameter = row[COL_SHARING_PARAMETER];
  c.angularScatteringModel = LoadInteger(row[COL_ANGULAR_SCATTERING_MODEL]);
  c.energySharingModel = LoadInteger(row[COL_ENERGY_SHARING_MODEL]);
  c.growthModel = LoadInteger(row[COL_GROWTH_MODEL]);
  c.particleCount = LoadInteger(row[COL_PARTICLE_COUNT]);
  c.relaxationMultiplier = row[COL_RELAXATION_MULTIPLIER];
  c.minimumSimulatedTime = row[COL_MINIMUM_SIMULATED_TIME];
  c.maximumEnergy = row[COL_MAXIMUM_ENERGY];
  c.velocityIntervals = LoadInteger(row[COL_VELOCITY_INTERVALS]);
  c.randomGenerator = LoadInteger(row[COL_RANDOM_GENERATOR]);
  c.alignTWithB = LoadInteger(row[COL_ALIGN_T_WITH_B]);
  for (int s = 1; s <= tables::LoadedSpeciesCount(); ++s)
    c.moleFraction[s] = row[MOLE_FRACTION_COLUMN + s];
}

// The field value always starts at character 7: "R1" is padded with four blanks and "R100" with
// two.
void FormatRunListLine(int i)
{
  if (i < 1 || i > MAX_RUNS)
    return;
  std::string line = "R";
  PutAt(line, 2, std::string(text::TrimBlanks(text::FormatInteger(i, "(I3)"))));

  const double field = runTable[i][COL_ELECTRIC_FIELD_N];
  PutAt(line, 7, text::FormatRealTrimmed(field, ElectricFieldDescriptor(field)));
  line += " Td";

  // STATUS_OK, STATUS_DATA_EXTRAPOLATED and any unlisted code all reach the default branch, which
  // shows the mean energy.
  const int status = LoadInteger(resultTable[i][RQ_STATUS]);
  switch (status) {
    case STATUS_POWER_BALANCE:
      line += "   Power balance error";
      break;
    case STATUS_NOT_RELAXED:
      line += "   Not yet relaxed";
      break;
    case STATUS_RUNAWAY:
      line += "   Runaway";
      break;
    case STATUS_UNRELIABLE_ERRORS:
      line += "   Unreliable error bars";
      break;
    default: {
      const double energy = resultTable[i][RQ_MEAN_ENERGY];
      line += "    " + text::FormatRealTrimmed(energy, MeanEnergyDescriptor(energy)) + " eV";
      if (status == STATUS_DATA_EXTRAPOLATED)
        line += "   Data extrap";
    }
  }
  runListLines[i].Assign(line); // cut after 64 characters
}

bool InsertRunSlot(int i)
{
  // Only an existing slot can be opened, so inserting into an empty list (runCount 0) always fails
  // and appending past the last run is not done here.
  if (runCount >= MAX_RUNS || i < 1 || i > runCount)
    return false;
  // After the shift, slots i and i + 1 hold identical records; slot i keeps this copy apart from
  // the columns averaged below.
  MoveRunRecords(i, runCount, +1);
  // Columns from electric field through electron density, plus the mole fractions, get the mean of
  // their neighbours; for example, fields of 100 and 200 Td give 150. Model choices and results
  // keep the copied values. At i = 1 the new slot is an exact copy of the former first run.
  if (i > 1) {
    double* row = runTable[i];
    const double* before = runTable[i - 1];
    const double* after = runTable[i + 1];
    for (int j = COL_ELECTRIC_FIELD_N; j <= COL_ELECTRON_DENSITY; ++j)
      row[j] = (before[j] + after[j]) * 0.5;
    for (int s = 1; s <= tables::LoadedSpeciesCount(); ++s)
      row[MOLE_FRACTION_COLUMN + s] =
        (before[MOLE_FRACTION_COLUMN + s] + after[MOLE_FRACTION_COLUMN + s]) * 0.5;
  }
  // The count is raised only after the move, so MoveRunRecords sees the old last slot as its upper
  // bound.
  ++runCount;
  return true;
}

void DeleteRunSlot(int i)
{
  if (i < 1 || i > runCount)
    return;
  // The former last slot is not cleared and keeps its old record.
  MoveRunRecords(i + 1, runCount, -1);
  --runCount;
}

void SaveRunSlot(int i, RunSlotRecord& record)
{
  if (i < 1 || i > MAX_RUNS)
    return;
  // Unlike MoveRunRecords, this copies complete rows, including columns beyond the loaded species
  // and processes. Slot i is checked against MAX_RUNS, not runCount.
  std::memcpy(record.conditions, runTable[i], sizeof(record.conditions));
  std::memcpy(record.results, resultTable[i], sizeof(record.results));
  std::memcpy(record.rates, rateCoefficients[i], sizeof(record.rates));
  std::memcpy(record.inverseRates, inverseRates[i], sizeof(record.inverseRates));
  std::memcpy(record.energyLoss, energyLoss[i], sizeof(record.energyLoss));
  std::memcpy(record.edf, edfTable[i], sizeof(record.edf));
  std::memcpy(record.vdf, vdfTable[i], sizeof(record.vdf));
}

void RestoreRunSlot(int i, const RunSlotRecord& record)
{
  if (i < 1 || i > MAX_RUNS)
    return;
  std::memcpy(runTable[i], record.conditions, sizeof(record.conditions));
  std::memcpy(resultTable[i], record.results, sizeof(record.results));
  std::memcpy(rateCoefficients[i], record.rates, sizeof(record.rates));
  std::memcpy(inverseRates[i], record.inverseRates, sizeof(record.inverseRates));
  std::memcpy(energyLoss[i], record.energyLoss, sizeof(record.energyLoss));
  std::memcpy(edfTable[i], record.edf, sizeof(record.edf));
  std::memcpy(vdfTable[i], record.vdf, sizeof(record.vdf));
}

bool QuantityPresent(int q)
{
  // Only the value column q is tested; its standard error in q + 60 is not.
  if (resultLabels[q].IsBlank())
    return false;
  // Only slots up to runCount, clamped to MAX_RUNS, are scanned, so stale slots left behind by a
  // deletion are ignored.
  for (int k = 1; k <= LoadedRunCount(); ++k)
    if (runSelection[k] == 1 && resultTable[k][q] != 0)
      return true;
  return false;
}

void InitParameterLabels()
{
  // Element 0 is blanked too, although nothing assigns it.
  for (auto& label : parameterLabels)
    label.Blank();
  static const char* const texts[CONDITION_COUNT + 1] = {
    "",
    "Electric field /N (Td)",
    "Angular frequency /N (m3.rad/s)",
    "Magnetic field /N (Hx)",
    "Angle between E & M fields (\xB0"
    ")",
    "Gas temperature (K)",
    "Excitation temperature (K)",
    "Ionization degree",
    "Electron density (1/m3)",
    "Screening energy (eV)",
    "Energy sharing parameter (eV)",
    "Angular scattering model",
    "Energy sharing model",
    "Growth model",
    "Number of particles",
    "Relaxation time multiplier",
    "Minimum simulated time (*)",
    "EDF/VDF maximum energy (eV)",
    "EDF/VDF # of velocity intervals",
    "Random number generator",
    "T-direction aligned with B",
  };
  for (int j = 1; j <= CONDITION_COUNT; ++j)
    parameterLabels[j].Assign(texts[j]);
}

void InitResultLabels()
{
  for (auto& label : resultLabels)
    label.Blank();
  // Entries 40 and 59 are empty. Entry 60 labels the RQ_STATUS column.
  static const char* const texts[RESULT_QUANTITIES + 1] = {
    "",
    "Mean energy (eV)",
    "Mean velocity - L (m/s)",
    "Mean velocity - T (m/s)",
    "Mean velocity - X (m/s)",
    "Temperature - L (eV)",
    "Temperature - T (eV)",
    "Temperature - X (eV)",
    "Temperature - LT (eV)",
    "Temperature - LX (eV)",
    "Temperature - TX (eV)",
    "Mobility*N - L (1/m/V/s)",
    "Mobility*N - T (1/m/V/s)",
    "Mobility*N - X (1/m/V/s)",
    "Imaginary mobility*N - L (1/m/V/s)",
    "Imaginary mobility*N - T (1/m/V/s)",
    "Imaginary mobility*N - X (1/m/V/s)",
    "Bulk mobility*N - L (1/m/V/s)",
    "Bulk mobility*N - T (1/m/V/s)",
    "Bulk mobility*N - X (1/m/V/s)",
    "Diffusion coefficient*N - L (1/m/s)",
    "Diffusion coefficient*N - T (1/m/s)",
    "Diffusion coefficient*N - X (1/m/s)",
    "Diffusion coefficient*N - LT (1/m/s)",
    "Diffusion coefficient*N - TL (1/m/s)",
    "Diffusion coefficient*N - LX (1/m/s)",
    "Diffusion coefficient*N - XL (1/m/s)",
    "Diffusion coefficient*N - TX (1/m/s)",
    "Diffusion coefficient*N - XT (1/m/s)",
    "Bulk diffusion coef.*N - L (1/m/s)",
    "Bulk diffusion coef.*N - T (1/m/s)",
    "Bulk diffusion coef.*N - X (1/m/s)",
    "Bulk diffusion coef.*N - LT+TL (1/m/s)",
    "Bulk diffusion coef.*N - LX+XL (1/m/s)",
    "Bulk diffusion coef.*N - TX+XT (1/m/s)",
    "Third-order flux coef.*N2 - L (1/m3/s)",
    "Third-order bulk coef.*N2 - L (1/m3/s)",
    "Energy mobility*N - L (1/m/V/s)",
    "Energy diffusion coef.*N - L (1/m/s)",
    "Energy diffusion coef.*N - T (1/m/s)",
    "",
    "Collision frequency/N (m3/s)",
    "Momentum transfer frequency/N (m3/s)",
    "Total ionization frequency/N (m3/s)",
    "Total attachment frequency/N (m3/s)",
    "Townsend ionization coef/N (m2)",
    "Townsend attachment coef/N (m2)",
    "Power/N (eV m3/s)",
    "Elastic power/N (eV m3/s)",
    "Inelastic power/N (eV m3/s)",
    "Growth power/N (eV m3/s)",
    "Power residue (%)",
    "Number density 2f oscillations (%)",
    "Mean energy 2f oscil. amplitude (eV)",
    "Relaxation time unit (s/m3)",
    "Relaxation time count",
    "Percentage of null collisions (%)",
    "Run time (s)",
    "Runaway frequency/N (m3/s)",
    "",
    "Error",
  };
  // Element 0 stays blank, and the label at index q names result column q.
  for (int q = 1; q <= RESULT_QUANTITIES; ++q)
    resultLabels[q].Assign(texts[q]);
}

} // namespace zolt::tables
