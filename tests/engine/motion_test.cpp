// Free-flight trajectories against closed forms and an independent numerical integration, the
// angle functions, and the velocity rotation.
#include "engine/motion.h"

#include <cmath>
#include <complex>
#include <string>

#include <gtest/gtest.h>

namespace zolt::engine {
namespace {

constexpr double PI_D = 3.141592653589793;

// Flags of a field configuration as the decoding gives them.
EngineFlags Flags(double a, double omega, double omegaC, double angleDeg, int align)
{
  EngineFlags f{};
  f.acField = omega != 0.0;
  f.magneticField = omegaC != 0.0;
  f.sinAngle = std::sin(angleDeg * PI_D / 180.0);
  f.cosAngle = std::cos(angleDeg * PI_D / 180.0);
  if (std::abs(f.cosAngle) < 1e-12)
    f.cosAngle = 0.0;
  f.parallelComponent = align != 1 && std::abs(f.cosAngle) > 1e-30;
  f.alignedOblique = align == 1 && f.magneticField && std::abs(f.cosAngle) > 1e-30;
  f.a = a;
  f.aL = f.alignedOblique ? f.sinAngle * a : a;
  f.aT = f.alignedOblique ? f.cosAngle * a : 0.0;
  f.omega = omega;
  f.omegaC = omegaC;
  return f;
}

// Reference: classical Runge-Kutta in long double on the equation of motion, with the
// displacement and the four phase integrals carried as extra components.
struct Reference
{
  long double v[3];
  long double d[3];
  long double vlSin, vlCos, vxSin, vxCos;
};

Reference Integrate(const EngineFlags& f, int align, const double v0[3], double phi0, double t)
{
  long double bL, bT;
  if (align == 1) {
    bL = 0.0L;
    bT = 1.0L;
  } else {
    bL = f.cosAngle;
    bT = f.sinAngle;
  }
  const long double aL = f.aL, aT = f.aT, W = f.omega, Om = f.magneticField ? f.omegaC : 0.0;
  const bool ac = f.acField;
  // y: v(3), d(3), four integrals.
  auto deriv = [&](long double s, const long double* y, long double* dy) {
    const long double phi = phi0 + W * s;
    const long double fs = ac ? std::sin(phi) : 1.0L;
    const long double sn = std::sin(phi), cs = std::cos(phi);
    // v x b with b = (bL, bT, 0)
    const long double cx0 = -y[2] * bT;
    const long double cx1 = y[2] * bL;
    const long double cx2 = y[0] * bT - y[1] * bL;
    dy[0] = aL * fs + Om * cx0;
    dy[1] = aT * fs + Om * cx1;
    dy[2] = Om * cx2;
    dy[3] = y[0];
    dy[4] = y[1];
    dy[5] = y[2];
    dy[6] = y[0] * sn;
    dy[7] = y[0] * cs;
    dy[8] = y[2] * sn;
    dy[9] = y[2] * cs;
  };
  long double y[10] = { v0[0], v0[1], v0[2], 0, 0, 0, 0, 0, 0, 0 };
  const int steps = 20000;
  const long double h = t / steps;
  long double k1[10], k2[10], k3[10], k4[10], tmp[10];
  for (int i = 0; i < steps; ++i) {
    const long double s = i * h;
    deriv(s, y, k1);
    for (int j = 0; j < 10; ++j)
      tmp[j] = y[j] + h / 2 * k1[j];
    deriv(s + h / 2, tmp, k2);
    for (int j = 0; j < 10; ++j)
      tmp[j] = y[j] + h / 2 * k2[j];
    deriv(s + h / 2, tmp, k3);
    for (int j = 0; j < 10; ++j)
      tmp[j] = y[j] + h * k3[j];
    deriv(s + h, tmp, k4);
    for (int j = 0; j < 10; ++j)
      y[j] += h / 6 * (k1[j] + 2 * k2[j] + 2 * k3[j] + k4[j]);
  }
  return { { y[0], y[1], y[2] }, { y[3], y[4], y[5] }, y[6], y[7], y[8], y[9] };
}

struct FlightCase
{
  const char* name;
  double omega;  // rad/s (0 = DC)
  double omegaC; // rad/s (0 = no B)
  double angle;  // degrees
  int align;
};

// Scales: acceleration 1e14 m/s2, speeds 1e6 m/s, flights of 2e-9 s, so that aL t ~ 0.2 v.
// Frequencies are chosen as multiples of 1/t to cover short, long and resonant flights.
constexpr double T_FLIGHT = 2e-9;
const FlightCase kFlights[] = {
  { "DC no B", 0.0, 0.0, 90.0, 0 },
  { "DC B along T, short turn", 0.0, 0.15 / T_FLIGHT, 90.0, 0 },
  { "DC B along T, many turns", 0.0, 40.0 / T_FLIGHT, 90.0, 1 },
  { "DC B along T, weak", 0.0, 1e-7 / T_FLIGHT, 90.0, 0 },
  { "DC B at 270 degrees", 0.0, 3.0 / T_FLIGHT, 270.0, 0 },
  { "DC B oblique 30 degrees", 0.0, 2.0 / T_FLIGHT, 30.0, 0 },
  { "DC B parallel to E", 0.0, 2.0 / T_FLIGHT, 0.0, 0 },
  { "DC aligned oblique 40 degrees", 0.0, -2.5 / T_FLIGHT, 40.0, 1 },
  { "AC no B, slow", 0.01 / T_FLIGHT, 0.0, 90.0, 0 },
  { "AC no B, fast", 30.0 / T_FLIGHT, 0.0, 90.0, 0 },
  { "AC B, omega = 2 omegaC", 4.0 / T_FLIGHT, 2.0 / T_FLIGHT, 90.0, 0 },
  { "AC B, omega = omegaC / 3", 1.0 / T_FLIGHT, -3.0 / T_FLIGHT, 90.0, 1 },
  { "AC B, resonant", 3.0 / T_FLIGHT, 3.0 / T_FLIGHT, 90.0, 0 },
  { "AC B, resonant, negative omegaC", 3.0 / T_FLIGHT, -3.0 / T_FLIGHT, 90.0, 1 },
  { "AC B, 1e-6 off resonance", 3.0 / T_FLIGHT*(1 + 1e-6), 3.0 / T_FLIGHT, 90.0, 0 },
  { "AC B, 1e-3 off resonance", 3.0 / T_FLIGHT*(1 + 1e-3), -3.0 / T_FLIGHT, 90.0, 0 },
  { "AC B, slow field, short flight", 0.2 / T_FLIGHT, 0.3 / T_FLIGHT, 90.0, 0 },
  { "AC B oblique 45 degrees", 2.0 / T_FLIGHT, 1.0 / T_FLIGHT, 45.0, 0 },
  { "AC aligned oblique 60 degrees", 2.0 / T_FLIGHT, 1.5 / T_FLIGHT, 60.0, 1 },
};

TEST(MotionTest, FlightsMatchNumericalIntegration)
{
  const double a = 1e14;
  const double v0[3] = { 3e5, -7e5, 4e5 };
  const double phi0 = 0.7;
  for (const FlightCase& fc : kFlights) {
    SCOPED_TRACE(fc.name);
    const EngineFlags f = Flags(a, fc.omega, fc.omegaC, fc.angle, fc.align);
    const FieldGeometry g = MakeFieldGeometry(f, fc.align);
    double v[3] = { v0[0], v0[1], v0[2] };
    FlightTallies out;
    AdvanceFlight(g, T_FLIGHT, std::sin(phi0), std::cos(phi0), v, out);
    const Reference r = Integrate(f, fc.align, v0, phi0, T_FLIGHT);

    const double vScale = 1e6;
    const double dScale = vScale * T_FLIGHT;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(v[i], double(r.v[i]), 1e-9 * vScale) << "v" << i;
    }
    EXPECT_NEAR(out.dL, double(r.d[0]), 1e-9 * dScale);
    EXPECT_NEAR(out.dT, double(r.d[1]), 1e-9 * dScale);
    EXPECT_NEAR(out.dX, double(r.d[2]), 1e-9 * dScale);
    const bool integrals = f.acField && !(f.parallelComponent || f.alignedOblique);
    if (integrals) {
      EXPECT_NEAR(out.vlSin, double(r.vlSin), 1e-9 * dScale);
      EXPECT_NEAR(out.vlCos, double(r.vlCos), 1e-9 * dScale);
      if (f.magneticField) {
        EXPECT_NEAR(out.vxSin, double(r.vxSin), 1e-9 * dScale);
        EXPECT_NEAR(out.vxCos, double(r.vxCos), 1e-9 * dScale);
      }
    }
  }
}

TEST(MotionTest, DcFreeFlightIsUniformAcceleration)
{
  const FieldGeometry g = MakeFieldGeometry(Flags(-2e14, 0, 0, 90, 0), 0);
  double v[3] = { 1e5, 2e5, 3e5 };
  FlightTallies out;
  AdvanceFlight(g, 1e-9, 0.0, 1.0, v, out);
  EXPECT_DOUBLE_EQ(v[0], 1e5 - 2e14 * 1e-9);
  EXPECT_DOUBLE_EQ(v[1], 2e5);
  EXPECT_DOUBLE_EQ(v[2], 3e5);
  EXPECT_DOUBLE_EQ(out.dL, 1e5 * 1e-9 - 0.5 * 2e14 * 1e-18);
  EXPECT_DOUBLE_EQ(out.dT, 2e5 * 1e-9);
  EXPECT_DOUBLE_EQ(out.dX, 3e5 * 1e-9);
}

// E along L, B along T: a particle moving at the E x B drift speed aL / omegaC along X keeps
// its velocity; any other velocity circles about the drift with the cyclotron frequency.
TEST(MotionTest, CrossedFieldsGiveDriftAndCyclotronMotion)
{
  const double a = 1e14, Om = 2e9;
  const FieldGeometry g = MakeFieldGeometry(Flags(a, 0, Om, 90, 0), 0);
  double v[3] = { 0.0, 1e4, a / Om };
  FlightTallies out;
  AdvanceFlight(g, 3.3e-9, 0, 1, v, out);
  EXPECT_NEAR(v[0], 0.0, 1e-9 * a / Om);
  EXPECT_NEAR(v[2], a / Om, 1e-9 * a / Om);
  EXPECT_NEAR(out.dX, a / Om * 3.3e-9, 1e-9 * a / Om * 3.3e-9);
  EXPECT_NEAR(out.dT, 1e4 * 3.3e-9, 1e-12);

  // One full cyclotron period: back to the start velocity, displaced by one period of drift.
  const double period = 2 * PI_D / Om;
  double w[3] = { 5e5, 0.0, -2e5 };
  AdvanceFlight(g, period, 0, 1, w, out);
  EXPECT_NEAR(w[0], 5e5, 1e-6);
  EXPECT_NEAR(w[2], -2e5, 1e-6);
  EXPECT_NEAR(out.dL, 0.0, 1e-15);
  EXPECT_NEAR(out.dX, a / Om * period, 1e-12 * a / Om * period);
  // Half a period: the velocity relative to the drift is reversed.
  double u[3] = { 5e5, 0.0, -2e5 };
  AdvanceFlight(g, period / 2, 0, 1, u, out);
  EXPECT_NEAR(u[0], -5e5, 1e-6);
  EXPECT_NEAR(u[2] - a / Om, -(-2e5 - a / Om), 1e-6);
}

// AC without B: the velocity follows the field's phase exactly, vL(t) = vL0 + aL (cos phi0 -
// cos phi1) / omega, and the drift integral equals (vL'^2 - vL^2) / (2 aL).
TEST(MotionTest, AcFlightFollowsThePhase)
{
  const double a = 3e14, W = 5e9, t = 7.1e-10, phi0 = 2.2;
  const FieldGeometry g = MakeFieldGeometry(Flags(a, W, 0, 90, 0), 0);
  double v[3] = { -4e5, 1e5, 0.0 };
  FlightTallies out;
  AdvanceFlight(g, t, std::sin(phi0), std::cos(phi0), v, out);
  const double phi1 = phi0 + W * t;
  const double expected = -4e5 + a * (std::cos(phi0) - std::cos(phi1)) / W;
  EXPECT_NEAR(v[0], expected, 1e-9 * 4e5);
  EXPECT_NEAR(out.vlSin, (v[0] * v[0] - 4e5 * 4e5) / (2 * a), 1e-9 * 4e5 * t);
  const double xL =
    (-4e5 + a * std::cos(phi0) / W) * t - a * (std::sin(phi1) - std::sin(phi0)) / (W * W);
  EXPECT_NEAR(out.dL, xL, 1e-9 * 4e5 * t);
  // Without a field the drift integral is just vL times the integral of sin(phi).
  const FieldGeometry none = MakeFieldGeometry(Flags(0.0, W, 0, 90, 0), 0);
  double u[3] = { 2e5, 0, 0 };
  AdvanceFlight(none, t, std::sin(phi0), std::cos(phi0), u, out);
  EXPECT_TRUE(std::isfinite(out.vlSin));
  EXPECT_NEAR(out.vlSin, 2e5 * (std::cos(phi0) - std::cos(phi1)) / W, 1e-9 * 2e5 * t);
}

// At resonance the solution is the limit omega -> |omegaC|: the velocity grows linearly.
TEST(MotionTest, ResonantAcGrowsLinearlyAndJoinsTheNearbySolutions)
{
  const double a = 1e14, Om = 4e9;
  const double phi0 = 0.3;
  const FieldGeometry g = MakeFieldGeometry(Flags(a, Om, Om, 90, 1), 1);
  // Closed form of the limit: z = e^(i Om t) (z0 + Ap t + Am (e^(-2i Om t) - 1) / (-2i Om))
  // with Ap = a e^(i phi0) / 2i, Am = -a e^(-i phi0) / 2i, z = vL + i vX.
  auto resonant = [&](double t, double& vL, double& vX) {
    const std::complex<long double> I(0, 1), z0(0, 0);
    const std::complex<long double> Ap =
      (long double)a * std::exp(I * (long double)phi0) / (2.0L * I);
    const std::complex<long double> Am =
      -(long double)a * std::exp(-I * (long double)phi0) / (2.0L * I);
    const std::complex<long double> z =
      std::exp(I * (long double)(Om * t)) *
      (z0 + Ap * (long double)t +
       Am * (std::exp(-2.0L * I * (long double)(Om * t)) - 1.0L) / (-2.0L * I * (long double)Om));
    vL = double(z.real());
    vX = double(z.imag());
  };
  for (double t : { 1e-10, 5e-9, 2e-7 }) {
    double v[3] = { 0, 0, 0 };
    FlightTallies out;
    AdvanceFlight(g, t, std::sin(phi0), std::cos(phi0), v, out);
    double vL, vX;
    resonant(t, vL, vX);
    const double scale = a * t;
    EXPECT_NEAR(v[0], vL, 1e-10 * scale) << t;
    EXPECT_NEAR(v[2], vX, 1e-10 * scale) << t;
    // Within 1e-6 of resonance the exact solution differs from the limit by about
    // 1e-6 omega t relative.
    const FieldGeometry near = MakeFieldGeometry(Flags(a, Om * (1 + 1e-6), Om, 90, 1), 1);
    double w[3] = { 0, 0, 0 };
    AdvanceFlight(near, t, std::sin(phi0), std::cos(phi0), w, out);
    EXPECT_NEAR(w[0], vL, 2e-6 * Om * t * scale + 1e-10 * scale);
  }
}

TEST(MotionTest, AngleFunctionsAreContinuousAtTheSeriesEdge)
{
  for (double th : { 1e-300, 1e-8, 0.3, 0.999999999, 1.000000001, 2.0, 6.283185307179586, 50.0 }) {
    for (double sgn : { 1.0, -1.0 }) {
      const double x = sgn * th;
      const AngleFunctions f = OfAngle(x);
      const long double X = x;
      const long double S = std::sin(X), C = std::cos(X);
      // Long double closed forms are accurate enough away from 0.
      if (th > 1e-3) {
        EXPECT_NEAR(f.s1, double(S / X), 1e-15);
        EXPECT_NEAR(f.c1, double((1 - C) / X), 1e-15);
        EXPECT_NEAR(f.c2, double((1 - C) / (X * X)), 1e-15);
        EXPECT_NEAR(f.s2, double((X - S) / (X * X)), 2e-15);
      } else {
        EXPECT_DOUBLE_EQ(f.s1, 1.0);
        EXPECT_NEAR(f.c2, 0.5, 1e-16);
        EXPECT_NEAR(f.s2, x / 6, 1e-16 * std::abs(x));
      }
      EXPECT_NEAR(f.sin, double(S), 3e-16);
      EXPECT_NEAR(f.cos, double(C), 3e-16);
    }
  }
}

// The divided exponential against a direct long double quadrature of its integral.
TEST(MotionTest, DividedExponentialMatchesQuadrature)
{
  auto quadrature = [](double a, double b) {
    // Composite Simpson on u in [0, 1].
    const int n = 20000;
    std::complex<long double> sum = 0;
    for (int i = 0; i <= n; ++i) {
      const long double u = (long double)i / n;
      const long double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
      const std::complex<long double> I(0, 1);
      std::complex<long double> e1 = 1;
      const long double x = b * u;
      if (std::abs(x) > 1e-8L)
        e1 = (std::exp(I * x) - 1.0L) / (I * x);
      else
        e1 = 1.0L + I * x / 2.0L;
      sum += w * u * std::exp(I * (long double)a * u) * e1;
    }
    return sum / (3.0L * n);
  };
  const double pairs[][2] = {
    { 0, 0 },   { 0.3, 0.2 }, { -0.9, 0.45 }, { 0.8, -0.6 }, { 5.0, 0.1 },
    { -12, 0 }, { 3, -6 },    { 1e-9, 1e-9 }, { 40, 0.49 },  { 1.2, 0.5 }
  };
  for (const auto& p : pairs) {
    const Complex q = DividedExponential(p[0], p[1]);
    const std::complex<long double> r = quadrature(p[0], p[1]);
    EXPECT_NEAR(q.re, double(r.real()), 1e-12) << p[0] << " " << p[1];
    EXPECT_NEAR(q.im, double(r.imag()), 1e-12) << p[0] << " " << p[1];
  }
}

TEST(MotionTest, RotateVelocityKeepsSpeedAndTurnsByChi)
{
  const double vectors[][3] = {
    { 1, 2, 3 }, { 3, -2, 1 }, { 0, 0, 5 }, { 0, 4, 0 }, { -1e6, 1, 0 }
  };
  for (const auto& c : vectors) {
    const double g = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    for (double cosChi : { 1.0, 0.5, 0.0, -0.3, -1.0 }) {
      for (double psi : { 0.0, 1.0, 4.0 }) {
        double out[3];
        RotateVelocity(out, c, cosChi, psi);
        const double h = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        EXPECT_NEAR(h, g, 1e-12 * g);
        const double dot = (out[0] * c[0] + out[1] * c[1] + out[2] * c[2]) / (g * g);
        EXPECT_NEAR(dot, cosChi, 1e-12);
      }
    }
    double same[3], back[3];
    RotateVelocity(same, c, 1.0, 2.0);
    RotateVelocity(back, c, -1.0, 2.0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(same[i], c[i], 1e-12 * g);
      EXPECT_NEAR(back[i], -c[i], 1e-12 * g);
    }
  }
  // Azimuths are uniform about the axis: psi and psi + pi give opposite perpendicular parts.
  const double c[3] = { 1, 2, 3 };
  double p1[3], p2[3];
  RotateVelocity(p1, c, 0.0, 0.4);
  RotateVelocity(p2, c, 0.0, 0.4 + PI_D);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(p1[i], -p2[i], 1e-12);
  // A zero vector stays zero; a cosine beyond 1 keeps the length.
  const double zero[3] = { 0, 0, 0 };
  double z[3] = { 9, 9, 9 };
  RotateVelocity(z, zero, 0.3, 1.0);
  EXPECT_EQ(z[0], 0.0);
  EXPECT_EQ(z[1], 0.0);
  EXPECT_EQ(z[2], 0.0);
  RotateVelocity(p1, c, 1.5, 1.0);
  EXPECT_NEAR(p1[0], 1.0, 1e-12);
  EXPECT_NEAR(p1[2], 3.0, 1e-12);
}

} // namespace
} // namespace zolt::engine
