//! \file Ending a chunk before its last time step: a stop request, which another thread may
//! make while the chunk runs, and a deadline on the steady clock. The step loop looks at both
//! between time steps and within a long particle step, and at the request also after every
//! particle; a chunk that ends early stores the results of what it simulated, as every chunk
//! does at its end (a time step cut short has no per-step update). Reading them changes no
//! result.
#ifndef ZOLT_ENGINE_CHUNK_STOP_H
#define ZOLT_ENGINE_CHUNK_STOP_H

#include <chrono>

namespace zolt::engine {

// ---- Types -------------------------------------------------------------------------------

using SteadyTime = std::chrono::steady_clock::time_point;

// ---- Functions ---------------------------------------------------------------------------

//! Asks the chunk that runs (or, when none runs, the next one) to end after the particle it
//! is moving. Any thread may call it.
void RequestChunkStop();

//! Whether a stop has been requested since the last ArmChunkStop.
bool ChunkStopRequested();

//! Clears the stop request and sets the deadline of the chunks that follow: each ends after
//! the time step during which the deadline passes (SteadyTime::max(): no deadline).
void ArmChunkStop(SteadyTime deadline = SteadyTime::max());

//! The steady-clock time `seconds` [s] from now; SteadyTime::max() when that lies beyond the
//! clock's range or `seconds` is not a number.
SteadyTime DeadlineAfterSeconds(double seconds);

//! For the step loop: whether the chunk is to end now. The deadline is looked at only when
//! `readClock` (the step loop reads the clock every few time steps).
bool ChunkStopDue(bool readClock);

} // namespace zolt::engine

#endif
