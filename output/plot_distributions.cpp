/*
 * Runs the distribution plot window as a PlotWindow whose overrides supply the distribution data.
 * Each full recompute shows the dialog with the current kind and frame choices, then rebuilds the
 * sets and extents for that kind and resets the range to them. The choices live in one file-scope
 * object, so they outlive the window until reset.
 */
#include "output/plot_distributions.h"

#include "kit/kit.h"
#include "output/plot_data/distribution_data.h"
#include "output/plot_data/plot_sets.h"
#include "output/plot_frame.h"

namespace zolt::output {

namespace {

using namespace zolt::kit;

//! Bitmap height / client height (0.93 as a single-precision constant).
constexpr float DISTRIBUTION_HEIGHT_FACTOR = 0.93f;

struct DistributionChoices
{
  PlotChoices frame{ output::STYLE_LINE, 0, 1 };
  int kind = output::KIND_EDF;
};

DistributionChoices choices;

class DistributionWindow : public PlotWindow
{
public:
  DistributionWindow()
    : PlotWindow({ DISTRIBUTION_PLOT_DIALOG,
                   output::DISTRIBUTION_OPEN_TITLE,
                   DISTRIBUTION_HEIGHT_FACTOR,
                   true,
                   output::ZoomColumn::Distribution,
                   false },
                 choices.frame)
  {
  }

protected:
  void Open() override { FullRecompute(); }

  void FullRecompute() override
  {
    WDialogSelect(DISTRIBUTION_PLOT_DIALOG);
    WindowTitle(output::DistributionTitle(choices.kind));
    WDialogPutOption(ID_DISTRIBUTION_KIND, choices.kind);
    PutFrameChoices();
    WDialogShow();
    // The data comes first because InitialRange reads it; any zoom left from the previous data is
    // dropped.
    data_ = output::ComputeDistributionPlot(choices.kind);
    range_ = output::InitialRange(data_);
  }

  void ApplyRangeRules() override
  {
    output::ApplyDistributionRangeRules(
      data_, range_, choices.frame.logX != 0, choices.frame.logY != 0);
  }

  int SetCount() const override { return static_cast<int>(data_.sets.size()); }
  int PointCount() const override { return data_.PointCount(); }

  void FillSet(int set, std::vector<float>& x, std::vector<float>& y) override
  {
    output::FillDistributionSet(data_, set, x, y);
  }

  std::vector<std::string> SetNames() const override
  {
    std::vector<std::string> names;
    for (const output::DistributionSet& s : data_.sets)
      names.push_back(s.name.substr(0, output::SET_NAME_LENGTH));
    return names;
  }

  bool HandleOwnField(int field) override
  {
    if (field != ID_DISTRIBUTION_KIND)
      return false;
    // The kind is stored first because FullRecompute reads it for the title, the combo and the
    // data; the plot is then redrawn at once.
    choices.kind = WDialogGetMenu(ID_DISTRIBUTION_KIND);
    FullRecompute();
    DrawPlot();
    return true;
  }

  bool RereadMainSelection() override
  {
    return RereadMainList(ReadRunListSelection);
  }

private:
  output::DistributionPlot data_;
};

} // namespace

void PlotDistributions()
{
  DistributionWindow window;
  window.Run();
}

void ResetDistributionChoices()
{
  // Returns to the Line style and the EDF kind.
  choices = DistributionChoices{};
}

} // namespace zolt::output
