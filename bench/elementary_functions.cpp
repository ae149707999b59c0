// zolt-math-bench: ns per call of the program's elementary functions against the C library's,
// on arguments like the engine's (uniform numbers, angles 2 pi u, energy powers). A measuring
// tool for developers, not part of the program.
//
//   zolt-math-bench [calls per function, default 4000000]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "numerics/elementary.h"

namespace {

using namespace zolt::numerics;

//! Best of five passes over the arguments, in ns per call. With `chained`, each argument
//! waits for the previous result (adding it times 0), which measures the latency; otherwise
//! the calls overlap, which measures the throughput.
template<class F>
double NanosecondsPerCall(const std::vector<double>& x,
                          const std::vector<double>& y,
                          F f,
                          bool chained)
{
  double best = 1e30;
  for (int pass = 0; pass < 5; ++pass) {
    double sink = 0.0;
    double last = 0.0;
    const auto start = std::chrono::steady_clock::now();
    if (chained) {
      for (std::size_t i = 0; i < x.size(); ++i)
        last = f(x[i] + last * 0.0, y[i]);
      sink = last;
    } else {
      for (std::size_t i = 0; i < x.size(); ++i)
        sink += f(x[i], y[i]);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (sink == 0.123456789)
      std::puts("");
    best = std::min(best, s * 1e9 / double(x.size()));
  }
  return best;
}

template<class Ours, class Library>
void Report(const char* name,
            const std::vector<double>& x,
            const std::vector<double>& y,
            Ours ours,
            Library library)
{
  const double a = NanosecondsPerCall(x, y, ours, false);
  const double b = NanosecondsPerCall(x, y, library, false);
  const double c = NanosecondsPerCall(x, y, ours, true);
  const double d = NanosecondsPerCall(x, y, library, true);
  std::printf("%-24s %10.2f %10.2f %8.2f %10.2f %10.2f %8.2f\n", name, a, b, a / b, c, d, c / d);
}

} // namespace

int main(int argc, char** argv)
{
  const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4000000;
  std::mt19937_64 engine(1);
  auto unit = [&] { return double(engine() >> 11) * 0x1p-53 + 0x1p-54; };
  std::vector<double> u(n), angle(n), power(n), energy(n), wide(n);
  for (std::size_t i = 0; i < n; ++i) {
    u[i] = unit();
    angle[i] = 6.283185307179586 * unit();
    energy[i] = std::pow(10.0, 4.0 * unit() - 1.0);
    power[i] = 3.0 * unit() - 1.5;
    wide[i] = 40.0 * unit() - 20.0;
  }
  std::printf("%-24s %10s %10s %8s %10s %10s %8s\n", "", "overlapped", "", "", "chained", "", "");
  std::printf(
    "%-24s %10s %10s %8s %10s %10s %8s\n", "function", "ours ns", "libm ns", "ratio", "ours ns",
    "libm ns", "ratio");
  Report(
    "log of u in (0,1)",
    u,
    u,
    [](double a, double) { return Log(a); },
    [](double a, double) { return std::log(a); });
  Report(
    "exp on [-20, 20]",
    wide,
    u,
    [](double a, double) { return Exp(a); },
    [](double a, double) { return std::exp(a); });
  Report(
    "pow(E, B)",
    energy,
    power,
    [](double a, double b) { return Pow(a, b); },
    [](double a, double b) { return std::pow(a, b); });
  Report(
    "sin of 2 pi u",
    angle,
    u,
    [](double a, double) { return Sin(a); },
    [](double a, double) { return std::sin(a); });
  Report(
    "sin and cos of 2 pi u",
    angle,
    u,
    [](double a, double) {
      const SineCosine sc = SinCos(a);
      return sc.sin + sc.cos;
    },
    [](double a, double) { return std::sin(a) + std::cos(a); });
  Report(
    "tan of u pi/2",
    u,
    u,
    [](double a, double) { return Tan(1.5707963267948966 * a); },
    [](double a, double) { return std::tan(1.5707963267948966 * a); });
  Report(
    "atan on [-20, 20]",
    wide,
    u,
    [](double a, double) { return Atan(a); },
    [](double a, double) { return std::atan(a); });
  return 0;
}
