//! \file The collision-process and species tables and the scalars of the loaded gas.
#ifndef ZOLT_TABLES_COLLISION_TABLES_H
#define ZOLT_TABLES_COLLISION_TABLES_H

#include <algorithm>
#include <cstdint>

#include "text/fixed_text.h"

namespace zolt::tables {

// ---- Capacities --------------------------------------------------------------------------
// Every table is indexed from 1; element 0 exists and is never used.

constexpr int MAX_PROCESSES = 1003;     //!< process slots
constexpr int MAX_SPECIES = 20;         //!< species slots
constexpr int MAX_TABLE_POINTS = 4003;  //!< points of one cross-section table
constexpr int MAX_ROT_LEVELS = 1003;    //!< rotational levels per species
constexpr int LABEL_LENGTH = 64;        //!< species names, labels, list lines
constexpr int NOTES_LENGTH = 1024;      //!< species notes
constexpr int PATH_LENGTH = 256;        //!< file names
constexpr int FILE_LINE_LENGTH = 256;   //!< records of a cross-section file

constexpr double ELECTRON_MASS_KG = 9.109383701528e-31;    //!< [kg]
constexpr double ELECTRON_MASS_LIMIT_KG = 1.0020322288865432e-30; //!< [kg] lighter counts as electron
constexpr double ATOMIC_MASS_UNIT_KG = 1.660539066605e-27; //!< [kg] used by the reader
constexpr double ELEMENTARY_CHARGE_C = 1.602176634e-19;    //!< [C]

// ---- Types -------------------------------------------------------------------------------

//! Process kind codes; no other value is ever stored.
enum CollisionKind : std::int32_t
{
  KIND_ELASTIC = 0,
  KIND_ATTACHMENT = 1,
  KIND_IONIZATION = 2,
  KIND_EXCITATION = 3,
  KIND_DEEXCITATION = 4,
  KIND_ROTATION = 5,
  KIND_VIBRATION = 6,
  KIND_BACKSCATTERING = 7,
  KIND_ENERGY_LOSS = 10,
  KIND_BEAM = 99,
};

//! Kinds between two levels of the target (excitation, de-excitation, rotation, vibration):
//! the ones with a reverse (superelastic) process.
constexpr bool IsLevelTransition(std::int32_t kind)
{
  return kind >= KIND_EXCITATION && kind <= KIND_VIBRATION;
}

constexpr int KEYWORD_LENGTH = 16; //!< keywords of a cross-section file

using Label = text::FixedText<LABEL_LENGTH>;
using Keyword = text::FixedText<KEYWORD_LENGTH>;
using Notes = text::FixedText<NOTES_LENGTH>;
using Path = text::FixedText<PATH_LENGTH>;

//! One collision process. Table points are indexed 1 to tablePointCount.
struct CollisionRecord
{
  std::int32_t collisionKind;        //!< CollisionKind code
  std::int32_t collisionSpecies;     //!< species slot 1..20
  std::int32_t sourceLine;           //!< line of the block's species line in its file
  double lowerLevelEnergy;           //!< [eV] kinds 5, 6
  double upperLevelEnergy;           //!< [eV] kinds 5, 6; threshold as read for 2, 3, 4
  double thresholdEnergy;            //!< [eV] upper - lower
  double massRatio;                  //!< particle-to-molecule mass ratio (kind 0)
  double lowerStatWeight;            //!< lower level weight (kinds 5, 6)
  double upperStatWeight;            //!< upper level weight; negative flags an explicit reverse
  double energyLossFraction;         //!< fraction of energy lost (kind 10)
  std::int32_t tablePointCount;      //!< points in use, 0..4003
  double tableEnergy[MAX_TABLE_POINTS + 1];       //!< [eV] non-decreasing
  double tableCrossSection[MAX_TABLE_POINTS + 1]; //!< [m2] never negative
  double tableMaxEnergy;             //!< [eV] last energy in the file; 1e99 analytic; -1 none
  std::int32_t analyticFlag;         //!< 1 for the one-line analytic form
  double analyticCoefficients[3];    //!< A, B, C of sigma = min(A E^B, C / sqrt(E))
  Label collisionLabel;              //!< display label
  Label collisionOutputLabel;        //!< output label of kinds 3..6, blank otherwise
  std::int32_t collisionSelected;    //!< 0/1 selection in the collision list
  Keyword collisionKeyword;          //!< keyword of the block it was read from
};

//! Rotational level of a species.
struct RotationalLevel
{
  double levelEnergy; //!< [eV]
  double levelWeight; //!< statistical weight
};

//! One species of the mixture.
struct SpeciesRecord
{
  Label speciesName;                 //!< name as written in the file's species list
  Notes speciesNotes;                //!< file names, comments, references (lines CR LF)
  std::int32_t speciesMomentumFlag;  //!< 1 when MOMENTUM or EFFECTIVE was read
  double speciesMassRatio;           //!< ion mass / gas mass from a mass block
  std::int32_t rotLevelCount;        //!< 0..1003
  RotationalLevel RotationalLevels[MAX_ROT_LEVELS + 1]; //!< ascending energies, 1-based
};

using CollisionTable = CollisionRecord[MAX_PROCESSES + 1];
using SpeciesTable = SpeciesRecord[MAX_SPECIES + 1];

// ---- Shared state ------------------------------------------------------------------------
// Written by collisions/ (and cleared by app/), read by every subsystem.

extern CollisionTable collisions;  //!< [process 1..1003]
extern SpeciesTable species;       //!< [species 1..20]
extern std::int32_t speciesCount;  //!< species in use, 0..20
extern std::int32_t collisionCount;//!< processes in use, 0..1003
extern double particleMass;        //!< [kg] simulated particle
extern double particleCharge;      //!< [e] simulated particle
extern double beamCutoffEnergy;    //!< [eV] beam particles below it are removed

//! The species and process counts in use, clamped to the capacities.
inline int LoadedSpeciesCount()
{
  return std::clamp(speciesCount, 0, MAX_SPECIES);
}
inline int LoadedProcessCount()
{
  return std::clamp(collisionCount, 0, MAX_PROCESSES);
}

//! True when a beam process is loaded: the first condition of a run is then the beam
//! injection energy [eV], not E/N.
inline bool BeamProcessLoaded()
{
  for (int k = 1; k <= LoadedProcessCount(); ++k)
    if (collisions[k].collisionKind == KIND_BEAM)
      return true;
  return false;
}

} // namespace zolt::tables

#endif
