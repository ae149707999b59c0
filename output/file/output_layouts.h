//! \file The parts of the output file: the header and the four layouts.
#ifndef ZOLT_OUTPUT_FILE_OUTPUT_LAYOUTS_H
#define ZOLT_OUTPUT_FILE_OUTPUT_LAYOUTS_H

#include <string>
#include <string_view>

namespace zolt::output {

class OutputRecords;
struct SaveWork;

// ---- Constants ---------------------------------------------------------------------------

//! Atomic mass unit of the ion-mass line: the single-precision value of the constant.
constexpr double ION_MASS_UNIT_KG = double(1.66053872e-27f); //!< [kg]
static_assert(ION_MASS_UNIT_KG == 1.660538723980619e-27);

// Section titles that more than one layout writes.
constexpr const char* CONDITIONS_TITLE = "Conditions";
constexpr const char* RATES_TITLE = "Rate coefficients (m3/s)";
constexpr const char* INVERSE_RATES_TITLE = "Inverse rate coefficients (m3/s)";

// ---- Functions ---------------------------------------------------------------------------

//! The header: an empty record, the ion mass (ions only), and the species with their notes and
//! rotational levels.
void WriteHeader(OutputRecords& out);
//! Layout 1: one block per written run.
void WriteRunBlocks(OutputRecords& out, const SaveWork& work);
//! Layout 1 when all written runs share their conditions: the spread of their results against
//! the engine's standard errors.
void WriteStandardErrorTest(OutputRecords& out, const SaveWork& work);
//! Layout 2: one wide table per section.
void WriteCombinedTables(OutputRecords& out, const SaveWork& work);
//! Layouts 3 and 4: one table per condition, quantity, process and species against E/N
//! (`versusEnergy` false) or the mean energy.
void WriteSeparateTables(OutputRecords& out, const SaveWork& work, bool versusEnergy);

//! `text` cut or blank-padded to 40 characters (A40 of a text of 40 or more characters).
std::string Label40(std::string_view text);

} // namespace zolt::output

#endif
