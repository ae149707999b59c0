// zolt-repaint-gap: how long the main window goes without repainting while a run executes. A
// measuring tool for developers, not part of the program.
//
//   zolt-repaint-gap [--file F] [--species S] [--particles 10000] [--chunks 3]
//                    [--screenshot shot.png]
//
// Loads the gas (default: the ramp model of examples/), opens the main window and asks it for
// a repaint every 16 ms (a display frame), as the window system does while the window is uncovered
// or moved. It executes one held run through the run driver, presses "Stop" once the last of
// `chunks` chunks has started, and measures the longest gap between two paints of the main window
// during the run and the gap that 99 % of the gaps stay below. Then, as the noise floor of the
// machine, the same for the idle window over as long a time; and for comparison one more chunk
// on the GUI thread, as the driver ran them before its chunks moved to a worker thread. Under
// xvfb-run, --screenshot saves the screen during the second chunk; the time the grab takes is left
// out of the gaps.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "app/main_window.h"
#include "app/run_driver.h"
#include "collisions/species_list.h"
#include "engine/chunk.h"
#include "engine/random_generators.h"
#include "kit/kit.h"
#include "kit/qt_view.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

using namespace zolt;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
  return std::chrono::duration<double>(d).count();
}

//! Paint times of a widget while `recording`.
class PaintRecorder : public QObject
{
public:
  bool recording = false;
  std::vector<Clock::time_point> paints;

  //! The gaps between two paints from `from` to `to` [s], ascending; a gap that overlaps the
  //! interval `skip` does not count.
  std::vector<double> Gaps(Clock::time_point from,
                           Clock::time_point to,
                           std::pair<Clock::time_point, Clock::time_point> skip = {}) const
  {
    std::vector<double> gaps;
    Clock::time_point last = from;
    const auto count = [&](Clock::time_point t) {
      if (t < skip.first || last > skip.second)
        gaps.push_back(Seconds(t - last));
      last = t;
    };
    for (const Clock::time_point t : paints)
      if (t >= from && t <= to)
        count(t);
    count(to);
    std::sort(gaps.begin(), gaps.end());
    return gaps;
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (recording && event->type() == QEvent::Paint)
      paints.push_back(Clock::now());
    return false;
  }
};

//! The longest gap and the one 99 % of the gaps stay below [ms].
std::pair<double, double> MaxAndP99(const std::vector<double>& gaps)
{
  if (gaps.empty())
    return { 0, 0 };
  const std::size_t p99 = std::min(gaps.size() - 1, gaps.size() * 99 / 100);
  return { gaps.back() * 1e3, gaps[p99] * 1e3 };
}

[[noreturn]] void Fail(const std::string& message)
{
  std::fprintf(stderr, "zolt-repaint-gap: %s\n", message.c_str());
  std::exit(2);
}

void LoadGas(const std::string& file, const std::string& name)
{
  tables::crossSectionFileName.Assign(file);
  collisions::SpeciesList& list = collisions::speciesList;
  collisions::ScanSpeciesList(list);
  for (int k = 1; k <= list.listCount; ++k)
    list.listSelection[k] = list.listName[k].Trimmed() == name ? 1 : 0;
  collisions::LoadSelectedSpecies(list);
  if (tables::speciesCount != 1)
    Fail("species " + name + " did not load from " + file);
}

} // namespace

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2)
    options[std::string(argv[i]).substr(2)] = argv[i + 1];
  const std::string file =
    options.count("file") ? options["file"] : std::string(ZOLT_EXAMPLES_DIR) + "/ramp_model.txt";
  const std::string species = options.count("species") ? options["species"] : "Ramp";
  const int particles =
    options.count("particles") ? std::atoi(options["particles"].c_str()) : 10000;
  const int chunks =
    std::max(1, options.count("chunks") ? std::atoi(options["chunks"].c_str()) : 3);

  // As the program starts: flush-to-zero, the defaults, the electron.
#if defined(__SSE__) || defined(__x86_64__)
  _mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
  tables::SetDefaultSettings();
  tables::InitResultLabels();
  tables::InitParameterLabels();
  tables::particleCharge = -1;
  LoadGas(file, species);
  engine::SeedStandardUniform(engine::programRandom, 12345, 67890);
  tables::runTable[1][tables::COL_PARTICLE_COUNT] = particles;
  tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 1] = 1.0;
  tables::runCount = 0;
  tables::runSelection[1] = 1;

  kit::KitInitialise();
  kit::WindowOpen(app::ROOT_WINDOW_FLAGS,
                  kit::KIT_DEFAULT,
                  kit::KIT_DEFAULT,
                  kit::KIT_DEFAULT,
                  kit::KIT_DEFAULT,
                  app::MAIN_DIALOG,
                  "ZOLT");
  kit::WDialogSelect(app::MAIN_DIALOG);
  kit::WDialogShow();
  for (const int id : app::RUNNING_PANEL)
    kit::WDialogFieldState(id, kit::FieldHidden);
  app::HideMainButtons(); // as "New run" does before the run dialog and the driver
  QWidget* content = kit::WidgetOf(app::MAIN_DIALOG, 0);
  auto* stop = qobject_cast<QPushButton*>(kit::WidgetOf(app::MAIN_DIALOG, app::ID_STOP));
  if (content == nullptr || stop == nullptr)
    Fail("no main window");
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 500)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  PaintRecorder recorder;
  content->installEventFilter(&recorder);
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, [content] { content->update(); });
  repaint.start(16);

  // Chunks run on the driver's worker; the GUI thread presses Stop when the last one starts.
  std::atomic<int> started{ 0 };
  std::mutex timing;
  std::vector<double> chunk_seconds;
  app::SetChunkFunction([&](std::int32_t r, double work, std::int32_t mode, std::int32_t& status) {
    ++started;
    const Clock::time_point t0 = Clock::now();
    engine::SimulateRunChunk(r, work, mode, status);
    const std::lock_guard<std::mutex> lock(timing);
    chunk_seconds.push_back(Seconds(Clock::now() - t0));
  });
  bool stop_pressed = false;
  bool shot_taken = !options.count("screenshot");
  std::pair<Clock::time_point, Clock::time_point> shot_interval;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!shot_taken && started >= std::min(2, chunks)) {
      shot_taken = true;
      shot_interval.first = Clock::now();
      if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QString::fromStdString(options["screenshot"]));
      shot_interval.second = Clock::now();
    }
    if (!stop_pressed && started >= chunks && stop->isEnabled()) {
      stop_pressed = true;
      stop->click();
    }
  });
  watch.start(20);

  recorder.recording = true;
  const Clock::time_point batch_start = Clock::now();
  app::ExecuteRunBatch({ 1, 1, true, 1 }, { 0.1, 600.0, 20.0 });
  const Clock::time_point batch_end = Clock::now();
  watch.stop();
  app::SetChunkFunction(nullptr);
  const auto worker_gap = MaxAndP99(recorder.Gaps(batch_start, batch_end, shot_interval));
  const std::size_t worker_paints = recorder.paints.size();

  const Clock::time_point idle_start = Clock::now();
  while (Clock::now() - idle_start < batch_end - batch_start)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const auto idle_gap = MaxAndP99(recorder.Gaps(idle_start, Clock::now()));

  // The same window with one chunk on the GUI thread.
  Clock::time_point gui_start, gui_end;
  double gui_chunk = 0;
  QTimer::singleShot(100, [&] {
    gui_start = Clock::now();
    std::int32_t status = 0;
    engine::SimulateRunChunk(1, 1.0, 0, status);
    gui_chunk = Seconds(Clock::now() - gui_start);
  });
  QElapsedTimer after;
  after.start();
  while (gui_chunk == 0 || after.elapsed() < 200)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  gui_end = Clock::now();
  const double gui_gap = MaxAndP99(recorder.Gaps(gui_start, gui_end)).first;

  repaint.stop();
  content->removeEventFilter(&recorder);
  kit::KitShutdown();

  std::printf("particles = %d\n", particles);
  for (std::size_t k = 0; k < chunk_seconds.size(); ++k)
    std::printf("worker_chunk_%zu_s = %.3f\n", k + 1, chunk_seconds[k]);
  std::printf("run_paints = %zu\n", worker_paints);
  std::printf("run_max_gap_ms = %.1f\n", worker_gap.first);
  std::printf("run_p99_gap_ms = %.1f\n", worker_gap.second);
  std::printf("idle_max_gap_ms = %.1f\n", idle_gap.first);
  std::printf("idle_p99_gap_ms = %.1f\n", idle_gap.second);
  std::printf("gui_thread_chunk_s = %.3f\n", gui_chunk);
  std::printf("gui_thread_max_gap_ms = %.1f\n", gui_gap);
  std::printf("gap_ratio_run_to_gui_thread_chunk = %.4f\n",
              gui_gap > 0 ? worker_gap.first / gui_gap : 0.0);
  return 0;
}
