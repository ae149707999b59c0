//! \file The user's persistent settings and the settings file "zolt.ini".
#ifndef ZOLT_TABLES_SETTINGS_H
#define ZOLT_TABLES_SETTINGS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/collision_tables.h"

namespace zolt::tables {

// ---- Shared state ------------------------------------------------------------------------
// Read at start-up, written at exit; in between read and changed by the dialogs.

extern tables::Path crossSectionFileName; //!< last cross-section file
extern tables::Path outputFileName;       //!< output text file
// SaveOptions, in file order:
extern std::int32_t fileFormatFlag;       //!< reserved reader flag
extern std::int32_t outputFormat;         //!< OutputFormat 1..4
extern std::int32_t saveConditions;
extern std::int32_t saveTransport;
extern std::int32_t saveRates;
extern std::int32_t saveSelectedOnly;
extern std::int32_t saveDistributions;
extern std::int32_t saveInverseRates;     //!< no default
extern std::int32_t saveErrors;           //!< no default
// E/N series and check boxes:
extern std::int32_t seriesRunCount;
extern std::int32_t seriesProgression;    //!< 1 single, 2 linear, 3 quadratic, 4 exponential
extern double seriesFirstEN;              //!< [Td]
extern double seriesLastEN;               //!< [Td]
extern std::int32_t mixtureSumCheck;
extern std::int32_t extrapolateCrossSections;
//! [1..10]: 1 target error %, 2 run-time limit s, 3 except diffusion, 4 don't stop single
//! runs, 5 include failed runs, 6..10 spare
extern double runControl[11];
//! Value that, typed as the run dialog's particle count, unblocks electron-electron collisions
//! for the rest of the program's life (9418). Not kept in the settings file.
extern std::int32_t coulombUnblockValue;

enum RunControlIndex : int
{
  RC_TARGET_ERROR_PERCENT = 1,
  RC_RUN_TIME_LIMIT = 2,
  RC_EXCEPT_DIFFUSION = 3,
  RC_DONT_STOP_SINGLE_RUNS = 4,
  RC_INCLUDE_FAILED_RUNS = 5,
};

constexpr const char* SETTINGS_FILE_NAME = "zolt.ini";

// ---- Functions ---------------------------------------------------------------------------

//! Reads "zolt.ini" from the working directory (an empty file is created when none exists);
//! any failure applies the defaults. Group 5 goes into run slot 1.
void LoadSettings();
//! Assigns every default, including the conditions of run slot 1 and the particle mass.
void SetDefaultSettings();
//! Writes "zolt.ini"; group 5 from run slot runCount (slot 1 when no run exists).
void SaveSettings();

//! Whether file name `name` fits the PATH_LENGTH bytes of a file-name setting (trailing blanks
//! do not count). A name that does not is refused, never cut: it would name another file.
bool FileNameFits(std::string_view name);
//! Puts `name` into file-name setting `field` when it fits; false, `field` unchanged, when not.
bool AssignFileName(tables::Path& field, std::string_view name);
//! The message that refuses such a name, naming the limit.
std::string FileNameTooLongText();

} // namespace zolt::tables

#endif
