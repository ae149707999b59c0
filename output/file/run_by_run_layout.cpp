// Layout 1 of the output file: run blocks, or the standard-error test when every written run
// has the same conditions.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "output/file/output_file.h"
#include "output/file/output_layouts.h"
#include "output/file/output_records.h"
#include "output/file/save_work.h"
#include "output/file/standard_error_test.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"
#include "tables/truncation.h"
#include "text/free_format.h"

namespace zolt::output {

namespace {

// Rule writes a record of this many dashes; each section of a run block and each distribution
// table starts with one.
constexpr int SECTION_RULE_LENGTH = 60;
// Heads five tab-separated columns, which are columns 1..5 of an energy row: the energy, then four
// distribution values.
constexpr const char* EDF_TITLE =
  "Energy (eV)  Energy distribution function & Legendre F0,F1,F2,F3 (eV-3/2)";
// Heads four columns, which are columns 1..4 of a velocity row: the velocity and its three
// components.
constexpr const char* VDF_TITLE = "Velocity (m/s)  1D-velocity distribution function - L,T,X (s/m)";

// Texts of the standard-error test.
constexpr const char* SE_TEST_TEXT = "Standard error (SE) test based on ";
constexpr const char* SE_TEST_RUNS_TEXT = " runs";
constexpr const char* TRUE_SE_TEXT = "Relative SE of true SE:";
constexpr const char* ESTIMATED_SE_TEXT = "Relative SE of estimated SE:";
constexpr const char* RATIO_SE_TEXT = "Relative SE of true/estim SE ratio:";
constexpr const char* QUANTITY_TEXT = "Quantity";
// Each head goes in a 12-character field after a tab. This lines up with the four G12.5 values of
// WriteStatisticsRow, in the same order.
constexpr const char* TABLE_HEADS[] = { "Mean    ", "True SE    ", "Estim SE    ", "Ratio    " };
// The three closing rows each show the ionization and the attachment means, scaled in turn by the
// relaxation time, the angular frequency and the collision frequency.
constexpr const char* CLOSING_TEXTS[] = { "Fri*tau and fra*tau",
                                          "Fri/ome and fra/ome",
                                          "Fri/frc and fra/frc" };

void Rule(OutputRecords& out)
{
  out.Record(std::string(SECTION_RULE_LENGTH, '-'));
}

//! A40 label, TAB, value in G12.5, and optionally TAB and its standard error.
void LabelledRow(OutputRecords& out, std::string_view label40, double value)
{
  // This overload leaves the record open: WriteConditions ends it, and the overload below ends it
  // after the optional error column.
  out.Text(label40);
  out.Tab();
  out.General(value, 12, 5);
}

void LabelledRow(OutputRecords& out,
                 std::string_view label40,
                 double value,
                 bool withError,
                 double error)
{
  LabelledRow(out, label40, value);
  if (withError) {
    out.Tab();
    out.General(error, 12, 5);
  }
  out.EndRecord();
}

//! The labels that every block uses, cut to 40 characters once per save.
struct BlockLabels
{
  std::vector<int> conditions; //!< codes with a non-blank label
  std::vector<std::string> conditionLabels;
  std::vector<int> quantities; //!< present quantities
  std::vector<std::string> quantityLabels;
  std::vector<int> processes; //!< written processes
  std::vector<std::string> processLabels;
  std::vector<int> inverseProcesses; //!< written processes between two levels
  std::vector<std::string> inverseLabels;
};

// Builds parallel vectors, so that label n always belongs to code n. Quantities are the numbers
// 1..RESULT_QUANTITIES marked present. Inverse processes are the written processes between two
// levels, labelled with their output label instead of their collision label.
BlockLabels MakeLabels(const SaveWork& work)
{
  BlockLabels b;
  b.conditions = LabelledConditions();
  for (const int code : b.conditions)
    b.conditionLabels.push_back(Label40(ConditionLabel(code)));
  for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q)
    if (work.PresentQuantities[q] != 0) {
      b.quantities.push_back(q);
      b.quantityLabels.push_back(Label40(tables::resultLabels[q].Padded()));
    }
  b.processes = SelectedProcesses();
  for (const int p : b.processes) {
    b.processLabels.push_back(Label40(tables::collisions[p].collisionLabel.Padded()));
    if (tables::IsLevelTransition(tables::collisions[p].collisionKind)) {
      b.inverseProcesses.push_back(p);
      b.inverseLabels.push_back(Label40(tables::collisions[p].collisionOutputLabel.Padded()));
    }
  }
  return b;
}

void WriteConditions(OutputRecords& out, const BlockLabels& b, int i)
{
  for (std::size_t n = 0; n < b.conditions.size(); ++n) {
    LabelledRow(out, b.conditionLabels[n], ConditionValue(i, b.conditions[n]));
    out.EndRecord();
  }
}

void WriteDistributions(OutputRecords& out, int i)
{
  // The tables hold at most EDF_BINS energy and VDF_BINS velocity bins of a run.
  const int n =
    std::clamp(tables::TruncateToInt32(tables::runTable[i][tables::COL_VELOCITY_INTERVALS]),
               0,
               tables::EDF_BINS);
  const auto& edf = tables::edfTable[i];
  const auto& vdf = tables::vdfTable[i];

  Rule(out);
  out.Record(EDF_TITLE);
  // Trailing energy bins whose column 2 is zero are dropped. With n = 5 and only bins 4 and 5
  // zero, rows 1..3 are written. When every bin is zero, or n is 0, row 1 is still written.
  int last_energy_row = 1;
  for (int k = n; k >= 1; --k)
    if (edf[k][2] != 0) {
      last_energy_row = k;
      break;
    }
  for (int k = 1; k <= last_energy_row; ++k) {
    out.General(edf[k][1], 12, 4);
    for (int c = 2; c <= 5; ++c) {
      out.Tab();
      out.General(edf[k][c], 12, 5);
    }
    out.EndRecord();
  }

  Rule(out);
  out.Record(VDF_TITLE);
  const auto positive = [&](int k) { return vdf[k][2] > 0 || vdf[k][3] > 0 || vdf[k][4] > 0; };
  // Writes from the first to the last bin in which any component is positive, including the bins
  // between them. Positive bins 3 and 7 give rows 3..7. With none positive, first stays 0 and last
  // −1, so no row is written.
  int first = 0, last = -1;
  for (int k = 1; k <= 2 * n; ++k)
    if (positive(k)) {
      // Bins start at 1, so a first of 0 means no positive bin has been seen yet.
      first = first == 0 ? k : first;
      last = k;
    }
  for (int k = first; k <= last; ++k) {
    out.General(vdf[k][1], 12, 4);
    for (int c = 2; c <= 4; ++c) {
      out.Tab();
      out.General(vdf[k][c], 12, 5);
    }
    out.EndRecord();
  }
}

void WriteRunBlock(OutputRecords& out, const BlockLabels& b, int i)
{
  // One switch decides whether every labelled row of the block carries its error column.
  const bool errors = tables::saveErrors == 1;
  // Each block opens with the first four characters of the run's list line.
  out.Record(tables::runListLines[i].Padded().substr(0, 4));
  if (tables::saveConditions == 1) {
    Rule(out);
    WriteConditions(out, b, i);
  }
  if (tables::saveTransport == 1) {
    Rule(out);
    for (std::size_t n = 0; n < b.quantities.size(); ++n) {
      const int q = b.quantities[n];
      LabelledRow(out,
                  b.quantityLabels[n],
                  tables::resultTable[i][q],
                  errors,
                  tables::resultTable[i][q + tables::ERROR_OFFSET]);
    }
  }
  if (tables::saveRates == 1) {
    Rule(out);
    out.Record(RATES_TITLE);
    for (std::size_t n = 0; n < b.processes.size(); ++n) {
      const auto& rate = tables::rateCoefficients[i][b.processes[n]];
      LabelledRow(out, b.processLabels[n], rate[1], errors, rate[2]);
    }
  }
  if (inverseRatesWanted == 1) {
    Rule(out);
    out.Record(INVERSE_RATES_TITLE);
    for (std::size_t n = 0; n < b.inverseProcesses.size(); ++n) {
      const auto& rate = tables::inverseRates[i][b.inverseProcesses[n]];
      LabelledRow(out, b.inverseLabels[n], rate[1], errors, rate[2]);
    }
  }
  if (tables::saveDistributions == 1)
    WriteDistributions(out, i);
  // Two empty records separate one run's block from the next.
  out.EmptyRecords(2);
}

//! One row of the standard-error test; returns the mean.
template<typename ValueOf>
double WriteStatisticsRow(OutputRecords& out,
                          std::string_view label40,
                          const std::vector<int>& runs,
                          ValueOf valueAndError,
                          double noEstimateRatio,
                          double x)
{
  std::vector<double> values, errors;
  values.reserve(runs.size());
  errors.reserve(runs.size());
  for (const int k : runs) {
    const auto [v, e] = valueAndError(k);
    values.push_back(v);
    errors.push_back(e);
  }
  const SpreadStatistics s = SpreadOf(values, errors, noEstimateRatio);
  out.Text(label40);
  // The order matches TABLE_HEADS; the text of RatioWarning for this ratio and x follows on the
  // same record.
  for (const double v : { s.mean, s.trueSe, s.estimatedSe, s.ratio }) {
    out.Tab();
    out.General(v, 12, 5);
  }
  out.Text(RatioWarning(s.ratio, x));
  out.EndRecord();
  return s.mean;
}

//! The standard-error rows of the written processes (only the excitations with
//! `excitationsOnly`) on a rate table; the ratio is 0 where there is no estimated error.
void WriteProcessStatistics(OutputRecords& out,
                            const BlockLabels& b,
                            const std::vector<int>& runs,
                            const tables::RateCoefficientTable& table,
                            bool excitationsOnly,
                            double x)
{
  // The index k is kept for the label, so that skipping a non-excitation still pairs label k with
  // process p.
  for (std::size_t k = 0; k < b.processes.size(); ++k) {
    const int p = b.processes[k];
    if (excitationsOnly && tables::collisions[p].collisionKind != tables::KIND_EXCITATION)
      continue;
    WriteStatisticsRow(
      out,
      b.processLabels[k],
      runs,
      [&table, p](int i) {
        return std::pair{ table[i][p][1], table[i][p][2] };
      },
      0.0,
      x);
  }
}

void TextRow(OutputRecords& out, std::string_view text, std::initializer_list<double> values)
{
  // Pads the text to 40 characters, then writes each value after a tab in G12.5.
  out.TextPadded(text, 40);
  for (const double v : values) {
    out.Tab();
    out.General(v, 12, 5);
  }
  out.EndRecord();
}

} // namespace

void WriteRunBlocks(OutputRecords& out, const SaveWork& work)
{
  // The labels are built once and reused for every run, in the walk's order and direction.
  const BlockLabels b = MakeLabels(work);
  for (const int i : work.walk)
    WriteRunBlock(out, b, i);
}

void WriteStandardErrorTest(OutputRecords& out, const SaveWork& work)
{
  const BlockLabels b = MakeLabels(work);
  const std::vector<int>& runs = work.walk;
  const int n = static_cast<int>(runs.size());
  const int M =
    tables::TruncateToInt32(tables::runTable[work.firstRun][tables::COL_PARTICLE_COUNT]);
  // Two written runs at least, or none for an empty selection (NaN estimates); a particle
  // count of 1 gives Infinity. Both are shown as such.
  const double a = 0.5 / (n - 1);
  // With 5 written runs and 1001 particles, a is 0.125 and b_ is 0.0005, so x is √0.1255 ≈ 0.354.
  // That gives relative SEs of about 0.354 (true) and 0.0224 (estimated).
  const double b_ = 0.5 / (M - 1);
  const double x = std::sqrt(a + b_);

  out.Text(SE_TEST_TEXT);
  out.Integer(n, 3);
  out.Record(SE_TEST_RUNS_TEXT);
  TextRow(out, TRUE_SE_TEXT, { std::sqrt(a) });
  TextRow(out, ESTIMATED_SE_TEXT, { std::sqrt(b_) });
  TextRow(out, RATIO_SE_TEXT, { x });
  out.EndRecord();

  if (tables::saveConditions == 1) {
    // The title is followed by the first and last run numbers, but the values listed are those of
    // the first run only.
    const std::int32_t range[] = { work.firstRun, work.lastRun };
    out.Record(text::ListDirectedRecord(Label40(CONDITIONS_TITLE), range));
    WriteConditions(out, b, work.firstRun);
    out.EndRecord();
  }

  out.TextPadded(QUANTITY_TEXT, 40);
  for (const char* head : TABLE_HEADS) {
    out.Tab();
    out.TextInField(head, 12);
  }
  out.EndRecord();
  out.EndRecord();

  // Indexed by quantity number; absent quantities keep 0, which the closing rows then use.
  double means[tables::RESULT_QUANTITIES + 1] = {};
  for (std::size_t k = 0; k < b.quantities.size(); ++k) {
    const int q = b.quantities[k];
    // Quantities pass −1 as the ratio for a missing estimate, where the process rows pass 0.
    means[q] = WriteStatisticsRow(
      out,
      b.quantityLabels[k],
      runs,
      [q](int i) {
        return std::pair{ tables::resultTable[i][q],
                          tables::resultTable[i][q + tables::ERROR_OFFSET] };
      },
      -1.0,
      x);
  }

  out.Record(text::ListDirectedRecord(RATES_TITLE));
  WriteProcessStatistics(out, b, runs, tables::rateCoefficients, false, x);
  // Inverse rows are written only when some written run has a gas temperature above 0 and an
  // excitation is selected; they list the excitations only.
  if (work.gasTemperatureSet && work.excitationSelected) {
    out.Record(text::ListDirectedRecord(INVERSE_RATES_TITLE));
    WriteProcessStatistics(out, b, runs, tables::inverseRates, true, x);
  }
  out.EndRecord();

  // Ionization and attachment frequencies against the relaxation time, the angular frequency
  // and the collision frequency.
  const double fri = means[tables::RQ_IONIZATION_FREQUENCY];
  const double fra = means[tables::RQ_ATTACHMENT_FREQUENCY];
  const double tau = means[tables::RQ_RELAXATION_TIME_UNIT];
  const double frc = means[tables::RQ_COLLISION_FREQUENCY];
  // The angular frequency comes from the first run's table, not from a mean.
  const double omega = tables::runTable[work.firstRun][tables::COL_ANGULAR_FREQUENCY_N];
  // The third value is √(3(fri + fra)τ + 1); it is 1 when both frequencies are 0.
  TextRow(out, CLOSING_TEXTS[0], { fri * tau, fra * tau, std::sqrt(3 * (fri + fra) * tau + 1) });
  TextRow(out, CLOSING_TEXTS[1], { fri / omega, fra / omega });
  TextRow(out, CLOSING_TEXTS[2], { fri / frc, fra / frc });
}

} // namespace zolt::output
