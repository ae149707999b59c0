/*
 * Defines the shared gas tables and scalars, starting empty, with an electron of charge -1 as the
 * particle.
 */
#include "tables/collision_tables.h"

namespace zolt::tables {

CollisionTable collisions;
SpeciesTable species;
std::int32_t speciesCount = 0;
std::int32_t collisionCount = 0;
double particleMass = ELECTRON_MASS_KG;
double particleCharge = -1.0;
double beamCutoffEnergy = 0.0;

} // namespace zolt::tables
