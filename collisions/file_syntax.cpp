//! \file Keywords, species lines and block numbers of cross-section files.
#include "collisions/file_syntax.h"

#include <algorithm>

#include "collisions/record_file.h"
#include "tables/collision_tables.h"
#include "text/free_format.h"

namespace zolt::collisions {

namespace {

using namespace zolt::tables;

// No keyword is the beginning of another, so the order does not matter.
constexpr BlockKeyword KEYWORDS[] = {
  { "ELASTIC", BlockRole::process, KIND_ELASTIC },
  { "MOMENTUM", BlockRole::process, KIND_ELASTIC },
  { "EFFECTIVE", BlockRole::process, KIND_ELASTIC },
  { "ISOTROPIC", BlockRole::process, KIND_ELASTIC },
  { "ATTACHMENT", BlockRole::process, KIND_ATTACHMENT },
  { "IONIZATION", BlockRole::process, KIND_IONIZATION },
  { "IONISATION", BlockRole::process, KIND_IONIZATION },
  { "EXCITATION", BlockRole::process, KIND_EXCITATION },
  { "ROTATION", BlockRole::process, KIND_ROTATION },
  { "VIBRATION", BlockRole::process, KIND_VIBRATION },
  { "BACKSCAT", BlockRole::process, KIND_BACKSCATTERING },
  { "ENERGYLOSS", BlockRole::process, KIND_ENERGY_LOSS },
  { "BEAM", BlockRole::process, KIND_BEAM },
  { "COMMENT", BlockRole::notes, 0 },
  { "REFERENCE", BlockRole::notes, 0 },
  { "MASSES", BlockRole::masses, 0 },
  { "CHARGE&MASSES", BlockRole::charge_masses, 0 },
};

} // namespace

// Matches by prefix, so text after the keyword on the line is allowed; returns null when no
// keyword begins the line.
const BlockKeyword* FindBlockKeyword(std::string_view line)
{
  for (const BlockKeyword& k : KEYWORDS)
    if (StartsWith(line, k.word))
      return &k;
  return nullptr;
}

// True when every value passes UsableNumber; an empty span gives true.
bool AllUsable(std::span<const double> values)
{
  return std::all_of(values.begin(), values.end(), UsableNumber);
}

bool ReadFollowingNumbers(RecordFile& file, std::span<double> values)
{
  // The reader pulls further records from the file as it needs them, so the numbers may span
  // several lines.
  text::ListReader reader([&file](std::string& record) { return file.ReadRecord(record); });
  // Fails on any read status but ok, or when any element, read or preset by the caller, is not
  // usable.
  return reader.ReadReals(values) == text::ReadStatus::ok && AllUsable(values);
}

// Example: "AR -> AR*" leaves "AR" followed by blanks and returns npos; "A <-> B" stays whole and
// returns the index of '<'.
std::size_t CutSpeciesLine(std::string& line)
{
  // Blanks the comment in place, keeping the line length, so an arrow after '/' is never found.
  if (const std::size_t slash = line.find('/'); slash != std::string::npos)
    line.replace(slash, std::string::npos, line.size() - slash, ' ');
  const std::size_t both = line.find("<->");
  if (both == std::string::npos) {
    // Without "<->", only the name before "->" is kept.
    if (const std::size_t arrow = line.find("->"); arrow != std::string::npos)
      line.replace(arrow, std::string::npos, line.size() - arrow, ' ');
  }
  return both;
}

} // namespace zolt::collisions
