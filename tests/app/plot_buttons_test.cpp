// The main dialog's plot buttons: each opens its plot window on the selection of the main
// lists, with the command buttons hidden until the window closes.
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "kit/kit.h"
#include "kit/kit_script.h"
#include "run_support.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"

namespace zolt::app {
namespace {

namespace script = kit::script;
using testing::Visible;

constexpr int PLOT_OK = 1;

class PlotButtonsTest : public testing::MainProgramTest
{};

TEST_F(PlotButtonsTest, EachPlotButtonOpensItsWindowWithTheButtonsHidden)
{
  const struct
  {
    int button;
    int dialog;
    const char* title;
    bool readsRuns, readsProcesses; //!< the selections read before the window opens
  } cases[] = {
    { ID_PLOT_EDF_VDF, 109, "Plot EDF (eV-3/2)  vs  Energy (eV)", true, false },
    { ID_PLOT_CROSS_SECTIONS, 109, "Plot Cross section (m2) vs Energy (eV)", false, true },
    { ID_PLOT_TRENDS, 108, "Plot trends", true, true },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    StartWith([] {
      testing::FakeSpecies(2);
      testing::FakeRuns(3);
    });
    script::Select(MAIN_DIALOG, ID_RUN_LIST, { 2 });
    script::Select(MAIN_DIALOG, ID_COLLISION_LIST, { 1 });
    script::Click(MAIN_DIALOG, c.button);
    script::Check([&] {
      EXPECT_TRUE(script::WindowIsOpen(1));
      EXPECT_EQ(script::WindowTitleOf(1), c.title);
      EXPECT_TRUE(script::DialogLoaded(c.dialog));
      EXPECT_EQ(tables::runSelection[2], c.readsRuns ? 1 : 0);
      EXPECT_EQ(tables::runSelection[1], 0);
      EXPECT_EQ(tables::collisions[1].collisionSelected, c.readsProcesses ? 1 : 0);
      EXPECT_TRUE(Visible(MAIN_BUTTONS).empty());
    });
    script::Click(c.dialog, PLOT_OK);
    script::Check([] {
      EXPECT_FALSE(script::WindowIsOpen(1));
      EXPECT_EQ(script::CurrentDialog(), MAIN_DIALOG);
      EXPECT_EQ(Visible(MAIN_BUTTONS).size(), 14u);
    });
    ExitAndRun();
  }
}

} // namespace
} // namespace zolt::app
