//! \file The engine's state: the decoded conditions of a call and everything a run keeps.
//
// One plain struct holds all the engine keeps between calls of SimulateRunChunk, so that the
// phases are free functions over (EngineState&, tables...) and a test can run the engine on
// an instance of its own. The program's one instance, engineState, has static storage: its
// large fixed tables sit in .bss and cost no resident memory until written.
#ifndef ZOLT_ENGINE_ENGINE_STATE_H
#define ZOLT_ENGINE_ENGINE_STATE_H

#include <cstdint>
#include <vector>

#include "engine/batch_means.h"
#include "engine/constants.h"
#include "engine/particle_record.h"
#include "engine/result_storage.h"
#include "engine/sampling.h"
#include "engine/transport_results.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

//! Modes of SimulateRunChunk; any other value continues the run.
enum ChunkMode : std::int32_t
{
  MODE_CONTINUE = 0,
  MODE_NEW_RUN = 1,
  MODE_NEW_RUN_KEEP_VELOCITIES = 2, //!< new run, the previous run's velocities kept
  MODE_RESET_STATISTICS = 3,
};

//! The run's conditions decoded into the constants and flags of the motion and collisions.
//! Recomputed at every call from the run's current row, so a continue call uses the
//! conditions as they stand then.
struct EngineFlags
{
  bool acField;                //!< an oscillating field (angularFrequencyN non-zero)
  bool magneticField;          //!< a magnetic field (magneticFieldN non-zero, either sign)
  bool parallelComponent;      //!< alignment 0: B has a component along E (along L)
  bool alignedOblique;         //!< alignment 1 with B: B along T, E split over L and T
  double sinAngle;             //!< sine of fieldAngle
  double cosAngle;             //!< cosine of fieldAngle, 0 when below 1e-12 in magnitude
  std::int32_t elasticModel;   //!< 1 isotropic, 2 Coulomb / Born, 3 diffusive
  std::int32_t inelasticModel; //!< 1 isotropic, 2 Coulomb / Born, 3 inelastic Born, 4 forward
  //! Velocity intervals of the run, at most 1000 (the majorant table and the EdfTable slot
  //! hold 1000); 0 or less when the run asks for none.
  std::int32_t intervalCount;
  std::int32_t particleCount; //!< Np: simulated particles, 1..10000 (5000 with AC)
  std::int32_t recordCount;   //!< records in use: Np, or 2 Np with AC
  double particleMass;        //!< [kg] simulated particle
  double particleCharge;      //!< [e]
  double speedPerRootEnergy;  //!< [m s-1 eV-1/2] sqrt(2 e / m)
  double chargeSign;          //!< -1 or +1
  //! A negative E/N (not in beam mode, which has no field): the field points towards -L, and
  //! the swarm drifts along -chargeSign instead of chargeSign.
  bool reversedField;
  double coulombDensity;      //!< [m-3] ionizationDegree x N
  double a;                   //!< [m s-2] field acceleration (amplitude with AC)
  double aL;                  //!< [m s-2] component along L
  double aT;                  //!< [m s-2] component along T
  double omegaC;              //!< [rad/s] signed cyclotron frequency
  double omega;               //!< [rad/s] field angular frequency
  double kTgas;               //!< [eV]
  double kTexc;               //!< [eV]
  bool isElectron;            //!< particleMass below the electron limit
  bool superelastics;         //!< reverse processes take part
  bool beamMode;              //!< a BEAM process is loaded
  std::int32_t beamProcess;   //!< highest BEAM process index, 0 without
  std::int32_t growthMode;    //!< GrowthMode
  double runMoleFractions[tables::MAX_SPECIES + 1]; //!< [species] at least 1e-16
  double maximumEnergy;                             //!< [eV] top of the speed range, 0 < E <= 1e4
  double maxSpeed;                                  //!< [m/s]
  double fineSpeedBin;                              //!< [m/s] maxSpeed / 10000
  std::int32_t tallyCount;                          //!< M = 60 + 2 collisionCount + speciesCount
};

//! Everything the engine keeps between calls, plus the decoded conditions of the current
//! call. Indices start at 1 like the shared tables; element 0 is unused.
struct EngineState
{
  // ---- The current call --------------------------------------------------------------
  tables::RunConditions conditions; //!< the run's row as delivered by GetRunConditions
  EngineFlags flags;             //!< decoded from conditions and the collision tables
  std::int32_t stepsPerChunk;    //!< time steps of this call

  // ---- Lifecycle -----------------------------------------------------------------------
  bool runStarted;       //!< a new-run set-up has been made since the program started
  std::int32_t runIndex; //!< run index of the current call
  //! The engine's own variable for NextUniform: holds the last uniform number drawn (and is
  //! the seed input of generator choices 6..8 at their first use). Never reset.
  double uniformValue;

  // ---- Work memory (allocated, never inside the step loop) -------------------------------
  //! [entry 1..100000][word 1..20] stored at (entry - 1) x 20 + word - 1; allocated at the
  //! first call and kept until the process ends.
  std::vector<double> particleStore;
  std::int32_t storeTop;   //!< ring position, 1-based
  std::int32_t storeCount; //!< usable entries
  //! [grid point 1..tablePointTotal] grid energies [eV]; the first gridPointCount are used.
  std::vector<double> mergedEnergyGrid;
  //! N x cross section [1/m], [grid point][process], process fastest: see NSigma().
  std::vector<double> nSigmaTable;
  //! N x reverse cross section [1/m] of kinds 3..6, laid out as nSigmaTable; empty
  //! without superelastics.
  std::vector<double> nSigmaReverseTable;
  //! [2 (i - 1)] and [2 (i - 1) + 1] for grid interval i (1..gridPointCount - 1): the lowest
  //! and the highest process with a non-zero N x sigma at either end of the interval (the
  //! lowest above the highest when there is none). Every other process has a frequency of 0
  //! throughout the interval. Built with nSigmaTable; empty when not built.
  std::vector<std::int32_t> activeProcessRange;
  std::int32_t tablePointTotal;     //!< energies gathered before sorting
  std::int32_t gridPointCount;      //!< grid points in use
  std::int32_t distinctEnergyCount; //!< D: rows of nSigmaTable
  std::int32_t nSigmaStride;        //!< processes per row (collisionCount at the set-up)

  // ---- Per process and species (set-up) --------------------------------------------------
  double lowerStateWeight[tables::MAX_PROCESSES + 1];       //!< lower-state population x fraction
  double upperStateWeight[tables::MAX_PROCESSES + 1];       //!< upper-state population x fraction
  double analyticFrequencyCap[tables::MAX_PROCESSES + 1];   //!< [1/s]
  double partitionFunction[tables::MAX_SPECIES + 1];        //!< rotational, per species
  std::int32_t speciesLastProcess[tables::MAX_SPECIES + 1]; //!< [0..20], entry 0 is 0
  std::int32_t analyticProcesses; //!< 1 when some process has the analytic form

  // ---- Target groups (set-up) ------------------------------------------------------------
  std::int32_t targetGroupCount;
  double groupMassRatio[MAX_GROUPS + 1];         //!< R: particle mass / target mass
  std::int32_t groupLastProcess[MAX_GROUPS + 1]; //!< highest process index of the group
  double groupThermalSpeed[MAX_GROUPS + 1];      //!< [m/s] sqrt(R kTgas) sqrt(2e/m)

  // ---- Null-collision majorants (set-up) -------------------------------------------------
  //! [row 0..20][interval 1..1000] [1/s]: row 0 intervalMajorant, rows 1.. groupMajorant.
  double nullCollisionTable[MAX_GROUPS + 1][MAX_TABLE_INTERVALS + 1];
  double groupPeakFrequency[MAX_GROUPS + 1]; //!< [1/s]
  double totalPeakFrequency;                 //!< [1/s]
  double velocityIntervalWidth;              //!< [m/s] dv of the majorant table
  std::int32_t intervalCount;                //!< intervals of the majorant table, 1..1000
  double initialTemperature;                 //!< [eV] kT0 of the initial ensemble

  // ---- Time step and relaxation ----------------------------------------------------------
  double largestStep; //!< [s] longest flight before the majorant is taken again
  //! tau, time quantum, step span, event counts, relaxation count, decay clock, reliability.
  StepState step;
  std::int32_t highOrderSums; //!< -1 (true) with DC, no B and no SST; else 0

  // ---- Growth, electron-electron collisions, beam ----------------------------------------
  double netGrowthRate;            //!< [1/s]
  double spatialGrowthCoefficient; //!< [1/m]
  double growthChannelFrequency;   //!< [1/s]
  double eeCollisionFrequency;     //!< [1/s]
  std::int64_t pendingSecondaries;
  double largestLongitudinalSpeed; //!< [m/s]
  double electronTemperature;      //!< [eV]
  bool sstMode;                    //!< growthMode is SST

  // ---- Run outcome -----------------------------------------------------------------------
  std::int64_t runawayEvents;
  std::int32_t dataExtrapolated;
  //! Gas events whose real collision frequency exceeded the group's majorant: collisions
  //! the null-collision method lost.
  std::int64_t majorantExceededEvents;
  double largestMajorantExcess; //!< the largest ratio of such a frequency to its majorant

  // ---- Swarm and sampling ----------------------------------------------------------------
  //! [record 1..10000]: particles 1..Np, and with AC also Np+1..2Np.
  ParticleRecord records[MAX_RECORDS + 1];
  FineHistograms histograms; //!< fine EDF and VDF histograms of the run
  //! Batches of steps of a run with electron-electron collisions (not running otherwise).
  BatchSeries batches;

  // ---- Set-up copies of the loaded processes and species ---------------------------------
  // Taken at the new-run set-up, so that continue calls read the processes the tables were
  // built from, whatever has been loaded since.
  std::int32_t setUpCollisionCount; //!< np of the set-up
  std::int32_t setUpSpeciesCount;   //!< ns of the set-up
  bool setUpSuperelastics;          //!< the reverse table and upper weights were built
  std::int32_t processKind[tables::MAX_PROCESSES + 1];       //!< collisionKind
  std::int32_t processSpecies[tables::MAX_PROCESSES + 1];    //!< collisionSpecies
  double thresholdEnergy[tables::MAX_PROCESSES + 1];         //!< [eV]
  double processGrowthWeight[tables::MAX_PROCESSES + 1];     //!< +W ionization, -W attachment
  std::int32_t speciesMomentumFlag[tables::MAX_SPECIES + 1]; //!< per species

  // ---- Views for the sampling and result phases (filled at every call) --------------------
  SamplingConfig samplingConfig;
  ResultConfig resultConfig;

  // ---- Results of the chunk end ----------------------------------------------------------
  TallyStatistics statistics;          //!< means and errors of every tally
  TransportResults transport;          //!< quantities, rates, losses of the run so far
  DistributionFunctions distributions; //!< EDF and VDF of the run so far

  // ---- Anomalies (counted, never thrown) -------------------------------------------------
  std::int32_t collisionlessIntervals; //!< majorant intervals given the floor frequency
  std::int32_t mergeWalkOverruns;      //!< merge walks stopped by their pass limit
};

// ---- Shared state ------------------------------------------------------------------------

//! The program's one engine (static storage, zero at start).
extern EngineState engineState;

// ---- Functions ---------------------------------------------------------------------------

//! The direction of the swarm's drift along L (-1 or +1): the charge sign, reversed with the
//! field. Spatial growth takes its downstream direction from it.
inline double DriftDirection(const EngineFlags& f)
{
  return f.reversedField ? -f.chargeSign : f.chargeSign;
}

//! N x sigma of process k at grid point i (both 1-based).
inline double& NSigma(EngineState& s, int i, int k)
{
  return s.nSigmaTable[std::size_t(i - 1) * std::size_t(s.nSigmaStride) + std::size_t(k - 1)];
}
inline double NSigma(const EngineState& s, int i, int k)
{
  return s.nSigmaTable[std::size_t(i - 1) * std::size_t(s.nSigmaStride) + std::size_t(k - 1)];
}
//! N x reverse sigma of process k (kinds 3..6) at grid point i; only with superelastics.
inline double& NSigmaReverse(EngineState& s, int i, int k)
{
  return s
    .nSigmaReverseTable[std::size_t(i - 1) * std::size_t(s.nSigmaStride) + std::size_t(k - 1)];
}
inline double NSigmaReverse(const EngineState& s, int i, int k)
{
  return s
    .nSigmaReverseTable[std::size_t(i - 1) * std::size_t(s.nSigmaStride) + std::size_t(k - 1)];
}
//! groupMajorant(g, j) [1/s].
inline double& GroupMajorant(EngineState& s, int g, int j)
{
  return s.nullCollisionTable[g][j];
}
//! intervalMajorant(j) [1/s].
inline double& IntervalMajorant(EngineState& s, int j)
{
  return s.nullCollisionTable[0][j];
}
//! Word w (1..20) of ParticleStore entry e (1..100000).
inline double& StoreWord(EngineState& s, int e, int w)
{
  return s.particleStore[std::size_t(e - 1) * STORE_WORDS + std::size_t(w - 1)];
}

} // namespace zolt::engine

#endif
