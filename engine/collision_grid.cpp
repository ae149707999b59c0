#include "engine/collision_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "numerics/elementary.h"

namespace zolt::engine {

namespace {

// exp(-E / kT). At kT = 0 the limit is taken (1 for E = 0, else 0), so a level at 0 eV never
// gives 0 / 0.
double BoltzmannFactor(double energy, double kT)
{
  if (kT > 0.0)
    return numerics::Exp(energy / (-kT));
  return energy > 0.0 ? 0.0 : 1.0;
}

int PointCount(const tables::CollisionRecord& c)
{
  return std::clamp(c.tablePointCount, 0, tables::MAX_TABLE_POINTS);
}

double SpeciesFraction(const EngineState& s, const LoadedGas& gas, std::int32_t species)
{
  if (species < 1 || species > gas.speciesCount)
    return FRACTION_FLOOR;
  return s.flags.runMoleFractions[species];
}

// Linear interpolation weight of point u - 1 at energy x + shift between table points u - 1
// and u: max((E(u) - x - shift) / (E(u) - E(u-1)), 0), the shift (a reverse process's
// threshold) subtracted last. Two points at one energy (a step in the table) give the value
// on the side of x + shift instead of 0 / 0.
double LowerWeight(const tables::CollisionRecord& c, int u, double x, double shift)
{
  const double above = c.tableEnergy[u] - x - shift;
  const double width = c.tableEnergy[u] - c.tableEnergy[u - 1];
  if (width > 0.0)
    return std::max(above / width, 0.0);
  return above > 0.0 ? 1.0 : 0.0;
}

// Energy at which the grid takes point j of a table: its own, but the upper point of a step
// (a point at the energy of the point before it) lies a step width above it, so that the grid
// holds the step's lower value at its energy and its upper value just above, and the
// interpolation between grid points spreads the step neither below its energy nor over the
// next grid interval.
double GridEnergy(const tables::CollisionRecord& c, int j)
{
  const double e = c.tableEnergy[j];
  if (j > 1 && e == c.tableEnergy[j - 1])
    return e + std::max(STEP_WIDTH_SHARE * std::abs(e), STEP_WIDTH_MIN_EV);
  return e;
}

// Cross section of process c at energy x + shift with the table cursor at u (u >= 2).
double Interpolate(const tables::CollisionRecord& c, int u, double x, double shift = 0.0)
{
  const double t = LowerWeight(c, u, x, shift);
  return c.tableCrossSection[u - 1] * t + (1.0 - t) * c.tableCrossSection[u];
}

void SiftDown(double* a, int top, int last)
{
  const double v = a[top];
  int j = top;
  while (2 * j <= last) {
    int child = 2 * j;
    if (child < last && a[child] < a[child + 1])
      ++child;
    if (!(v < a[child]))
      break;
    a[j] = a[child];
    j = child;
  }
  a[j] = v;
}

} // namespace

void HeapSort(double* a, int n)
{
  if (n < 2)
    return;
  for (int i = n / 2; i >= 1; --i)
    SiftDown(a, i, n);
  for (int last = n; last > 1; --last) {
    std::swap(a[1], a[last]);
    SiftDown(a, 1, last - 1);
  }
}

void ComputeStateWeights(EngineState& s, const LoadedGas& gas)
{
  const EngineFlags& f = s.flags;
  const int np = gas.collisionCount;
  for (int k = 1; k <= np; ++k) {
    const tables::CollisionRecord& c = gas.collisions[k];
    s.lowerStateWeight[k] = 1.0;
    s.upperStateWeight[k] = 0.0;
    if (c.lowerLevelEnergy > 0.0)
      s.lowerStateWeight[k] = 0.0;
    if (c.collisionKind == tables::KIND_DEEXCITATION) {
      s.lowerStateWeight[k] = 0.0;
      s.upperStateWeight[k] = 1.0;
    }
  }

  for (int sp = 0; sp <= tables::MAX_SPECIES; ++sp)
    s.partitionFunction[sp] = 0.0;
  if (f.superelastics) {
    // Excitation: two-level Boltzmann populations at the excitation temperature. A negative
    // upper weight flags an explicitly loaded reverse (a de-excitation of the upper level's
    // species): the populations are then those of the two species' mole fractions, so the
    // excitation keeps the ground-state weight 1 and no computed reverse.
    for (int k = 1; k <= np; ++k) {
      const tables::CollisionRecord& c = gas.collisions[k];
      if (c.collisionKind != tables::KIND_EXCITATION || c.upperStatWeight < 0.0)
        continue;
      const double x =
        (c.upperStatWeight / c.lowerStatWeight) * BoltzmannFactor(c.upperLevelEnergy, f.kTexc);
      s.lowerStateWeight[k] = 1.0 / (1.0 + x);
      s.upperStateWeight[k] = x / (1.0 + x);
    }

    bool anyLevels = false;
    for (int sp = 1; sp <= gas.speciesCount; ++sp)
      anyLevels = anyLevels || gas.species[sp].rotLevelCount > 0;
    if (anyLevels) {
      const double kTrot = std::max(f.kTgas, f.kTexc);
      for (int sp = 1; sp <= gas.speciesCount; ++sp) {
        const tables::SpeciesRecord& r = gas.species[sp];
        const int levels = std::clamp(r.rotLevelCount, 0, tables::MAX_ROT_LEVELS);
        double z = 0.0;
        for (int j = 1; j <= levels; ++j)
          z += r.RotationalLevels[j].levelWeight *
               BoltzmannFactor(r.RotationalLevels[j].levelEnergy, kTrot);
        s.partitionFunction[sp] = z;
      }
      for (int k = 1; k <= np; ++k) {
        const tables::CollisionRecord& c = gas.collisions[k];
        const int sp = c.collisionSpecies;
        if (c.collisionKind != tables::KIND_ROTATION || sp < 1 || sp > gas.speciesCount)
          continue;
        // A species with rotations but no levels has no partition function: its rotations
        // keep the plain weights rather than dividing by 0.
        const double z = s.partitionFunction[sp];
        if (!(z > 0.0))
          continue;
        s.lowerStateWeight[k] = BoltzmannFactor(c.lowerLevelEnergy, kTrot) * c.lowerStatWeight / z;
        s.upperStateWeight[k] = BoltzmannFactor(c.upperLevelEnergy, kTrot) * c.upperStatWeight / z;
      }
    }
  }

  for (int k = 1; k <= np; ++k) {
    const double fraction = SpeciesFraction(s, gas, gas.collisions[k].collisionSpecies);
    s.lowerStateWeight[k] = s.lowerStateWeight[k] * fraction;
    s.upperStateWeight[k] = std::max(s.upperStateWeight[k] * fraction, 0.0);
  }
}

void BuildTargetGroups(EngineState& s, LoadedGas& gas)
{
  const EngineFlags& f = s.flags;
  const int np = gas.collisionCount;
  for (int sp = 0; sp <= tables::MAX_SPECIES; ++sp)
    s.speciesLastProcess[sp] = 0;
  for (int k = 1; k <= np; ++k) {
    const int sp = gas.collisions[k].collisionSpecies;
    if (sp >= 1 && sp <= gas.speciesCount)
      s.speciesLastProcess[sp] = std::max(s.speciesLastProcess[sp], k);
  }

  s.targetGroupCount = 0;
  for (int g = 0; g <= MAX_GROUPS; ++g) {
    s.groupMassRatio[g] = 0.0;
    s.groupLastProcess[g] = 0;
    s.groupThermalSpeed[g] = 0.0;
  }
  for (int k = 0; k <= tables::MAX_PROCESSES; ++k)
    s.analyticFrequencyCap[k] = 0.0;
  const bool ions = gas.particleMass > tables::ELECTRON_MASS_LIMIT_KG;

  for (int sp = 1; sp <= gas.speciesCount; ++sp) {
    double r = -std::numeric_limits<double>::max();
    for (int k = 1; k <= np; ++k)
      if (gas.collisions[k].collisionSpecies == sp)
        r = std::max(r, gas.collisions[k].massRatio);
    if (ions)
      r = gas.species[sp].speciesMassRatio;
    if (r > 0.0 || sp == 1) {
      // The first species always opens a group; without any mass information (no process, a
      // negative ratio) its targets are taken at rest.
      r = std::max(r, 0.0);
      ++s.targetGroupCount;
      s.groupMassRatio[s.targetGroupCount] = r;
      gas.species[sp].speciesMassRatio = r;
    }
    const int g = s.targetGroupCount;
    // A species without processes must not pull the group's range back below the processes
    // of the species before it.
    s.groupLastProcess[g] = std::max(s.groupLastProcess[g], s.speciesLastProcess[sp]);
    const double groupR = s.groupMassRatio[g];
    for (int k = 1; k <= np; ++k)
      if (gas.collisions[k].collisionSpecies == sp)
        s.analyticFrequencyCap[k] = gas.collisions[k].analyticCoefficients[2] *
                                    std::sqrt(1.0 + groupR) * f.speedPerRootEnergy * N_REF;
  }
  for (int g = 1; g <= s.targetGroupCount; ++g)
    s.groupThermalSpeed[g] = std::sqrt(s.groupMassRatio[g] * f.kTgas) * f.speedPerRootEnergy;

  s.analyticProcesses = 0;
  for (int k = 1; k <= np; ++k)
    if (gas.collisions[k].analyticFlag != 0)
      s.analyticProcesses = 1;
}

void BuildEnergyGrid(EngineState& s, const LoadedGas& gas)
{
  const EngineFlags& f = s.flags;
  const int np = gas.collisionCount;
  const bool reverse = f.superelastics;

  // Release the previous run's grid and tables.
  s.mergedEnergyGrid = std::vector<double>();
  s.nSigmaTable = std::vector<double>();
  s.nSigmaReverseTable = std::vector<double>();
  s.gridPointCount = 0;
  s.distinctEnergyCount = 0;
  s.nSigmaStride = np;

  // Gather every table energy, and with superelastics every energy shifted down by the
  // threshold, all within 0..1e4 eV.
  std::int64_t total = 0;
  for (int k = 1; k <= np; ++k) {
    const tables::CollisionRecord& c = gas.collisions[k];
    total += PointCount(c);
    if (reverse && tables::IsLevelTransition(c.collisionKind))
      total += PointCount(c);
  }
  s.tablePointTotal = std::int32_t(total);
  s.mergedEnergyGrid.assign(std::size_t(total) + 1, 0.0);
  double* grid = s.mergedEnergyGrid.data(); // 1-based
  int n = 0;
  for (int k = 1; k <= np; ++k) {
    const tables::CollisionRecord& c = gas.collisions[k];
    for (int j = 1; j <= PointCount(c); ++j)
      grid[++n] = std::min(GridEnergy(c, j), ENERGY_CAP_EV);
    if (reverse && tables::IsLevelTransition(c.collisionKind))
      for (int j = 1; j <= PointCount(c); ++j)
        grid[++n] = std::min(std::max(GridEnergy(c, j) - c.thresholdEnergy, 0.0), ENERGY_CAP_EV);
  }
  HeapSort(grid, n);

  int distinct = n > 0 ? 1 : 0;
  for (int j = 2; j <= n; ++j)
    if (grid[j] - grid[j - 1] > GRID_MERGE_EV)
      ++distinct;
  s.distinctEnergyCount = distinct;
  s.nSigmaTable.assign(std::size_t(distinct) * std::size_t(np), 0.0);
  if (reverse)
    s.nSigmaReverseTable.assign(std::size_t(distinct) * std::size_t(np), 0.0);
  if (distinct == 0)
    return;

  // Merge walk: one cursor per process table (and one per reverse table) advances at most one
  // point per pass; each pass writes the next grid energy and the row of N x sigma there.
  std::vector<int> cursor(std::size_t(np) + 1, 1);
  std::vector<int> reverseCursor(std::size_t(np) + 1, 1);
  if (reverse)
    for (int k = 1; k <= np; ++k) {
      const tables::CollisionRecord& c = gas.collisions[k];
      if (!tables::IsLevelTransition(c.collisionKind))
        continue;
      int j = 1;
      while (j <= PointCount(c) && c.tableEnergy[j] < c.thresholdEnergy)
        ++j;
      reverseCursor[k] = j;
    }

  // Each pass writes a point or lets a lagging cursor catch up; the limit only guards
  // against a table that breaks that rule.
  const std::int64_t passLimit = 2 * (total + distinct) + 16;
  double previous = -1.0;
  int written = 0;
  for (std::int64_t pass = 0;; ++pass) {
    if (pass > passLimit) {
      ++s.mergeWalkOverruns;
      s.gridPointCount = written;
      break;
    }
    int i = written + 1;
    const double probe = previous + GRID_MERGE_EV;
    if (probe > ENERGY_CAP_EV) {
      s.gridPointCount = written;
      break;
    }
    double next = 1e10;
    for (int k = 1; k <= np; ++k) {
      const tables::CollisionRecord& c = gas.collisions[k];
      int& u = cursor[k];
      if (u < PointCount(c)) {
        if (probe >= GridEnergy(c, u))
          ++u;
        next = std::min(next, GridEnergy(c, u));
      }
    }
    if (reverse)
      for (int k = 1; k <= np; ++k) {
        const tables::CollisionRecord& c = gas.collisions[k];
        if (!tables::IsLevelTransition(c.collisionKind))
          continue;
        int& u = reverseCursor[k];
        if (u < PointCount(c)) {
          if (probe >= GridEnergy(c, u) - c.thresholdEnergy)
            ++u;
          next = std::min(next, GridEnergy(c, u) - c.thresholdEnergy);
        }
      }
    double energy = std::min(next, ENERGY_CAP_EV);
    if (i > 1 && probe > energy) {
      // A cursor lags behind an energy already passed: recompute the last point.
      i = written;
      energy = previous;
    }

    grid[i] = energy;
    for (int k = 1; k <= np; ++k) {
      const tables::CollisionRecord& c = gas.collisions[k];
      const int count = PointCount(c);
      double value = 0.0;
      if (count >= 2) {
        const int u = std::min(std::max(cursor[k], 2), count);
        value = Interpolate(c, u, energy) * N_REF;
        if (f.elasticModel == 3 && c.collisionKind == tables::KIND_BACKSCATTERING)
          value = 2.0 * value;
      }
      NSigma(s, i, k) = value;
    }
    if (reverse)
      for (int k = 1; k <= np; ++k) {
        const tables::CollisionRecord& c = gas.collisions[k];
        const int count = PointCount(c);
        if (!tables::IsLevelTransition(c.collisionKind))
          continue;
        double value = 0.0;
        // A zero upper weight has no detailed-balance reverse: 0 rather than infinity.
        if (count >= 2 && c.upperStatWeight != 0.0) {
          const int u = std::min(std::max(reverseCursor[k], 2), count);
          const double sigma = Interpolate(c, u, energy, c.thresholdEnergy);
          value = c.lowerStatWeight * N_REF * sigma / std::abs(c.upperStatWeight);
        }
        NSigmaReverse(s, i, k) = value;
      }

    bool allDone = true;
    for (int k = 1; k <= np && allDone; ++k)
      allDone = cursor[k] >= PointCount(gas.collisions[k]);
    if (allDone || i >= distinct) {
      s.gridPointCount = i;
      break;
    }
    written = i;
    previous = energy;
  }
}

void ReduceEffectiveToElastic(EngineState& s, const LoadedGas& gas)
{
  const int np = gas.collisionCount;
  for (int k = 1; k <= np; ++k) {
    const tables::CollisionRecord& c = gas.collisions[k];
    const int sp = c.collisionSpecies;
    if (c.collisionKind != tables::KIND_ELASTIC || sp < 1 || sp > gas.speciesCount ||
        gas.species[sp].speciesMomentumFlag != 1)
      continue;
    for (int j = 1; j <= np; ++j) {
      if (j == k || gas.collisions[j].collisionSpecies != sp ||
          gas.collisions[j].collisionKind == tables::KIND_ELASTIC)
        continue;
      for (int i = 1; i <= s.gridPointCount; ++i)
        NSigma(s, i, k) = std::max(NSigma(s, i, k) - NSigma(s, i, j), 0.0);
    }
  }
}

void FindActiveProcesses(EngineState& s)
{
  const int points = s.gridPointCount;
  const int np = s.nSigmaStride;
  s.activeProcessRange.clear();
  // No grid interval, or a table without every row: no ranges (and no row read).
  if (points < 2 || s.nSigmaTable.size() < std::size_t(points) * std::size_t(np))
    return;
  s.activeProcessRange.resize(std::size_t(points - 1) * 2);
  // Row i's lowest and highest non-zero process, then the union of two neighbouring rows.
  auto rowRange = [&](int i) {
    int lowest = np + 1;
    int highest = 0;
    for (int k = 1; k <= np; ++k)
      if (NSigma(s, i, k) != 0.0) {
        lowest = std::min(lowest, k);
        highest = k;
      }
    return std::pair<int, int>(lowest, highest);
  };
  std::pair<int, int> lower = rowRange(1);
  for (int i = 1; i < points; ++i) {
    const std::pair<int, int> upper = rowRange(i + 1);
    s.activeProcessRange[2 * std::size_t(i - 1)] = std::min(lower.first, upper.first);
    s.activeProcessRange[2 * std::size_t(i - 1) + 1] = std::max(lower.second, upper.second);
    lower = upper;
  }
}

void SetUpCollisionTables(EngineState& s, LoadedGas& gas)
{
  ComputeStateWeights(s, gas);
  BuildTargetGroups(s, gas);
  BuildEnergyGrid(s, gas);
  ReduceEffectiveToElastic(s, gas);
  FindActiveProcesses(s);
}

} // namespace zolt::engine
