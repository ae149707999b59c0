//! \file Completion of cross-section tables to 10000 eV and the rotational level lists.
#ifndef ZOLT_COLLISIONS_TABLE_COMPLETION_H
#define ZOLT_COLLISIONS_TABLE_COMPLETION_H

#include <cstdint>
#include <span>

namespace zolt::collisions {

// ---- Types -------------------------------------------------------------------------------

//! One level of a ROTATION block: the lower or the upper level of the transition.
struct RotationEntry
{
  double energy; //!< [eV]
  double weight; //!< statistical weight
};

// ---- Constants ---------------------------------------------------------------------------
// Single-precision constants of the completion and the level merging, widened to double.

constexpr double CONTINUATION_FACTOR = double(1.2f);    //!< energy step of the continuation
constexpr double CONTINUATION_END_EV = 10000.0;         //!< [eV] tables reach at least this
constexpr double LEVEL_ENERGY_LIMIT_EV = double(1e15f); //!< [eV] larger entries are ignored
constexpr double FIRST_LEVEL_MERGE_EV = double(1e-16f); //!< [eV] merging width, first level
constexpr double LEVEL_MERGE_FRACTION = double(0.01f);  //!< of the spacing to the level below

// ---- Functions ---------------------------------------------------------------------------

//! Completes the table of process `collisionIndex` (1..collisionCount): a point at the
//! threshold when the data start above it, a point at 0 eV, a power-law continuation through
//! the last two points up to the first energy at or above 10000 eV, and zero cross section
//! at every point up to a positive threshold (from the second point on for a threshold of 0 or
//! below, whose first point keeps its cross section). Needs at least one point.
//! Returns false when the completed table would need 4003 points or more (or has no point):
//! the table is then unusable, tablePointCount is set to 4003, and the caller rejects the
//! process ("Too many data points").
bool CompleteCrossSectionTable(std::int32_t collisionIndex);

//! Builds the rotational levels of species `speciesIndex` from the level entries of its
//! ROTATION blocks: distinct energies in ascending order, entries within 1 % of the spacing to
//! the previous level merged (keeping the largest weight), up to the 1003 levels the list holds.
//! Leaves the species unchanged when `entries` is empty.
void BuildRotationalLevels(std::int32_t speciesIndex, std::span<const RotationEntry> entries);

} // namespace zolt::collisions

#endif
