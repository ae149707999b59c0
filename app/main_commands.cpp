#include "app/main_commands.h"

#include "app/results_window.h"
#include "app/run_dialog.h"
#include "collisions/read_collisions_dialog.h"
#include "output/plot_cross_sections.h"
#include "output/plot_distributions.h"
#include "output/plot_trends.h"
#include "output/save_data_dialog.h"

// Each routine below returns at once until its subsystem provides the routine it forwards to.

namespace zolt::app {

void CallReadCollisionsDialog()
{
  collisions::ReadCollisionsDialog();
}

void CallEditAndRunRuns(int index, int& ok)
{
  EditAndRunRuns(index, ok);
}

void CallShowResultsWindow()
{
  ShowResultsWindow();
}

void CallPlotDistributions()
{
  output::PlotDistributions();
}

void CallPlotCrossSections()
{
  output::PlotCrossSections();
}

void CallPlotTrends()
{
  output::PlotTrends();
}

void CallSaveDataFile()
{
  output::SaveDataFile();
}

} // namespace zolt::app
