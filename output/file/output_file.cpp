#include "output/file/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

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
//! The file of a save that writes no run (an empty run list, no run selected with "Selected
//! items only", or every run left out as failed) says so after its header.
constexpr const char* NO_RUNS_TEXT = "No runs written";

bool KnownLayout(std::int32_t format)
{
  return format >= FORMAT_RUN_BY_RUN && format <= FORMAT_TABLES_VS_ENERGY;
}

//! The runs of the save in the chosen layout (one of the four).
void WriteRuns(OutputRecords& out, const SaveWork& work)
{
  switch (tables::outputFormat) {
    case FORMAT_RUN_BY_RUN:
      if (work.conditionsEqual)
        WriteStandardErrorTest(out, work);
      else
        WriteRunBlocks(out, work);
      break;
    case FORMAT_COMBINED_TABLES:
      WriteCombinedTables(out, work);
      break;
    default:
      WriteSeparateTables(out, work, tables::outputFormat == FORMAT_TABLES_VS_ENERGY);
      break;
  }
}

} // namespace

std::string Label40(std::string_view text)
{
  std::string s(text.substr(0, 40));
  s.resize(40, ' ');
  return s;
}

void WriteHeader(OutputRecords& out)
{
  out.EndRecord();
  if (tables::particleMass > tables::ELECTRON_MASS_LIMIT_KG) {
    out.Text(ION_MASS_TEXT);
    out.General(tables::particleMass / ION_MASS_UNIT_KG, 12, 4);
    out.EndRecord();
  }
  out.Record(COLLISION_DATA_TEXT);
  for (int s = 1; s <= tables::LoadedSpeciesCount(); ++s) {
    const tables::SpeciesRecord& sp = tables::species[s];
    out.Record(std::string(SPECIES_RULE_LENGTH, '-'));
    out.Record(sp.speciesName.Padded());
    out.Record(sp.speciesNotes.Trimmed()); // its own line breaks pass as they are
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
  out.EmptyRecords(3);
}

namespace {

//! Writes the header and the chosen layout into `file`.
void WriteContent(ReplacingFile& file)
{
  const auto work = std::make_unique<SaveWork>();
  BuildSaveWork(*work);

  OutputRecords out(file);
  WriteHeader(out);
  if (work->walk.empty())
    out.Record(NO_RUNS_TEXT);
  else
    WriteRuns(out, *work);
  out.Flush();
}

} // namespace

bool WriteOutputFile(std::string* reason)
{
  // A file of the header alone would pass for a save of the runs.
  if (!KnownLayout(tables::outputFormat)) {
    if (reason != nullptr)
      *reason = "Unknown layout " + std::to_string(tables::outputFormat) +
                ": choose a Format from the list";
    return false;
  }
  ReplacingFile file;
  if (!file.Open(tables::outputFileName.Trimmed())) {
    if (reason != nullptr)
      *reason = file.Error();
    return false;
  }
  try {
    WriteContent(file);
  } catch (const std::bad_alloc&) {
    // The save fails, with a message; the program and its runs go on.
    file.Discard();
    if (reason != nullptr)
      *reason = std::strerror(ENOMEM);
    return false;
  }
  if (!file.Commit()) {
    if (reason != nullptr)
      *reason = file.Error();
    return false;
  }
  return true;
}

} // namespace zolt::output
