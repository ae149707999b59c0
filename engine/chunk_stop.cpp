/*
 * Keeps a stop flag and a deadline in relaxed atomics, so any thread can request a stop while the
 * step loop polls both. ArmChunkStop sets a new deadline and clears the flag, and ChunkStopDue
 * checks the flag first and the clock only when asked.
 */
#include "engine/chunk_stop.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zolt::engine {

namespace {

using Ticks = SteadyTime::rep;

std::atomic<bool> stopRequested{ false };
//! The deadline as steady-clock ticks since the clock's epoch.
std::atomic<Ticks> deadlineTicks{ SteadyTime::max().time_since_epoch().count() };

} // namespace

void RequestChunkStop()
{
  stopRequested.store(true, std::memory_order_relaxed);
}

bool ChunkStopRequested()
{
  return stopRequested.load(std::memory_order_relaxed);
}

void ArmChunkStop(SteadyTime deadline)
{
  deadlineTicks.store(deadline.time_since_epoch().count(), std::memory_order_relaxed);
  // Any request made before arming is dropped here.
  stopRequested.store(false, std::memory_order_relaxed);
}

SteadyTime DeadlineAfterSeconds(double seconds)
{
  const SteadyTime now = std::chrono::steady_clock::now();
  const double left = std::chrono::duration<double>(SteadyTime::max() - now).count();
  // The negated test also sends infinity to max; a negative count becomes now through max(seconds,
  // 0).
  if (std::isnan(seconds) || !(seconds < left))
    return SteadyTime::max();
  return now + std::chrono::duration_cast<SteadyTime::duration>(
                 std::chrono::duration<double>(std::max(seconds, 0.0)));
}

bool ChunkStopDue(bool readClock)
{
  if (stopRequested.load(std::memory_order_relaxed))
    return true;
  if (!readClock)
    return false;
  const Ticks deadline = deadlineTicks.load(std::memory_order_relaxed);
  // The max tick count means no deadline, so the clock is never compared against it.
  return deadline != SteadyTime::max().time_since_epoch().count() &&
         std::chrono::steady_clock::now().time_since_epoch().count() >= deadline;
}

} // namespace zolt::engine
