//! \file The run driver: executes the selected runs chunk by chunk with the running panel of the
//! main dialog, the stopping criterion "([1] AND [2])  OR  [3]", the time remaining and "Stop".
#ifndef ZOLT_APP_RUN_DRIVER_H
#define ZOLT_APP_RUN_DRIVER_H

#include <cstdint>
#include <functional>
#include <string>

#include "app/run_dialog.h"

namespace zolt::app {

// ---- Constants ---------------------------------------------------------------------------

constexpr int MS_PER_DAY = 86400000;
constexpr int RUN_BAR_STEPS = 1000; //!< range of the run's progress bar 1110
//! Shown as the time remaining while no finite estimate exists.
constexpr const char* NO_TIME_ESTIMATE = "--:--:--";

// ---- Types -------------------------------------------------------------------------------

//! The driver's chunk call: SimulateRunChunk(run, work factor, mode, status).
using ChunkFunction = std::function<void(std::int32_t, double, std::int32_t, std::int32_t&)>;

//! The values of the criterion, from the run dialog's working copy.
struct StopTargets
{
  double targetErrorPercent = 0;   //!< [%] negative: the diffusion coefficients count too
  double runTimeLimit = 0;         //!< [s]
  double minimumSimulatedTime = 0; //!< [relaxation times]
};

//! Largest relative errors of a run's results after a chunk.
struct LargestErrors
{
  double a = 0; //!< mean energy, drift, temperatures, collision frequencies
  double b = 0; //!< flux and bulk diffusion coefficients
};

//! Stopping state of one run.
struct RunProgress
{
  std::int32_t chunkCount = 0;
  double smoothedError = 1.0; //!< S
  double errorProgress = 0;   //!< P1 = (target x 0.01 / S)^2
  double timeProgress = 0;    //!< P2 = simulated relaxation times / minimum
  double runTimeProgress = 0; //!< P3 = run time / limit
  double progress = 0;        //!< max(min(P1, P2), P3)
};

// ---- Shared state ------------------------------------------------------------------------

//! The run the driver executed last (0: none); it follows its run when slots are inserted or
//! deleted below it, and is forgotten when its run is deleted.
extern std::int32_t lastExecutedRun;

// ---- Functions: logic --------------------------------------------------------------------

//! se / (|v| + 1e-30 + 0.01 x se), 0.01 as a single-precision constant.
double RelativeError(double value, double standardError);
//! A and B of run `run`'s row of the result table.
LargestErrors LargestRelativeErrors(int run);
//! One chunk's update of S from the largest error E (the first chunk gives S = E).
void SmoothLargestError(RunProgress& p, double largestError);
//! P1, P2 and the progress after a chunk; P3 is updated only when `clockCounts` (then from
//! `runElapsedMs` when a run-time limit is set). Not-a-number partial progresses count as 0.
void UpdateProgress(RunProgress& p,
                    const StopTargets& targets,
                    double relaxationTimes,
                    bool clockCounts,
                    int runElapsedMs);
//! Whether the run time counts: the run may stop by itself and the limit is not negative.
bool ClockCounts(bool hold, double runTimeLimit);
//! now - start in milliseconds, one day added when negative (a run over midnight).
int ElapsedMs(int nowMs, int startMs);
//! A run time in seconds: milliseconds x 0.001 in single precision, widened.
double RunTimeSeconds(int elapsedMs);
//! The run's progress bar value: progress x 1000 truncated, saturated to the int range.
int RunBarValue(double progress);
//! The time remaining "hh:mm:ss" of run k (1..n) of a batch of n at `progress`, from the batch
//! elapsed time; NO_TIME_ESTIMATE when no finite estimate within the int range exists.
std::string TimeRemainingText(int k, int n, double progress, int batchElapsedMs);

//! "Insert run" opened slot `slot`: the last executed run moves up when it was at or above it.
void NoteRunSlotInserted(int slot);
//! "Delete run" removed slot `slot`: the last executed run moves down, or is forgotten.
void NoteRunSlotDeleted(int slot);

// ---- Functions: running panel and batch --------------------------------------------------

//! Shows (1) or hides (0) the running panel in place of the collision list; dialog 101 must
//! be current.
void ShowRunningPanel(int show);
//! Executes the selected runs of slots 1..batch.scanLimit in ascending order.
void ExecuteRunBatch(const RunBatch& batch, const StopTargets& targets);

//! The chunk call of the driver (nullptr or empty: the engine's SimulateRunChunk). Tests put
//! their own here.
void SetChunkFunction(ChunkFunction chunk);

} // namespace zolt::app

#endif
