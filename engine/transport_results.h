//! \file Transport, rate and energy-loss coefficients with their standard errors, condensed
//! from the cumulative particle tallies at the end of every chunk.
//
// Every result is a mean over the particles weighted by their sampled time A0, and its
// standard error is that of a mean over independent particles. The three steps run in this
// order after the last time step of a chunk:
//   ComputeTallyStatistics(records, config, stats)       drift estimates, derived values
//   ComputeResultQuantities(stats, config, step, results) quantities 1-39, 41-46, 52-56, 58
//   ComputeRateCoefficients(stats, config, results)      rates, losses, power balance 47-51
// The frame then copies results.netGrowthRate into its growth state for the first step of the
// next chunk.
//
// Zero denominators (no sampled time, a spatial-growth particle without a window sum, a zero
// T36, power or E/N, no gas event yet) are not guarded: the quantity becomes infinite or NaN
// and is stored that way. Only the two growth values fed back into the simulation are kept
// finite.
#ifndef ZOLT_ENGINE_TRANSPORT_RESULTS_H
#define ZOLT_ENGINE_TRANSPORT_RESULTS_H

#include <cstdint>

#include "engine/particle_record.h"
#include "tables/run_tables.h"

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

//! Run flags, motion constants and process data the results need; filled by the frame.
struct ResultConfig
{
  bool acField;
  bool magneticField;
  bool parallelComponent;
  bool alignedOblique;
  bool highOrderSums;
  bool superelastics;
  bool beamMode;
  int growthMode;                          //!< GrowthMode: 0 none, 1 temporal, 2 spatial
  int beamProcess;                         //!< highest BEAM process (beam mode)
  double chargeSign;                       //!< -1 or +1
  double aL;                               //!< [m/s2]
  double aT;                               //!< [m/s2]
  double particleMass;                     //!< [kg]
  double electricFieldN;                   //!< [Td]; the injection energy [eV] in beam mode
  int particleCount;                       //!< Np: records 1..Np
  int processCount;                        //!< np
  int speciesCount;                        //!< ns
  const std::int32_t* processKind;         //!< [1..np] collisionKind
  const std::int32_t* processSpecies;      //!< [1..np] collisionSpecies
  const double* thresholdEnergy;           //!< [1..np] [eV]
  const double* upperStateWeight;          //!< [1..np] set-up upper-state weights
  const std::int32_t* speciesMomentumFlag; //!< [1..ns]
  const double* moleFraction;              //!< [1..ns] run mole fractions (floored at 1e-16)
};

//! Ensemble mean and standard error of every tally A1..AM and derived value (index M + d).
struct TallyStatistics
{
  int tallyCount;   //!< M
  double weightSum; //!< sum of A0 over the ensemble
  double mean[MAX_TALLY_COUNT + DERIVED_COUNT + 1];
  double error[MAX_TALLY_COUNT + DERIVED_COUNT + 1];
  // Drift estimates (all 0 with an AC field).
  double fluxL, fluxT, fluxX; //!< F_L, F_T, F_X
  double energyFlux;          //!< Q
  double bulkL, bulkT, bulkX; //!< W_L, W_T, W_X

  double T(int j) const { return mean[j]; }
  double S(int j) const { return error[j]; }
  double DerivedMean(int d) const { return mean[tallyCount + d]; }
  double DerivedError(int d) const { return error[tallyCount + d]; }
};

//! Results of a run so far, held until they are stored into the run's table rows.
struct TransportResults
{
  double value[tables::RESULT_QUANTITIES + 1]; //!< [quantity 1..60]; 40, 57, 59, 60 unused
  double error[tables::RESULT_QUANTITIES + 1]; //!< standard errors
  double rate[tables::MAX_PROCESSES + 1];   //!< [process] [m3/s]
  double rateError[tables::MAX_PROCESSES + 1];
  double inverseRate[tables::MAX_PROCESSES + 1]; //!< [process] [m3/s]
  double inverseRateError[tables::MAX_PROCESSES + 1];
  double energyLoss[tables::MAX_SPECIES + 1]; //!< [species] [eV m3/s]
  double energyLossError[tables::MAX_SPECIES + 1];
  double powerResidue;      //!< R (fraction, not %)
  double powerResidueError; //!< S(R)
  double superelasticGain;  //!< [eV m3/s]
  double netGrowthRate;     //!< [1/s] for the next chunk (finite)
};

// ---- Functions ---------------------------------------------------------------------------

//! Derived values of one particle from its tallies A0..AM, written after them (A[M + d] is
//! derived value d); F, Q and W are the ensemble's drift estimates in s.
void ComputeDerivedValues(double* A, int M, const ResultConfig& c, const TallyStatistics& s);

//! Drift estimates, the derived values of records 1..Np (written after their tallies) and
//! the statistics of every tally and derived value.
void ComputeTallyStatistics(ParticleRecord* records, const ResultConfig& c, TallyStatistics& s);

//! Quantities 1-39, 41-46, 52-56 and 58 with their errors, and the net growth rate fed back.
void ComputeResultQuantities(const TallyStatistics& s,
                             const ResultConfig& c,
                             const StepState& step,
                             TransportResults& r);

//! Rate, inverse rate and energy-loss coefficients, quantities 47-51, the superelastic gain,
//! the power residue and the beam-mode balance.
void ComputeRateCoefficients(const TallyStatistics& s, const ResultConfig& c, TransportResults& r);

} // namespace zolt::engine

#endif
