/*
 * Builds the rows of the results window's pages for one run from the shared tables: the run's
 * conditions and mole fractions, the transport quantities flagged by ComputeResultRowFlags with
 * their errors, and the forward or inverse rate coefficients of selected processes.
 * ResultsPageRows picks the builder by page number and returns an empty list for any other page.
 * RunToShow and NavigateRun choose runs from the selection flags, staying on the current run when
 * no selected run lies in the asked direction.
 */
#include "app/results_pages.h"

#include <cmath>

#include "tables/collision_tables.h"
#include "text/number_format.h"

namespace zolt::app {

namespace {

constexpr const char* VALUE_FORMAT = "(G12.5)";   //!< absolute standard errors
constexpr const char* PERCENT_FORMAT = "(f12.3)"; //!< errors in percent of the value
constexpr const char* MOLE_FRACTION_PREFIX = "Mole fraction ";
constexpr std::size_t SPECIES_NAME_SHOWN = 50; //!< characters of a species name in its row

//! The error column of the transport and rate pages. On the transport page the error is taken
//! relative to the magnitude of the value, on the rate pages to the value itself.
std::string ErrorText(double value, double error, int percent, bool magnitude)
{
  // Any percent value other than 1 shows the absolute error.
  if (percent != 1)
    return text::IDoubleToString(error, VALUE_FORMAT);
  const double base = magnitude ? std::fabs(value) : value;
  // 1e-30 keeps a zero value from dividing by zero. Value 2.0 with error 0.01 gives 100 × 0.01 /
  // 2.0 = 0.5; a zero value gives a very large percentage instead of an infinity.
  return text::IDoubleToString(100.0 * error / (base + 1e-30), PERCENT_FORMAT);
}

void ConditionRows(int r, std::vector<ResultsRow>& rows)
{
  // Conditions with a blank label are left out; these rows carry no error text.
  for (int column = 1; column <= tables::CONDITION_COUNT; ++column)
    if (!tables::parameterLabels[column].IsBlank())
      rows.push_back(
        { tables::parameterLabels[column].Trimmed(), tables::runTable[r][column], false, {} });
  const int species = tables::LoadedSpeciesCount();
  // A single species gets no mole fraction rows; two or more get one row each, with the name cut
  // to 50 characters.
  if (species < 2)
    return;
  for (int s = 1; s <= species; ++s) {
    const std::string name = tables::species[s].speciesName.Trimmed().substr(0, SPECIES_NAME_SHOWN);
    rows.push_back({ MOLE_FRACTION_PREFIX + name,
                     tables::runTable[r][tables::MOLE_FRACTION_COLUMN + s],
                     false,
                     {} });
  }
}

void TransportRows(int r,
                   const ResultRowFlags& rowFlags,
                   int percent,
                   std::vector<ResultsRow>& rows)
{
  // The error of quantity q is kept ERROR_OFFSET columns after its value, in the same row.
  const double* results = tables::resultTable[r];
  for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q) {
    if (rowFlags[q] != 1)
      continue;
    const double value = results[q];
    rows.push_back({ tables::resultLabels[q].Trimmed(),
                     value,
                     true,
                     ErrorText(value, results[q + tables::ERROR_OFFSET], percent, true) });
  }
}

//! The rate page (every selected process, display labels) or the inverse rate page (selected
//! level transitions, output labels).
void RateRows(int r, bool inverse, int percent, std::vector<ResultsRow>& rows)
{
  // Both tables hold, per run and process, the value at [1] and its error at [2].
  const auto& table = inverse ? tables::inverseRates : tables::rateCoefficients;
  for (int p = 1; p <= tables::LoadedProcessCount(); ++p) {
    const tables::CollisionRecord& process = tables::collisions[p];
    // Unselected processes are skipped on both pages; the inverse page keeps only level
    // transitions.
    if (process.collisionSelected <= 0 ||
        (inverse && !tables::IsLevelTransition(process.collisionKind)))
      continue;
    const double value = table[r][p][1];
    rows.push_back({ (inverse ? process.collisionOutputLabel : process.collisionLabel).Trimmed(),
                     value,
                     true,
                     ErrorText(value, table[r][p][2], percent, false) });
  }
}

bool Selected(const std::int32_t* selection, int k)
{
  return selection[k] > 0;
}

} // namespace

void ComputeResultRowFlags(ResultRowFlags& rowFlags)
{
  for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q)
    rowFlags[q] = tables::QuantityPresent(q);
}

std::vector<ResultsRow> ResultsPageRows(int page,
                                        int r,
                                        const ResultRowFlags& rowFlags,
                                        int percent)
{
  std::vector<ResultsRow> rows;
  switch (page) {
    case PAGE_CONDITIONS:
      ConditionRows(r, rows);
      break;
    case PAGE_TRANSPORT:
      TransportRows(r, rowFlags, percent, rows);
      break;
    case PAGE_RATES:
      RateRows(r, false, percent, rows);
      break;
    case PAGE_INVERSE_RATES:
      RateRows(r, true, percent, rows);
      break;
    default:
      break;
  }
  return rows;
}

int RunToShow(int r, const std::int32_t* selection, int runCount)
{
  // r is kept only while it lies within the table and is still flagged; otherwise the search
  // restarts from run 1, and run 1 is returned even when nothing is selected.
  if (r >= 1 && r <= tables::MAX_RUNS && selection[r] != 0)
    return r;
  for (int k = 1; k <= runCount; ++k)
    if (Selected(selection, k))
      return k;
  return 1;
}

int NavigateRun(RunStep step, int r, const std::int32_t* selection, int runCount)
{
  switch (step) {
    // First and Last search only the part beyond r: with runs 2, 5 and 7 selected and r = 5, First
    // gives 2 and Last gives 7, while from r = 2 First stays at 2.
    case RunStep::First:
      for (int k = 1; k < r; ++k)
        if (Selected(selection, k))
          return k;
      break;
    case RunStep::Previous:
      for (int k = r - 1; k >= 1; --k)
        if (Selected(selection, k))
          return k;
      break;
    case RunStep::Next:
      for (int k = r + 1; k <= runCount; ++k)
        if (Selected(selection, k))
          return k;
      break;
    case RunStep::Last:
      for (int k = runCount; k > r; --k)
        if (Selected(selection, k))
          return k;
      break;
  }
  // No selected run in that direction: the window stays on r.
  return r;
}

} // namespace zolt::app
