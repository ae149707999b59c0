//! \file Event sampling into the particle tallies and fine histograms, the sliding position
//! reference, and the per-step relaxation, time-quantum and decay bookkeeping.
//
// How the step loop uses this file (tallies always go to a per-step scratch copy):
//   every call:     PrepareSamplingConfig after the config is filled
//   new run:        ResetRecordsForNewRun, ClearHistograms, ResetStepState
//   statistics reset (mode 3): ResetTallies, ClearHistograms
//   each call: BeginParticleStep(scratch, M) once; then for each particle and step the
//     events ... EndParticleStep(record, scratch, c, touched, sums), which adds the step into
//     the record, leaves the scratch at 0 for the next step and gathers the step sums
//     (records in order 1..Np)
//     every flight:  AddFlightDisplacement (DC) or AddFlightPhaseIntegrals (AC)
//     flight cut at the sampling instant: MoveSlidingReference
//     every gas event (real or null), before the velocity changes: SampleEventMoments of
//       engine/event_sampling.h (also counts gasEventCount; the caller counts null events),
//       then, once the event's frequencies are known, SampleGrowthMoments; the per-process
//       tallies are the caller's (ProcessFrequencies adds them as it computes nu_k)
//     real collisions and population changes: TallyCollision, TallyIonization,
//       TallyAttachment, TallyRunaway, TallyClone, TallyReplacement, TallyBeamRemoval
//   after the last particle of a step: the sums (or SumStepTallies), the growth update
//     (netGrowthRate, the spatial growth coefficient, the channel and electron-electron
//     frequencies), then UpdateAfterStep.
// Record arrays are the engine's 1-based ParticleRecord arrays (records[1..count]); tally
// pointers A are a scratch copy or ParticleRecord::Tallies(), so that A[j] is A_j.
// Nothing here allocates.
#ifndef ZOLT_ENGINE_SAMPLING_H
#define ZOLT_ENGINE_SAMPLING_H

#include <cstdint>

#include "engine/particle_record.h"

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

//! Two tally ranges A[from[i]..to[i]], i = 0, 1 (a range with from above to is empty).
struct TallyRanges
{
  int from[2];
  int to[2];
};

//! What sampling needs from the run's decoded conditions; filled by the frame at every call.
struct SamplingConfig
{
  bool acField;       //!< oscillating field
  bool magneticField; //!< B present
  //! parallelComponent or alignedOblique: AC drift integrals are sampled at events, not
  //! integrated over flights.
  bool oblique;
  bool highOrderSums;              //!< DC, no B, not spatial growth (persistent flag of the run)
  int growthMode;                  //!< GrowthMode: 1 temporal (PT), 2 spatial (SST), else none
  int processCount;                //!< np = collisionCount
  int tallyCount;                  //!< M = 60 + 2 np + ns
  bool histograms;                 //!< velocityIntervals > 0
  double maxSpeed;                 //!< [m/s]
  double fineSpeedBin;             //!< [m/s] maxSpeed / 10000
  //! [1..np] +lowerStateWeight for ionization, -lowerStateWeight for attachment, else 0
  //! (FillProcessGrowthWeights): net production rate of an event = sum of weight x nu_k.
  const double* processGrowthWeight;
  int particleCount; //!< Np: records 1..Np are summed
  double aL;         //!< [m/s2] acceleration components
  double aT;
  double omega; //!< [rad/s] AC angular frequency
  double relaxationMultiplier;
  bool beamMode; //!< a beam process is loaded: no field, particles injected and removed

  // ---- Derived by PrepareSamplingConfig from the fields above ----------------------------
  bool prepared; //!< the lists below are filled (else events walk every process)
  //! Processes of non-zero growth weight in ascending order, closed by a sentinel above
  //! every process number: an event's production rate sums only these.
  std::int32_t growthList[tables::MAX_PROCESSES + 1];
  //! [k 1..np+1] position in growthList of the first process numbered k or above.
  std::int32_t growthListFrom[tables::MAX_PROCESSES + 2];
};

//! One gas event as the collision code sees it when it samples.
struct GasEventSample
{
  double w;       //!< [s] event weight 1 / nuGas
  double nuGas;   //!< [1/s] intervalMajorant(J) of the flight
  double nuGroup; //!< [1/s] groupMajorant(g, J) of the event's target group
  double v[3];    //!< [m/s] velocity before the collision
  double x[3];    //!< [m] position relative to the sliding reference
  double t;       //!< [s] particle time relative to the sliding reference
  double sinPhi;  //!< AC phase at the event
  double cosPhi;
  int firstProcess; //!< the target group's processes
  int lastProcess;
  const double* nu;     //!< [1/s] nu_k by process number (no fraction, no state weight)
  double netGrowthRate; //!< [1/s] nu_net of the previous step
};

//! Ensemble sums of the tallies after a step (records 1..Np).
struct StepSums
{
  double S[61];        //!< S[j] = sum of A_j for the j the per-step updates read (below)
  double driftSquares; //!< sum of A4^2 (spatial growth coefficient)
};
//! The tallies the per-step updates read: A0..A12 and the AC cosine components A44..A46.
//! The other entries of StepSums::S stay 0.
constexpr int STEP_SUMS_LOW_LAST = 12;
constexpr int STEP_SUMS_COS_FIRST = 44;
constexpr int STEP_SUMS_COS_LAST = 46;

//! Factor of every tally and fine histogram bin at a decay of early statistics (0.8 in single
//! precision).
constexpr double DECAY_FACTOR_F = double(0.8f);

// ---- Set-up and resets -------------------------------------------------------------------

//! Derives the growth lists of c from its other fields; the frame calls it after filling
//! c (and again after any change). An unprepared config gives the same sums, more slowly.
void PrepareSamplingConfig(SamplingConfig& c);

//! Fills processGrowthWeight from the kinds and lower-state weights (both 1-based).
void FillProcessGrowthWeights(const std::int32_t* kind,
                              const double* lowerStateWeight,
                              int processCount,
                              double* growthWeight);
//! New run: words 4 .. 20 + M of records 1..count set to 0 (velocities kept).
void ResetRecordsForNewRun(ParticleRecord* records, int count, int tallyCount);
//! Statistics reset: tallies A0..AM of records 1..count set to 0.
void ResetTallies(ParticleRecord* records, int count, int tallyCount);
void ClearHistograms(FineHistograms& h);
//! New run: tau, quantum and step span from the set-up; trend 1; counters 0.
void ResetStepState(StepState& st, double relaxationTime, double timeQuantum, double stepSpan);

// ---- Per particle and event --------------------------------------------------------------

//! Zeroes the scratch tallies A0..AM at the start of a particle's step.
void BeginParticleStep(double* scratch, int tallyCount);
//! Adds the scratch tallies into the record at the end of the particle's step.
void EndParticleStep(ParticleRecord& record, const double* scratch, int tallyCount);

//! The last tally below A60 that events, flights and population changes can reach under c.
inline int FixedTallyLast(const SamplingConfig& c)
{
  return c.acField || c.magneticField ? B_VT_VX : A_EE_EXCHANGE;
}

//! The end of a particle's step for a scratch kept at 0 between steps: adds the tallies up to
//! FixedTallyLast(c) and those of the `touched` ranges (the only ones from A60 on that the
//! step changed) into the record and sets them back to 0 in the scratch, then adds the
//! record's step-sum tallies and A4^2 into sums. The record gets the same sums as from the
//! whole scratch, since the tallies left out are 0. Ending the particles 1..Np of a step in
//! order, starting from zero sums, gives exactly SumStepTallies's sums.
void EndParticleStep(ParticleRecord& record,
                     double* scratch,
                     const SamplingConfig& c,
                     const TallyRanges& touched,
                     StepSums& sums);

//! Flight tallies of a DC field: the displacements of the flight. L always; X with B; T with
//! B and an oblique geometry.
inline void AddFlightDisplacement(double* A,
                                  const SamplingConfig& c,
                                  double dL,
                                  double dT,
                                  double dX)
{
  A[A_DRIFT_L] += dL;
  if (c.magneticField) {
    A[A_DRIFT_X] += dX;
    if (c.oblique)
      A[A_DRIFT_T] += dT;
  }
}

//! Flight tallies of an AC field: exact flight integrals of vL sin, vL cos and (with B) vX
//! sin, vX cos of the phase. Nothing in an oblique geometry, where SampleEventMoments takes them.
inline void AddFlightPhaseIntegrals(double* A,
                                    const SamplingConfig& c,
                                    double vlSin,
                                    double vlCos,
                                    double vxSin,
                                    double vxCos)
{
  if (c.oblique)
    return;
  A[A_DRIFT_L] += vlSin;
  A[AC_COS_L] += vlCos;
  if (c.magneticField) {
    A[A_DRIFT_X] += vxSin;
    A[AC_COS_X] += vxCos;
  }
}

//! A real collision other than with the beam process: delta = |v|^2 - |v'|^2, D the
//! inelastic part kappa 2 eps e / m, species the process's species.
inline void TallyCollision(double* A, const SamplingConfig& c, double delta, double D, int species)
{
  A[A_COLLISIONS] += 1.0;
  A[A_INELASTIC_LOSS] += D;
  A[A_ELASTIC_LOSS] += delta - D;
  A[SpeciesTally(c.processCount, species)] += delta;
}
//! Ionization secondary pushed (temporal or spatial growth only).
inline void TallyIonization(double* A)
{
  A[A_NET_GROWTH] += 1.0;
}
//! Attached particle removed (temporal or spatial growth only).
inline void TallyAttachment(double* A)
{
  A[A_NET_GROWTH] -= 1.0;
}
//! Runaway event: counted always, removal counted with growth.
inline void TallyRunaway(double* A, const SamplingConfig& c)
{
  A[A_RUNAWAY] += 1.0;
  if (ChangesPopulation(c.growthMode))
    A[A_NET_GROWTH] -= 1.0;
}
//! Growth channel clone of a particle with squared speed v2.
inline void TallyClone(double* A, double v2)
{
  A[A_GROWTH_ENERGY] += v2;
}
//! Growth channel replacement of a particle with squared speed v2 (before the pop).
inline void TallyReplacement(double* A, double v2)
{
  A[A_GROWTH_ENERGY] -= v2;
}
//! Beam removal of a particle with squared speed v2; below the cut-off it also counts as an
//! event of the beam process.
inline void TallyBeamRemoval(double* A, double v2, bool belowCutoff, int beamProcess)
{
  if (belowCutoff)
    A[A_PROCESS0 + beamProcess] += 1.0;
  A[A_GROWTH_ENERGY] -= v2;
}

//! Sampling instant (a flight cut at the end of the particle's window): with spatial growth
//! adds the window sums, then moves the position and time reference by one window.
//! x, t, r, rt: the particle's position, time, and words 10-13.
void MoveSlidingReference(double* A,
                          const SamplingConfig& c,
                          double x[3],
                          double& t,
                          double r[3],
                          double& rt);

// ---- Per step ----------------------------------------------------------------------------

//! Sums A0..A60 and A4^2 over records 1..c.particleCount.
StepSums SumStepTallies(const ParticleRecord* records, const SamplingConfig& c);

//! Relaxation-time estimate from the step sums and the net growth rate [1/s]. In beam mode,
//! which has no field power, the energy the swarm loses takes the place of the field's power
//! and the real collision frequency that of the drift's relaxation frequency.
double EstimateRelaxationTime(const SamplingConfig& c, const StepSums& s, double netGrowthRate);

//! Doubles or halves the time quantum (at most three times) towards 0.1..0.3 tauEst; with AC
//! never below one field period. A quantum of 0 or less stays as it is.
double AdaptTimeQuantum(double timeQuantum, double tauEst, const SamplingConfig& c);

//! The end-of-step update after the growth quantities: simulated time, relaxation time and
//! time quantum, the AC reliability check, relaxation count, decay of early statistics and the
//! step span. advancedTime: time advanced in this step summed over the particles [s].
//! records 1..recordCount have their A28..A37 cleared when tau changes and their tallies
//! decayed (the frame passes Np, or 2 Np when it keeps the AC records' tallies too).
void UpdateAfterStep(StepState& st,
                     const SamplingConfig& c,
                     const StepSums& s,
                     double advancedTime,
                     double netGrowthRate,
                     ParticleRecord* records,
                     int recordCount,
                     FineHistograms& h);

} // namespace zolt::engine

#endif
