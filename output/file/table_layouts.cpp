// Layouts 2 to 4 of the output file: combined tables, and separate tables against E/N or the
// mean energy.
#include <string>
#include <string_view>
#include <vector>

#include "output/file/output_file.h"
#include "output/file/output_layouts.h"
#include "output/file/output_records.h"
#include "output/file/save_work.h"
#include "tables/collision_tables.h"
#include "tables/run_tables.h"
#include "tables/settings.h"
#include "text/number_format.h"

namespace zolt::output {

namespace {

constexpr const char* TRANSPORT_TITLE = "Transport coefficients";
constexpr const char* RUN_HEAD = "R#";
constexpr const char* FIELD_HEAD = "E/N (Td)";
constexpr const char* ENERGY_HEAD = "Energy (eV)";
constexpr const char* RATE_HEAD = "Rate coefficient (m3/s)";
constexpr const char* INVERSE_RATE_HEAD = "Inverse rate coefficient (m3/s)";
constexpr const char* ENERGY_LOSS_HEAD = "Energy loss coefficient (eV m3/s)";
// The trailing blanks are kept on purpose: the condition tables of layouts 3 and 4 head their x
// column with this padded label, while the other tables use the trimmed x_head.
constexpr const char* FIELD_X_LABEL = "E/N (Td)    ";  // xLabel of layout 3
constexpr const char* ENERGY_X_LABEL = "Energy (eV) "; // xLabel of layout 4

//! A constant condition: its label in A40, a TAB and its value in run slot 1 in G12.4.
void ConstantConditionRow(OutputRecords& out, int code)
{
  // The label, TAB and value stay on one record. The caller may already have written a code prefix
  // to that record.
  out.Text(Label40(ConditionLabel(code)));
  out.Tab();
  // Only run slot 1 is read for the value, whatever runs the walk holds.
  out.General(ConditionValue(1, code), 12, 4);
  out.EndRecord();
}

//! Layout 2's head of the run column and the fixed columns before the codes.
void HeadFields(OutputRecords& out, std::initializer_list<const char*> heads)
{
  // A TAB goes between heads but not before the first, so the record starts with the first head.
  bool first = true;
  for (const char* head : heads) {
    if (!first)
      out.Tab();
    out.TextInField(head, 12);
    first = false;
  }
}

// Each code is preceded by a TAB, so the codes continue a record that HeadFields has already
// begun.
void Codes(OutputRecords& out, const std::vector<std::string>& codes)
{
  for (const std::string& code : codes) {
    out.Tab();
    out.Text(code);
  }
}

// Each value is TAB-prefixed after the run number that Integer wrote, so a row lines up with the
// heads.
void Values(OutputRecords& out, std::initializer_list<double> values)
{
  for (const double v : values) {
    out.Tab();
    out.General(v, 12, 5);
  }
}

//! Layout 2's rate or inverse-rate section: a legend line per process, the head, a row per run.
void CombinedProcessSection(OutputRecords& out,
                            const SaveWork& work,
                            const char* title,
                            const std::vector<int>& processes,
                            bool inverse)
{
  out.Record(title);
  std::vector<std::string> codes;
  for (const int p : processes) {
    const tables::CollisionRecord& c = tables::collisions[p];
    // Inverse sections list the padded output label. Rate sections list the trimmed collision
    // label.
    out.Record(inverse ? c.collisionOutputLabel.Padded() : c.collisionLabel.Trimmed());
    codes.push_back(ProcessColumnCode(p));
  }
  // Every process gets its column, however many there are: a record has no length limit.
  HeadFields(out, { RUN_HEAD, FIELD_HEAD, ENERGY_HEAD });
  Codes(out, codes);
  out.EndRecord();
  // Component [1] of a process entry is its value. Component [2], which the separate tables pair
  // with it as the error, is not written in this layout.
  const auto& table = inverse ? tables::inverseRates : tables::rateCoefficients;
  for (const int i : work.walk) {
    // The run number opens the row without a TAB, under RUN_HEAD.
    out.Integer(i, 12);
    Values(out,
           { tables::runTable[i][tables::COL_ELECTRIC_FIELD_N],
             tables::resultTable[i][tables::RQ_MEAN_ENERGY] });
    for (const int p : processes) {
      out.Tab();
      out.General(table[i][p][1], 12, 5);
    }
    out.EndRecord();
  }
  out.EmptyRecords(2);
}

// Keeps the given order of the processes and drops every one that is not an excitation.
std::vector<int> ExcitationsOf(const std::vector<int>& processes)
{
  std::vector<int> excitations;
  for (const int p : processes)
    if (tables::collisions[p].collisionKind == tables::KIND_EXCITATION)
      excitations.push_back(p);
  return excitations;
}

//! One table of layouts 3 and 4: the head record, a row per run, two empty records. Without
//! `error` (conditions) the rows have no error column.
template<typename ValueOf>
void SeparateTable(OutputRecords& out,
                   const SaveWork& work,
                   bool versusEnergy,
                   std::string_view xHead,
                   std::string_view yHead,
                   bool withErrors,
                   ValueOf valueAndError)
{
  // The head is xHead, a TAB and yHead as one record. Each run then adds one row, in walk order.
  out.Text(xHead);
  out.Tab();
  out.Record(yHead);
  for (const int i : work.walk) {
    const double x = versusEnergy ? tables::resultTable[i][tables::RQ_MEAN_ENERGY]
                                  : tables::runTable[i][tables::COL_ELECTRIC_FIELD_N];
    // The error half of the pair is ignored when `withErrors` is false.
    const auto [y, e] = valueAndError(i);
    if (withErrors)
      WriteXYErrorRow(out, x, y, e);
    else
      WriteXYRow(out, x, y);
  }
  out.EmptyRecords(2);
}

} // namespace

void WriteCombinedTables(OutputRecords& out, const SaveWork& work)
{
  // Each labelled condition gets a legend line first. For code 5, "(I3)" gives "  5", trimming
  // gives "5", and padding to 6 gives "5     ", so the line starts "A5     ". A constant condition
  // then adds its label and value to that record, while a varying one gets its label and a column
  // in the table below.
  if (tables::saveConditions == 1) {
    out.Record(CONDITIONS_TITLE);
    std::vector<int> varying;
    for (const int code : LabelledConditions()) {
      // The code number without blanks in 6 characters, after the letter A.
      std::string code_text(text::TrimBlanks(text::IntegerToString(code, "(I3)")));
      code_text.resize(6, ' ');
      out.Text("A");
      out.Text(code_text);
      if (work.ConstantConditions[code] != 0) {
        ConstantConditionRow(out, code);
      } else {
        out.Record(ConditionLabel(code));
        varying.push_back(code);
      }
    }
    // The table is written only when some labelled condition varies across runs. The two empty
    // records after it are written either way.
    if (!varying.empty()) {
      std::vector<std::string> codes;
      for (const int code : varying)
        codes.push_back(ColumnCode(CodeText(code)));
      HeadFields(out, { RUN_HEAD });
      Codes(out, codes);
      out.EndRecord();
      for (const int i : work.walk) {
        out.Integer(i, 12);
        for (const int code : varying) {
          out.Tab();
          out.General(ConditionValue(i, code), 12, 5);
        }
        out.EndRecord();
      }
    }
    out.EmptyRecords(2);
  }

  // CodeText already holds the letter, so quantity 12 gives "A12   " after padding to 6. Its label
  // follows on the same record.
  if (tables::saveTransport == 1) {
    out.Record(TRANSPORT_TITLE);
    std::vector<int> quantities;
    std::vector<std::string> codes;
    for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q)
      if (work.PresentQuantities[q] != 0) {
        std::string code_text = CodeText(q);
        code_text.resize(6, ' ');
        out.Text(code_text);
        out.Record(tables::resultLabels[q].Padded());
        quantities.push_back(q);
        codes.push_back(ColumnCode(CodeText(q)));
      }
    // Each transport row holds the run number, E/N and then the present quantities in ascending
    // quantity order.
    HeadFields(out, { RUN_HEAD, FIELD_HEAD });
    Codes(out, codes);
    out.EndRecord();
    for (const int i : work.walk) {
      out.Integer(i, 12);
      Values(out, { tables::runTable[i][tables::COL_ELECTRIC_FIELD_N] });
      for (const int q : quantities) {
        out.Tab();
        out.General(tables::resultTable[i][q], 12, 5);
      }
      out.EndRecord();
    }
    out.EmptyRecords(2);
  }

  // TableProcesses gives every process, or only the selected ones when "Selected items only" is
  // chosen. The inverse section keeps only the excitations among these.
  const std::vector<int> processes = TableProcesses();
  if (tables::saveRates == 1)
    CombinedProcessSection(out, work, RATES_TITLE, processes, false);
  if (inverseRatesWanted == 1)
    CombinedProcessSection(out, work, INVERSE_RATES_TITLE, ExcitationsOf(processes), true);
}

void WriteSeparateTables(OutputRecords& out, const SaveWork& work, bool versusEnergy)
{
  // Used with its blanks for the condition tables, and trimmed as x_head for every other table.
  const std::string x_label = versusEnergy ? ENERGY_X_LABEL : FIELD_X_LABEL;
  const std::string x_head(text::TrimBlanks(x_label));
  const bool errors = tables::saveErrors == 1;

  // Constant conditions come first as label-value rows, followed by two empty records. Each
  // varying condition then gets its own table, with no error column.
  if (tables::saveConditions == 1) {
    const std::vector<int> codes = LabelledConditions();
    for (const int code : codes)
      if (work.ConstantConditions[code] != 0)
        ConstantConditionRow(out, code);
    out.EmptyRecords(2);
    for (const int code : codes)
      if (work.ConstantConditions[code] == 0)
        SeparateTable(out, work, versusEnergy, x_label, ConditionLabel(code), false, [code](int i) {
          return std::pair{ ConditionValue(i, code), 0.0 };
        });
  }

  // A quantity's error sits ERROR_OFFSET columns after it in the result table.
  if (tables::saveTransport == 1)
    for (int q = 1; q <= tables::RESULT_QUANTITIES; ++q)
      if (work.PresentQuantities[q] != 0)
        SeparateTable(out,
                      work,
                      versusEnergy,
                      x_head,
                      text::TrimBlanks(tables::resultLabels[q].Padded()),
                      errors,
                      [q](int i) {
                        return std::pair{ tables::resultTable[i][q],
                                          tables::resultTable[i][q + tables::ERROR_OFFSET] };
                      });

  const std::vector<int> processes = TableProcesses();
  // Each process table is preceded by a record with the process's padded label, which names the
  // table.
  if (tables::saveRates == 1)
    for (const int p : processes) {
      out.Record(tables::collisions[p].collisionLabel.Padded());
      SeparateTable(out, work, versusEnergy, x_head, RATE_HEAD, errors, [p](int i) {
        return std::pair{ tables::rateCoefficients[i][p][1], tables::rateCoefficients[i][p][2] };
      });
    }
  // Inverse-rate tables are written only for the excitations among the table processes, under
  // their output labels.
  if (inverseRatesWanted == 1)
    for (const int p : ExcitationsOf(processes)) {
      out.Record(tables::collisions[p].collisionOutputLabel.Padded());
      SeparateTable(out, work, versusEnergy, x_head, INVERSE_RATE_HEAD, errors, [p](int i) {
        return std::pair{ tables::inverseRates[i][p][1], tables::inverseRates[i][p][2] };
      });
    }
  // Energy-loss tables are gated by the rates option and cover every loaded species, whether or
  // not it was selected.
  if (tables::saveRates == 1)
    for (int s = 1; s <= tables::LoadedSpeciesCount(); ++s) {
      out.Record(tables::species[s].speciesName.Padded());
      SeparateTable(out, work, versusEnergy, x_head, ENERGY_LOSS_HEAD, errors, [s](int i) {
        return std::pair{ tables::energyLoss[i][s][1], tables::energyLoss[i][s][2] };
      });
    }
}

} // namespace zolt::output
