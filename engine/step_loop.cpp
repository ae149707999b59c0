//! \file The step loop: free flights, cuts, events and the per-step updates.
#include "engine/step_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/chunk_stop.h"
#include "engine/growth.h"
#include "engine/motion.h"
#include "engine/sampling.h"
#include "engine/speed_interval.h"

namespace zolt::engine {

namespace {

//! The engine's event tables (static storage, rebuilt at every call).
EventTables engineEventTables;

//! Particle steps between two readings of the clock for the deadline: a reading costs about
//! what a few gas events cost, a particle step at least one event.
constexpr int CLOCK_READING_PARTICLE_STEPS = 64;
//! Flights of one particle step after which, and after every further as many, a stop or the
//! deadline is looked at within the step: a step whose flights are cut into very many
//! sampling windows can take minutes. Usual steps have a few flights and never look.
constexpr int LONG_STEP_FLIGHTS = 1 << 12;

enum class Cut
{
  NONE,
  LARGEST_STEP,
  SAMPLING_INSTANT,
};

//! What every flight of a step reads.
struct StepConstants
{
  FieldGeometry geo;
  double omega;                             //!< [rad/s]
  double largestStep;                       //!< [s]
  double tau;                               //!< [s] relaxation time: the sampling window
  double stepSpan;                          //!< [s]
  const SpeedIntervalIndex* speedIntervals; //!< J of a squared speed
  const double* majorant;                   //!< intervalMajorant [1/s], 1-based
  //! [J] intervalMajorant + the growth and electron-electron channels [1/s]: the total
  //! majorant, formed once per step.
  const double* total;
  double growthChannel;    //!< [1/s]
  double electronElectron; //!< [1/s] electron-electron channel
};

// One particle's step: flights until the advanced time passes the step span, every flight
// that is not cut ending in an event. Returns the time advanced. A long step ends early when a
// stop is due (counters.stopped).
template<bool FREE_DC>
double ParticleStep(EventContext& c,
                    ParticleState& p,
                    const StepConstants& k,
                    StepLoopCounters& counters)
{
  double* A = c.A;
  const SamplingConfig& cfg = c.s.samplingConfig;
  const bool ac = k.geo.acField;
  double advanced = 0.0;
  int flightsToStopCheck = LONG_STEP_FLIGHTS;
  while (advanced <= k.stepSpan) {
    // Flights until one ends in an event; a cut flight carries its remaining optical depth
    // into the next one, taken with the majorant of the new speed.
    bool carried = false;
    double R = 0.0;
    int J;
    double nuGas;
    double nu;
    for (;;) {
      if (--flightsToStopCheck == 0) {
        flightsToStopCheck = LONG_STEP_FLIGHTS;
        if (ChunkStopDue(true)) {
          counters.stopped = true;
          return advanced;
        }
      }
      const double* v = p.v();
      J = SpeedInterval(*k.speedIntervals, v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      nuGas = k.majorant[J];
      nu = k.total[J];
      if (!(nu > 0.0) || !(nu < std::numeric_limits<double>::infinity())) {
        ++counters.stalledSteps;
        return advanced;
      }
      double t = carried ? R / nu : MinusLog(Draw(c)) / nu;
      R = 0.0;
      Cut cut = Cut::NONE;
      if (t > k.largestStep) {
        R = nu * (t - k.largestStep);
        t = k.largestStep;
        cut = Cut::LARGEST_STEP;
      }
      const double tp = p.word[W_TIME];
      const double tRef = p.word[W_REF_TIME];
      if ((tp + t) - tRef > k.tau) {
        const double tc = std::max((tRef + k.tau) - tp, 0.0);
        R = R + nu * t - nu * tc;
        t = tc;
        cut = Cut::SAMPLING_INSTANT;
      }

      p.word[W_FLIGHT_TAUS] += t / k.tau;
      p.word[W_TIME] += t;
      advanced += t;
      FlightTallies ft;
      if constexpr (FREE_DC) {
        AdvanceFreeDcFlight(k.geo.aL, t, p.v(), ft);
        A[A_DRIFT_L] += ft.dL;
      } else {
        if (ac)
          p.word[W_PHASE] += k.omega * t;
        AdvanceFlight(k.geo, t, p.sinPhi, p.cosPhi, p.v(), ft);
        if (ac) {
          p.RefreshPhase();
          AddFlightPhaseIntegrals(A, cfg, ft.vlSin, ft.vlCos, ft.vxSin, ft.vxCos);
        } else {
          AddFlightDisplacement(A, cfg, ft.dL, ft.dT, ft.dX);
        }
      }
      p.word[W_XL] += ft.dL;
      p.word[W_XT] += ft.dT;
      p.word[W_XX] += ft.dX;

      if (cut == Cut::NONE)
        break;
      if (cut == Cut::SAMPLING_INSTANT)
        MoveSlidingReference(
          A, cfg, p.word + W_XL, p.word[W_TIME], p.word + W_REF_L, p.word[W_REF_TIME]);
      carried = true;
    }

    // The event at the flight's end: gas, growth channel or electron-electron.
    const double X = Draw(c) * nu;
    bool beamChosen = false;
    if (X < nuGas) {
      const GasEventOutcome o = GasEvent(c, p, X, J, nuGas);
      beamChosen = o.process == c.tab.beamProcess; // read in beam mode only
    } else if (X < nuGas + k.growthChannel) {
      GrowthChannelEvent(c, p, X, nuGas);
    } else if (k.electronElectron > 0.0) {
      ElectronElectronEvent(c, p);
    }
    if (c.tab.beamProcess != 0)
      BeamAfterEvent(c, p, beamChosen);
  }
  return advanced;
}

} // namespace

StepLoopCounters RunSteps(EngineState& s, RandomState& rng, const LoadedGas& gas)
{
  return RunSteps(s, rng, gas, engineEventTables, tables::beamCutoffEnergy);
}

StepLoopCounters RunSteps(EngineState& s,
                          RandomState& rng,
                          const LoadedGas& gas,
                          EventTables& tab,
                          double beamCutoffEnergy)
{
  StepLoopCounters counters{};
  if (s.stepsPerChunk < 1)
    return counters;
  const EngineFlags& f = s.flags;
  const SamplingConfig& cfg = s.samplingConfig;
  const int np = f.particleCount;
  const int M = cfg.tallyCount;
  if (np < 1 || np > MAX_RECORDS || M < 0 || M > MAX_TALLY_COUNT ||
      s.particleStore.size() < std::size_t(STORE_ENTRIES) * STORE_WORDS) {
    counters.skipped = true;
    return counters;
  }
  PrepareEventTables(tab, s, gas, beamCutoffEnergy);

  StepConstants k{};
  k.geo = MakeFieldGeometry(f, s.conditions.alignTWithB);
  k.omega = f.omega;
  // Cuts end only because the largest step and tau are positive: every cut then advances
  // the particle by one of them (after the first cut of a window).
  k.largestStep = s.largestStep > 0.0 ? s.largestStep : std::numeric_limits<double>::infinity();
  const int intervals = std::clamp(s.intervalCount, 1, MAX_TABLE_INTERVALS);
  k.majorant = s.nullCollisionTable[0];
  BuildSpeedIntervalIndex(tab.speedIntervals, s.velocityIntervalWidth, intervals);
  k.speedIntervals = &tab.speedIntervals;
  const bool freeDc = !f.acField && !f.magneticField;
  EventContext c{ s, rng, tab, tab.tallies, 0 };
  // The scratch tallies are 0 at every particle step's start: cleared here once, and then by
  // the end of each step as they are added into the record.
  BeginParticleStep(tab.tallies, M);
  tab.ClearTouched();
  // Stream generators give their numbers in blocks drawn ahead; the stream is put back where
  // single draws would have left it when the steps end.
  StartUniformBlocks(rng, tab.generator, tab.uniforms);

  // With electron-electron collisions the particles are not independent: batches of steps
  // give the errors of the energy-like results.
  const bool batchMeans = s.conditions.ionizationDegree > 0.0;
  if (!batchMeans)
    s.batches.running = false;
  else if (!s.batches.running)
    StartBatches(s.batches, s.records, np, M, s.step.decayCount);

  int particleStepsUnclocked = 0;
  for (int step = 0; step < s.stepsPerChunk; ++step) {
    k.tau = s.step.relaxationTime;
    k.stepSpan = s.step.stepSpan;
    // An infinite tau (no field: nothing to relax) only means no sampling instants; a tau
    // of 0 would cut every flight at once, and an infinite step span never ends a step.
    if (!(k.tau > 0.0) || !(k.stepSpan >= 0.0) || !std::isfinite(k.stepSpan)) {
      counters.skipped = true;
      break;
    }
    k.growthChannel = s.growthChannelFrequency;
    k.electronElectron = ElectronElectronChannel(s.eeCollisionFrequency);
    const double channels = k.growthChannel + k.electronElectron;
    for (int J = 1; J <= intervals; ++J)
      tab.totalMajorant[J] = k.majorant[J] + channels;
    k.total = tab.totalMajorant;

    double advancedSum = 0.0;
    StepSums sums{}; // gathered as each particle's step ends
    for (int n = 1; n <= np; ++n) {
      c.particle = n;
      ParticleRecord& rec = s.records[n];
      ParticleState p;
      std::copy(rec.word, rec.word + STORE_WORDS, p.word);
      if (f.acField) {
        p.RefreshPhase();
      } else {
        p.sinPhi = 0.0;
        p.cosPhi = 1.0;
      }
      advancedSum +=
        freeDc ? ParticleStep<true>(c, p, k, counters) : ParticleStep<false>(c, p, k, counters);
      std::copy(p.word + 1, p.word + STORE_WORDS, rec.word + 1);
      EndParticleStep(rec, c.A, cfg, tab.touched, sums);
      tab.ClearTouched();
      // A step of many particles with costly events is long as a whole: a stop request is
      // looked at after every particle too.
      if (counters.stopped || ChunkStopRequested()) {
        counters.stopped = true;
        break;
      }
    }
    // A step cut short by a stop has no per-step update: the chunk ends here.
    if (counters.stopped)
      break;

    UpdateGrowthAfterStep(s, sums);
    UpdateAfterStep(
      s.step, cfg, sums, advancedSum, s.netGrowthRate, s.records, f.recordCount, s.histograms);
    if (s.conditions.ionizationDegree > 0.0)
      UpdateElectronElectronAfterStep(s, sums);
    if (batchMeans)
      EndBatchStep(s.batches, s.records, np, s.step.decayCount);

    particleStepsUnclocked += np;
    const bool readClock = particleStepsUnclocked >= CLOCK_READING_PARTICLE_STEPS;
    if (readClock)
      particleStepsUnclocked = 0;
    if (ChunkStopDue(readClock)) {
      counters.stopped = true;
      break;
    }
  }
  SettleUniformBlock(tab.uniforms, s.uniformValue);
  return counters;
}

} // namespace zolt::engine
