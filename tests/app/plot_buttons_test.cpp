// The main dialog's plot buttons: each opens its plot window on the selection of the main
// lists, with the command buttons hidden until the window closes.
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "kit/kit.h"
#include "kit/kit_script.h"
#include "run_support.h"
#include "tables/run_tables.h"

namespace zolt::app {
namespace {

namespace script = kit::script;
using testing::Visible;

constexpr int PLOT_DIALOG = 109;
constexpr int PLOT_OK = 1;

class PlotButtonsTest : public testing::MainProgramTest
{};

TEST_F(PlotButtonsTest, PlotEdfVdfOpensOnTheSelectedRunsWithTheButtonsHidden)
{
  StartWith([] {
    testing::FakeSpecies(1);
    testing::FakeRuns(3);
  });
  script::Select(MAIN_DIALOG, ID_RUN_LIST, { 2 });
  script::Click(MAIN_DIALOG, ID_PLOT_EDF_VDF);
  script::Check([] {
    EXPECT_TRUE(script::WindowIsOpen(1));
    EXPECT_TRUE(script::DialogLoaded(PLOT_DIALOG));
    EXPECT_EQ(run::runSelection[2], 1);
    EXPECT_EQ(run::runSelection[1], 0);
    EXPECT_TRUE(Visible(MAIN_BUTTONS).empty());
  });
  script::Click(PLOT_DIALOG, PLOT_OK);
  script::Check([] {
    EXPECT_FALSE(script::WindowIsOpen(1));
    EXPECT_EQ(script::CurrentDialog(), MAIN_DIALOG);
    EXPECT_EQ(Visible(MAIN_BUTTONS).size(), 14u);
  });
  ExitAndRun();
}

} // namespace
} // namespace zolt::app
