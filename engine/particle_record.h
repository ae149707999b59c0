//! \file Per-particle record with its tallies, the fine distribution histograms and the
//! per-step bookkeeping state of the engine.
//
// A ParticleRecord is a flat row of 2141 doubles, 1-based like every engine table: the
// particle's state in words 1-19, the tally sums A0..AM from word 20 (A_j in word 20 + j),
// then the derived per-particle values of the result statistics. Keeping the record flat lets
// the statistics treat tallies and derived values alike (one index, one loop) and lets the
// particle store copy a particle's state as words 1-19.
#ifndef ZOLT_ENGINE_PARTICLE_RECORD_H
#define ZOLT_ENGINE_PARTICLE_RECORD_H

#include <cstdint>

#include "engine/constants.h"
#include "tables/collision_tables.h"

namespace zolt::engine {

// ---- Record layout -----------------------------------------------------------------------

constexpr int RECORD_WORDS = 2141; //!< words 1..2141 of one record (word 0 unused)

//! Word numbers of the particle's state (1-based).
enum RecordWord : int
{
  W_VL = 1, //!< [m/s] velocity L, T, X in words 1-3
  W_VT = 2,
  W_VX = 3,
  W_XL = 4, //!< [m] position L, T, X relative to the sliding reference
  W_XT = 5,
  W_XX = 6,
  W_TIME = 7,        //!< [s] particle time relative to the sliding reference
  W_FLIGHT_TAUS = 8, //!< flight-time sum in relaxation times
  W_PHASE = 9,       //!< [rad] AC phase
  W_REF_L = 10,      //!< [m] displacement of the previous window, L, T, X
  W_REF_T = 11,
  W_REF_X = 12,
  W_REF_TIME = 13,       //!< [s] duration of the previous window
  W_RESERVED_FIRST = 14, //!< words 14-19: carried through the particle store, never read
  W_RESERVED_LAST = 19,
  W_TALLY0 = 20, //!< tally A_j is word W_TALLY0 + j
};

//! Tally count M of a run: the highest tally index.
constexpr int TallyCount(int processCount, int speciesCount)
{
  return 60 + 2 * processCount + speciesCount;
}

//! Highest tally index M at full tables.
constexpr int MAX_TALLY_COUNT = TallyCount(tables::MAX_PROCESSES, tables::MAX_SPECIES);
static_assert(MAX_TALLY_COUNT == 2086);
//! Derived per-particle values of the result statistics, stored after the tallies: derived
//! value d (1..28) is "tally" M + d, i.e. word W_TALLY0 + M + d.
constexpr int DERIVED_COUNT = 28;
static_assert(W_TALLY0 + MAX_TALLY_COUNT + DERIVED_COUNT <= RECORD_WORDS);

//! Tally indices j (A_j). Several slots mean different things by configuration; every name
//! says which. Prefixes: none = every run; B_ = with a magnetic field; HO_ = with
//! highOrderSums (DC, no magnetic field, not spatial growth); PT_ = temporal growth sums
//! (G = growth weight); SST_ = the window sums of spatial growth; AC_ = AC field.
enum Tally : int
{
  A_WEIGHT = 0, //!< sum of event weights w: sampled time [s]
  A_VL2 = 1,    //!< w vL^2, w vT^2, w vX^2
  A_VT2 = 2,
  A_VX2 = 3,
  A_DRIFT_L = 4, //!< DC: flight displacements; AC: integral of v sin(phi)
  A_DRIFT_T = 5,
  A_DRIFT_X = 6,
  A_NET_GROWTH = 7,      //!< +1 ionization, -1 attachment and runaway (PT or SST)
  A_RUNAWAY = 8,         //!< +1 per runaway
  A_GROWTH_ENERGY = 9,   //!< +|v|^2 per clone, -|v|^2 per replacement and beam removal
  A_COLLISIONS = 10,     //!< +1 per real collision (not the beam process)
  A_ELASTIC_LOSS = 11,   //!< Delta - D per real collision
  A_INELASTIC_LOSS = 12, //!< D per real collision
  // every event with t > tau
  A_VL_XL = 13,
  A_VT_XT = 14,
  A_VX_XX = 15,
  A_VL_T = 16,
  A_XL = 17,
  A_T = 18,
  B_VL_XT = 19,
  B_VT_XL = 20,
  B_VL_XX = 21,
  B_VX_XL = 22,
  B_VT_XX = 23,
  B_VX_XT = 24,
  B_VT_T = 25,
  B_VX_T = 26,
  B_XT = 27,
  B_XX = 28,
  HO_VL_XL2 = 19, //!< w vL xL^2 / 2
  HO_XL2 = 20,    //!< w xL^2 / 2
  HO_VL_XL_T = 21,
  HO_XL_T = 22,
  HO_VL_T2 = 23, //!< w vL t^2 / 2
  HO_T2 = 24,    //!< w t^2 / 2
  PT_XL3 = 25,   //!< xL^3 G / 6 (with highOrderSums)
  PT_XL2_T = 26, //!< xL^2 t G / 2
  PT_XL_T2 = 27, //!< xL t^2 G / 2
  PT_T3 = 28,    //!< t^3 G / 6
  PT_XL = 29,    //!< xL G; SST: window sum of the L displacement
  PT_T = 30,     //!< t G; SST: window sum of the time
  PT_XL2 = 31,   //!< xL^2 G / 2 (SST: window sum likewise, 31-35)
  PT_XT2 = 32,
  PT_XX2 = 33,
  PT_T2 = 34,
  PT_T_XL = 35,
  HO_V2 = 36,    //!< w v^2
  HO_VL_V2 = 37, //!< w vL v^2
  HO_XL_VL_V2 = 38,
  HO_XT_VT_V2 = 39,
  HO_XX_VX_V2 = 40,
  HO_T_VL_V2 = 41,
  PT_XT = 36, //!< with a magnetic field: xT G, xX G, cross terms
  PT_XX = 37,
  PT_XL_XT = 38,
  PT_XL_XX = 39,
  PT_XT_XX = 40,
  PT_XT_T = 41,
  PT_XX_T = 42,
  //! |v|^2 - |v'|^2 per electron-electron collision, booked on the particle and on its partner:
  //! the energy a particle gives to the others, which its own balance must count
  A_EE_EXCHANGE = 43,
  AC_COS_L = 44, //!< integral (or event sum) of v cos(phi)
  AC_COS_T = 45,
  AC_COS_X = 46,
  AC_2F_V2_SC = 47, //!< 2 w v^2 s c
  AC_2F_V2_CC = 48, //!< w v^2 (1 - 2 s^2)
  AC_2F_SC = 49,    //!< 2 w s c
  AC_2F_CC = 50,    //!< w (1 - 2 s^2)
  B_VL_VT = 51,
  B_VL_VX = 52,
  B_VT_VX = 53,
  A_PROCESS0 = 60, //!< A(60 + k): nu_k / nuGroup of process k; then reverse, species
};

//! The tally of species sp's energy loss, after the process and reverse blocks of np processes.
constexpr int SpeciesTally(int np, int sp)
{
  return A_PROCESS0 + 2 * np + sp;
}

//! Derived values d = 1..28 (stored as "tally" M + d).
enum Derived : int
{
  D_LL = 1,
  D_TT,
  D_XX,
  D_LT,
  D_TL,
  D_LX,
  D_XL,
  D_TX,
  D_XT, //!< flux diffusion terms
  BULK_LL,
  BULK_TT,
  BULK_XX,
  BULK_LT_TL,
  BULK_LX_XL,
  BULK_TX_XT, //!< bulk diffusion terms
  BULK_W_L,
  BULK_W_T,
  BULK_W_X,  //!< bulk drift terms
  ENERGY_U,  //!< A1 + A2 + A3
  POWER_P,   //!< 2 (aL A4 + aT A5)
  RESIDUE_R, //!< p + A9 - A11 - A12 - A43
  C_LL,
  C_TT,
  C_XX,
  C_LT,
  C_LX,
  C_TX,         //!< velocity covariances
  C_TRANSVERSE, //!< (C_TT + C_XX) / 2: the transverse temperature without a magnetic field
};
static_assert(C_TRANSVERSE == DERIVED_COUNT);
//! Slots reused without a magnetic field under highOrderSums.
constexpr int THIRD_ORDER_FLUX = D_LT;       //!< t_F
constexpr int ENERGY_DIFFUSION = D_TL;       //!< e_L
constexpr int THIRD_ORDER_BULK = BULK_LT_TL; //!< t_B

//! One particle: state, tallies and derived values.
struct ParticleRecord
{
  double word[RECORD_WORDS + 1]; //!< 1-based; word[0] unused

  //! Tallies: Tallies()[j] is A_j.
  double* Tallies() { return word + W_TALLY0; }
  const double* Tallies() const { return word + W_TALLY0; }
};

// ---- Fine histograms ---------------------------------------------------------------------

//! Event-weighted speed histogram with the Legendre sums F0..F3 (bins 1..10000 over
//! 0..maxSpeed, bin 10000 also taking every faster event). The four sums of a bin lie side
//! by side, so an event touches one cache line.
struct FineEdfHistogram
{
  double F[FINE_EDF_BINS + 1][4]; //!< [bin 1..10000][Legendre order 0..3]
};

//! Event-weighted histograms of the velocity components L, T, X (bins 1..20000 over
//! -maxSpeed..maxSpeed; the end bins take every velocity beyond them).
struct FineVdfHistogram
{
  double V[3][FINE_VDF_BINS + 1]; //!< [0 L, 1 T, 2 X][bin 1..20000]
};

struct FineHistograms
{
  FineEdfHistogram edf;
  FineVdfHistogram vdf;
};

// ---- Per-step state ----------------------------------------------------------------------

//! Bookkeeping of the time step and relaxation, persistent over the calls of one run.
struct StepState
{
  double relaxationTime;       //!< [s] tau: sampling window and relaxation unit
  double timeQuantum;          //!< [s] tau is a multiple of it
  int tauTrend;                //!< 1 after a rise of tau, -1 after a fall
  int tauReversals;            //!< falls that followed a rise
  double relaxationCount;      //!< relaxation times simulated since tau last changed
  double decayClock;           //!< relaxation times since the last decay
  double simulatedTime;        //!< [s] time advanced, summed over the particles
  std::int64_t gasEventCount;  //!< gas events, real and null
  std::int64_t nullEventCount; //!< null events
  double stepSpan;             //!< [s] time each particle advances per step
  int unreliableErrorBars;     //!< 0/1
  double lastEventWeight;      //!< [s] weight w of the latest sampled gas event
  std::int32_t decayCount;     //!< decays of early statistics since the run began
};

} // namespace zolt::engine

#endif
