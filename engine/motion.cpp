//! \file Exact free-flight trajectories and the velocity rotation.
#include "engine/motion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numerics/elementary.h"

namespace zolt::engine {

namespace {

// 1 / n! for n = 0..25.
constexpr std::array<double, 26> INVERSE_FACTORIAL = [] {
  std::array<double, 26> f{};
  double p = 1.0;
  for (int n = 0; n < 26; ++n) {
    if (n > 0)
      p *= n;
    f[n] = 1.0 / p;
  }
  return f;
}();

// Below this |theta| the angle functions come from their Taylor series (ten terms leave a
// remainder under 1e-19); above it the closed forms lose at most a factor 6 to cancellation.
constexpr double SERIES_ANGLE = 1.0;
constexpr int SERIES_TERMS = 10;

// DividedExponential: |b| from which the plain divided difference is used, |a| up to which
// the double series is used, and the term counts of the two series.
constexpr double DIVIDED_STEP = 0.5;
constexpr double DOUBLE_SERIES_ANGLE = 1.0;
constexpr int DOUBLE_SERIES_TERMS = 24;
constexpr int STEP_SERIES_TERMS = 16;

inline Complex operator+(Complex x, Complex y)
{
  return { x.re + y.re, x.im + y.im };
}
inline Complex operator-(Complex x, Complex y)
{
  return { x.re - y.re, x.im - y.im };
}
inline Complex operator*(Complex x, Complex y)
{
  return { x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re };
}
inline Complex operator*(double a, Complex x)
{
  return { a * x.re, a * x.im };
}
// (e^(i theta) - 1) / (i theta) = s1 + i c1.
inline Complex H(const AngleFunctions& f)
{
  return { f.s1, f.c1 };
}
inline Complex UnitPhase(const AngleFunctions& f)
{
  return { f.cos, f.sin };
}

} // namespace

FieldGeometry MakeFieldGeometry(const EngineFlags& f, std::int32_t alignTWithB)
{
  FieldGeometry g{};
  g.acField = f.acField;
  g.magneticField = f.magneticField;
  g.oblique = f.parallelComponent || f.alignedOblique;
  g.aL = f.aL;
  g.aT = f.aT;
  g.omega = f.omega;
  g.omegaC = f.magneticField ? f.omegaC : 0.0;
  if (alignTWithB == 1) {
    // B along T; E along L, or split over L and T when oblique.
    g.bL = 0.0;
    g.bT = 1.0;
    g.eL = 1.0;
    g.eT = 0.0;
  } else {
    // B in the L-T plane at the field angle from L towards T.
    g.bL = f.cosAngle;
    g.bT = f.sinAngle;
    g.eL = f.sinAngle;
    g.eT = -f.cosAngle;
  }
  g.aPar = g.aL * g.bL + g.aT * g.bT;
  g.aPerp = g.aL * g.eL + g.aT * g.eT;
  return g;
}

AngleFunctions OfAngle(double theta)
{
  AngleFunctions r;
  const double t2 = theta * theta;
  if (std::abs(theta) < SERIES_ANGLE) {
    // s1 = sum (-1)^k t^2k / (2k+1)!, c2 = sum (-1)^k t^2k / (2k+2)!,
    // s2 / theta = sum (-1)^k t^2k / (2k+3)!, by Horner in -t^2.
    const double u = -t2;
    double s1 = INVERSE_FACTORIAL[2 * SERIES_TERMS + 1];
    double c2 = INVERSE_FACTORIAL[2 * SERIES_TERMS + 2];
    double s3 = INVERSE_FACTORIAL[2 * SERIES_TERMS + 3];
    for (int k = SERIES_TERMS - 1; k >= 0; --k) {
      s1 = s1 * u + INVERSE_FACTORIAL[2 * k + 1];
      c2 = c2 * u + INVERSE_FACTORIAL[2 * k + 2];
      s3 = s3 * u + INVERSE_FACTORIAL[2 * k + 3];
    }
    r.s1 = s1;
    r.c2 = c2;
    r.c1 = theta * c2;
    r.s2 = theta * s3;
    r.sin = theta * s1;
    r.cos = 1.0 - t2 * c2;
    return r;
  }
  const numerics::SineCosine turn = numerics::SinCos(theta);
  r.sin = turn.sin;
  r.cos = turn.cos;
  // 1 - cos without cancellation near multiples of 2 pi.
  const double oneMinusCos = r.cos > 0.0 ? r.sin * r.sin / (1.0 + r.cos) : 1.0 - r.cos;
  r.s1 = r.sin / theta;
  r.c1 = oneMinusCos / theta;
  r.c2 = oneMinusCos / t2;
  r.s2 = (theta - r.sin) / t2;
  return r;
}

Complex DividedExponential(double a, double b)
{
  return DividedExponential(OfAngle(a), a, b);
}

Complex DividedExponential(const AngleFunctions& fa, double a, double b)
{
  if (std::abs(b) >= DIVIDED_STEP) {
    // (h(a + b) - h(a)) / (i b), h(x) = (e^(ix) - 1) / (ix).
    const AngleFunctions fc = OfAngle(a + b);
    return { (fc.c1 - fa.c1) / b, -(fc.s1 - fa.s1) / b };
  }
  if (std::abs(a) <= DOUBLE_SERIES_ANGLE) {
    // Q = sum_n i^n H_n / (n! (n+1) (n+2)), H_n = sum_k a^k c^(n-k), c = a + b: both
    // arguments are small, every term is a sum of like-signed products.
    const double c = a + b;
    double h = 1.0;
    double an = 1.0;
    Complex q{ 0.5, 0.0 };
    for (int n = 1; n <= DOUBLE_SERIES_TERMS; ++n) {
      an *= a;
      h = c * h + an;
      const double term = h * INVERSE_FACTORIAL[n] / double((n + 1) * (n + 2));
      switch (n % 4) {
        case 0:
          q.re += term;
          break;
        case 1:
          q.im += term;
          break;
        case 2:
          q.re -= term;
          break;
        default:
          q.im -= term;
          break;
      }
    }
    return q;
  }
  // |a| > 1, |b| small: Q = sum_n (ib)^n / (n+1)! M_(n+1)(a), M_m(a) = int u^m e^(iau) du,
  // by M_m = (e^(ia) - m M_(m-1)) / (ia). The upward recursion amplifies rounding by at most
  // m! / |a|^m, which the weights b^n / (n+1)! more than cancel.
  const Complex e = UnitPhase(fa);
  Complex m = H(fa);
  Complex q{ 0.0, 0.0 };
  double bn = 1.0;
  for (int n = 0; n <= STEP_SERIES_TERMS; ++n) {
    const Complex w = e - double(n + 1) * m;
    m = { w.im / a, -w.re / a };
    const double weight = bn * INVERSE_FACTORIAL[n + 1];
    switch (n % 4) {
      case 0:
        q = q + weight * m;
        break;
      case 1:
        q = q + weight * Complex{ -m.im, m.re };
        break;
      case 2:
        q = q - weight * m;
        break;
      default:
        q = q + weight * Complex{ m.im, -m.re };
        break;
    }
    bn *= b;
  }
  return q;
}

void AdvanceFlight(const FieldGeometry& g,
                   double t,
                   double sinPhi0,
                   double cosPhi0,
                   double v[3],
                   FlightTallies& out)
{
  out = FlightTallies{};
  const double s0 = sinPhi0;
  const double c0 = cosPhi0;

  if (!g.magneticField) {
    if (!g.acField) {
      AdvanceFreeDcFlight(g.aL, t, v, out);
      return;
    }
    // dvL/dt = aL sin(phi0 + omega s). J and K: integrals of sin(phi) and cos(phi).
    const AngleFunctions w = OfAngle(g.omega * t);
    const double J = t * (s0 * w.s1 + c0 * w.c1);
    const double vL = v[0];
    v[0] = vL + g.aL * J;
    out.dL = vL * t + g.aL * t * t * (s0 * w.c2 + c0 * w.s2);
    out.dT = v[1] * t;
    out.dX = v[2] * t;
    if (!g.oblique) {
      // int vL sin = (vL'^2 - vL^2) / (2 aL), written without the division;
      // int vL cos = vL K + aL int cos(phi(tau)) J(tau) dtau.
      const double K = t * (c0 * w.s1 - s0 * w.c1);
      const double sin2 = 2.0 * s0 * c0;
      const double cos2 = c0 * c0 - s0 * s0;
      const double h2Re = w.s1 * w.s1 - w.c1 * w.c1;
      const double h2Im = 2.0 * w.s1 * w.c1;
      out.vlSin = vL * J + g.aL * J * J / 2.0;
      out.vlCos = vL * K + g.aL * t * t / 2.0 * ((sin2 * h2Re + cos2 * h2Im) / 2.0 - w.s2);
    }
    return;
  }

  // Along b, and the rotating pair z = (v.e, vX).
  const double vPar = v[0] * g.bL + v[1] * g.bT;
  const Complex z0{ v[0] * g.eL + v[1] * g.eT, v[2] };
  double vPar1;
  double dPar;
  Complex z1;
  Complex dz;

  if (!g.acField) {
    const AngleFunctions r = OfAngle(g.omegaC * t);
    const double at = g.aPerp * t;
    z1.re = z0.re * r.cos - z0.im * r.sin + at * r.s1;
    z1.im = z0.im * r.cos + z0.re * r.sin + at * r.c1;
    dz.re = t * (z0.re * r.s1 - z0.im * r.c1) + at * t * r.c2;
    dz.im = t * (z0.im * r.s1 + z0.re * r.c1) + at * t * r.s2;
    vPar1 = vPar + g.aPar * t;
    dPar = (vPar + g.aPar * t / 2.0) * t;
  } else {
    const double W = g.omega;
    const double Om = g.omegaC;
    const AngleFunctions w = OfAngle(W * t);
    vPar1 = vPar + g.aPar * t * (s0 * w.s1 + c0 * w.c1);
    dPar = vPar * t + g.aPar * t * t * (s0 * w.c2 + c0 * w.s2);

    // aPerp sin(phi0 + W s) = Ap e^(iWs) + Am e^(-iWs); each exponential, seen from the
    // frame turning with Om, has the frequency bp or bm (zero at resonance).
    const Complex Ap{ g.aPerp * s0 / 2.0, -g.aPerp * c0 / 2.0 };
    const Complex Am{ g.aPerp * s0 / 2.0, g.aPerp * c0 / 2.0 };
    const double a = Om * t;
    const double bp = (W - Om) * t;
    const double bm = (-W - Om) * t;
    const AngleFunctions ra = OfAngle(a);
    const Complex inner = z0 + t * (Ap * H(OfAngle(bp)) + Am * H(OfAngle(bm)));
    z1 = UnitPhase(ra) * inner;
    dz = t * (z0 * H(ra)) +
         (t * t) * (Ap * DividedExponential(ra, a, bp) + Am * DividedExponential(ra, a, bm));

    if (!g.oblique) {
      // I(rho) = integral of z e^(i rho phi); then int z sin(phi) = (I+ - I-) / 2i and
      // int z cos(phi) = (I+ + I-) / 2. Without an oblique component vL = (v.e) eL.
      Complex I[2];
      for (int j = 0; j < 2; ++j) {
        const double rho = j == 0 ? 1.0 : -1.0;
        const double ar = (Om + rho * W) * t;
        const Complex phase0{ c0, rho * s0 };
        const AngleFunctions far = OfAngle(ar);
        const Complex integral =
          t * (z0 * H(far)) +
          (t * t) * (Ap * DividedExponential(far, ar, bp) + Am * DividedExponential(far, ar, bm));
        I[j] = phase0 * integral;
      }
      const Complex d = I[0] - I[1];
      const Complex sinPart{ d.im / 2.0, -d.re / 2.0 };
      const Complex cosPart = 0.5 * (I[0] + I[1]);
      out.vlSin = g.eL * sinPart.re;
      out.vlCos = g.eL * cosPart.re;
      out.vxSin = sinPart.im;
      out.vxCos = cosPart.im;
    }
  }

  v[0] = vPar1 * g.bL + z1.re * g.eL;
  v[1] = vPar1 * g.bT + z1.re * g.eT;
  v[2] = z1.im;
  out.dL = dPar * g.bL + dz.re * g.eL;
  out.dT = dPar * g.bT + dz.re * g.eT;
  out.dX = dz.im;
}

void RotateVelocity(double out[3], const double c[3], double cosChi, double psi)
{
  const double c1 = c[0];
  const double c2 = c[1];
  const double c3 = c[2];
  const double g = std::sqrt(c1 * c1 + c2 * c2 + c3 * c3);
  if (!(g > 0.0)) {
    out[0] = out[1] = out[2] = 0.0;
    return;
  }
  if (!(cosChi <= 1.0))
    cosChi = 1.0;
  if (cosChi < -1.0)
    cosChi = -1.0;
  const double sinChi = std::sqrt(std::max(1.0 - cosChi * cosChi, 0.0));
  const numerics::SineCosine turn = numerics::SinCos(psi);
  const double sp = turn.sin;
  const double cp = turn.cos;
  if (std::abs(c2) > std::abs(c3)) {
    const double f = std::sqrt(c1 * c1 + c2 * c2);
    out[0] = c1 * cosChi + (c3 * c1 * cp + c2 * g * sp) * sinChi / f;
    out[1] = c2 * cosChi + (c2 * c3 * cp - c1 * g * sp) * sinChi / f;
    out[2] = c3 * cosChi - f * cp * sinChi;
  } else {
    const double m = std::sqrt(c1 * c1 + c3 * c3);
    out[0] = c1 * cosChi + (g * c3 * sp - c2 * c1 * cp) * sinChi / m;
    out[1] = c2 * cosChi + m * cp * sinChi;
    out[2] = c3 * cosChi - (c2 * c3 * cp + g * c1 * sp) * sinChi / m;
  }
}

} // namespace zolt::engine
