#include "app/main_commands.h"

// Each routine below returns at once until its subsystem provides the routine it forwards to.

namespace zolt::app {

void CallReadCollisionsDialog() {}

void CallEditAndRunRuns(int, int& ok)
{
  ok = 0;
}

void CallShowResultsWindow() {}

void CallPlotDistributions() {}

void CallPlotCrossSections() {}

void CallPlotTrends() {}

void CallSaveDataFile() {}

} // namespace zolt::app
