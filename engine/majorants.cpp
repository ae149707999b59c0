#include "engine/majorants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zolt::engine {

double PeakFactor(double energy, double nextEnergy)
{
  const double r = std::sqrt(energy / nextEnergy);
  const double s = 1.0 + r + r * r;
  return std::sqrt(s) * s / (r + r * r) / PEAK_FACTOR_DIVISOR;
}

double ScreeningParameter(double screeningEnergy, double energy)
{
  if (screeningEnergy < 0.0)
    return std::abs(screeningEnergy);
  return std::abs(0.125 * screeningEnergy) / energy;
}

double CoulombFactor(double x)
{
  return 0.5 / (std::log(1.0 / x + 1.0) * x * (x + 1.0) - x);
}

double RaiseToShareOfSum(double* v, int first, int last)
{
  double sum = 0.0;
  for (int i = first; i <= last; ++i)
    sum += v[i];
  double raised = 0.0;
  for (int i = first; i <= last; ++i) {
    v[i] = std::max(v[i], MAJORANT_SHARE * sum);
    raised += v[i];
  }
  return raised;
}

void BuildMajorants(EngineState& s, const LoadedGas& gas)
{
  const EngineFlags& f = s.flags;
  const int groups = s.targetGroupCount;
  // The table holds 1000 intervals; at least one, so that dv is defined.
  const int intervals = std::clamp(f.intervalCount, 1, MAX_TABLE_INTERVALS);
  s.intervalCount = intervals;
  s.velocityIntervalWidth =
    std::sqrt(TWO_E_C * f.maximumEnergy / f.particleMass) / double(intervals);
  const double dv = s.velocityIntervalWidth;

  std::memset(s.nullCollisionTable, 0, sizeof s.nullCollisionTable);
  int previousInterval[MAX_GROUPS + 1];
  double previousFrequency[MAX_GROUPS + 1];
  for (int g = 0; g <= MAX_GROUPS; ++g) {
    s.groupPeakFrequency[g] = 0.0;
    previousInterval[g] = 1;
    previousFrequency[g] = 0.0;
  }

  // Frequency of every group at every grid energy, lifted by the peak factor, into the
  // interval of its speed and into every interval crossed since the previous grid point.
  double peakFactor = 1.0;
  const double* grid = s.mergedEnergyGrid.data();
  for (int i = 1; i <= s.gridPointCount; ++i) {
    const double E = grid[i];
    if (!(E > 0.0))
      continue;
    if (i < s.gridPointCount)
      peakFactor = PeakFactor(E, grid[i + 1]);
    const double x = ScreeningParameter(s.conditions.screeningEnergy, E);
    int first = 1;
    for (int g = 1; g <= groups; ++g) {
      const int last = s.groupLastProcess[g];
      const double R = s.groupMassRatio[g];
      const double v = std::sqrt((R + 1.0) * E) * f.speedPerRootEnergy;
      double nu = 0.0;
      for (int k = first; k <= last; ++k)
        nu += s.lowerStateWeight[k] * v * NSigma(s, i, k);
      if (s.analyticProcesses != 0)
        for (int k = first; k <= last; ++k) {
          const tables::CollisionRecord& c = gas.collisions[k];
          if (c.analyticFlag == 0)
            continue;
          const double A = c.analyticCoefficients[0];
          const double B = c.analyticCoefficients[1];
          const double C = c.analyticCoefficients[2];
          nu += std::sqrt(R + 1.0) * f.speedPerRootEnergy * N_REF * s.lowerStateWeight[k] *
                std::min(std::pow(E, B + 0.5) * A, C);
        }
      // CoulombFactor, applied to the sum of the group as f x 0.5 / (...).
      if (f.elasticModel == 2)
        nu = nu * 0.5 / (std::log(1.0 / x + 1.0) * x * (x + 1.0) - x);
      if (f.superelastics)
        for (int k = first; k <= last; ++k) {
          const tables::CollisionRecord& c = gas.collisions[k];
          if (s.upperStateWeight[k] > 0.0 && c.collisionKind >= tables::KIND_EXCITATION &&
              c.collisionKind <= tables::KIND_VIBRATION)
            nu +=
              s.upperStateWeight[k] * v * NSigmaReverse(s, i, k) * (c.thresholdEnergy / E + 1.0);
        }
      nu = nu * peakFactor;
      s.groupPeakFrequency[g] = std::max(s.groupPeakFrequency[g], nu);

      const double position = v / dv;
      const int j =
        position < double(intervals) ? std::min(int(position) + 1, intervals) : intervals;
      GroupMajorant(s, g, j) = std::max(GroupMajorant(s, g, j), nu);
      if (j > previousInterval[g]) {
        const double bridge = std::max(previousFrequency[g], nu);
        for (int jj = previousInterval[g]; jj <= j; ++jj)
          GroupMajorant(s, g, jj) = std::max(GroupMajorant(s, g, jj), bridge);
      }
      previousInterval[g] = j;
      previousFrequency[g] = nu;
      first = last + 1;
    }
  }

  // Five-percent rule over the groups: every group is sampled often enough.
  double total = RaiseToShareOfSum(s.groupPeakFrequency, 1, groups);
  // A gas without any collision frequency still needs finite time steps.
  if (!(total > 0.0))
    total = N_REF * NOMINAL_CROSS_SECTION_M2 * f.maxSpeed;
  s.totalPeakFrequency = total;
  s.step.stepSpan = 1.0 / total;

  // Five-percent rule per interval, and the largest step. An interval without any collision
  // frequency would make the step infinite: it is left out here and given a floor below.
  double longest = 1.0 / total;
  double column[MAX_GROUPS + 1];
  for (int j = 1; j <= intervals; ++j) {
    for (int g = 1; g <= groups; ++g)
      column[g] = GroupMajorant(s, g, j);
    const double raised = RaiseToShareOfSum(column, 1, groups);
    for (int g = 1; g <= groups; ++g)
      GroupMajorant(s, g, j) = column[g];
    if (raised > 0.0)
      longest = std::max(longest, 0.1 / raised);
  }
  s.largestStep = longest;

  // Sliding maximum over the intervals the speed can cross in one largest step: field
  // acceleration plus eight thermal speeds of the fastest targets.
  double thermal = 0.0;
  for (int g = 1; g <= groups; ++g)
    thermal = std::max(thermal, s.groupThermalSpeed[g]);
  const double reach = (s.largestStep * std::abs(f.aL) + 8.0 * thermal) / dv;
  const int W = reach < double(intervals) ? int(reach) : intervals;
  double copy[MAX_TABLE_INTERVALS + 1];
  for (int g = 1; g <= groups; ++g) {
    std::memcpy(copy, s.nullCollisionTable[g], sizeof copy);
    for (int j = 1; j <= intervals; ++j) {
      const int from = std::max(1, j - W - 1);
      const int to = std::min(intervals, j + W + 1);
      double m = 0.0;
      for (int jj = from; jj <= to; ++jj)
        m = std::max(m, copy[jj]);
      GroupMajorant(s, g, j) = m;
    }
  }

  // Intervals still without frequency lie beyond the reach of any collision during one
  // largest step: a floor of one event per largest step, shared by the groups, keeps their
  // flights finite (every event there is a null event).
  s.collisionlessIntervals = 0;
  const double floorFrequency = 1.0 / s.largestStep;
  for (int j = 1; j <= intervals; ++j) {
    double m = 0.0;
    for (int g = 1; g <= groups; ++g)
      m += GroupMajorant(s, g, j);
    if (!(m > 0.0)) {
      ++s.collisionlessIntervals;
      for (int g = 1; g <= groups; ++g)
        GroupMajorant(s, g, j) = floorFrequency / double(groups);
    }
  }
  for (int j = 1; j <= intervals; ++j) {
    double m = 0.0;
    for (int g = 1; g <= groups; ++g)
      m += GroupMajorant(s, g, j);
    IntervalMajorant(s, j) = m;
  }
}

void SetInitialTimeConstants(EngineState& s)
{
  const EngineFlags& f = s.flags;
  s.step.timeQuantum = f.acField ? TWO_PI / f.omega : 1.0 / s.totalPeakFrequency;
  s.step.relaxationTime = std::max(100.0 / s.totalPeakFrequency, s.step.timeQuantum);
}

void CreateInitialEnsemble(EngineState& s, RandomState& rng)
{
  const EngineFlags& f = s.flags;
  const int np = f.particleCount;
  const std::int32_t choice = s.conditions.randomGenerator;
  const double kT0 = f.isElectron ? 1.0 : std::max(f.kTgas, 0.1);
  s.initialTemperature = kT0;

  for (int n = np; n >= 1; --n) {
    double r[4];
    for (double& u : r) {
      NextUniform(rng, choice, s.uniformValue);
      u = s.uniformValue;
    }
    const double speed = std::sqrt(-kT0 * std::log(r[0])) * f.speedPerRootEnergy;
    const double angle = TWO_PI * r[1];
    double* w = s.records[n].word;
    w[W_VL] = std::sin(angle) * speed;
    w[W_VT] = std::cos(angle) * speed;
    w[W_VX] = std::sqrt(-std::log(r[2]) * kT0) * f.speedPerRootEnergy * std::sin(TWO_PI * r[3]);
    if (f.acField)
      w[W_PHASE] = (double(n) - 0.5) * PI / double(np);
  }

  for (int n = 1; n <= np; ++n)
    for (int word = 1; word <= STORE_WORDS; ++word)
      StoreWord(s, n, word) = s.records[n].word[word];
  s.electronTemperature = kT0;
}

} // namespace zolt::engine
