/*
 * Writes the output file through a ReplacingFile opened on the trimmed output name. BuildSaveWork
 * fills a SaveWork, then WriteHeader and one layout chosen by tables::outputFormat append records
 * to an OutputRecords buffer. Flush hands the rest of the buffer to the file before Commit
 * replaces the old file, and a failure in Open or Commit copies the file's error into `reason`.
 */
#include "output/file/output_file.h"

#include <algorithm>
#include <memory>

#include "output/file/output_layouts.h"
#include "output/file/output_records.h"
#include "output/file/replacing_file.h"
#include "output/file/save_work.h"
#include "tables/collision_tables.h"
#include "tables/settings.h"

namespace zolt::output {

std::int32_t inverseRatesWanted = 0;

namespace {

constexpr const char* ION_MASS_TEXT = "Ion mass (a.m.u.): ";
constexpr const char* COLLISION_DATA_TEXT = "Collision input data:";
constexpr const char* ROTATIONAL_STATES_TEXT = "Rotational states:";
constexpr int SPECIES_RULE_LENGTH = 50;

} // namespace

// substr cuts to 40 characters and resize pads with blanks, so "Ar" becomes "Ar" followed by 38
// blanks.
std::string Label40(std::string_view text)
{
  std::string s(text.substr(0, 40));
  s.resize(40, ' ');
  return s;
}

void WriteHeader(OutputRecords& out)
{
  out.EndRecord();
  // The ion-mass line is written only above the electron limit, in units of the single-precision
  // atomic mass unit.
  if (tables::particleMass > tables::ELECTRON_MASS_LIMIT_KG) {
    out.Text(ION_MASS_TEXT);
    out.General(tables::particleMass / ION_MASS_UNIT_KG, 12, 4);
    out.EndRecord();
  }
  out.Record(COLLISION_DATA_TEXT);
  // Species are numbered from 1 up to LoadedSpeciesCount inclusive.
  for (int s = 1; s <= tables::LoadedSpeciesCount(); ++s) {
    const tables::SpeciesRecord& sp = tables::species[s];
    out.Record(std::string(SPECIES_RULE_LENGTH, '-'));
    out.Record(sp.speciesName.Padded());
    out.Record(sp.speciesNotes.Trimmed()); // its own line breaks pass as they are
    // The clamp keeps a negative or oversized count from indexing RotationalLevels outside
    // 1..MAX_ROT_LEVELS.
    const int levels = std::clamp(sp.rotLevelCount, 0, tables::MAX_ROT_LEVELS);
    if (levels > 0)
      out.Record(ROTATIONAL_STATES_TEXT);
    for (int k = 1; k <= levels; ++k) {
      out.Integer(k, 3);
      out.Tab();
      out.General(sp.RotationalLevels[k].levelEnergy, 12, 4);
      out.Tab();
      out.General(sp.RotationalLevels[k].levelWeight, 12, 4);
      out.EndRecord();
    }
  }
  // Three empty records separate the header from the layout that follows.
  out.EmptyRecords(3);
}

bool WriteOutputFile(std::string* reason)
{
  ReplacingFile file;
  if (!file.Open(tables::outputFileName.Trimmed())) {
    if (reason != nullptr)
      *reason = file.Error();
    return false;
  }
  const auto work = std::make_unique<SaveWork>();
  BuildSaveWork(*work);

  OutputRecords out(file);
  WriteHeader(out);
  // An unknown format leaves the file with the header alone.
  switch (tables::outputFormat) {
    case FORMAT_RUN_BY_RUN:
      if (work->conditionsEqual)
        WriteStandardErrorTest(out, *work);
      else
        WriteRunBlocks(out, *work);
      break;
    case FORMAT_COMBINED_TABLES:
      WriteCombinedTables(out, *work);
      break;
    case FORMAT_TABLES_VS_FIELD:
    case FORMAT_TABLES_VS_ENERGY:
      WriteSeparateTables(out, *work, tables::outputFormat == FORMAT_TABLES_VS_ENERGY);
      break;
    default:
      break;
  }
  // Records shorter than FLUSH_SIZE stay in the buffer until this call, so it must come before
  // Commit. Commit then reports the first error of any earlier write, since Write only records it.
  out.Flush();
  if (!file.Commit()) {
    if (reason != nullptr)
      *reason = file.Error();
    return false;
  }
  return true;
}

} // namespace zolt::output
