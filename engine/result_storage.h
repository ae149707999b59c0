//! \file Distribution functions from the fine histograms, storage of a run's results into
//! the shared result tables, and the run status.
//
// The last three steps of every chunk, after the transport results:
//   ComputeDistributionFunctions(histograms, intervalCount, fineSpeedBin, mass, dist)
//   StoreRunResults(RunResultSlot(run), results, dist, acField, np, ns)
//   chunkStatus = ... ; DetermineRunStatus(RunResultSlot(run), results, inputs, chunkStatus)
// A run's slot holds at most 1000 EDF intervals and 2000 VDF bins: a run with more
// intervals is grouped into 1000, so its distributions still span the whole speed range.
#ifndef ZOLT_ENGINE_RESULT_STORAGE_H
#define ZOLT_ENGINE_RESULT_STORAGE_H

#include <cstdint>

#include "engine/particle_record.h"
#include "engine/transport_results.h"
#include "tables/run_tables.h"

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

//! Distribution work arrays of a chunk end.
struct DistributionFunctions
{
  int intervals;       //!< Ni: intervals formed (0..1000)
  int finePerInterval; //!< G: fine bins per interval
  //! [interval 1..Ni][1 energy eV, 2..5 F0..F3 eV^-3/2]
  double edf[tables::EDF_BINS + 1][tables::EDF_COMPONENTS + 1];
  //! [bin 1..2 Ni][1 velocity m/s, 2..4 L, T, X s/m]
  double vdf[tables::VDF_BINS + 1][tables::VDF_COMPONENTS + 1];
};

//! One run's rows of the result tables.
struct ResultSlot
{
  double* result;                         //!< [column 1..120]
  double (*rate)[3];                      //!< [process][1 value, 2 error]
  double (*inverseRate)[3];               //!< [process][1 value, 2 error]
  double (*energyLoss)[3];                //!< [species][1 value, 2 error]
  double (*edf)[tables::EDF_COMPONENTS + 1]; //!< [bin][component]
  double (*vdf)[tables::VDF_COMPONENTS + 1]; //!< [bin][component]
};

//! What the status needs beyond the transport results.
struct StatusInputs
{
  int dataExtrapolated;        //!< > 0: a process was used above its table
  int unreliableErrorBars;     //!< 1: AC run whose growth outpaces the field
  std::int64_t runawayEvents;  //!< runaways of the run
  double minimumSimulatedTime; //!< [relaxation times] of the run's conditions
  int particleCount;           //!< Np
};

// ---- Functions ---------------------------------------------------------------------------

//! The rows of run i (1..1003) in the shared tables.
inline ResultSlot RunResultSlot(int i)
{
  return { tables::resultTable[i], tables::rateCoefficients[i], tables::inverseRates[i],
           tables::energyLoss[i],  tables::edfTable[i],         tables::vdfTable[i] };
}

//! Groups the fine histograms into min(intervalCount, 1000) intervals: EDF with its Legendre
//! components (normalised so that the sum of F0 sqrt(eps) de is 1) and the three VDFs
//! (each summing to 1 / (G dv)). Nothing is formed when intervalCount < 1. Fine bins that an
//! interval would take beyond the histograms' ends contribute nothing.
void ComputeDistributionFunctions(const FineHistograms& h,
                                  int intervalCount,
                                  double fineSpeedBin,
                                  double particleMass,
                                  DistributionFunctions& d);

//! Writes everything but the status and quantity 58 into the slot.
void StoreRunResults(const ResultSlot& slot,
                     const TransportResults& r,
                     const DistributionFunctions& d,
                     bool acField,
                     int processCount,
                     int speciesCount);

//! Decides the RunStatus (the last that applies of: 0, -1 extrapolated, 5 unreliable error
//! bars, 2 not yet relaxed, 1 power balance error, 3 runaway), stores it in column 60 with
//! quantity 58, returns it and sets chunkStatus (-3, -2, -5, else 0). A mean energy, power
//! residue or residue error that is not finite is a power balance error.
int DetermineRunStatus(const ResultSlot& slot,
                       const TransportResults& r,
                       const StatusInputs& in,
                       int& chunkStatus);

} // namespace zolt::engine

#endif
