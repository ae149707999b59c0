#include "engine/majorants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/collision_events.h"
#include "numerics/elementary.h"

namespace zolt::engine {

namespace {

//! The processes first..last of one target group with mass ratio R.
struct GroupRange
{
  int first;
  int last;
  double R;
};

//! The energies low..high [eV] between two neighbouring grid energies (from 0 eV below the
//! first), where N sigma is linear between the grid points i0 and i1 (extrapolated beyond
//! them as the collision step does).
struct GridSegment
{
  int i0;
  int i1;
  double low;
  double high;
};

//! sigma(E) sqrt(E) of an analytic process: min(A E^(B + 1/2), C) from its threshold on, 0
//! below it. At E = 0 a negative power gives no number: the cap C is the limit there, as in
//! the collision step.
double AnalyticSigmaRootE(const tables::CollisionRecord& c, double E)
{
  if (E < c.thresholdEnergy)
    return 0.0;
  const double A = c.analyticCoefficients[0];
  const double B = c.analyticCoefficients[1];
  const double C = c.analyticCoefficients[2];
  const double x = numerics::Pow(E, B + 0.5) * A;
  return x < C ? x : C;
}

//! Largest sigma(E) sqrt(E) of an analytic process over Elo..Ehi: a power law, so at one of
//! the ends of the part at or above the threshold.
double AnalyticSigmaRootEBound(const tables::CollisionRecord& c, double Elo, double Ehi)
{
  if (Ehi < c.thresholdEnergy)
    return 0.0;
  return std::max(AnalyticSigmaRootE(c, std::max(Elo, c.thresholdEnergy)),
                  AnalyticSigmaRootE(c, Ehi));
}

//! Whether the screened-Coulomb ratio multiplies the frequency of process k: the collision
//! step applies it to the elastic processes only.
bool CarriesCoulombRatio(const EngineState& s, const LoadedGas& gas, int k)
{
  return s.flags.elasticModel == 2 && gas.collisions[k].collisionKind == tables::KIND_ELASTIC;
}

//! Collision frequency of a group at a grid energy E (grid point i) as the majorant takes it:
//! state weights, analytic forms, the Coulomb correction of the elastic processes and the
//! reverse frequencies with their energy factor; without the peak factor.
double GridPointFrequency(const EngineState& s,
                          const LoadedGas& gas,
                          const GroupRange& group,
                          int i,
                          double E,
                          double x)
{
  const EngineFlags& f = s.flags;
  const double R = group.R;
  const double v = std::sqrt((R + 1.0) * E) * f.speedPerRootEnergy;
  // The sums of the processes with and without the screened-Coulomb ratio.
  double screened = 0.0;
  double plain = 0.0;
  for (int k = group.first; k <= group.last; ++k)
    (CarriesCoulombRatio(s, gas, k) ? screened : plain) +=
      s.lowerStateWeight[k] * v * NSigma(s, i, k);
  if (s.analyticProcesses != 0)
    for (int k = group.first; k <= group.last; ++k) {
      const tables::CollisionRecord& c = gas.collisions[k];
      if (c.analyticFlag == 0)
        continue;
      (CarriesCoulombRatio(s, gas, k) ? screened : plain) +=
        std::sqrt(R + 1.0) * f.speedPerRootEnergy * N_REF * s.lowerStateWeight[k] *
        AnalyticSigmaRootE(c, E);
    }
  double nu = plain;
  if (f.elasticModel == 2)
    nu = screened * 0.5 / CoulombDenominator(x) + plain;
  if (f.superelastics)
    for (int k = group.first; k <= group.last; ++k) {
      const tables::CollisionRecord& c = gas.collisions[k];
      if (s.upperStateWeight[k] > 0.0 && tables::IsLevelTransition(c.collisionKind))
        nu += s.upperStateWeight[k] * v * NSigmaReverse(s, i, k) * (c.thresholdEnergy / E + 1.0);
    }
  return nu;
}

//! Upper bound of a group's collision frequency over the energies Elo..Ehi (Elo >= 0) within
//! one grid segment.
//
// Each part is bounded by its own shape: v x (linear N sigma) by the peak factor of the
// sub-segment times the larger end value (from 0 eV, where that factor has no bound, by the
// speed at Ehi times the larger end value); the analytic power laws and the Coulomb factor are
// monotonic in the energy; (E + T) / sqrt(E) of the reverse frequencies falls to its least
// value at E = T and rises beyond. Towards 0 eV a reverse frequency stays bounded only on a
// reverse cross section that starts from 0 there; any other grows as 1 / sqrt(E), which no
// majorant bounds: from 0 eV the result is then infinite, or with `unboundedAtGridValue` that
// frequency is taken at the segment's upper grid energy (as the frequencies at the grid points
// take it), and its events above the majorant are counted.
double SegmentBound(const EngineState& s,
                    const LoadedGas& gas,
                    const GroupRange& group,
                    const GridSegment& segment,
                    double Elo,
                    double Ehi,
                    bool unboundedAtGridValue = false)
{
  if (!(Elo >= 0.0) || !(Ehi > 0.0) || !(Ehi >= Elo))
    return std::numeric_limits<double>::infinity();
  const int i0 = segment.i0;
  const int i1 = segment.i1;
  const bool fromZero = Elo == 0.0;
  const EngineFlags& f = s.flags;
  const double* grid = s.mergedEnergyGrid.data();
  const double span = grid[i1] - grid[i0];
  const double tLo = i1 != i0 && span > 0.0 ? (Elo - grid[i0]) / span : 0.0;
  const double tHi = i1 != i0 && span > 0.0 ? (Ehi - grid[i0]) / span : 0.0;
  const double rootR1 = std::sqrt(group.R + 1.0) * f.speedPerRootEnergy;
  const double rootLo = std::sqrt(Elo);
  const double rootHi = std::sqrt(Ehi);

  // The processes with the screened-Coulomb ratio [0] and without it [1], bounded apart.
  double tabLo[2] = { 0.0, 0.0 };
  double tabHi[2] = { 0.0, 0.0 };
  for (int k = group.first; k <= group.last; ++k) {
    const double a = NSigma(s, i0, k);
    const double b = NSigma(s, i1, k);
    const double w = std::abs(s.lowerStateWeight[k]);
    const int part = CarriesCoulombRatio(s, gas, k) ? 0 : 1;
    tabLo[part] += w * std::abs((1.0 - tLo) * a + tLo * b);
    tabHi[part] += w * std::abs((1.0 - tHi) * a + tHi * b);
  }
  double bound[2];
  if (fromZero) {
    for (int part = 0; part < 2; ++part)
      bound[part] = rootHi * std::max(tabLo[part], tabHi[part]) * rootR1;
  } else {
    const double peakFactor = PeakFactor(Elo, Ehi);
    for (int part = 0; part < 2; ++part)
      bound[part] = peakFactor * std::max(rootLo * tabLo[part], rootHi * tabHi[part]) * rootR1;
  }

  if (s.analyticProcesses != 0)
    for (int k = group.first; k <= group.last; ++k) {
      const tables::CollisionRecord& c = gas.collisions[k];
      if (c.analyticFlag == 0)
        continue;
      bound[CarriesCoulombRatio(s, gas, k) ? 0 : 1] +=
        rootR1 * N_REF * std::abs(s.lowerStateWeight[k]) * AnalyticSigmaRootEBound(c, Elo, Ehi);
    }
  if (f.elasticModel == 2) {
    const double screening = s.conditions.screeningEnergy;
    bound[0] *= std::max(CoulombCrossSectionRatio(ScreeningParameter(screening, Elo)),
                         CoulombCrossSectionRatio(ScreeningParameter(screening, Ehi)));
  }
  // Without the elastic model 2 every process is in part [1].
  double total = f.elasticModel == 2 ? bound[0] + bound[1] : bound[1];
  if (f.superelastics && !s.nSigmaReverseTable.empty())
    for (int k = group.first; k <= group.last; ++k) {
      const tables::CollisionRecord& c = gas.collisions[k];
      if (!(s.upperStateWeight[k] > 0.0) || !tables::IsLevelTransition(c.collisionKind))
        continue;
      const double a = NSigmaReverse(s, i0, k);
      const double b = NSigmaReverse(s, i1, k);
      const double T = c.thresholdEnergy;
      double sigma =
        std::max(std::abs((1.0 - tLo) * a + tLo * b), std::abs((1.0 - tHi) * a + tHi * b));
      double energyFactor;
      const bool unbounded =
        T > 0.0 && segment.low == 0.0 && span > 0.0 && (grid[i1] * a - grid[i0] * b) / span != 0.0;
      if (unbounded && fromZero && !unboundedAtGridValue)
        return std::numeric_limits<double>::infinity();
      if (unbounded && unboundedAtGridValue) {
        const double top = segment.high;
        const double t = (top - grid[i0]) / span;
        sigma = std::abs((1.0 - t) * a + t * b);
        energyFactor = (top + T) / std::sqrt(top);
      } else if (fromZero) {
        // From 0 at 0 eV: (E + T) sqrt(E) times the slope, largest at Ehi.
        energyFactor = (Ehi + T) / rootHi;
      } else {
        energyFactor = std::max((Elo + T) / rootLo, (Ehi + T) / rootHi);
      }
      total += s.upperStateWeight[k] * rootR1 * energyFactor * sigma;
    }
  return total;
}

//! A piece of a grid segment with the bound of the frequency over it.
struct SegmentPiece
{
  double lo;
  double hi;
  double bound;
};

//! The piece with the largest bound on top of a heap.
bool LowerBound(const SegmentPiece& a, const SegmentPiece& b)
{
  return a.bound < b.bound;
}

//! Bound of a group's collision frequency over Elo..Ehi (one grid interval, as SegmentBound)
//! that keeps `cap` wherever pieces of the part show the frequency at or below it. The cap,
//! from the frequencies at the grid points, holds where the frequency peaks at a segment's end,
//! but not where it peaks inside (a cross section falling from 0 eV, an analytic threshold,
//! parts of the sum peaking at different ends).
//
// Branch and bound, largest bound first: the piece with the largest SegmentBound is halved
// until that bound lies at or below the level sought; the frequency at each midpoint is a value
// the frequency reaches. Once such a value is above the cap, the cap no longer holds and the
// level sought becomes that value with a small margin. When the pieces are spent, the largest
// bound left is the result. `heap` is work space.
double RefinedSegmentBound(const EngineState& s,
                           const LoadedGas& gas,
                           const GroupRange& group,
                           const GridSegment& segment,
                           double Elo,
                           double Ehi,
                           double cap,
                           std::vector<SegmentPiece>& heap)
{
  constexpr int MAX_PIECES = 4096;
  // A cap exceeded by less than this share is kept: below the rounding of the event's
  // frequency compared with the majorant.
  constexpr double CAP_TOLERANCE = 1e-12;
  // An interior peak is bounded to within this share of its value.
  constexpr double PEAK_TOLERANCE = 1e-6;

  const double accepted = cap * (1.0 + CAP_TOLERANCE);
  double reached = 0.0; // the largest frequency found at a midpoint
  heap.clear();
  heap.push_back({ Elo, Ehi, SegmentBound(s, gas, group, segment, Elo, Ehi, true) });
  for (int pieces = 1; !heap.empty();) {
    const double level = reached > accepted ? reached * (1.0 + PEAK_TOLERANCE) : accepted;
    std::pop_heap(heap.begin(), heap.end(), LowerBound);
    const SegmentPiece p = heap.back();
    heap.pop_back();
    if (p.bound <= level)
      break;
    const double mid = 0.5 * (p.lo + p.hi);
    if (!(mid > p.lo) || !(mid < p.hi) || pieces >= MAX_PIECES) {
      // No finer pieces: the largest bound left stands (a non-number only from a degenerate
      // piece, left to the cap).
      if (std::isfinite(p.bound))
        return std::max(p.bound, level);
      continue;
    }
    reached = std::max(reached, SegmentBound(s, gas, group, segment, mid, mid, true));
    heap.push_back({ p.lo, mid, SegmentBound(s, gas, group, segment, p.lo, mid, true) });
    std::push_heap(heap.begin(), heap.end(), LowerBound);
    heap.push_back({ mid, p.hi, SegmentBound(s, gas, group, segment, mid, p.hi, true) });
    std::push_heap(heap.begin(), heap.end(), LowerBound);
    pieces += 2;
  }
  return reached > accepted ? reached * (1.0 + PEAK_TOLERANCE) : cap;
}

} // namespace

double PeakFactor(double energy, double nextEnergy)
{
  const double r = std::sqrt(energy / nextEnergy);
  const double s = 1.0 + r + r * r;
  return std::sqrt(s) * s / (r + r * r) / PEAK_FACTOR_DIVISOR;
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
  // interval of its speed; every interval the grid segment below it crosses gets a bound of
  // the frequency over its own part of the segment.
  double peakFactor = 1.0;
  const double* grid = s.mergedEnergyGrid.data();
  const int points = s.gridPointCount;
  double previousRaw[MAX_GROUPS + 1] = {};
  std::vector<SegmentPiece> pieceHeap;
  for (int i = 1; i <= points; ++i) {
    const double E = grid[i];
    if (!(E > 0.0))
      continue;
    if (i < points)
      peakFactor = PeakFactor(E, grid[i + 1]);
    // The segment from the grid energy below (0 at the first point) and the two grid points
    // its N sigma is interpolated from (below the grid the collision step extrapolates from
    // the first two points).
    const double below = i > 1 ? grid[i - 1] : 0.0;
    const GridSegment segment{ i > 1 ? i - 1 : 1, i > 1 ? i : std::min(2, points), below, E };
    const double segmentFactor =
      below > 0.0 ? PeakFactor(below, E) : std::numeric_limits<double>::infinity();
    const double x = ScreeningParameter(s.conditions.screeningEnergy, E);
    int first = 1;
    for (int g = 1; g <= groups; ++g) {
      const GroupRange group{ first, s.groupLastProcess[g], s.groupMassRatio[g] };
      first = group.last + 1;
      const double R = group.R;
      const double rootR1 = std::sqrt(R + 1.0) * f.speedPerRootEnergy;
      const double v = std::sqrt((R + 1.0) * E) * f.speedPerRootEnergy;
      const double raw = GridPointFrequency(s, gas, group, i, E, x);
      const double nu = raw * peakFactor;
      s.groupPeakFrequency[g] = std::max(s.groupPeakFrequency[g], nu);

      const double position = v / dv;
      const int j =
        position < double(intervals) ? std::min(int(position) + 1, intervals) : intervals;
      // The grid point's own frequency; the lift of the segment above it lands in the
      // intervals that segment crosses, bounded there (below), not here, where a sparse grid
      // would spread a far point's peak over the whole neighbourhood.
      GroupMajorant(s, g, j) = std::max(GroupMajorant(s, g, j), raw);

      // The larger of the two lifted end values, raised where needed to the peak factor of
      // the whole segment times the larger unlifted end value (a bound of v x linear N sigma
      // over the segment), caps the bound of each crossed interval. Only the interval at 0
      // speed, where no bound exists for reverse frequencies, takes the cap itself.
      double cap = std::max(previousFrequency[g], nu);
      if (below > 0.0)
        cap = std::max(cap, segmentFactor * std::max(previousRaw[g], raw));
      for (int jj = previousInterval[g]; jj <= j; ++jj) {
        // Energies of the interval's edge speeds (the last interval has no upper edge).
        const double rootLow = double(jj - 1) * dv / rootR1;
        const double lo = std::max(rootLow * rootLow, below);
        double hi = E;
        if (jj < intervals) {
          const double rootHigh = double(jj) * dv / rootR1;
          hi = std::min(rootHigh * rootHigh, E);
        }
        if (hi < lo)
          hi = lo;
        // The part's own bound where it lies below the cap; otherwise the cap, unless pieces
        // of the part show the frequency above it (then their bound). From 0 eV the part has
        // no bound of its own (towards 0 eV a reverse frequency may have none at all).
        const double bound = lo > 0.0 ? SegmentBound(s, gas, group, segment, lo, hi)
                                      : std::numeric_limits<double>::infinity();
        const double value =
          bound > cap ? RefinedSegmentBound(s, gas, group, segment, lo, hi, cap, pieceHeap) : bound;
        GroupMajorant(s, g, jj) = std::max(GroupMajorant(s, g, jj), value);
      }
      previousInterval[g] = j;
      previousFrequency[g] = nu;
      previousRaw[g] = raw;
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
  // acceleration plus eight thermal speeds of the fastest targets. The magnetic force turns
  // the velocity without changing the speed, so the speed changes at most by the whole
  // acceleration, a component along B (aT of the second alignment) included.
  double thermal = 0.0;
  for (int g = 1; g <= groups; ++g)
    thermal = std::max(thermal, s.groupThermalSpeed[g]);
  const double acceleration = f.aT != 0.0 ? std::sqrt(f.aL * f.aL + f.aT * f.aT) : std::abs(f.aL);
  const double reach = (s.largestStep * acceleration + 8.0 * thermal) / dv;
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
  const double collisionTime = 1.0 / s.totalPeakFrequency;
  double quantum = collisionTime;
  if (f.acField) {
    // Whole field periods, so that the sampling windows span whole periods. A field faster
    // than the collisions takes as many periods as make a collision time: one period would
    // hold tau, at most 10001 quanta, far below any collision time until the quantum had
    // grown, and the swarm would count as relaxed after a few collisions.
    quantum = TWO_PI / f.omega;
    while (quantum > 0.0 && quantum < collisionTime)
      quantum *= 2.0;
  }
  s.step.timeQuantum = quantum;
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
    const double speed = std::sqrt(-kT0 * numerics::Log(r[0])) * f.speedPerRootEnergy;
    const double angle = TWO_PI * r[1];
    double* w = s.records[n].word;
    w[W_VL] = numerics::Sin(angle) * speed;
    w[W_VT] = numerics::Cos(angle) * speed;
    w[W_VX] =
      std::sqrt(-numerics::Log(r[2]) * kT0) * f.speedPerRootEnergy * numerics::Sin(TWO_PI * r[3]);
    if (f.acField)
      w[W_PHASE] = (double(n) - 0.5) * PI / double(np);
  }

  for (int n = 1; n <= np; ++n)
    for (int word = 1; word <= STORE_WORDS; ++word)
      StoreWord(s, n, word) = s.records[n].word[word];
  s.electronTemperature = kT0;
}

} // namespace zolt::engine
