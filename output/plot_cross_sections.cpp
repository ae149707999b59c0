/*
 * Runs the cross-section plot window. It is a PlotWindow specialised to draw one set per selected
 * process from the cross-section data. The window recomputes that data whenever it opens or the
 * main collision list changes, and keeps its style and log choices in one file-level object
 * between openings.
 */
#include "output/plot_cross_sections.h"

#include "kit/kit.h"
#include "output/plot_data/cross_section_data.h"
#include "output/plot_data/plot_sets.h"
#include "output/plot_distributions.h"
#include "output/plot_frame.h"

namespace zolt::output {

namespace {

using namespace zolt::kit;

//! Bitmap height / client height (0.93 as a single-precision constant).
constexpr float CROSS_SECTION_HEIGHT_FACTOR = 0.93f;

// Shared by every window opening, so choices survive until ResetCrossSectionChoices.
PlotChoices choices{ output::STYLE_LINE_AND_DOTS, 1, 1 };

class CrossSectionWindow : public PlotWindow
{
public:
  CrossSectionWindow()
    : PlotWindow({ DISTRIBUTION_PLOT_DIALOG,
                   output::CROSS_SECTION_OPEN_TITLE,
                   CROSS_SECTION_HEIGHT_FACTOR,
                   false,
                   output::ZoomColumn::CrossSections,
                   false },
                 choices)
  {
  }

protected:
  // Opening does nothing beyond a full recompute.
  void Open() override { FullRecompute(); }

  void FullRecompute() override
  {
    WDialogSelect(DISTRIBUTION_PLOT_DIALOG);
    WDialogTitle(output::CROSS_SECTION_CAPTION);
    PutFrameChoices();
    // The distribution dialog is reused, so its kind combo is hidden for this plot.
    WDialogFieldState(ID_DISTRIBUTION_KIND, FieldHidden);
    WDialogShow();
    data_ = output::ComputeCrossSectionPlot();
    // The range restarts from the data extents on every recompute, which discards any zoom.
    range_ = output::InitialRange(data_);
  }

  void ApplyRangeRules() override
  {
    output::ApplyCrossSectionRangeRules(data_, range_, choices.logX != 0, choices.logY != 0);
  }

  int SetCount() const override { return static_cast<int>(data_.processes.size()); }
  int PointCount() const override { return data_.points; }

  void FillSet(int set, std::vector<float>& x, std::vector<float>& y) override
  {
    // range_.x2 places the filler points outside the visible range.
    output::FillCrossSectionSet(data_, set, range_.x2, x, y);
  }

  std::vector<std::string> SetNames() const override { return data_.names; }

  bool RereadMainSelection() override
  {
    return RereadMainList(ReadCollisionListSelection);
  }

private:
  output::CrossSectionPlot data_;
};

} // namespace

void PlotCrossSections()
{
  CrossSectionWindow window;
  window.Run();
}

void ResetCrossSectionChoices()
{
  choices = PlotChoices{ output::STYLE_LINE_AND_DOTS, 1, 1 };
}

} // namespace zolt::output
