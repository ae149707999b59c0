//! \file The display and output labels of collision processes.
#ifndef ZOLT_COLLISIONS_COLLISION_LABELS_H
#define ZOLT_COLLISIONS_COLLISION_LABELS_H

#include <cstdint>

namespace zolt::collisions {

// ---- Functions ---------------------------------------------------------------------------

//! Writes collisionLabel ("C<number>", species name from column 8, kind word, threshold in eV
//! or loss in %) and collisionOutputLabel (kinds 3..6: number, species, threshold and the
//! ratio of the statistical weights in braces; blank otherwise) of process `collisionIndex`.
//! For a beam process the label shows beamCutoffEnergy and thresholdEnergy becomes 0.
void BuildCollisionLabels(std::int32_t collisionIndex);

} // namespace zolt::collisions

#endif
