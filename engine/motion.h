//! \file Particle motion: exact trajectories of a charged particle in the run's uniform fields
//! and the velocity rotation of the collision models.
//
// Over a free flight the velocity obeys dv/dt = (aL, aT, 0) f(s) + omegaC (v x b), with
// f = 1 (DC) or f = sin(phi0 + omega s) (AC) and b the unit vector of the magnetic field.
// With a magnetic field the velocity is split into its part along b, its part along e (the
// unit vector of the L-T plane perpendicular to b, chosen so that (v x b) along X is v.e) and
// its X part; the pair (v.e, vX) = z, taken as one complex number, obeys
// dz/dt = aPerp f + i omegaC z, whose exact solution is written with the divided differences
// of the exponential (AngleFunctions, DividedExponential). That form holds for every flight
// length and every field frequency, the resonant AC case (omega = |omegaC|) included, without
// the cancellation of a particular-plus-homogeneous solution near resonance or of 1/omegaC
// terms in weak fields.
#ifndef ZOLT_ENGINE_MOTION_H
#define ZOLT_ENGINE_MOTION_H

#include <cstdint>

#include "engine/engine_state.h"

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

//! The run's fields as the mover uses them; derived once per call from the decoded flags.
struct FieldGeometry
{
  bool acField;
  bool magneticField;
  bool oblique;  //!< parallelComponent or alignedOblique: B has a component along E
  double aL;     //!< [m/s2] field acceleration along L (amplitude with AC)
  double aT;     //!< [m/s2] along T
  double omega;  //!< [rad/s] field angular frequency
  double omegaC; //!< [rad/s] signed cyclotron frequency
  double bL;     //!< unit vector of B in the L-T plane
  double bT;
  double eL; //!< in-plane unit vector perpendicular to b, (v x b)_X = v.e
  double eT;
  double aPar;  //!< [m/s2] acceleration along b
  double aPerp; //!< [m/s2] acceleration along e
};

//! What one flight contributes to the flight tallies.
struct FlightTallies
{
  double dL; //!< [m] displacement along L, T, X
  double dT;
  double dX;
  //! [m] AC: flight integrals of vL sin(phi), vL cos(phi), vX sin(phi), vX cos(phi); only
  //! computed when the geometry is not oblique (an oblique geometry samples them at events).
  double vlSin;
  double vlCos;
  double vxSin;
  double vxCos;
};

//! sin and cos of an angle theta with the functions of the exact flight solutions, each
//! accurate to rounding for every theta (series below |theta| = 1):
//! s1 = sin / theta, c1 = (1 - cos) / theta, s2 = (theta - sin) / theta^2,
//! c2 = (1 - cos) / theta^2. At theta = 0: 1, 0, 0, 1/2.
struct AngleFunctions
{
  double sin;
  double cos;
  double s1;
  double c1;
  double s2;
  double c2;
};

//! A complex number as a plain pair (no library checks in hot code).
struct Complex
{
  double re;
  double im;
};

// ---- Functions ---------------------------------------------------------------------------

//! The field geometry of the decoded flags; alignTWithB is the run's alignment (0 or 1).
FieldGeometry MakeFieldGeometry(const EngineFlags& f, std::int32_t alignTWithB);

AngleFunctions OfAngle(double theta);

//! Q(a, b) = integral over u in [0, 1] of u e^(i a u) (e^(i b u) - 1) / (i b u), for all
//! real a, b (at b = 0 the integrand is u e^(i a u)): the divided difference that gives the
//! positions and phase integrals of the AC flights with a magnetic field.
Complex DividedExponential(double a, double b);
//! The same with fa = OfAngle(a) already at hand.
Complex DividedExponential(const AngleFunctions& fa, double a, double b);

//! Advances the velocity v over a flight of t seconds and gives the flight's displacement and
//! phase integrals in `out`. With AC, sinPhi0 and cosPhi0 are the sine and cosine of the phase
//! at the flight's start (the caller advances the phase itself).
void AdvanceFlight(const FieldGeometry& g,
                   double t,
                   double sinPhi0,
                   double cosPhi0,
                   double v[3],
                   FlightTallies& out);

//! The flight without a magnetic field and without AC, inline for the hot loop.
inline void AdvanceFreeDcFlight(double aL, double t, double v[3], FlightTallies& out)
{
  const double vL = v[0];
  v[0] = vL + aL * t;
  out.dL = (vL + aL * t / 2.0) * t;
  out.dT = v[1] * t;
  out.dX = v[2] * t;
}

//! Turns c by the polar angle chi about its own direction, at azimuth psi [rad]; the result
//! has the length of c. cosChi outside [-1, 1] is taken as the nearer end; a zero vector
//! gives the zero vector.
void RotateVelocity(double out[3], const double c[3], double cosChi, double psi);

} // namespace zolt::engine

#endif
