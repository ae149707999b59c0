//! \file Reading the processes of one species from a cross-section file.
#ifndef ZOLT_COLLISIONS_CROSS_SECTION_READER_H
#define ZOLT_COLLISIONS_CROSS_SECTION_READER_H

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace zolt::collisions {

// ---- Result codes of LoadSpeciesCollisions -------------------------------------------------
// n > 0: data error in line n (a line or number missing or unreadable, a value out of range).
// -n with n > 3 (and not LOAD_CANNOT_OPEN): the table that closes in line n cannot be completed
// within 4003 points ("Too many data points" warning, then the error).

constexpr std::int32_t LOAD_OK = 0;                   //!< every block of the species was read
constexpr std::int32_t LOAD_MASS_CONFLICT = -1;       //!< ion mass conflicts with loaded data
constexpr std::int32_t LOAD_ALREADY_LOADED = -2;      //!< a block from this file is loaded
constexpr std::int32_t LOAD_TOO_MANY_COLLISIONS = -3; //!< no free process slot
//! The file named by crossSectionFileName cannot be opened. No line number can give this code.
constexpr std::int32_t LOAD_CANNOT_OPEN = std::numeric_limits<std::int32_t>::min();

//! True for the codes of a table that could not be completed within 4003 points.
inline bool IsTooManyPointsCode(std::int32_t code)
{
  return code < LOAD_TOO_MANY_COLLISIONS && code != LOAD_CANNOT_OPEN;
}

// ---- Functions ---------------------------------------------------------------------------

//! Reads every block of species `speciesName` (as written in the file; compared without
//! regard to letter case) from the file named by tables::crossSectionFileName into
//! process slots collisionCount + 1, ... and species slot `speciesIndex` (1..20), whose name
//! and count the caller has already set. Completes each table, records notes, takes the
//! particle's mass and charge from mass blocks and, on success, builds the species'
//! rotational levels. On failure collisionCount is restored; other changes stay.
//! Returns LOAD_OK or one of the codes above.
std::int32_t LoadSpeciesCollisions(std::int32_t speciesIndex, std::string_view speciesName);

//! Converts a..z to A..Z from the first character up to the last non-blank one.
void ToUpperCase(std::span<char> text);

} // namespace zolt::collisions

#endif
