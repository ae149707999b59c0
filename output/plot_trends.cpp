/*
 * Shows the trends plot through the plot frame: the window builds its trend data from the stored
 * group, axis, flags and error-bar factor, and hands the frame its sets, names, range rules and
 * error bars. The choices live in a file-scope object, so they survive between openings, and its
 * frame member is shared with the frame by reference.
 */
#include "output/plot_trends.h"

#include "kit/graphics.h"
#include "kit/kit.h"
#include "kit/plot_graphics.h"
#include "output/plot_data/plot_sets.h"
#include "output/plot_data/trend_data.h"
#include "output/plot_frame.h"

namespace zolt::output {

namespace {

using namespace zolt::kit;

//! Bitmap height / client height (0.85 as a single-precision constant).
constexpr float TRENDS_HEIGHT_FACTOR = 0.85f;

struct TrendChoices
{
  PlotChoices frame{ output::STYLE_LINE_AND_DOTS, 0, 0 };
  int group = output::GROUP_MEAN_ENERGY;
  int axis = output::AXIS_ELECTRIC_FIELD;
  float errorBarFactor = 3; //!< standard errors either side of a value
};

// Its frame member is the PlotChoices the frame holds by reference, so check-box and style changes
// made by the frame land here.
TrendChoices choices;

class TrendsWindow : public PlotWindow
{
public:
  TrendsWindow()
    : PlotWindow({ TRENDS_PLOT_DIALOG,
                   output::TRENDS_TITLE,
                   TRENDS_HEIGHT_FACTOR,
                   false,
                   output::ZoomColumn::Trends,
                   true },
                 choices.frame)
  {
  }

protected:
  void Open() override
  {
    WDialogSelect(TRENDS_PLOT_DIALOG);
    WDialogPutOption(ID_TREND_AXIS, choices.axis);
    WDialogPutOption(ID_TREND_GROUP, choices.group);
    PutFrameChoices();
    WDialogPutInteger(ID_ERROR_BAR_FACTOR, static_cast<std::int64_t>(choices.errorBarFactor));
    WDialogShow();
    // The trend flags are evaluated once per opening, before the first recompute that uses them;
    // later recomputes reuse them.
    flags_ = output::EvaluateTrendFlags();
    FullRecompute();
  }

  void FullRecompute() override
  {
    data_ = output::ComputeTrendPlot(choices.group, choices.axis, flags_, choices.errorBarFactor);
    range_ = output::InitialRange(data_);
  }

  void ApplyRangeRules() override
  {
    output::ApplyTrendRangeRules(data_, range_, choices.frame.logX != 0, choices.frame.logY != 0);
  }

  int SetCount() const override { return data_.SetCount(); }
  int PointCount() const override { return data_.PointCount(); }

  void FillSet(int set, std::vector<float>& x, std::vector<float>& y) override
  {
    x = data_.x;
    // All sets share one x vector; the rows of y count from 0 while sets count from 1.
    y = data_.y[set - 1];
  }

  void DrawSetExtras(int set) override
  {
    const output::ErrorBars bars =
      output::TrendErrorBars(data_, set, choices.errorBarFactor, choices.frame.logY != 0);
    IGrColourN(output::SetColour(set));
    KitPlotErrorBars(bars.xlo, bars.ylo, bars.xhi, bars.yhi);
    // Black is restored once the set's bars are drawn.
    IGrColourN(PALETTE_BLACK);
  }

  std::vector<std::string> SetNames() const override { return data_.names; }

  bool HandleOwnField(int field) override
  {
    // A change of group or axis rebuilds the data and resets the range; a new error-bar factor
    // only redraws.
    if (field == ID_TREND_GROUP || field == ID_TREND_AXIS) {
      choices.group = WDialogGetMenu(ID_TREND_GROUP);
      choices.axis = WDialogGetMenu(ID_TREND_AXIS);
      FullRecompute();
      DrawPlot();
      return true;
    }
    if (field == ID_ERROR_BAR_FACTOR) {
      // An emptied or unreadable field keeps the factor it had.
      const int factor = WDialogGetInteger(ID_ERROR_BAR_FACTOR);
      if (factor != EMPTY_NUMBER)
        choices.errorBarFactor = float(factor);
      DrawPlot();
      return true;
    }
    return false;
  }

  bool RereadMainSelection() override
  {
    // Both lists are read before the results are combined, so the second is re-read even when the
    // first changed.
    const bool processes = RereadMainList(ReadCollisionListSelection);
    const bool runs = RereadMainList(ReadRunListSelection);
    return processes || runs;
  }

private:
  output::TrendFlags flags_;
  output::TrendPlot data_;
};

} // namespace

void PlotTrends()
{
  TrendsWindow window;
  window.Run();
}

void ResetTrendChoices()
{
  choices = TrendChoices{};
}

} // namespace zolt::output
