#include "app/run_driver.h"

#include <algorithm>
#include <cmath>

#include "app/main_window.h"
#include "engine/chunk.h"
#include "engine/chunk_stop.h"
#include "kit/background_work.h"
#include "kit/kit.h"
#include "tables/run_tables.h"
#include "tables/truncation.h"

namespace zolt::app {

std::int32_t lastExecutedRun = 0;

namespace {

using namespace zolt::kit;

// Single-precision constants of the criterion, widened.
constexpr double ONE_HUNDREDTH = double(0.01f);
constexpr double NEGATIVE_LIMIT = double(-0.1f);
constexpr float MS_TO_S = 0.001f;
constexpr double NO_ERROR_ZERO = 1e-30;
constexpr std::int32_t MAX_CHUNK_COUNT = 1000000000;

// Quantities of A (mean energy, drift L, temperatures L, T, X, collision and momentum-transfer
// frequency) and of B (flux and bulk diffusion L, T, X).
constexpr int A_QUANTITIES[] = { 1, 2, 5, 6, 7, 41, 42 };
constexpr int B_QUANTITIES[] = { 20, 21, 22, 29, 30, 31 };

// The panel controls ShowRunningPanel switches, in its order.
constexpr int PANEL_SHOWN[] = {
  ID_RUNNING_GROUP,
  ID_FIELD_CAPTION,
  ID_ENERGY_CAPTION,
  ID_POWER_CAPTION,
  ID_LARGEST_ERROR_CAPTION,
  ID_TIME_CAPTION,
  ID_ENERGY_PLUS_MINUS,
  ID_POWER_PLUS_MINUS,
  ID_FIELD_VALUE,
  ID_ENERGY_VALUE,
  ID_ENERGY_ERROR,
  ID_POWER_VALUE,
  ID_POWER_ERROR,
  ID_LARGEST_ERROR,
  ID_LARGEST_ERROR_DIFFUSION,
  ID_TIME_REMAINING,
  ID_BATCH_PROGRESS,
  ID_RUN_PROGRESS,
  ID_STOP,
};

ChunkFunction& Chunk()
{
  static ChunkFunction chunk;
  return chunk;
}

//! "Stop" pressed while a chunk runs is greyed at once, and the engine ends the chunk after
//! its current step; the driver takes the button's event when the chunk has ended.
void ShowStopPressed()
{
  if (KitButtonPushQueued(ID_STOP)) {
    WDialogFieldState(ID_STOP, FieldDisabled);
    engine::RequestChunkStop();
  }
}

//! One chunk on a worker thread, so that the windows keep painting meanwhile; the engine
//! touches no window, and the worker computes with this thread's floating-point settings.
//! The chunk ends early on "Stop", or at `deadline`.
void CallChunk(std::int32_t run, std::int32_t mode, engine::SteadyTime deadline)
{
  std::int32_t status = 0;
  engine::ArmChunkStop(deadline);
  KitRunInBackground(
    [&] {
      if (Chunk())
        Chunk()(run, 1.0, mode, status);
      else
        engine::SimulateRunChunk(run, 1.0, mode, status);
    },
    ShowStopPressed);
}

int NowMs()
{
  int h = 0, m = 0, s = 0, ms = 0;
  KitLocalTime(h, m, s, ms);
  return ((h * 3600 + m * 60 + s) * 1000) + ms;
}

double LargestOf(int run, const int* quantities, int count)
{
  const double* row = tables::resultTable[run];
  double largest = RelativeError(row[quantities[0]], row[quantities[0] + tables::ERROR_OFFSET]);
  for (int k = 1; k < count; ++k)
    largest = std::max(
      largest, RelativeError(row[quantities[k]], row[quantities[k] + tables::ERROR_OFFSET]));
  return largest;
}

double ZeroIfNaN(double x)
{
  return std::isnan(x) ? 0.0 : x;
}

struct BatchState
{
  RunBatch batch;
  StopTargets targets;
  int startMs = 0;
  int started = 0; // k: runs of the batch started so far
};

//! Executes run i; false when "Stop" ended it.
bool ExecuteRun(int i, BatchState& b)
{
  WDialogPutProgressBar(ID_BATCH_PROGRESS, b.started);
  ++b.started;
  WDialogRangeProgressBar(ID_RUN_PROGRESS, 1, RUN_BAR_STEPS);
  WDialogShow();

  std::int32_t mode = b.batch.firstMode;
  lastExecutedRun = i;
  const int run_start = NowMs();
  RunProgress p;
  bool stopped = false;
  const double* row = tables::resultTable[i];
  const bool clock = ClockCounts(b.batch.hold, b.targets.runTimeLimit);
  // The run-time limit ends the chunk that reaches it, and then the run by [3].
  const engine::SteadyTime deadline = clock && b.targets.runTimeLimit > 0
                                        ? engine::DeadlineAfterSeconds(b.targets.runTimeLimit)
                                        : engine::SteadyTime::max();
  for (;;) {
    CallChunk(i, mode, deadline);
    mode = 0;
    WDialogPutDouble(ID_ENERGY_VALUE, row[tables::RQ_MEAN_ENERGY]);
    WDialogPutDouble(ID_ENERGY_ERROR, row[tables::RQ_MEAN_ENERGY + tables::ERROR_OFFSET]);
    WDialogPutDouble(ID_POWER_VALUE, row[tables::RQ_POWER_RESIDUE]);
    WDialogPutDouble(ID_POWER_ERROR, row[tables::RQ_POWER_RESIDUE + tables::ERROR_OFFSET]);
    WDialogPutDouble(ID_FIELD_VALUE, tables::runTable[i][tables::COL_ELECTRIC_FIELD_N]);

    const LargestErrors e = LargestRelativeErrors(i);
    WDialogPutDouble(ID_LARGEST_ERROR, 100.0 * e.a);
    WDialogPutDouble(ID_LARGEST_ERROR_DIFFUSION, 100.0 * e.b);
    SmoothLargestError(p, b.targets.targetErrorPercent < 0 ? std::max(e.a, e.b) : e.a);

    int run_elapsed = 0, batch_elapsed = 0;
    if (clock) {
      const int now = NowMs();
      run_elapsed = ElapsedMs(now, run_start);
      batch_elapsed = ElapsedMs(now, b.startMs);
    }
    UpdateProgress(p, b.targets, row[tables::RQ_RELAXATION_TIME_COUNT], clock, run_elapsed);
    WDialogPutProgressBar(ID_RUN_PROGRESS, RunBarValue(p.progress));
    if (clock)
      WDialogPutString(ID_TIME_REMAINING,
                       TimeRemainingText(b.started, b.batch.runs, p.progress, batch_elapsed));

    // The events that came during the chunk, "Stop" before any other: all are taken, and
    // everything but "Stop" is dropped.
    WDialogSetField(ID_STOP);
    int type = EventNone;
    KitEvent event;
    KitPeekEvent(type, event);
    const bool stop_taken = type == EventPushButton && event.value1 == ID_STOP;
    if (KitDropQueuedEvents(ID_STOP) || stop_taken) {
      stopped = true;
      break;
    }
    if (!(p.progress < 1.0) && !b.batch.hold)
      break;
  }

  tables::resultTable[i][tables::RQ_RUN_TIME] = RunTimeSeconds(ElapsedMs(NowMs(), run_start));
  tables::FormatRunListLine(i);
  tables::runCount = std::max(tables::runCount, i);
  if (stopped)
    return false;
  WDialogPutMenu(ID_RUN_LIST, &tables::runListLines[1], i, &tables::runSelection[1]);
  return true;
}

} // namespace

// ---- Logic -----------------------------------------------------------------------------------

double RelativeError(double value, double standardError)
{
  return standardError / (std::abs(value) + NO_ERROR_ZERO + ONE_HUNDREDTH * standardError);
}

LargestErrors LargestRelativeErrors(int run)
{
  return { LargestOf(run, A_QUANTITIES, static_cast<int>(std::size(A_QUANTITIES))),
           LargestOf(run, B_QUANTITIES, static_cast<int>(std::size(B_QUANTITIES))) };
}

void SmoothLargestError(RunProgress& p, double largestError)
{
  if (p.chunkCount < MAX_CHUNK_COUNT)
    ++p.chunkCount;
  const double c = p.chunkCount;
  const double f = std::sqrt(c / (c + 1.0));
  const double g = p.chunkCount == 1 ? 1.0 : 1.0 / std::sqrt(c + 2.0);
  p.smoothedError = p.smoothedError * f * (1.0 - g) + largestError * g;
}

void UpdateProgress(RunProgress& p,
                    const StopTargets& targets,
                    double relaxationTimes,
                    bool clockCounts,
                    int runElapsedMs)
{
  // 0/0 (no target and no error, no minimum and no time) means the condition is not met.
  p.timeProgress = ZeroIfNaN(relaxationTimes / targets.minimumSimulatedTime);
  const double ratio = targets.targetErrorPercent * ONE_HUNDREDTH / p.smoothedError;
  p.errorProgress = ZeroIfNaN(ratio * ratio);
  if (clockCounts && targets.runTimeLimit > 0)
    p.runTimeProgress = double(static_cast<float>(runElapsedMs) * MS_TO_S) / targets.runTimeLimit;
  p.progress = std::max(std::min(p.timeProgress, p.errorProgress), p.runTimeProgress);
}

bool ClockCounts(bool hold, double runTimeLimit)
{
  return !hold && runTimeLimit > NEGATIVE_LIMIT;
}

int ElapsedMs(int nowMs, int startMs)
{
  const int elapsed = nowMs - startMs;
  return elapsed < 0 ? elapsed + MS_PER_DAY : elapsed;
}

double RunTimeSeconds(int elapsedMs)
{
  return double(static_cast<float>(elapsedMs) * MS_TO_S);
}

int RunBarValue(double progress)
{
  return tables::TruncateToInt32(progress * RUN_BAR_STEPS);
}

std::string TimeRemainingText(int k, int n, double progress, int batchElapsedMs)
{
  const double fraction = ((k - 1) + progress) / n;
  const double elapsed_s = double(static_cast<float>(batchElapsedMs) / 1000.0f);
  const double remaining = elapsed_s * (1.0 - fraction) / fraction;
  // No finite estimate (no progress yet, or one too small): no figure rather than garbage.
  if (!std::isfinite(remaining) || remaining >= 2147483648.0 || remaining <= -2147483649.0)
    return NO_TIME_ESTIMATE;
  const int r = static_cast<int>(remaining);
  const int hours = r / 3600;
  const int minutes = r / 60 - 60 * hours;
  const int seconds = r - 3600 * hours - 60 * minutes;
  return KitFormatTime(hours, minutes, seconds).substr(0, 8);
}

void NoteRunSlotInserted(int slot)
{
  if (lastExecutedRun > 0 && slot >= 1 && slot <= lastExecutedRun)
    ++lastExecutedRun;
}

void NoteRunSlotDeleted(int slot)
{
  if (slot == lastExecutedRun)
    lastExecutedRun = 0;
  else if (slot >= 1 && slot < lastExecutedRun)
    --lastExecutedRun;
}

// ---- Running panel and batch -----------------------------------------------------------------

void ShowRunningPanel(int show)
{
  for (const int id : PANEL_SHOWN)
    WDialogFieldState(id, show == 1 ? FieldEnabled : FieldHidden);
  WDialogFieldState(ID_COLLISION_LIST, show == 1 ? FieldHidden : FieldEnabled);
  WDialogFieldState(ID_COLLISIONS_TITLE, show == 1 ? FieldHidden : FieldEnabled);
  WDialogFieldState(ID_DIFFUSION_CAPTION, FieldHidden);
}

void ExecuteRunBatch(const RunBatch& batch, const StopTargets& targets)
{
  KitSelectWindow(0);
  WDialogSelect(MAIN_DIALOG);
  ShowRunningPanel(1);
  WDialogFieldState(ID_BATCH_PROGRESS, batch.runs == 1 ? FieldHidden : FieldEnabled);
  const bool no_estimate =
    targets.targetErrorPercent == 0 || targets.runTimeLimit == 0 || batch.hold;
  for (const int id : { ID_RUN_PROGRESS, ID_TIME_REMAINING, ID_TIME_CAPTION })
    WDialogFieldState(id, no_estimate ? FieldHidden : FieldEnabled);
  WDialogRangeProgressBar(ID_BATCH_PROGRESS, 0, batch.runs);
  WDialogShow(1);

  BatchState b{ batch, targets, NowMs(), 0 };
  const int limit = std::min(batch.scanLimit, tables::MAX_RUNS);
  for (int i = 1; i <= limit; ++i)
    if (tables::runSelection[i] == 1 && !ExecuteRun(i, b))
      break;
  ShowRunningPanel(0);
}

void SetChunkFunction(ChunkFunction chunk)
{
  Chunk() = std::move(chunk);
}

} // namespace zolt::app
