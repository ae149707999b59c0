#include "collisions/table_completion.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "numerics/elementary.h"
#include "tables/collision_tables.h"

namespace zolt::collisions {

namespace {

using tables::MAX_TABLE_POINTS;

// Moves points from..n one place up, leaving point `from` to be set by the caller.
void ShiftUp(double* energy, double* cross_section, int from, int n)
{
  std::copy_backward(energy + from, energy + n + 1, energy + n + 2);
  std::copy_backward(cross_section + from, cross_section + n + 1, cross_section + n + 2);
}

} // namespace

bool CompleteCrossSectionTable(std::int32_t collisionIndex)
{
  assert(collisionIndex >= 1 && collisionIndex <= tables::MAX_PROCESSES);
  tables::CollisionRecord& c = tables::collisions[collisionIndex];
  double* E = c.tableEnergy;
  double* S = c.tableCrossSection;
  const double T = c.thresholdEnergy;
  int n = c.tablePointCount;
  const auto fail = [&c] {
    c.tablePointCount = MAX_TABLE_POINTS;
    return false;
  };
  if (n < 1 || n > MAX_TABLE_POINTS)
    return fail();

  // Threshold point, before data that start above a positive threshold. Data whose first
  // point lies at or below 0 eV and whose second, above the threshold, has a cross section get
  // it between the two: the line between them would otherwise rise below the threshold.
  int threshold_point = 0;
  if (T > 0 && E[1] > T)
    threshold_point = 1;
  else if (T > 0 && E[1] <= 0 && n >= 2 && E[2] > T && S[2] > 0)
    threshold_point = 2;
  if (threshold_point > 0) {
    if (n == MAX_TABLE_POINTS)
      return fail();
    ShiftUp(E, S, threshold_point, n);
    E[threshold_point] = T;
    S[threshold_point] = 0.0;
    ++n;
  }
  // Zero-energy point, repeating the first cross section (0 after a threshold point).
  if (E[1] > 0) {
    if (n == MAX_TABLE_POINTS)
      return fail();
    ShiftUp(E, S, 1, n);
    E[1] = 0.0;
    S[1] = S[2];
    ++n;
  }
  // Power-law continuation through the last two points; 1/E when they give no slope.
  double g = -1.0;
  if (n >= 3 && 0 < E[n - 1] && E[n - 1] < E[n] && S[n] > 0 && S[n - 1] > 0)
    g = numerics::Log(S[n] / S[n - 1]) / numerics::Log(E[n] / E[n - 1]);
  if (n >= 3 && n == MAX_TABLE_POINTS)
    return fail();
  while (E[n] < CONTINUATION_END_EV) {
    E[n + 1] = CONTINUATION_FACTOR * E[n];
    S[n + 1] = S[n] * numerics::Pow(E[n + 1] / E[n], g);
    ++n;
    if (n == MAX_TABLE_POINTS)
      return fail();
  }
  c.tablePointCount = n;

  // Zero cross section below the threshold; the last point below it moves onto it. The first
  // point (at 0 eV or below) lies under a positive threshold too: it would otherwise keep the
  // cross section of data written below the threshold, and the process could happen where the
  // energy cannot pay for it. It stays where it is.
  if (T > 0)
    S[1] = 0.0;
  for (int m = 2; m <= n; ++m) {
    if (E[m] > T)
      break;
    if (E[m] == T && S[m] > 0) {
      // A cross section given at the threshold stays: the table steps up there from 0, through
      // the point before it moved onto the threshold, or a zero point put there (unless the
      // table has no room left, when the step becomes a ramp from 0 at the threshold).
      if (T > 0 && E[m - 1] < T) {
        if (m > 2) {
          E[m - 1] = T;
        } else if (n + 1 < MAX_TABLE_POINTS) {
          ShiftUp(E, S, m, n);
          S[m] = 0.0;
          c.tablePointCount = ++n;
        } else {
          S[m] = 0.0;
          continue;
        }
      }
      break;
    }
    S[m] = std::min(S[m], 0.0);
    if (m < n && E[m + 1] > T)
      E[m] = T;
  }
  return true;
}

void BuildRotationalLevels(std::int32_t speciesIndex, std::span<const RotationEntry> entries)
{
  assert(speciesIndex >= 1 && speciesIndex <= tables::MAX_SPECIES);
  if (entries.empty())
    return;
  tables::SpeciesRecord& s = tables::species[speciesIndex];
  std::vector<bool> available(entries.size(), true);
  // Levels are formed until no entry is left (or the list is full), however many processes are
  // loaded: two entries per block can name more levels than there are blocks.
  int k = 0;
  while (k < tables::MAX_ROT_LEVELS) {
    bool any = false;
    double lowest = 0.0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (available[i] && (!any || entries[i].energy < lowest)) {
        lowest = entries[i].energy;
        any = true;
      }
    }
    if (!any || lowest > LEVEL_ENERGY_LIMIT_EV)
      break;
    ++k;
    s.RotationalLevels[k].levelEnergy = lowest;
    const double limit =
      k == 1 ? lowest + FIRST_LEVEL_MERGE_EV
             : lowest + (lowest - s.RotationalLevels[k - 1].levelEnergy) * LEVEL_MERGE_FRACTION;
    bool have_weight = false;
    double weight = 0.0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (available[i] && entries[i].energy <= limit) {
        if (!have_weight || entries[i].weight > weight)
          weight = entries[i].weight;
        have_weight = true;
        available[i] = false;
      }
    }
    s.RotationalLevels[k].levelWeight = weight;
  }
  s.rotLevelCount = k;
}

} // namespace zolt::collisions
