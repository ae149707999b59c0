//! \file What the reader and the species scan both recognise in a cross-section file: the
//! keywords that open a block, the species line, the numbers of a block and the ion-mass
//! agreement.
#ifndef ZOLT_COLLISIONS_FILE_SYNTAX_H
#define ZOLT_COLLISIONS_FILE_SYNTAX_H

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zolt::collisions {

class RecordFile;

//! Relative agreement of two ion masses that count as the same.
constexpr double MASS_TOLERANCE = 1e-6;

//! The largest magnitude of a number in a cross-section file. Far beyond any physical value in
//! the file's units (eV, m2, amu, statistical weights, mobilities), yet small enough that the
//! engine's products of frequencies, energies and weights stay finite; a larger number is a
//! value out of range.
constexpr double MAX_FILE_MAGNITUDE = 1e30;

//! A finite number within MAX_FILE_MAGNITUDE.
inline bool UsableNumber(double value)
{
  return std::fabs(value) <= MAX_FILE_MAGNITUDE; // false for NaN
}

//! Every one of `values` a UsableNumber.
bool AllUsable(std::span<const double> values);

//! Reads values.size() numbers in free format from the records that follow in `file`, over as
//! many records as they take; false when the records end first, a field is no number or a
//! number is not usable.
bool ReadFollowingNumbers(RecordFile& file, std::span<double> values);

//! What a keyword line opens.
enum class BlockRole
{
  process,       //!< a process block (species line, threshold, table)
  notes,         //!< COMMENT or REFERENCE text
  masses,        //!< ion and gas mass
  charge_masses, //!< charge, ion and gas mass
};

struct BlockKeyword
{
  std::string_view word;
  BlockRole role;
  std::int32_t kind; //!< collision kind of a process block
};

//! The keyword that `line` begins with in column 1, or nullptr.
const BlockKeyword* FindBlockKeyword(std::string_view line);

//! Prepares a species line "A", "A -> B" or "A <-> B" ("/" starts a comment): blanks out the
//! comment, and without "<->" everything from "->" on. Returns the 0-based position of "<->",
//! or npos when there is none (the line then names A only).
std::size_t CutSpeciesLine(std::string& line);

} // namespace zolt::collisions

#endif
