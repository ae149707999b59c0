// zolt-results-grid-bench: how long the results window takes to show a page, measured with the
// Qt view on the offscreen platform. A measuring tool for developers, not part of the program.
//
//   zolt-results-grid-bench [--rounds N]
//
// 1003 selected processes make the rate page hold the grid's 1000 rows. Each round shows the
// rate page of run 1, the same page of run 2 (every value changes), the transport page and the
// conditions page; a page counts from the first cell write until the window has painted. The
// same rounds run twice, after one round that is not counted: with the view updating only the cells
// that change, and with the view synchronising the whole grid after every cell, as it did before.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "app/results_window.h"
#include "kit/kit.h"
#include "kit/kit_backend.h"
#include "kit/qt_view.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"

using namespace zolt;

namespace {

//! The Qt view with every cell write turned into a synchronisation of the whole grid.
class WholeGridSync : public kit::Backend
{
public:
  explicit WholeGridSync(kit::Backend& view)
    : view_(view)
  {
  }
  void WindowOpened(int n) override { view_.WindowOpened(n); }
  void WindowClosing(int n) override { view_.WindowClosing(n); }
  void WindowChanged(int n) override { view_.WindowChanged(n); }
  void DialogLoaded(int d) override { view_.DialogLoaded(d); }
  void DialogUnloading(int d) override { view_.DialogUnloading(d); }
  void DialogChanged(int d) override { view_.DialogChanged(d); }
  void ControlChanged(int d, int c) override { view_.ControlChanged(d, c); }
  void GridCellChanged(int d, int c, int, int) override { view_.ControlChanged(d, c); }
  bool WindowGeometry(int n, int& x, int& y, int& w, int& h) override
  {
    return view_.WindowGeometry(n, x, y, w, h);
  }
  void Wait() override { view_.Wait(); }
  void Peek() override { view_.Peek(); }
  void MessageBox(std::string_view m, std::string_view t) override { view_.MessageBox(m, t); }
  bool SelectFile(std::string_view f, int fl, std::string& n, std::string_view t) override
  {
    return view_.SelectFile(f, fl, n, t);
  }

private:
  kit::Backend& view_;
};

void FillTables()
{
  tables::InitParameterLabels();
  tables::InitResultLabels();
  tables::speciesCount = 2;
  tables::species[1].speciesName.Assign("Ar");
  tables::species[2].speciesName.Assign("N2");
  tables::collisionCount = tables::MAX_PROCESSES;
  for (int p = 1; p <= tables::MAX_PROCESSES; ++p) {
    tables::CollisionRecord& process = tables::collisions[p];
    process.collisionKind = tables::KIND_EXCITATION;
    process.collisionLabel.Assign("N2  Excitation " + std::to_string(p));
    process.collisionOutputLabel.Assign("N2 Exc" + std::to_string(p));
    process.collisionSelected = 1;
  }
  tables::runCount = 2;
  for (int k = 1; k <= 2; ++k) {
    tables::runSelection[k] = 1;
    for (int column = 1; column <= tables::RUN_COLUMNS; ++column)
      tables::runTable[k][column] = 1.5 * k + column;
    for (int q = 1; q <= tables::RESULT_COLUMNS; ++q)
      tables::resultTable[k][q] = 1e-3 * k * q;
    for (int p = 1; p <= tables::MAX_PROCESSES; ++p) {
      tables::rateCoefficients[k][p][1] = 1e-15 * k * p;
      tables::rateCoefficients[k][p][2] = 1e-18 * k * p;
    }
  }
}

struct Timing
{
  std::vector<double> ms;
  double Mean() const
  {
    double sum = 0;
    for (double t : ms)
      sum += t;
    return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
  }
  double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

struct Step
{
  const char* name;
  int page;
  int run;
};

const Step kSteps[] = {
  { "rate page, 1000 rows, run 1", app::PAGE_RATES, 1 },
  { "rate page, 1000 rows, run 2", app::PAGE_RATES, 2 },
  { "transport page, 58 quantities", app::PAGE_TRANSPORT, 2 },
  { "conditions page, 22 rows", app::PAGE_CONDITIONS, 2 },
};
constexpr int STEP_COUNT = sizeof(kSteps) / sizeof(kSteps[0]);

//! Shows the steps `rounds` times in the window of dialog 107 and returns the time of each.
std::vector<Timing> Measure(int rounds, QWidget* window, const app::ResultRowFlags& flags)
{
  std::vector<Timing> timings(STEP_COUNT);
  for (int round = 0; round < rounds; ++round)
    for (int i = 0; i < STEP_COUNT; ++i) {
      const auto start = std::chrono::steady_clock::now();
      app::FillResultsGrid(kSteps[i].page, kSteps[i].run, flags, 1);
      QCoreApplication::processEvents();
      window->repaint();
      const auto end = std::chrono::steady_clock::now();
      timings[i].ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
  return timings;
}

} // namespace

int main(int argc, char** argv)
{
  int rounds = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: zolt-results-grid-bench [--rounds N]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  FillTables();
  app::ResultRowFlags flags;
  app::ComputeResultRowFlags(flags);

  kit::KitInitialise();
  kit::WindowOpen(app::RESULTS_WINDOW_FLAGS,
                  kit::KIT_DEFAULT,
                  kit::KIT_DEFAULT,
                  kit::KIT_DEFAULT,
                  kit::KIT_DEFAULT,
                  app::RESULTS_DIALOG,
                  "Data");
  kit::WDialogSelect(app::RESULTS_DIALOG);
  kit::WDialogShow(3);
  QWidget* window = kit::WindowWidget(0);
  if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
    std::fprintf(stderr, "zolt-results-grid-bench: the window did not appear\n");
    return 1;
  }

  Measure(1, window, flags); // first items, fonts and paint buffers
  const std::vector<Timing> incremental = Measure(rounds, window, flags);
  WholeGridSync whole(kit::CurrentBackend());
  kit::SetBackend(&whole);
  const std::vector<Timing> per_cell = Measure(std::max(1, rounds / 10), window, flags);
  kit::SetBackend(nullptr);

  std::printf("%-34s %22s %28s %8s\n",
              "page shown",
              "cells changed [ms]",
              "whole grid per cell [ms]",
              "ratio");
  for (int i = 0; i < STEP_COUNT; ++i)
    std::printf("%-34s mean %7.2f max %7.2f   mean %9.2f max %9.2f %7.0fx\n",
                kSteps[i].name,
                incremental[i].Mean(),
                incremental[i].Max(),
                per_cell[i].Mean(),
                per_cell[i].Max(),
                per_cell[i].Mean() / std::max(incremental[i].Mean(), 1e-9));
  kit::KitShutdown();
  return 0;
}
