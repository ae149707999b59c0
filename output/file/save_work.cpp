/*
 * Fills a SaveWork from the loaded run tables. It records which runs are included (by selection
 * and failure status), the first-to-last range, whether all written runs share their conditions,
 * the walking direction and the resulting walk list. It also sets the present quantities, the
 * gas-temperature and excitation flags, and which condition codes are constant. The other
 * functions read the same tables: they list processes and condition codes and produce labels,
 * condition values and fixed-width column codes.
 */
#include "output/file/save_work.h"

#include <algorithm>
#include <cmath>

#include "tables/settings.h"
#include "tables/truncation.h"
#include "text/number_format.h"

namespace zolt::output {

namespace {

//! Failed runs: every status but ok (0) and unreliable error bars (5).
bool RunFailed(int i)
{
  // The status is stored as a number in the result table, so it is truncated to an integer before
  // it is compared with the two accepted codes.
  const std::int32_t status = tables::TruncateToInt32(tables::resultTable[i][tables::RQ_STATUS]);
  return status != tables::STATUS_OK && status != tables::STATUS_UNRELIABLE_ERRORS;
}

//! The written runs are repetitions of one run, all with the conditions of the range's first
//! run. A single written run has no spread to test. An empty selection keeps its test of no
//! run (not-a-number estimates), which marks that nothing was selected.
bool ConditionsEqual(const SaveWork& w)
{
  // Counts the included runs in firstRun..lastRun. With none, the comparison loop below finds
  // nothing that differs, so the result is true.
  const auto written = std::count_if(w.IncludedRuns + w.firstRun,
                                     w.IncludedRuns + w.lastRun + 1,
                                     [](std::int32_t included) { return included != 0; });
  if (w.firstRun == w.lastRun || written == 1)
    return false;
  // Conditions are columns 1..CONDITION_COUNT, compared with the first run of the range even when
  // that run is not written. The tolerance grows with the value: for x0 = 100 a run must lie
  // within 101 × EQUAL_CONDITIONS_TOLERANCE of it.
  for (int j = 1; j <= tables::CONDITION_COUNT; ++j) {
    const double x0 = tables::runTable[w.firstRun][j];
    for (int k = w.firstRun; k <= w.lastRun; ++k)
      if (w.IncludedRuns[k] != 0 && !(std::fabs(tables::runTable[k][j] - x0) <
                                      (std::fabs(x0) + 1) * EQUAL_CONDITIONS_TOLERANCE))
        return false;
  }
  return true;
}

bool ConditionConstant(int code, int runs)
{
  // A condition with a blank label counts as constant. Any other code is compared exactly against
  // run 1, over every loaded run and not only the written ones.
  if (code <= tables::CONDITION_COUNT && tables::parameterLabels[code].IsBlank())
    return true;
  for (int k = 1; k <= runs; ++k)
    if (ConditionValue(k, code) != ConditionValue(1, code))
      return false;
  return true;
}

} // namespace

void BuildSaveWork(SaveWork& w)
{
  const int runs = tables::LoadedRunCount();
  const bool selected_only = tables::saveSelectedOnly != 0;
  const bool include_failed =
    tables::TruncateToInt32(tables::runControl[tables::RC_INCLUDE_FAILED_RUNS]) != 0;

  // Clearing the whole array leaves slots beyond the loaded run count at 0.
  std::fill(std::begin(w.IncludedRuns), std::end(w.IncludedRuns), 0);
  // The range is all loaded runs unless runs are selected, in which case it narrows to the first
  // and last selected. When saving selected runs only and none is selected, the range stays
  // 1..runs with every run excluded.
  w.firstRun = 1;
  w.lastRun = runs;
  bool any_selected = false;
  for (int i = 1; i <= runs; ++i) {
    const bool selected = tables::runSelection[i] != 0;
    w.IncludedRuns[i] = selected_only ? selected : 1;
    if (!include_failed && RunFailed(i))
      w.IncludedRuns[i] = 0;
    if (selected_only && selected) {
      w.firstRun = any_selected ? w.firstRun : i;
      w.lastRun = i;
      any_selected = true;
    }
  }

  // Computed before runStep, because equal conditions force the forward direction.
  w.conditionsEqual = ConditionsEqual(w);
  // The two end runs decide the direction, whether they are written or not.
  w.runStep = tables::runTable[w.firstRun][tables::COL_ELECTRIC_FIELD_N] >
                    tables::runTable[w.lastRun][tables::COL_ELECTRIC_FIELD_N] &&
                  !w.conditionsEqual
                ? -1
                : 1;
  w.walk.clear();
  for (int n = 0; n <= w.lastRun - w.firstRun; ++n) {
    const int k = w.runStep > 0 ? w.firstRun + n : w.lastRun - n;
    if (w.IncludedRuns[k] != 0)
      w.walk.push_back(k);
  }

  // Quantities follow the run list's selection, whatever the options say.
  for (int q = 0; q <= tables::RESULT_QUANTITIES; ++q)
    w.PresentQuantities[q] = q != 0 && tables::QuantityPresent(q);

  w.gasTemperatureSet = std::any_of(w.walk.begin(), w.walk.end(), [](int k) {
    return tables::runTable[k][tables::COL_GAS_TEMPERATURE] > 0;
  });
  w.excitationSelected = false;
  // True when any loaded excitation process has collisionSelected equal to 1.
  for (int p = 1; p <= tables::LoadedProcessCount(); ++p)
    w.excitationSelected =
      w.excitationSelected || (tables::collisions[p].collisionKind == tables::KIND_EXCITATION &&
                               tables::collisions[p].collisionSelected == 1);

  const int codes = tables::CONDITION_COUNT + tables::LoadedSpeciesCount();
  // Code 0, and codes above the loaded conditions plus species, are marked constant so they are
  // never treated as varying.
  for (int code = 0; code <= CONDITION_CODES; ++code)
    w.ConstantConditions[code] = code == 0 || code > codes || ConditionConstant(code, runs);
}

std::vector<int> SelectedProcesses()
{
  std::vector<int> processes;
  for (int p = 1; p <= tables::LoadedProcessCount(); ++p)
    if (tables::collisions[p].collisionSelected != 0)
      processes.push_back(p);
  return processes;
}

std::vector<int> TableProcesses()
{
  std::vector<int> processes;
  for (int p = 1; p <= tables::LoadedProcessCount(); ++p)
    if (tables::saveSelectedOnly == 0 || tables::collisions[p].collisionSelected > 0)
      processes.push_back(p);
  return processes;
}

std::vector<int> LabelledConditions()
{
  std::vector<int> codes;
  // Species codes (above CONDITION_COUNT) are always listed; condition codes only when their label
  // is not blank.
  for (int code = 1; code <= tables::CONDITION_COUNT + tables::LoadedSpeciesCount(); ++code)
    if (code > tables::CONDITION_COUNT || !tables::parameterLabels[code].IsBlank())
      codes.push_back(code);
  return codes;
}

std::string ConditionLabel(int code)
{
  if (code <= tables::CONDITION_COUNT)
    return tables::parameterLabels[code].Padded();
  // The species number is the code minus CONDITION_COUNT.
  return "Mole fraction " + tables::species[code - tables::CONDITION_COUNT].speciesName.Padded();
}

double ConditionValue(int i, int code)
{
  // The mole fraction of species s is column 20 + s: the code is the column.
  return tables::runTable[i][code];
}

std::string CodeText(int code)
{
  // The code is formatted in an I3 field and its blanks trimmed, so 7 gives "A7".
  return "A" + std::string(text::TrimBlanks(text::IntegerToString(code, "(I3)")));
}

std::string ColumnCode(std::string_view codeText)
{
  // Pads the text to 12 characters, trims the first 8 and right-aligns them in 8, then adds 4
  // blanks: "ION1" gives "    ION1    ", always 12 characters.
  std::string field(codeText.substr(0, 12));
  field.resize(12, ' ');
  std::string_view head = text::TrimBlanks(std::string_view(field).substr(0, 8));
  return std::string(8 - head.size(), ' ') + std::string(head) + "    ";
}

std::string ProcessColumnCode(int p)
{
  // Only the first four characters of the process label form its column code.
  return ColumnCode(tables::collisions[p].collisionLabel.Padded().substr(0, 4));
}

} // namespace zolt::output
