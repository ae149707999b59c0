//! \file The loaded gas as the engine's phases read it.
#ifndef ZOLT_ENGINE_LOADED_GAS_H
#define ZOLT_ENGINE_LOADED_GAS_H

#include <cstdint>

#include "tables/collision_tables.h"

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

//! The collision and species tables with their counts and the simulated particle. The
//! set-up rewrites each group-opening species' mass ratio, so the species are not const.
struct LoadedGas
{
  const tables::CollisionTable& collisions; //!< [process 1..collisionCount]
  tables::SpeciesTable& species;            //!< [species 1..speciesCount]
  std::int32_t collisionCount;              //!< 0..1003
  std::int32_t speciesCount;                //!< 0..20
  double particleMass;                      //!< [kg]
  double particleCharge;                    //!< [e]
};

// ---- Functions ---------------------------------------------------------------------------

//! The shared tables of zolt::tables, counts clamped to the capacities.
inline LoadedGas SharedGas()
{
  return LoadedGas{ tables::collisions,
                    tables::species,
                    tables::LoadedProcessCount(),
                    tables::LoadedSpeciesCount(),
                    tables::particleMass,
                    tables::particleCharge };
}

} // namespace zolt::engine

#endif
