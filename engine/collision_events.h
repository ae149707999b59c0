//! \file Gas events: target group and thermal target, runaway, collision frequencies at the
//! centre-of-mass energy, the process choice (forward and superelastic), and the scattering of
//! every process kind under the angular scattering and energy-sharing models.
//
// Everything an event reads besides the particle is gathered once per call into EventTables
// (process data in contiguous rows, group constants, an index from energy to grid interval),
// so that an event allocates nothing, searches nothing that grows with the tables and touches
// the large collision records not at all.
#ifndef ZOLT_ENGINE_COLLISION_EVENTS_H
#define ZOLT_ENGINE_COLLISION_EVENTS_H

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine/engine_state.h"
#include "engine/loaded_gas.h"
#include "engine/random_generators.h"
#include "engine/speed_interval.h"
#include "numerics/elementary_inline.h"

namespace zolt::engine {

// ---- Capacities --------------------------------------------------------------------------

//! The energy-to-grid-interval index: 2^ENERGY_BUCKET_BITS buckets per octave of energy from
//! 2^LOWEST_BUCKET_OCTAVE eV (bucket 0 also takes everything below) to 2^HIGHEST_BUCKET_OCTAVE
//! eV, above the energy cap (the last bucket takes everything above). A bucket is the high
//! bits of the energy as a double, so finding it takes no arithmetic on the energy.
constexpr int ENERGY_BUCKET_BITS = 7;
constexpr int LOWEST_BUCKET_OCTAVE = -24;
constexpr int HIGHEST_BUCKET_OCTAVE = 14;
constexpr int ENERGY_BUCKETS = (HIGHEST_BUCKET_OCTAVE - LOWEST_BUCKET_OCTAVE) << ENERGY_BUCKET_BITS;
//! A bucket's key is the energy's bits shifted right by ENERGY_BUCKET_SHIFT (exponent and
//! the mantissa's top ENERGY_BUCKET_BITS); bucket b >= 1 has key ENERGY_BUCKET_FIRST_KEY + b.
constexpr int ENERGY_BUCKET_SHIFT = 52 - ENERGY_BUCKET_BITS;
constexpr std::int64_t ENERGY_BUCKET_FIRST_KEY = std::int64_t(1023 + LOWEST_BUCKET_OCTAVE)
                                                 << ENERGY_BUCKET_BITS;

// ---- Types -------------------------------------------------------------------------------

//! The particle being moved: record words 1-19 (velocity, position, time, flight-time sum,
//! phase, sliding reference, reserved words), with the sine and cosine of its AC phase.
struct ParticleState
{
  double word[STORE_WORDS]; //!< word[1..19] as in the record; word[0] unused
  double sinPhi;
  double cosPhi;

  double* v() { return word + W_VL; }
  const double* v() const { return word + W_VL; }
  //! sin and cos of the AC phase word, as the flights and the events read them.
  void RefreshPhase()
  {
    const numerics::SineCosine phase = numerics::InlineSinCos(word[W_PHASE]);
    sinPhi = phase.sin;
    cosPhi = phase.cos;
  }
};

//! What the events of one call read besides the particle; built by PrepareEventTables.
struct EventTables
{
  //! The run generator's numbers drawn ahead, within RunSteps only (off elsewhere). First, so
  //! that the event loop reaches its counters with short displacements.
  UniformBlock uniforms;
  //! Speed intervals of the majorant table for the flights (built by RunSteps).
  SpeedIntervalIndex speedIntervals;
  //! [J] the gas majorant plus the growth and electron-electron channels [1/s], for the
  //! flights of one step (RunSteps).
  double totalMajorant[MAX_TABLE_INTERVALS + 1];

  // ---- Run ----------------------------------------------------------------------------
  std::int32_t generator; //!< randomGenerator choice of NextUniform
  int processCount;       //!< np of the set-up
  int groupCount;
  bool thermalTargets;       //!< kTgas is not 0: targets move
  bool superelastics;        //!< reverse processes take part
  bool analytic;             //!< some process has the analytic form
  bool acField;              //!< pops recompute the phase's sine and cosine
  int elasticModel;          //!< 1 isotropic, 2 Coulomb / Born, 3 diffusive
  int inelasticModel;        //!< 1 isotropic, 2 Coulomb / Born, 3 inelastic Born, 4 forward
  int sharingModel;          //!< 1 equal, 2 random, 3 Opal / Yoshida, 4 one takes all
  int growthMode;            //!< GrowthMode
  double screeningEnergy;    //!< [eV] "Parameter A"
  bool fixedCoulombRatio;    //!< a negative Parameter A: the screened-Coulomb ratio is fixed
  double coulombRatio;       //!< that ratio
  double sharingEnergy;      //!< [eV] Ebar of the Opal sharing
  double halfMassOverCharge; //!< [eV s2 m-2] 0.5 m / e: energy of a squared speed
  double particleMass;       //!< [kg]
  double speedPerRootEnergy; //!< [m s-1 eV-1/2]
  int beamProcess;           //!< BEAM process, 0 without
  double beamCutoffSpeed2;   //!< [m2/s2] squared speed of the beam cut-off energy
  double injectionSpeed;     //!< [m/s] speed of the beam injection energy

  // ---- Target groups [1..groupCount] -----------------------------------------------------
  int groupFirst[MAX_GROUPS + 1]; //!< the group's processes groupFirst..groupLast
  int groupLast[MAX_GROUPS + 1];
  double groupKappa[MAX_GROUPS + 1];        //!< 1 / (R + 1) = M / (m + M)
  double groupRootKappa[MAX_GROUPS + 1];    //!< sqrt(kappa)
  double groupThermalSpeed[MAX_GROUPS + 1]; //!< [m/s] sigma of the target velocity
  int groupAnalyticEnd[MAX_GROUPS + 1];     //!< analyticList[..end) of the group
  int groupElasticEnd[MAX_GROUPS + 1];      //!< elasticList[..end) of the group
  bool groupScreened[MAX_GROUPS + 1];       //!< elastic model 2 and kind-0 processes in the group
  int analyticList[tables::MAX_PROCESSES];  //!< analytic processes, by group
  int elasticList[tables::MAX_PROCESSES];   //!< kind-0 processes, by group

  // ---- Processes [1..processCount] -------------------------------------------------------
  std::int32_t kind[tables::MAX_PROCESSES + 1];
  std::int32_t species[tables::MAX_PROCESSES + 1];
  double threshold[tables::MAX_PROCESSES + 1];      //!< [eV]
  double lossFraction[tables::MAX_PROCESSES + 1];   //!< kind 10
  double tableMaxEnergy[tables::MAX_PROCESSES + 1]; //!< [eV] last tabulated energy
  double analyticScale[tables::MAX_PROCESSES + 1];  //!< N A of the analytic form [1/m]
  double analyticPower[tables::MAX_PROCESSES + 1];  //!< B
  double analyticCap[tables::MAX_PROCESSES + 1];    //!< [1/s]
  double lowerWeight[tables::MAX_PROCESSES + 1];    //!< W_k
  double upperWeight[tables::MAX_PROCESSES + 1];    //!< W'_k
  double reverseMask[tables::MAX_PROCESSES + 1];    //!< 1 for kinds 3-6 with superelastics

  // ---- Energy grid ---------------------------------------------------------------------
  const double* grid; //!< grid[1..gridCount] [eV]
  int gridCount;
  const double* nSigma;        //!< row-major [point][process], process fastest
  const double* nSigmaReverse; //!< likewise; only with superelastics
  int stride;                  //!< processes per row
  //! [bucket] the highest grid interval i (1..gridCount-1) with grid[i] at or below the
  //! bucket's lowest energy (EnergyBucket).
  std::int32_t bucketStart[ENERGY_BUCKETS];
  //! activeProcessRange of the set-up (pairs per grid interval), or null: every process of a
  //! group is then computed at every event.
  const std::int32_t* activeRange;

  // ---- Scratch of the current event and particle step ------------------------------------
  double nu[tables::MAX_PROCESSES + 1]; //!< [1/s] nu_k of the event's group
  //! nu[nuFirst..nuLast] may be non-zero; every other entry is 0.
  int nuFirst;
  int nuLast;
  double nuRev[tables::MAX_PROCESSES + 1]; //!< [1/s] reverse frequencies
  //! [1/s] sum over the group of |nu_k W_k| and |nuRev_k W'_k|: a remainder above their sum
  //! (with a margin for rounding) is a null event without walking the processes.
  double choiceTotal;
  double tallies[MAX_TALLY_COUNT + 1]; //!< per-step scratch tallies A0..AM
  //! The scratch tallies from A60 on that the current particle's step may have changed, in
  //! two ranges (the process blocks, then the species block); the others are 0.
  TallyRanges touched;

  //! Marks scratch tallies A[from..to] of one block (from >= A60) as changed.
  void Touch(int from, int to)
  {
    const int r = from > A_PROCESS0 + 2 * processCount ? 1 : 0;
    touched.from[r] = from < touched.from[r] ? from : touched.from[r];
    touched.to[r] = to > touched.to[r] ? to : touched.to[r];
  }
  //! Nothing touched: the state after the scratch has been added and cleared.
  void ClearTouched()
  {
    touched.from[0] = touched.from[1] = MAX_TALLY_COUNT + 1;
    touched.to[0] = touched.to[1] = 0;
  }
};

//! The state an event works on: the engine, the generators, the call's tables and the current
//! particle's step.
struct EventContext
{
  EngineState& s;
  RandomState& rng;
  EventTables& tab;
  double* A;    //!< scratch tallies of the current particle's step
  int particle; //!< n, the record of the particle being moved
};

//! What a gas event chose.
struct GasEventOutcome
{
  int process;  //!< 0 for a null event
  bool reverse; //!< a superelastic (reverse) event
};

// ---- Functions ---------------------------------------------------------------------------

//! Gathers the process data, group constants and grid index of the run's set-up for the
//! events of one call. beamCutoffEnergy [eV] is the shared beam cut-off.
void PrepareEventTables(EventTables& tab,
                        const EngineState& s,
                        const LoadedGas& gas,
                        double beamCutoffEnergy);

//! A uniform number as the logarithm takes it: 0 (or a non-number) counts as the smallest
//! positive double.
inline double UniformForLog(double r)
{
  return r > DBL_MIN ? r : DBL_MIN;
}

//! -ln r for a uniform number (UniformForLog).
inline double MinusLog(double r)
{
  return -numerics::InlineLog(UniformForLog(r));
}

inline double Norm2(const double* a)
{
  return a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
}

//! Draw's way when the block is used up or there is none.
double DrawOutsideBlock(EventContext& c);

//! One uniform number of the run's generator, from the block drawn ahead when the step loop
//! has one (s.uniformValue, NextUniform's variable, then gets the last number when the block
//! is settled), else from NextUniform into s.uniformValue.
[[gnu::always_inline]] inline double Draw(EventContext& c)
{
  UniformBlock& u = c.tab.uniforms;
  if (u.next < u.count)
    return u.value[u.next++];
  return DrawOutsideBlock(c);
}

//! The bucket of energy E >= 0 [eV] in bucketStart.
inline int EnergyBucket(double E)
{
  const std::int64_t b =
    std::int64_t(std::bit_cast<std::uint64_t>(E) >> ENERGY_BUCKET_SHIFT) - ENERGY_BUCKET_FIRST_KEY;
  return b < 0 ? 0 : b < ENERGY_BUCKETS ? int(b) : ENERGY_BUCKETS - 1;
}

//! Grid interval i (1..gridCount-1) of a centre-of-mass energy E: grid[i] <= E <= grid[i+1]
//! inside the grid, gridCount-1 above it.
inline int GridInterval(const EventTables& tab, double E)
{
  int i = tab.bucketStart[EnergyBucket(E)];
  const double* grid = tab.grid;
  const int last = tab.gridCount - 1;
  while (i < last && E > grid[i + 1])
    ++i;
  while (i >= 2 && E < grid[i])
    --i;
  return i;
}

//! Fills tab.nu (and with superelastics tab.nuRev) for the processes of group g at
//! centre-of-mass energy E [eV] and relative speed gSpeed [m/s], and tab.choiceTotal; adds the
//! per-process tallies of the event sample, nu_k / nuGroup to tally[k] and with superelastics
//! nuRev_k / nuGroup to tally[np + k] (tally = A + A_PROCESS0).
void ProcessFrequencies(EventTables& tab,
                        int g,
                        double E,
                        double gSpeed,
                        double* tally,
                        double nuGroup);

//! Screening parameter x of the Coulomb correction at energy [eV]: |A| for a negative entry A
//! (the parameter itself), else |A / 8| / energy.
double ScreeningParameter(double screeningEnergy, double energy);

//! ln(1/x + 1) x (x + 1) - x for a screening parameter x > 0 (a series in 1/x above x = 10,
//! where the closed form cancels): the ratio of the total to the momentum-transfer cross
//! section of screened Coulomb scattering is 0.5 over it.
double CoulombDenominator(double x);
//! 0.5 / CoulombDenominator(x).
double CoulombCrossSectionRatio(double x);

//! A gas event at the end of a flight: X [1/s] the uniform number times the total majorant
//! (below nuGas), J the flight's speed interval, nuGas its gas majorant. Samples the event
//! and changes the particle (or replaces it through the store).
GasEventOutcome GasEvent(EventContext& c, ParticleState& p, double X, int J, double nuGas);

//! Velocity after an inelastic collision losing eps [eV] at centre-of-mass energy E under
//! the run's inelastic model: the particle's velocity relative to the centre of mass, kappa g,
//! is scaled to the energy E - eps and turned. vcm: centre-of-mass velocity; rootKappa:
//! sqrt(kappa) of the target group.
void ScatterInelastic(EventContext& c,
                      double v[3],
                      const double vcm[3],
                      double rootKappa,
                      double E,
                      double eps);

//! A vector of length `speed` in an isotropic direction, from two uniform numbers.
void DrawIsotropic(EventContext& c, double speed, double d[3]);
//! v = vcm + DrawIsotropic(speed).
void ScatterIsotropic(EventContext& c, double v[3], const double vcm[3], double speed);

} // namespace zolt::engine

#endif
