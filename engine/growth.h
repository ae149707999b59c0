//! \file Population growth, electron-electron collisions and beam injection: the
//! ParticleStore ring, the growth channel of temporal and spatial growth, CoulombDeflect with
//! the electron-electron frequency, and the beam-mode removal and re-injection.
//
// The ensemble keeps a fixed number of particles. A secondary or a clone is pushed into the
// store; a removed particle takes the state at the store's ring top. Pops never fail: they
// walk backwards round the ring and reuse stored states.
#ifndef ZOLT_ENGINE_GROWTH_H
#define ZOLT_ENGINE_GROWTH_H

#include "engine/collision_events.h"

namespace zolt::engine {

// ---- Store -------------------------------------------------------------------------------

//! Push: record words 1-19 into the entry after the ring top; past the last usable entry the
//! store grows, and at 100000 entries the oldest (entry 1) is overwritten.
void PushToStore(EngineState& s, const double* words);
//! Pop: words 1-19 from the entry at the ring top, which then moves back one entry (from 1
//! to storeCount).
void PopFromStore(EngineState& s, double* words);

//! The particle's state into the store (with `velocity` in place of its own when given).
void PushParticle(EngineState& s, const ParticleState& p, const double* velocity = nullptr);
//! The particle takes the stored state; with AC the sine and cosine of its phase follow.
void PopParticle(EngineState& s, ParticleState& p, bool acField);

// ---- Events ------------------------------------------------------------------------------

//! An event of the growth channel: X [1/s] the event's uniform number times the total
//! majorant, nuGas the flight's gas majorant. Clones or replaces the particle.
void GrowthChannelEvent(EventContext& c, ParticleState& p, double X, double nuGas);

//! An electron-electron collision with a partner drawn among the other particles: both are
//! turned about their centre of mass, the particle by CoulombDeflect and the partner (its
//! record) by the opposite recoil, so that momentum and energy are kept.
void ElectronElectronEvent(EventContext& c, ParticleState& p);

//! Frequency [1/s] of the electron-electron event channel: half the electron-electron
//! collision frequency, since each event turns two particles and every particle is to be
//! turned at the full frequency.
double ElectronElectronChannel(double eeCollisionFrequency);

//! Beam mode (tab.beamProcess not 0), after every event: removes a particle below the cut-off
//! (or one that met the BEAM process) and replaces it by pending secondaries or re-injects it.
void BeamAfterEvent(EventContext& c, ParticleState& p, bool beamProcessChosen);

//! Deflects v [m/s] by a Coulomb collision with a partner of velocity u. nc, ne [m-3]: density
//! of the field electrons and electron density; eeFrequency [1/s]; electronTemperature [eV].
//! The azimuth is drawn from generator choice 13 whatever the run's choice. Equal velocities
//! leave v unchanged.
void CoulombDeflect(double v[3],
                    const double u[3],
                    double nc,
                    double ne,
                    double eeFrequency,
                    double electronTemperature,
                    RandomState& rng,
                    double& uniformValue);

//! Electron-electron collision frequency [1/s] of electrons at temperature [eV]; 0 where the
//! formula gives no positive finite value (no electron density, a Debye sphere with fewer
//! than 1/9 electron).
double ElectronElectronFrequency(double electronTemperature, double nc, double ne);

// ---- Per step ----------------------------------------------------------------------------

//! Net growth rate, spatial growth coefficient and growth-channel frequency from the step's
//! ensemble sums; a step without sampled time keeps the rate at 0.
void UpdateGrowthAfterStep(EngineState& s, const StepSums& sums);

//! Electron temperature and electron-electron frequency from the step's ensemble sums.
void UpdateElectronElectronAfterStep(EngineState& s, const StepSums& sums);

} // namespace zolt::engine

#endif
