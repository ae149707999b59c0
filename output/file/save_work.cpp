#include "output/file/save_work.h"

#include <algorithm>
#include <cmath>

#include "tables/settings.h"
#include "tables/truncation.h"
#include "text/number_format.h"

namespace zolt::output {

namespace {

//! Numbers from here on do not fit the I3 number of run-list lines and process labels.
constexpr int WIDE_NUMBER = 1000;
constexpr std::size_t RUN_HEAD_LENGTH = 4;
constexpr const char* FIELD_HEAD = "E/N (Td)";
// Condition 1 of beam runs: the beam injection energy.
constexpr const char* BEAM_ENERGY_HEAD = "E inj. (eV)";

//! `label` of process p with the asterisks that stand for a number from 1000 on replaced by
//! the number, in the blanks before the species name; any other label as it is.
std::string WithFullNumber(std::string label, int p)
{
  if (p < WIDE_NUMBER || label.size() < 2 || label[0] != 'C' || label[1] != '*')
    return label;
  const std::string number = std::to_string(p);
  const std::size_t stars_end = label.find_first_not_of('*', 1);
  const std::size_t room_end = label.find_first_not_of(" *", 1);
  // The number needs its digits and one blank before the species name.
  if (room_end != std::string::npos && room_end < number.size() + 2)
    return label;
  for (std::size_t k = 1; k < std::min(stars_end, label.size()); ++k)
    label[k] = ' ';
  label.replace(1, number.size(), number);
  return label;
}

//! Failed runs: every status but ok (0) and unreliable error bars (5).
bool RunFailed(int i)
{
  const std::int32_t status = tables::TruncateToInt32(tables::resultTable[i][tables::RQ_STATUS]);
  return status != tables::STATUS_OK && status != tables::STATUS_UNRELIABLE_ERRORS;
}

//! The written runs are repetitions of one run, all with the conditions of the range's first
//! run: every condition and mole fraction equal within a relative tolerance (a zero only to
//! zero), so that conditions of any scale, from angular frequencies/N of 1e-16 to electron
//! densities of 1e18, count alike. One written run, or none, is no repetition.
bool ConditionsEqual(const SaveWork& w)
{
  if (w.walk.size() < 2)
    return false;
  const int columns = tables::CONDITION_COUNT + tables::LoadedSpeciesCount();
  for (int j = 1; j <= columns; ++j) {
    const double x0 = tables::runTable[w.firstRun][j];
    for (const int k : w.walk)
      if (!(std::fabs(tables::runTable[k][j] - x0) <= std::fabs(x0) * EQUAL_CONDITIONS_TOLERANCE))
        return false;
  }
  return true;
}

bool QuantityInSomeRun(int q, const std::vector<int>& runs)
{
  return !tables::resultLabels[q].IsBlank() && std::any_of(runs.begin(), runs.end(), [q](int k) {
    return tables::resultTable[k][q] != 0;
  });
}

bool ConditionConstant(int code, int runs)
{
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

  std::fill(std::begin(w.IncludedRuns), std::end(w.IncludedRuns), 0);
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

  w.walk.clear();
  for (int k = w.firstRun; k <= w.lastRun; ++k)
    if (w.IncludedRuns[k] != 0)
      w.walk.push_back(k);
  w.conditionsEqual = ConditionsEqual(w);
  // The two end runs decide the direction, whether they are written or not.
  w.runStep = tables::runTable[w.firstRun][tables::COL_ELECTRIC_FIELD_N] >
                    tables::runTable[w.lastRun][tables::COL_ELECTRIC_FIELD_N] &&
                  !w.conditionsEqual
                ? -1
                : 1;
  if (w.runStep < 0)
    std::reverse(w.walk.begin(), w.walk.end());

  // With "Selected items only" the quantities follow the run list's selection; without it, a
  // quantity is written when any written run has it.
  for (int q = 0; q <= tables::RESULT_QUANTITIES; ++q)
    w.PresentQuantities[q] =
      q != 0 && (selected_only ? tables::QuantityPresent(q) : QuantityInSomeRun(q, w.walk));

  w.gasTemperatureSet = std::any_of(w.walk.begin(), w.walk.end(), [](int k) {
    return tables::runTable[k][tables::COL_GAS_TEMPERATURE] > 0;
  });
  w.excitationSelected = false;
  for (int p = 1; p <= tables::LoadedProcessCount(); ++p)
    w.excitationSelected =
      w.excitationSelected || (tables::collisions[p].collisionKind == tables::KIND_EXCITATION &&
                               tables::collisions[p].collisionSelected == 1);

  const int codes = tables::CONDITION_COUNT + tables::LoadedSpeciesCount();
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
  for (int code = 1; code <= tables::CONDITION_COUNT + tables::LoadedSpeciesCount(); ++code)
    if (code > tables::CONDITION_COUNT || !tables::parameterLabels[code].IsBlank())
      codes.push_back(code);
  return codes;
}

std::string ConditionLabel(int code)
{
  if (code == tables::COL_ELECTRIC_FIELD_N && tables::BeamProcessLoaded()) {
    std::string label = tables::BEAM_ENERGY_LABEL;
    label.resize(tables::LABEL_LENGTH, ' ');
    return label;
  }
  if (code <= tables::CONDITION_COUNT)
    return tables::parameterLabels[code].Padded();
  return "Mole fraction " + tables::species[code - tables::CONDITION_COUNT].speciesName.Padded();
}

double ConditionValue(int i, int code)
{
  // The mole fraction of species s is column 20 + s: the code is the column.
  return tables::runTable[i][code];
}

std::string CodeText(int code)
{
  return "A" + std::string(text::TrimBlanks(text::IntegerToString(code, "(I3)")));
}

std::string ColumnCode(std::string_view codeText)
{
  std::string field(codeText.substr(0, 12));
  field.resize(12, ' ');
  std::string_view head = text::TrimBlanks(std::string_view(field).substr(0, 8));
  return std::string(8 - head.size(), ' ') + std::string(head) + "    ";
}

std::string ProcessColumnCode(int p)
{
  const std::string label = ProcessLabel(p);
  return ColumnCode(p < WIDE_NUMBER ? label.substr(0, 4) : label.substr(0, label.find(' ')));
}

std::string ProcessLabel(int p)
{
  return WithFullNumber(tables::collisions[p].collisionLabel.Padded(), p);
}

std::string ProcessOutputLabel(int p)
{
  return WithFullNumber(tables::collisions[p].collisionOutputLabel.Padded(), p);
}

std::string RunHead(int i)
{
  std::string head = "R" + std::to_string(i);
  if (head.size() < RUN_HEAD_LENGTH)
    head.resize(RUN_HEAD_LENGTH, ' ');
  return head;
}

std::string FieldHead()
{
  return tables::BeamProcessLoaded() ? BEAM_ENERGY_HEAD : FIELD_HEAD;
}

} // namespace zolt::output
