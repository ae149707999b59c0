#include "collisions/cross_section_reader.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "collisions/file_syntax.h"
#include "collisions/record_file.h"
#include "collisions/table_completion.h"
#include "numerics/elementary.h"
#include "tables/collision_tables.h"
#include "tables/settings.h"
#include "text/free_format.h"

namespace zolt::collisions {

namespace {

using namespace zolt::tables;

constexpr std::string_view CRLF = "\r\n";
constexpr double REVERSE_PAIR_TOLERANCE_EV = double(1e-7f); //!< [eV] equal thresholds
constexpr double LOSCHMIDT_CM3_SCALED = 2.686763e21;        //!< [m-3] / 1e4 (cm2 -> m2)
constexpr double ANALYTIC_END_EV = 10000.0;                 //!< [eV]
constexpr int SEARCH_LINES = 100; //!< lines searched for a table start or a comment end

// Reads up to values.size() numbers from one record; returns how many, -1 when one of them
// is not finite or out of range. An empty value (between two commas) leaves its element as it was,
// so the caller presets the elements: NaN where a number is required, the default where not.
int ReadNumbers(std::string_view record, std::span<double> values)
{
  const int n = text::ReadRealsFromRecord(record, values);
  return AllUsable(values.first(static_cast<std::size_t>(n))) ? n : -1;
}

// The free-format rendering used in automatic notes: a leading blank, then the number.
std::string NoteNumber(double value)
{
  return " " + std::string(TrimTrailingBlanks(text::WriteReal(value)));
}

void AppendToNotes(Notes& notes, std::string_view addition)
{
  std::string s(notes.Trimmed());
  s += addition;
  notes.Assign(s);
}

// Whether `a` and `b` are the same process of the same species: kind, levels, threshold,
// weights (the sign of an upper weight marks a loaded reverse, not the data), parameters and
// completed table.
bool SameProcess(const CollisionRecord& a, const CollisionRecord& b)
{
  if (a.collisionKind != b.collisionKind || a.collisionSpecies != b.collisionSpecies ||
      a.lowerLevelEnergy != b.lowerLevelEnergy || a.upperLevelEnergy != b.upperLevelEnergy ||
      a.thresholdEnergy != b.thresholdEnergy || a.lowerStatWeight != b.lowerStatWeight ||
      std::fabs(a.upperStatWeight) != std::fabs(b.upperStatWeight) || a.massRatio != b.massRatio ||
      a.energyLossFraction != b.energyLossFraction || a.analyticFlag != b.analyticFlag ||
      a.tableMaxEnergy != b.tableMaxEnergy || a.tablePointCount != b.tablePointCount)
    return false;
  const auto points = static_cast<std::size_t>(a.tablePointCount);
  return std::equal(a.analyticCoefficients, a.analyticCoefficients + 3, b.analyticCoefficients) &&
         std::equal(a.tableEnergy + 1, a.tableEnergy + 1 + points, b.tableEnergy + 1) &&
         std::equal(
           a.tableCrossSection + 1, a.tableCrossSection + 1 + points, b.tableCrossSection + 1);
}

// One call of LoadSpeciesCollisions.
class SpeciesReading
{
public:
  SpeciesReading(std::int32_t speciesIndex, std::string_view speciesName)
    : s_(speciesIndex)
    , species_(species[speciesIndex])
  {
    std::string name(StripBlanks(speciesName));
    ToUpperCase(name);
    upper_name_ = name.substr(0, FILE_LINE_LENGTH);
  }

  std::int32_t Run();

private:
  // Reads the next line into line_; L counts the read even when it fails.
  bool Next()
  {
    if (L_ < RecordFile::MAX_RECORDS)
      ++L_;
    return file_.ReadRecord(line_);
  }

  std::int32_t ReadBlock(const BlockKeyword& keyword, int side, std::size_t p);
  std::int32_t ReadMasses(BlockRole role);
  std::int32_t ReadNotes();
  std::int32_t ReadProcess(const BlockKeyword& keyword, int side, std::size_t p);
  std::int32_t ReadTable(std::int32_t index);

  const std::int32_t s_;
  SpeciesRecord& species_;
  std::string upper_name_;
  RecordFile file_;
  std::string line_;
  std::int32_t L_ = 0;
  std::int32_t entry_count_ = 0;
  std::vector<RotationEntry> rotation_entries_;
};

std::int32_t SpeciesReading::Run()
{
  const std::string file_name(tables::crossSectionFileName.Trimmed());
  if (file_.Open(file_name) != OpenStatus::opened)
    return LOAD_CANNOT_OPEN;

  species_.speciesMomentumFlag = 0;
  species_.speciesMassRatio = 0.0;
  if (species_.speciesNotes.IsBlank()) {
    species_.speciesNotes.Assign(file_name);
  } else {
    const std::string notes(species_.speciesNotes.Trimmed());
    if (notes.size() + CRLF.size() + file_name.size() < NOTES_LENGTH)
      species_.speciesNotes.Assign(notes + std::string(CRLF) + file_name);
  }
  if (collisionCount == 0) {
    particleMass = ELECTRON_MASS_KG;
    particleCharge = -1.0;
  }
  entry_count_ = collisionCount;
  L_ = 0;

  std::int32_t result = LOAD_OK;
  while (result == LOAD_OK) {
    // Search for a keyword line; the end of the file (or a read error) ends the reading.
    if (!Next())
      break;
    const BlockKeyword* keyword = FindBlockKeyword(line_);
    if (keyword == nullptr)
      continue;

    // Species line: "A", "A -> B" (names A) or "A <-> B" (names A and B); "/" starts a comment.
    if (!Next()) {
      result = L_;
      break;
    }
    std::string species_line = line_;
    const std::size_t both = CutSpeciesLine(species_line);
    // 0-based position of the "->" of "<->", 0 when there is none
    const std::size_t p = both != std::string::npos ? both + 1 : 0;
    ToUpperCase(species_line);
    int side = 0;
    if (p == 0) {
      if (StripBlanks(species_line) == upper_name_)
        side = 1;
    } else {
      const std::string_view whole(species_line);
      if (StripBlanks(whole.substr(p + 2)) == upper_name_)
        side = 2;
      else if (StripBlanks(whole.substr(0, p - 1)) == upper_name_)
        side = 1;
    }
    if (side == 0)
      continue;
    result = ReadBlock(*keyword, side, p);
  }
  file_.Close();

  if (result == LOAD_OK) {
    BuildRotationalLevels(s_, rotation_entries_);
  } else {
    collisionCount = entry_count_;
  }
  return result;
}

std::int32_t SpeciesReading::ReadBlock(const BlockKeyword& keyword, int side, std::size_t p)
{
  switch (keyword.role) {
    case BlockRole::masses:
    case BlockRole::charge_masses:
      return ReadMasses(keyword.role);
    case BlockRole::notes:
      return ReadNotes();
    case BlockRole::process:
      break;
  }
  return ReadProcess(keyword, side, p);
}

std::int32_t SpeciesReading::ReadMasses(BlockRole role)
{
  // A free-format read that may go on over further lines; it counts as one line.
  if (L_ < RecordFile::MAX_RECORDS)
    ++L_;
  double values[3] = { NAN, NAN, NAN };
  const std::span<double> wanted(values, role == BlockRole::masses ? 2 : 3);
  if (!ReadFollowingNumbers(file_, wanted))
    return L_;
  const double charge = role == BlockRole::masses ? 1.0 : wanted[0];
  const double ion_mass_amu = wanted[wanted.size() - 2];
  const double gas_mass_amu = wanted[wanted.size() - 1];
  if (!(ion_mass_amu > 0) || !(gas_mass_amu > 0))
    return L_;
  const double m = ion_mass_amu * ATOMIC_MASS_UNIT_KG;
  if (collisionCount > 1 && std::fabs(m / particleMass - 1) > MASS_TOLERANCE)
    return LOAD_MASS_CONFLICT;
  particleMass = m;
  particleCharge = charge;
  species_.speciesMassRatio = ion_mass_amu / gas_mass_amu;
  return LOAD_OK;
}

std::int32_t SpeciesReading::ReadNotes()
{
  if (!Next())
    return L_;
  std::string first = line_;
  if (Contains(first, "References"))
    first.assign(first.size(), ' ');
  std::string head = "How to reference in publications: ";
  head += TrimTrailingBlanks(first);
  head.resize(std::min<std::size_t>(head.size(), FILE_LINE_LENGTH));

  std::string work(species_.speciesNotes.Trimmed());
  work += CRLF;
  work += TrimTrailingBlanks(head);
  work.resize(std::min<std::size_t>(work.size(), NOTES_LENGTH));

  for (int i = 0; i < SEARCH_LINES; ++i) {
    if (!Next())
      return L_;
    if (Contains(line_, "---"))
      break;
    const std::string_view text_line = TrimTrailingBlanks(line_);
    work.resize(TrimTrailingBlanks(work).size());
    if (work.size() + CRLF.size() + text_line.size() < NOTES_LENGTH) {
      work += CRLF;
      work += text_line;
    }
  }
  species_.speciesNotes.Assign(TrimTrailingBlanks(work));
  return LOAD_OK;
}

std::int32_t SpeciesReading::ReadProcess(const BlockKeyword& keyword, int side, std::size_t p)
{
  // The species line is the line just read; a block already loaded from it is a duplicate.
  for (int k = 1; k <= collisionCount; ++k)
    if (tables::collisions[k].sourceLine == L_)
      return LOAD_ALREADY_LOADED;
  std::int32_t kind = keyword.kind;
  if (kind == KIND_EXCITATION && side == 2)
    kind = KIND_DEEXCITATION;
  if (collisionCount + 1 > MAX_PROCESSES)
    return LOAD_TOO_MANY_COLLISIONS;

  const std::int32_t index = collisionCount + 1;
  collisionCount = index;
  CollisionRecord& c = tables::collisions[index];
  c.collisionKind = kind;
  c.collisionSpecies = s_;
  c.sourceLine = L_;
  c.massRatio = 0.0;
  c.thresholdEnergy = 0.0;
  c.lowerLevelEnergy = 0.0;
  c.upperLevelEnergy = 0.0;
  c.energyLossFraction = 0.0;
  c.lowerStatWeight = 1.0;
  c.upperStatWeight = 1.0;
  if (keyword.word == "MOMENTUM" || keyword.word == "EFFECTIVE")
    species_.speciesMomentumFlag = 1;

  // Parameter lines.
  if (kind != KIND_ATTACHMENT) {
    if (!Next())
      return L_;
    double v[2] = { NAN, NAN };
    switch (kind) {
      case KIND_ELASTIC:
        if (keyword.word != "ISOTROPIC") {
          if (ReadNumbers(line_, std::span(v, 1)) < 1)
            return L_;
          c.massRatio = v[0];
        }
        break;
      case KIND_IONIZATION: {
        v[0] = -999.0;
        v[1] = 0.0;
        const int n = ReadNumbers(line_, v);
        if (n < 1)
          return L_;
        c.upperLevelEnergy = v[0];
        if (c.upperLevelEnergy < -998)
          return L_;
        if (n >= 2 && v[1] > 0) {
          AppendToNotes(species_.speciesNotes,
                        std::string(CRLF) +
                          "Energy sharing parameter of Yoshida et al:" + NoteNumber(v[1]) + " eV");
        }
        break;
      }
      case KIND_EXCITATION:
      case KIND_DEEXCITATION: {
        v[0] = -999.0;
        v[1] = c.upperStatWeight;
        const int n = ReadNumbers(line_, v);
        if (n < 1 || v[0] < 0)
          return L_;
        c.upperLevelEnergy = v[0];
        if (n >= 2)
          c.upperStatWeight = v[1];
        break;
      }
      case KIND_ROTATION:
      case KIND_VIBRATION:
        if (ReadNumbers(line_, v) < 2)
          return L_;
        c.lowerLevelEnergy = v[0];
        c.lowerStatWeight = v[1];
        v[0] = v[1] = NAN;
        if (!Next() || ReadNumbers(line_, v) < 2)
          return L_;
        c.upperLevelEnergy = v[0];
        c.upperStatWeight = v[1];
        break;
      case KIND_ENERGY_LOSS:
        if (ReadNumbers(line_, std::span(v, 1)) < 1)
          return L_;
        c.energyLossFraction = v[0];
        break;
      default: // back-scattering and beam: read below or not at all
        break;
    }
  }
  c.thresholdEnergy = c.upperLevelEnergy - c.lowerLevelEnergy;

  if (kind == KIND_BEAM) {
    double cutoff = NAN;
    if (ReadNumbers(line_, std::span(&cutoff, 1)) == 1) {
      beamCutoffEnergy = cutoff;
      AppendToNotes(species_.speciesNotes,
                    std::string(CRLF) + "Beam injection mode. Assume zero field.\r" +
                      "Use parameter E/N for input of beam injection energy (eV)\r" +
                      "Particles removed below energy:" + NoteNumber(cutoff) + " eV");
    }
  }
  if (const std::int32_t result = ReadTable(index); result != LOAD_OK)
    return result;

  // The same data read again (file A, file B, then A again, or a copy of A from another path)
  // would count the process twice: a process that an earlier reading loaded for this species
  // is a duplicate as a block from an already loaded line is. Blocks of this reading are not
  // compared: the file's own blocks are all appended.
  for (int k = 1; k <= entry_count_; ++k)
    if (SameProcess(tables::collisions[k], c))
      return LOAD_ALREADY_LOADED;

  // An excitation written with "<->" whose reverse was loaded by an earlier reading: the
  // excitation's weight turns negative, so the engine does not add the reverse a second time.
  if (p > 0) {
    for (int k = 1; k <= entry_count_; ++k) {
      CollisionRecord& other = tables::collisions[k];
      if (std::fabs(other.thresholdEnergy - c.thresholdEnergy) >= REVERSE_PAIR_TOLERANCE_EV)
        continue;
      if (other.collisionKind == KIND_EXCITATION)
        other.upperStatWeight = -std::fabs(other.upperStatWeight);
      else if (other.collisionKind == KIND_DEEXCITATION && kind != KIND_DEEXCITATION)
        c.upperStatWeight = -std::fabs(c.upperStatWeight);
    }
  }

  if (kind == KIND_ROTATION) {
    rotation_entries_.push_back({ c.lowerLevelEnergy, c.lowerStatWeight });
    rotation_entries_.push_back({ c.upperLevelEnergy, c.upperStatWeight });
  }
  return LOAD_OK;
}

std::int32_t SpeciesReading::ReadTable(std::int32_t index)
{
  CollisionRecord& c = tables::collisions[index];
  c.analyticFlag = 0;
  c.analyticCoefficients[0] = c.analyticCoefficients[1] = c.analyticCoefficients[2] = 0.0;
  c.tablePointCount = 0;

  // Search for the opening dashes from the line before the last one read, so that a table
  // right after the species line (or the keyword line) is found too.
  if (!file_.StepBackTwo())
    return L_;
  L_ -= 2;
  for (int i = 0; i < SEARCH_LINES; ++i) {
    if (!Next())
      return L_;
    if (Contains(line_, "-----"))
      break;
  }
  std::fill(c.tableEnergy, c.tableEnergy + MAX_TABLE_POINTS + 1, -1.0);
  std::fill(c.tableCrossSection, c.tableCrossSection + MAX_TABLE_POINTS + 1, -1.0);
  for (int j = 1;; ++j) {
    if (!Next())
      return L_;
    if (Contains(line_, "-----"))
      break;
    if (j > MAX_TABLE_POINTS)
      return L_;
    c.tablePointCount = j;
    double point[2] = { NAN, NAN };
    if (ReadNumbers(line_, point) < 2)
      return L_;
    if ((j > 1 && (point[0] < c.tableEnergy[j - 1] || point[0] < 0)) || point[1] < 0)
      return L_;
    c.tableEnergy[j] = point[0];
    c.tableCrossSection[j] = point[1];
  }
  // A table without data lines cannot be completed: a data error at its closing line.
  if (c.tablePointCount == 0)
    return L_;
  c.tableMaxEnergy = c.tableEnergy[c.tablePointCount];

  if (c.tablePointCount == 1) {
    // Analytic form sigma = min(A E^B, C / sqrt(E)) from the exponent P and the value Q.
    const double P = c.tableEnergy[1];
    const double Q = c.tableCrossSection[1];
    double A = 0.0;
    double C = 0.0;
    if (std::fabs(P + 0.5) > 1e-6) {
      const double Z = P < -0.5 ? 1.0 / ANALYTIC_END_EV : ANALYTIC_END_EV;
      A = Q;
      C = Q * numerics::Pow(Z, P + 0.5);
    } else {
      // Q is a mobility: constant collision frequency from the ion's reduced mass.
      const double R = species_.speciesMassRatio;
      const double K = std::sqrt(((R + 1) * ELEMENTARY_CHARGE_C / particleMass) * 0.5);
      if (Q > 1e10)
        A = C = K / Q;
      else if (Q > 1)
        A = C = K / Q / LOSCHMIDT_CM3_SCALED;
      else
        A = C = Q;
    }
    if (!UsableNumber(A) || !UsableNumber(C))
      return L_;
    c.analyticFlag = 1;
    c.analyticCoefficients[0] = A;
    c.analyticCoefficients[1] = P;
    c.analyticCoefficients[2] = C;
    c.tableEnergy[1] = 0.0;
    c.tableCrossSection[1] = 0.0;
    c.tableEnergy[2] = ANALYTIC_END_EV;
    c.tableCrossSection[2] = 0.0;
    c.tablePointCount = 2;
    c.tableMaxEnergy = 1e99;
  }
  if (!CompleteCrossSectionTable(index))
    return -L_;
  // The continuation to 10000 eV follows the steepness of the last two points, which can
  // carry usable numbers beyond any range: a data error at the closing line.
  const auto points = static_cast<std::size_t>(c.tablePointCount);
  if (!AllUsable(std::span(c.tableEnergy + 1, points)) ||
      !AllUsable(std::span(c.tableCrossSection + 1, points)))
    return L_;
  return LOAD_OK;
}

} // namespace

std::int32_t LoadSpeciesCollisions(std::int32_t speciesIndex, std::string_view speciesName)
{
  assert(speciesIndex >= 1 && speciesIndex <= MAX_SPECIES);
  SpeciesReading reading(speciesIndex, speciesName);
  return reading.Run();
}

void ToUpperCase(std::span<char> text)
{
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0'))
    --end;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] >= 'a' && text[i] <= 'z')
      text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

} // namespace zolt::collisions
