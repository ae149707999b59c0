// Helpers of the plot window tests: the root window with the main dialog and its lists, runs
// and processes written into the shared tables, and the recorded drawing calls.
#ifndef ZOLT_TESTS_OUTPUT_PLOT_PLOT_SUPPORT_H
#define ZOLT_TESTS_OUTPUT_PLOT_PLOT_SUPPORT_H

#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/kit_test_support.h"
#include "output/plot_data/plot_range.h"

namespace zolt::output::testing {

//! A scripted kit with the root window showing the main dialog, the graphics recorded, no run
//! or process loaded, and every plot window's choices as at a program start.
class PlotWindowTest : public kit::testing::ScriptedTest
{
protected:
  void SetUp() override;
  void TearDown() override;
};

//! `n` runs in the run table and the main run list, none selected; `intervals` EDF/VDF
//! intervals each and no distribution written.
void MakeRuns(int n, int intervals = 100);
//! Selects `runs` in the run table and in the main run list.
void SelectRuns(const std::vector<int>& runs);
//! `n` processes in the collision table and the main collision list, none selected.
void MakeProcesses(int n);
void SelectProcesses(const std::vector<int>& processes);

//! Loads `species` from the cross-section file `path` with the program's reader, as the only
//! species; false when the file is absent or the species does not load.
bool LoadGas(const std::string& path, const std::string& species);
//! Loads argon from the shared cross-section data; false when the file is absent.
bool LoadArgon();
//! The path of file `name` in the repository's examples/ folder.
std::string ExamplePath(const std::string& name);
//! Run slot i at `en` Td in the loaded gas (the settings' default conditions otherwise),
//! simulated by the program's engine for `chunks` chunks; runCount becomes at least i.
void SimulateRun(int i, double en, int chunks);

//! The recorded calls named `name`, in order.
std::vector<kit::GraphicsCall> Calls(const std::string& name);
//! The recorded calls of the last drawing, from its KitPlotScaleTypes on.
std::vector<kit::GraphicsCall> LastDrawing();
std::vector<std::string> Names(const std::vector<kit::GraphicsCall>& calls);
//! The calls of `calls` named `name`.
std::vector<kit::GraphicsCall> Named(const std::vector<kit::GraphicsCall>& calls,
                                     const std::string& name);
//! The range passed to the last KitPlotUnits.
output::PlotRange LastUnits();
//! The number of drawings so far (KitPlotScaleTypes calls).
int Drawings();

} // namespace zolt::output::testing

#endif
