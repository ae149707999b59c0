// The run driver's chunks run on a worker thread: the engine gives the results it gives on the
// calling thread, and in the Qt view the main window keeps painting, and greys "Stop" and asks
// the engine to end the chunk as soon as it is pressed, while the chunk still runs.
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/run_driver.h"
#include "collisions/species_list.h"
#include "engine/chunk.h"
#include "engine/chunk_stop.h"
#include "engine/random_generators.h"
#include "kit/kit.h"
#include "kit/kit_script.h"
#include "kit/qt_view.h"
#include "run_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"

namespace zolt::app {
namespace {

namespace script = kit::script;

const RunBatch kHeldSingleRun{ 1, 1, true, 1 };
const StopTargets kTargets{ 0.1, 600.0, 20.0 };

//! Run slot 1 selected, on the conditions of the settings' defaults with `particles`, and
//! the generators in a fixed state.
void PrepareRunOne(int particles)
{
  engine::programRandom = engine::RandomState{};
  engine::SeedStandardUniform(engine::programRandom, 12345, 67890);
  tables::SetDefaultSettings();
  tables::runTable[1][tables::COL_PARTICLE_COUNT] = particles;
  tables::runTable[1][tables::MOLE_FRACTION_COLUMN + 1] = 1.0;
  tables::runCount = 0;
  tables::runSelection[1] = 1;
}

void OpenMainDialog()
{
  kit::KitInitialise();
  kit::WindowOpen(
    ROOT_WINDOW_FLAGS, 40, 40, kit::KIT_DEFAULT, kit::KIT_DEFAULT, MAIN_DIALOG, "ZOLT");
  kit::WDialogSelect(MAIN_DIALOG);
  kit::WDialogShow();
}

//! A run's results and rate coefficients bit by bit, without the run time (the driver's
//! clock reading).
std::vector<std::uint64_t> ResultBits(int r)
{
  std::vector<std::uint64_t> bits;
  for (int q = 1; q <= tables::RESULT_COLUMNS; ++q)
    if (q != tables::RQ_RUN_TIME)
      bits.push_back(std::bit_cast<std::uint64_t>(tables::resultTable[r][q]));
  for (int p = 1; p <= tables::collisionCount; ++p)
    for (int k = 1; k <= 2; ++k)
      bits.push_back(std::bit_cast<std::uint64_t>(tables::rateCoefficients[r][p][k]));
  return bits;
}

class RunDriverWorkerTest : public kit::testing::ScriptedTest
{
protected:
  void SetUp() override
  {
    ScriptedTest::SetUp();
    tables::SetDefaultSettings();
    tables::crossSectionFileName.Assign((testing::ExamplesDir() / "ramp_model.txt").string());
    tables::speciesCount = 0;
    tables::collisionCount = 0;
    collisions::SpeciesList& list = collisions::speciesList;
    collisions::ScanSpeciesList(list);
    ASSERT_EQ(list.listCount, 1);
    list.listSelection[1] = 1;
    collisions::LoadSelectedSpecies(list);
    ASSERT_EQ(tables::collisionCount, 2);
  }
  void TearDown() override
  {
    ScriptedTest::TearDown();
    tables::speciesCount = 0;
    tables::collisionCount = 0;
    tables::runCount = 0;
    tables::runSelection[1] = 0;
  }
};

TEST_F(RunDriverWorkerTest, ChunksOnTheWorkerGiveTheResultsOfChunksOnThisThread)
{
#ifdef ZOLT_SANITIZED_BUILD
  constexpr int chunks = 1; // the new-run set-up and a first chunk
#else
  constexpr int chunks = 2; // and a chunk that continues the run
#endif
  PrepareRunOne(200);
  std::int32_t status = 0;
  for (int k = 0; k < chunks; ++k)
    engine::SimulateRunChunk(1, 1.0, k == 0 ? 1 : 0, status);
  const std::vector<std::uint64_t> here = ResultBits(1);

  PrepareRunOne(200);
  OpenMainDialog();
  if (chunks > 1)
    script::Idle(chunks - 1);
  script::Click(MAIN_DIALOG, ID_STOP);
  EXPECT_TRUE(script::Run([] { ExecuteRunBatch(kHeldSingleRun, kTargets); }));
  EXPECT_EQ(tables::runCount, 1);
  EXPECT_EQ(ResultBits(1), here);
  EXPECT_GT(tables::resultTable[1][tables::RQ_MEAN_ENERGY], 0.0);
}

TEST(RunDriverWorkerViewTest, WindowPaintsDuringAChunkAndStopGreysAtOnce)
{
  const testing::ScratchDir scratch;
  PrepareRunOne(400);
  tables::speciesCount = 1;
  tables::collisionCount = 1;
  OpenMainDialog();
  QWidget* content = kit::WidgetOf(MAIN_DIALOG, 0);
  auto* stop = qobject_cast<QPushButton*>(kit::WidgetOf(MAIN_DIALOG, ID_STOP));
  ASSERT_NE(stop, nullptr) << "the Qt view is not in use";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(kit::WindowWidget(0)));

  // The chunk ends only when the GUI thread has seen "Stop" greyed and the engine's stop has
  // been requested (or after ten seconds).
  std::atomic<bool> release{ false };
  std::atomic<int> chunks{ 0 };
  std::atomic<bool> engine_stop_requested{ false };
  SetChunkFunction([&](std::int32_t, double, std::int32_t, std::int32_t&) {
    ++chunks;
    QElapsedTimer waited;
    waited.start();
    while (!(release && engine::ChunkStopRequested()) && waited.elapsed() < 10000)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine_stop_requested = engine::ChunkStopRequested();
  });
  bool panel_shown = false;
  bool stop_greyed = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (chunks == 0 || release)
      return;
    if (!panel_shown) {
      panel_shown = stop->isVisible() && stop->isEnabled() &&
                    kit::WidgetOf(MAIN_DIALOG, ID_ENERGY_VALUE)->isVisible();
      if (panel_shown)
        QTest::mouseClick(stop, Qt::LeftButton);
    } else if (!stop->isEnabled()) {
      stop_greyed = true;
      release = true;
    }
  });
  timer.start(10);
  ExecuteRunBatch(kHeldSingleRun, kTargets);
  timer.stop();
  SetChunkFunction(nullptr);

  EXPECT_TRUE(panel_shown) << "the running panel was not drawn while the chunk ran";
  EXPECT_TRUE(stop_greyed) << "Stop was not greyed while the chunk ran";
  EXPECT_TRUE(engine_stop_requested) << "the engine was not asked to end the chunk";
  EXPECT_EQ(chunks, 1) << "Stop is taken when the chunk ends";
  EXPECT_EQ(tables::runCount, 1);
  EXPECT_FALSE(content->isHidden());
  kit::KitInitialise();
  tables::speciesCount = 0;
  tables::collisionCount = 0;
  tables::runCount = 0;
  tables::runSelection[1] = 0;
}

} // namespace
} // namespace zolt::app
