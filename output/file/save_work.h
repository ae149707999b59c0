//! \file The work data of one save: the runs, quantities, conditions and processes that the
//! output file holds, and the order in which its runs are written.
#ifndef ZOLT_OUTPUT_FILE_SAVE_WORK_H
#define ZOLT_OUTPUT_FILE_SAVE_WORK_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/collision_tables.h"
#include "tables/run_tables.h"

namespace zolt::output {

// ---- Constants ---------------------------------------------------------------------------

//! Condition codes of layouts 2 to 4: 1..20 the run-table columns, 20 + s the mole fraction of
//! species s.
constexpr int CONDITION_CODES = tables::CONDITION_COUNT + tables::MAX_SPECIES;
//! Relative tolerance of the comparison of conditions that decides the standard-error test.
constexpr double EQUAL_CONDITIONS_TOLERANCE = 1e-7;

// ---- Types -------------------------------------------------------------------------------

//! Built from the tables and the save options before anything is written; lives for one save.
struct SaveWork
{
  std::int32_t IncludedRuns[tables::MAX_RUNS + 1]; //!< [run] 1 when written
  std::int32_t firstRun;                        //!< range of the walk
  std::int32_t lastRun;
  std::int32_t runStep;                                       //!< +1 or -1
  std::vector<int> walk;                                      //!< included runs, walk order
  std::int32_t PresentQuantities[tables::RESULT_QUANTITIES + 1]; //!< [quantity] 1 when written
  bool conditionsEqual;    //!< layout 1 writes the standard-error test (2+ written runs)
  bool gasTemperatureSet;  //!< an included run of the range has a gas temperature
  bool excitationSelected; //!< an excitation process is selected
  std::int32_t ConstantConditions[CONDITION_CODES + 1]; //!< [code] 1 when written once
};

// ---- Functions ---------------------------------------------------------------------------

//! The work data from the tables, `saveSelectedOnly` and `includeFailedRuns` (runControl 5).
void BuildSaveWork(SaveWork& work);

//! Processes of layout 1 and the standard-error test: the selected ones, in slot order.
std::vector<int> SelectedProcesses();
//! Processes of layouts 2 to 4: all, or the selected ones with "Selected items only".
std::vector<int> TableProcesses();

//! Condition codes with a label: parameters 1..20 with a non-blank label, then the species.
std::vector<int> LabelledConditions();
//! The label of condition code `code` (1..20 + speciesCount): the parameter's 64-character label,
//! or "Mole fraction " followed by the species' 64-character name.
std::string ConditionLabel(int code);
//! The value of condition code `code` in run slot i.
double ConditionValue(int i, int code);

//! "A" and the number written with "(I3)" without blanks: the code text of a condition or
//! quantity.
std::string CodeText(int code);
//! A column head of layout 2 (ColumnCodes): `codeText` in a 12-character field, its first 8
//! characters right-aligned in 8, and 4 blanks, so the code ends where a G12.5 fixed-form
//! number ends.
std::string ColumnCode(std::string_view codeText);
//! The column head of process p: from the first 4 characters of its label (C and the number).
std::string ProcessColumnCode(int p);

} // namespace zolt::output

#endif
