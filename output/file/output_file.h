//! \file The output file: the collision input data and the results of the chosen runs as text
//! tables in one of four layouts.
#ifndef ZOLT_OUTPUT_FILE_OUTPUT_FILE_H
#define ZOLT_OUTPUT_FILE_OUTPUT_FILE_H

#include <cstdint>
#include <string>

namespace zolt::output {

// ---- Constants ---------------------------------------------------------------------------

//! OutputFormat: the layouts of the output file (tables::outputFormat).
enum OutputFormat : std::int32_t
{
  FORMAT_RUN_BY_RUN = 1,
  FORMAT_COMBINED_TABLES = 2,
  FORMAT_TABLES_VS_FIELD = 3,
  FORMAT_TABLES_VS_ENERGY = 4,
};

// ---- Shared state ------------------------------------------------------------------------

//! The inverse-rate switch of this save: saveInverseRates when the save dialog's box was
//! usable, else 0. Set by the save dialog before it calls WriteOutputFile.
extern std::int32_t inverseRatesWanted;

// ---- Functions ---------------------------------------------------------------------------

//! Writes the file named by tables::outputFileName (without trailing blanks) from the
//! shared tables, the save options, `includeFailedRuns` and `inverseRatesWanted`. The file is
//! replaced only when every record was written: returns false, with the system's reason in
//! `reason` when given, when it cannot be created or written; the old file is then unchanged.
bool WriteOutputFile(std::string* reason = nullptr);

} // namespace zolt::output

#endif
